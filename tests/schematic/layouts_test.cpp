#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bitmap_support.hpp"
#include "platform/font8x8.hpp"
#include "schematic/canvas.hpp"
#include "schematic/layouts.hpp"

namespace qx {
namespace {

schematic_bitmap draw(const std::function<void(schematic_canvas&)>& layout) {
  schematic_bitmap bitmap;
  schematic_canvas canvas(nullptr, bitmap);
  layout(canvas);
  return bitmap;
}

// The text stored at byte column `column`, rows `row` to `row` + 7, if the glyphs there spell it.
bool text_at(const schematic_bitmap& bitmap, int column, int row, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto glyph = glyph_8x8(static_cast<unsigned char>(text[i]));
    for (int r = 0; r < 8; ++r)
      if (bitmap.bytes[static_cast<std::size_t>((row + r) * bitmap_row_bytes + column) + i] !=
          glyph[static_cast<std::size_t>(r)])
        return false;
  }
  return true;
}

// A boost from 5 V to 12 V at 0.5 A.
void boost_12(schematic_canvas& c, bool military = false) {
  boost_schematic(c, 4.5, 5.5, 100e-6, 2.2e3, 47e-9, 0, 0, 68e-6, 470e-6, false, 12, 0.5, "12.0",
                  military);
}

void boost_adjustable(schematic_canvas& c) {
  boost_schematic(c, 9, 14, 220e-6, 4.7e3, 22e-9, 22.1e3, 2.49e3, 100e-6, 1000e-6, true, 24, 0.25,
                  "ADJ", true);
}

void buck_5(schematic_canvas& c) {
  buck_schematic(c, 10, 20, 100e-6, 0, 0, 150e-6, 330e-6, false, 5, 1, "5.0", false);
}

void buck_adjustable(schematic_canvas& c) {
  buck_schematic(c, 18, 36, 47e-6, 10e3, 2.94e3, 330e-6, 220e-6, true, 5.435, 0.75, "ADJ", true);
}

void buckboost_adjustable(schematic_canvas& c) {
  buckboost_schematic(c, 10, 15, 220e-6, 2.8e3, 1e3, 100e-6, 680e-6, false, -5, 0.4, "ADJ", false);
}

void buckboost_12(schematic_canvas& c) {
  buckboost_schematic(c, 8, 16, 220e-6, 0, 0, 220e-6, 1000e-6, true, -12, 0.2, "12.0", false);
}

void flyback(schematic_canvas& c, int outputs, double rs, const flyback_output_values& vout,
             bool military = false, std::string_view option = "5.0") {
  flyback_schematic(c, 36, 72, 47e-6, 1e-6, 1e3, 100e-9, option == "ADJ" ? 3.01e3 : 0,
                    option == "ADJ" ? 1e3 : 0, rs, 2.2e-9, 200e-6, outputs,
                    {1000e-6, 470e-6, 220e-6}, {false, true, false}, vout, {2, 0.5, 0.25},
                    {2.5, 6, 6}, option, military);
}

struct golden_case {
  const char* name;
  std::function<void(schematic_canvas&)> layout;
};

class GoldenSchematic : public ::testing::TestWithParam<golden_case> {};

TEST_P(GoldenSchematic, MatchesTheReviewedDrawing) {
  schematic_bitmap bitmap = draw(GetParam().layout);
  EXPECT_EQ(test::compare_with_golden(bitmap, GetParam().name), "");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GoldenSchematic,
    ::testing::Values(golden_case{"boost_fixed_12v", [](schematic_canvas& c) { boost_12(c); }},
                      golden_case{"boost_adjustable_military_fast", boost_adjustable},
                      golden_case{"buck_fixed_5v", buck_5},
                      golden_case{"buck_adjustable_military_fast", buck_adjustable},
                      golden_case{"buckboost_adjustable_minus_5v", buckboost_adjustable},
                      golden_case{"buckboost_fixed_minus_12v_fast", buckboost_12},
                      golden_case{"flyback_one_output",
                                  [](schematic_canvas& c) {
                                    flyback(c, 1, 100, {5, 0, 0});
                                  }},
                      golden_case{"flyback_two_outputs_negative_second",
                                  [](schematic_canvas& c) {
                                    flyback(c, 2, 100, {5, -12, 0});
                                  }},
                      golden_case{"flyback_three_outputs_no_snubber_military_adjustable",
                                  [](schematic_canvas& c) {
                                    flyback(c, 3, 0, {5, 12, -12}, true, "ADJ");
                                  }},
                      golden_case{"flyback_four_outputs_draws_regulator_and_snubber_only",
                                  [](schematic_canvas& c) {
                                    flyback(c, 4, 100, {5, 12, 12});
                                  }}),
    [](const ::testing::TestParamInfo<golden_case>& info) { return std::string(info.param.name); });

TEST(BoostLayout, FixedOptionWiresTheFeedbackPinStraightToTheOutput) {
  schematic_bitmap fixed = draw([](schematic_canvas& c) { boost_12(c); });
  schematic_bitmap adjustable = draw(boost_adjustable);
  // "12.0": one wire from the output line (416, 192) down to pin 2's line at y 304.
  for (int y = 192; y <= 304; ++y)
    EXPECT_TRUE(fixed.pixel(416, y)) << y;
  EXPECT_FALSE(fixed.pixel(416, 305));
  // "ADJ": R1 from 248 to 304 (body 260..292, zigzag through (412, 264)), R2 from 296 to 368
  // (m = 332, body 316..348), the ground at 368 and the junction dot at (416, 304).
  EXPECT_TRUE(adjustable.pixel(412, 264));
  EXPECT_FALSE(adjustable.pixel(416, 264));
  EXPECT_TRUE(adjustable.pixel(412, 320));
  for (int x = 406; x <= 426; ++x)
    EXPECT_TRUE(adjustable.pixel(x, 368)) << x;
  EXPECT_TRUE(adjustable.pixel(415, 302));  // the dot's upper row
  EXPECT_FALSE(fixed.pixel(415, 302));
  EXPECT_FALSE(fixed.pixel(412, 264));
  EXPECT_TRUE(text_at(adjustable, 53, 268, "R1"));  // TL2(424, 276): column 53, row 268
  EXPECT_FALSE(text_at(fixed, 53, 268, "R1"));
}

TEST(BoostLayout, LabelsTheRectifierDAndThePartByTheMilitaryFlag) {
  schematic_bitmap plain = draw([](schematic_canvas& c) { boost_12(c); });
  schematic_bitmap military = draw([](schematic_canvas& c) { boost_12(c, true); });
  // TC1(348, 180, "D"): x 344, column 43, row 172. The part label TL1(184, 268): column 23,
  // row 264.
  EXPECT_TRUE(text_at(plain, 43, 172, "D"));
  EXPECT_TRUE(text_at(plain, 23, 264, "QX4402-12.0"));
  EXPECT_TRUE(text_at(military, 23, 264, "QX3402-12.0"));
  // Nothing else changes: only bytes of the glyph "3" against "4" (column 25, rows 264..271).
  int differing = 0;
  for (std::size_t i = 0; i < plain.bytes.size(); ++i) {
    if (plain.bytes[i] == military.bytes[i]) continue;
    ++differing;
    EXPECT_EQ(i % bitmap_row_bytes, 25u);
    EXPECT_GE(i / bitmap_row_bytes, 264u);
    EXPECT_LE(i / bitmap_row_bytes, 271u);
  }
  EXPECT_GT(differing, 0);
  // The labels carry number_text values: Vout " 12.0 V" and Ilmax "0.500 A" under "Vout".
  EXPECT_TRUE(text_at(plain, 72, 180, "Vout"));
  EXPECT_TRUE(text_at(plain, 72, 188, " 12.0 V"));
  EXPECT_TRUE(text_at(plain, 72, 196, "0.500 A"));
  EXPECT_TRUE(text_at(plain, 0, 164, "Vin"));
  EXPECT_TRUE(text_at(plain, 0, 172, "> 4.50 "));
  EXPECT_TRUE(text_at(plain, 0, 180, "< 5.50 "));
}

TEST(BuckLayouts, RectifiersAreD1AndTheBuckBoostsTurnsRound) {
  schematic_bitmap buck = draw(buck_5);
  schematic_bitmap inverting = draw(buckboost_adjustable);
  EXPECT_TRUE(text_at(buck, 47, 180, "D1"));       // TL1(380, 184)
  EXPECT_TRUE(text_at(inverting, 51, 116, "D1"));  // TC1(416, 124): x 408
  EXPECT_TRUE(text_at(buck, 23, 264, "QX4401-5.0"));
  // Buck-boost, Vout = -5: Cout's plus sign by the lower plate (m = 172, plate 176, bar at
  // y 184 from 508 to 516), none by the upper one (bar row 160).
  for (int x = 508; x <= 516; ++x)
    EXPECT_TRUE(inverting.pixel(x, 184)) << x;
  EXPECT_FALSE(inverting.pixel(512, 160));
  EXPECT_TRUE(buck.pixel(512, 160));
  EXPECT_FALSE(buck.pixel(512, 184));
  // The diode from 360 to 472 not forward: m = 416, anode (base) at 424 on the output side,
  // cathode bar (Schottky, 128..144) at 408.
  for (int y = 128; y <= 144; ++y)
    EXPECT_TRUE(inverting.pixel(424, y)) << y;
  for (int y = 128; y <= 144; ++y)
    EXPECT_TRUE(inverting.pixel(408, y)) << y;
}

TEST(FlybackLayout, NegativeSecondOutputTurnsItsWindingDiodeAndCapacitorRound) {
  schematic_bitmap positive = draw([](schematic_canvas& c) { flyback(c, 2, 100, {5, 12, 0}); });
  schematic_bitmap negative = draw([](schematic_canvas& c) { flyback(c, 2, 100, {5, -12, 0}); });
  // Second winding (328, 88)-(328, 120): dot at (332, 92) for a positive output, (332, 116)
  // for a negative one.
  EXPECT_TRUE(positive.pixel(332, 92));
  EXPECT_FALSE(positive.pixel(332, 116));
  EXPECT_TRUE(negative.pixel(332, 116));
  EXPECT_FALSE(negative.pixel(332, 92));
  // D2 (328, 136)-(416, 136), m = 372, fast: forward has the anode at 364, reversed at 380.
  for (int y = 128; y <= 144; ++y) {
    EXPECT_TRUE(positive.pixel(364, y)) << y;
    EXPECT_TRUE(negative.pixel(380, y)) << y;
  }
  // Cout2 (504, 136)-(504, 208): plus by the upper plate (row 160) or the lower (row 184).
  EXPECT_TRUE(positive.pixel(512, 160));
  EXPECT_TRUE(negative.pixel(512, 184));
  EXPECT_FALSE(negative.pixel(512, 160));
}

TEST(FlybackLayout, SnubberOnlyWhenRsIsNotZero) {
  schematic_bitmap with = draw([](schematic_canvas& c) { flyback(c, 1, 100, {5, 0, 0}); });
  schematic_bitmap without = draw([](schematic_canvas& c) { flyback(c, 1, 0, {5, 0, 0}); });
  // Rs (176, 98)-(240, 98): zigzag body 192..224 through (196, 102).
  EXPECT_TRUE(with.pixel(196, 102));
  EXPECT_FALSE(without.pixel(196, 102));
  EXPECT_TRUE(text_at(with, 31, 134, "Ds"));  // TC1(260, 142): x 252 in column 31, row 134
  EXPECT_FALSE(text_at(without, 31, 134, "Ds"));
}

TEST(FlybackLayout, OneOutputIsLabelledWithoutItsNumber) {
  schematic_bitmap one = draw([](schematic_canvas& c) { flyback(c, 1, 0, {5, 0, 0}); });
  schematic_bitmap two = draw([](schematic_canvas& c) { flyback(c, 2, 0, {5, 12, 0}); });
  EXPECT_TRUE(text_at(one, 65, 68, "Cout"));  // TL2(520, 76)
  EXPECT_TRUE(text_at(two, 65, 68, "Cout1"));
  EXPECT_TRUE(text_at(one, 72, 28, "Vout "));  // "Vout" then the blank column after it
  EXPECT_TRUE(text_at(two, 72, 28, "Vout1"));
  EXPECT_TRUE(text_at(one, 45, 20, "D1"));   // TC1(372, 28)
  EXPECT_TRUE(text_at(two, 45, 116, "D2"));  // TC1(372, 124)
}

}  // namespace
}  // namespace qx
