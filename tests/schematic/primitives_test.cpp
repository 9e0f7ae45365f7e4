#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "bitmap_support.hpp"
#include "platform/font8x8.hpp"
#include "platform/framebuffer.hpp"
#include "schematic/canvas.hpp"

namespace qx {
namespace {

using pixel_set = std::set<std::pair<int, int>>;

pixel_set pixels_of(const schematic_bitmap& bitmap) {
  auto list = test::set_pixels(bitmap);
  return pixel_set(list.begin(), list.end());
}

std::uint8_t byte_at(const schematic_bitmap& bitmap, int column, int row) {
  return bitmap.bytes[static_cast<std::size_t>(row * bitmap_row_bytes + column)];
}

// The pixels of a bitmap line, set one by one: what the byte-filling forms must equal.
pixel_set horizontal_run(int x1, int x2, int y) {
  pixel_set s;
  for (int x = x1; x <= x2; ++x)
    s.emplace(x, y);
  return s;
}

TEST(Scaling, RoundsToTheNearestPixelHalvesAwayFromZero) {
  // 639 * 640 / 640 = 639; 639 * 80 / 640 = 79.875 -> 80; 349 * 192 / 480 = 139.6 -> 140.
  EXPECT_EQ(scale_x(640, 639), 639);
  EXPECT_EQ(scale_x(80, 639), 80);
  EXPECT_EQ(scale_y(192, 349), 140);
  EXPECT_EQ(scale_x(0, 639), 0);
  // 1 * 320 / 640 = 0.5 exactly: away from zero on both sides.
  EXPECT_EQ(scale_x(320, 1), 1);
  EXPECT_EQ(scale_x(-320, 1), -1);
  // 479 * 1 / 480 = 0.998 -> 1; 479 * 240 / 480 = 239.5 -> 240.
  EXPECT_EQ(scale_y(1, 479), 1);
  EXPECT_EQ(scale_y(240, 479), 240);
}

TEST(Bitmap, PixelIsTheBitOfItsByteMostSignificantLeftmost) {
  schematic_bitmap b;
  bitmap_pixel(b, 0, 0);
  bitmap_pixel(b, 9, 1);
  bitmap_pixel(b, 639, 479);
  EXPECT_EQ(byte_at(b, 0, 0), 0x80);
  EXPECT_EQ(byte_at(b, 1, 1), 0x40);  // x 9 is bit 6 of byte column 1
  EXPECT_EQ(b.bytes[38399], 0x01);
  EXPECT_EQ(test::count_pixels(b), 3);
  bitmap_pixel(b, 0, 0);  // setting again ORs: no change
  EXPECT_EQ(byte_at(b, 0, 0), 0x80);
}

TEST(BitmapLine, HorizontalWithinOneByteSetsExactlyTheBitsBetween) {
  schematic_bitmap b;
  // x 10 to 13 are bit offsets 2 to 5 of byte column 1: right fill 3F AND left fill FC = 3C.
  bitmap_line(b, 10, 5, 13, 5);
  EXPECT_EQ(byte_at(b, 1, 5), 0x3C);
  EXPECT_EQ(test::count_pixels(b), 4);
  // A single pixel: offsets 7 to 7, 01 AND FF.
  schematic_bitmap one;
  bitmap_line(one, 15, 0, 15, 0);
  bitmap_line(one, 23, 1, 23, 1);
  EXPECT_EQ(byte_at(one, 1, 0), 0x01);
  EXPECT_EQ(byte_at(one, 2, 1), 0x01);
  EXPECT_EQ(test::count_pixels(one), 2);
}

TEST(BitmapLine, HorizontalAcrossBytesFillsWholeBytesBetweenTheMasks) {
  schematic_bitmap b;
  bitmap_line(b, 30, 2, 5, 2);  // given right to left
  // x 5 is offset 5 of column 0 (right fill 07), x 30 offset 6 of column 3 (left fill FE).
  EXPECT_EQ(byte_at(b, 0, 2), 0x07);
  EXPECT_EQ(byte_at(b, 1, 2), 0xFF);
  EXPECT_EQ(byte_at(b, 2, 2), 0xFF);
  EXPECT_EQ(byte_at(b, 3, 2), 0xFE);
  EXPECT_EQ(pixels_of(b), horizontal_run(5, 30, 2));
}

TEST(BitmapLine, HorizontalKeepsTheOtherBitsOfItsBytes) {
  schematic_bitmap b;
  bitmap_pixel(b, 0, 7);
  bitmap_pixel(b, 23, 7);
  bitmap_line(b, 4, 7, 19, 7);
  EXPECT_EQ(byte_at(b, 0, 7), 0x8F);
  EXPECT_EQ(byte_at(b, 1, 7), 0xFF);
  EXPECT_EQ(byte_at(b, 2, 7), 0xF1);  // x 16..19 plus the old x 23
}

TEST(BitmapLine, VerticalIncludesBothEndsInEitherOrder) {
  schematic_bitmap down, up;
  bitmap_line(down, 100, 10, 100, 20);
  bitmap_line(up, 100, 20, 100, 10);
  pixel_set expected;
  for (int y = 10; y <= 20; ++y)
    expected.emplace(100, y);
  EXPECT_EQ(pixels_of(down), expected);
  EXPECT_EQ(pixels_of(up), expected);
}

TEST(BitmapLine, SteepLineStepsYAndTruncatesTowardsZero) {
  // (3, 0) to (0, 10): x = 3 + (y * -3) div 10, truncated towards zero, so y 1..3 keep x 3
  // (-3/10, -6/10, -9/10 are all 0), y 4..6 give x 2, y 7..9 x 1, y 10 x 0.
  schematic_bitmap b, reversed;
  bitmap_line(b, 3, 0, 0, 10);
  bitmap_line(reversed, 0, 10, 3, 0);
  pixel_set expected = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 4}, {2, 5},
                        {2, 6}, {1, 7}, {1, 8}, {1, 9}, {0, 10}};
  EXPECT_EQ(pixels_of(b), expected);
  EXPECT_EQ(pixels_of(reversed), expected);
}

TEST(BitmapLine, ShallowAndDiagonalLinesStepX) {
  // (0, 0) to (10, 3): y = (x * 3) div 10.
  schematic_bitmap b;
  bitmap_line(b, 10, 3, 0, 0);
  pixel_set expected;
  for (int x = 0; x <= 10; ++x)
    expected.emplace(x, x * 3 / 10);
  EXPECT_EQ(pixels_of(b), expected);
  // |dx| = |dy| steps x: one pixel per column.
  schematic_bitmap d;
  bitmap_line(d, 21, 16, 24, 19);
  EXPECT_EQ(pixels_of(d), (pixel_set{{21, 16}, {22, 17}, {23, 18}, {24, 19}}));
}

TEST(BitmapLine, LongSlantedLineIsNotWrappedToSixteenBits) {
  // (0, 0) to (639, 479): 639 * 479 = 306081 does not fit in 16 bits; the line still ends at
  // the far corner and passes (320, 320 * 479 div 639 = 239).
  schematic_bitmap b;
  bitmap_line(b, 0, 0, 639, 479);
  EXPECT_TRUE(b.pixel(639, 479));
  EXPECT_TRUE(b.pixel(320, 239));
  EXPECT_EQ(test::count_pixels(b), 640);
}

TEST(BitmapClipping, DrawingOutsideThePictureIsClipped) {
  schematic_bitmap b;
  bitmap_line(b, -100, 5, 700, 5);   // the whole of row 5
  bitmap_line(b, -1, 0, -1, 479);    // left of the picture
  bitmap_line(b, 640, 0, 640, 479);  // right of it
  bitmap_line(b, 0, -10, 20, -10);   // above it
  bitmap_line(b, 0, 480, 20, 480);   // below it
  bitmap_line(b, 5, -30000, 5, 30000);
  bitmap_pixel(b, -1, -1);
  bitmap_pixel(b, 640, 480);
  pixel_set expected = horizontal_run(0, 639, 5);
  for (int y = 0; y < 480; ++y)
    expected.emplace(5, y);
  EXPECT_EQ(pixels_of(b), expected);

  // A slanted line from far outside keeps its slope where it crosses the picture.
  schematic_bitmap s;
  bitmap_line(s, -50, -50, 1000, 1000);
  pixel_set diagonal;
  for (int i = 0; i < 480; ++i)
    diagonal.emplace(i, i);
  EXPECT_EQ(pixels_of(s), diagonal);
  bitmap_line(s, -2000000000, 7, 2000000000, 9);  // no overflow, no endless walk
  EXPECT_TRUE(s.pixel(0, 8));
}

TEST(BitmapClipping, TextPastTheEdgesIsCut) {
  schematic_bitmap b;
  bitmap_text(b, 632, 476, "AB");  // column 79, rows 476..479: "A" cut below, "B" cut right
  bitmap_text(b, -8, 0, "AB");     // "A" left of the picture, "B" in column 0
  auto a = glyph_8x8('A');
  auto bee = glyph_8x8('B');
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(byte_at(b, 79, 476 + row), a[row]);
  for (int row = 0; row < 8; ++row)
    EXPECT_EQ(byte_at(b, 0, row), bee[row]);
  int set = 0;
  for (int row = 0; row < 4; ++row)
    set += __builtin_popcount(a[row]);
  for (int row = 0; row < 8; ++row)
    set += __builtin_popcount(bee[row]);
  EXPECT_EQ(test::count_pixels(b), set);
  bitmap_text(b, 0, -100, "x");
  bitmap_text(b, 0, 2000000000, "x");
  EXPECT_EQ(test::count_pixels(b), set);
}

TEST(BitmapText, StoresWholeGlyphBytesErasingAWireUnderIt) {
  schematic_bitmap b;
  bitmap_line(b, 0, 22, 639, 22);  // a wire through the text's rows
  bitmap_text(b, 13, 20, "A-");    // x 13 lies in byte column 1
  auto a = glyph_8x8('A');
  auto dash = glyph_8x8('-');
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(byte_at(b, 1, 20 + row), a[row]) << row;
    EXPECT_EQ(byte_at(b, 2, 20 + row), dash[row]) << row;
  }
  // Row 22 of the glyphs replaces the wire there; the wire stays elsewhere on the row.
  EXPECT_EQ(byte_at(b, 1, 22), 0xCC);
  EXPECT_EQ(byte_at(b, 0, 22), 0xFF);
  EXPECT_EQ(byte_at(b, 3, 22), 0xFF);
}

TEST(Font, HoldsTheCodePage437Glyphs) {
  auto a = glyph_8x8('A');
  std::array<std::uint8_t, 8> expected_a = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
  EXPECT_TRUE(std::equal(a.begin(), a.end(), expected_a.begin()));
  auto block = glyph_8x8(219);  // full block
  for (auto row : block)
    EXPECT_EQ(row, 0xFF);
  auto blank = glyph_8x8(' ');
  for (auto row : blank)
    EXPECT_EQ(row, 0x00);
}

TEST(BitmapDot, IsAFiveByFiveBlobWithCornersCut) {
  schematic_bitmap b;
  bitmap_dot(b, 100, 50);
  EXPECT_EQ(test::picture_text(b, 97, 47, 103, 53),
            ".......\n"
            "..###..\n"
            ".#####.\n"
            ".#####.\n"
            ".#####.\n"
            "..###..\n"
            ".......\n");
}

TEST(BitmapQuarterArc, EachQuarterIsThreeLinesOfRadiusFour) {
  struct quarter_case {
    quarter which;
    pixel_set pixels;
  };
  // Upper right around (20, 20): (20,16)-(21,16), (21,16)-(24,19) one pixel per column,
  // (24,19)-(24,20); the others mirror it.
  const quarter_case cases[] = {
      {quarter::upper_right, {{20, 16}, {21, 16}, {22, 17}, {23, 18}, {24, 19}, {24, 20}}},
      {quarter::upper_left, {{20, 16}, {19, 16}, {18, 17}, {17, 18}, {16, 19}, {16, 20}}},
      {quarter::lower_left, {{20, 24}, {19, 24}, {18, 23}, {17, 22}, {16, 21}, {16, 20}}},
      {quarter::lower_right, {{20, 24}, {21, 24}, {22, 23}, {23, 22}, {24, 21}, {24, 20}}},
  };
  for (const auto& c : cases) {
    schematic_bitmap b;
    bitmap_quarter_arc(b, 20, 20, c.which);
    EXPECT_EQ(pixels_of(b), c.pixels) << static_cast<int>(c.which);
  }
}

// The bitmap side of the symbols, drawn without a screen.
class Symbols : public ::testing::Test {
 protected:
  schematic_bitmap bitmap;
  schematic_canvas canvas{nullptr, bitmap};
};

TEST_F(Symbols, LeadsOfAHorizontalSegmentLeaveTheBodyBetween) {
  int x1 = 280, y1 = 192, x2 = 176, y2 = 192;  // given right to left
  EXPECT_EQ(canvas.symbol_leads(x1, y1, x2, y2, 16), lead_direction::horizontal);
  // m = (176 + 280) div 2 = 228: leads 176..212 and 244..280, the body from 212 to 244.
  EXPECT_EQ(x1, 212);
  EXPECT_EQ(x2, 244);
  EXPECT_EQ(y1, 192);
  pixel_set expected = horizontal_run(176, 212, 192);
  auto right = horizontal_run(244, 280, 192);
  expected.insert(right.begin(), right.end());
  EXPECT_EQ(pixels_of(bitmap), expected);
}

TEST_F(Symbols, LeadsOfAVerticalSegmentAndOfASlantedOne) {
  int x1 = 80, y1 = 368, x2 = 80, y2 = 312;
  EXPECT_EQ(canvas.symbol_leads(x1, y1, x2, y2, 16), lead_direction::vertical);
  // m = 340: leads 312..324 and 356..368.
  EXPECT_EQ(y1, 324);
  EXPECT_EQ(y2, 356);
  EXPECT_EQ(test::count_pixels(bitmap), 13 + 13);
  int a = 0, b = 0, c = 10, d = 10;
  EXPECT_EQ(canvas.symbol_leads(a, b, c, d, 4), lead_direction::none);
  canvas.resistor_symbol(0, 0, 10, 10);
  canvas.capacitor_symbol(0, 0, 10, 10, plus_sign::near_first, capacitor_kind::polarised);
  EXPECT_EQ(test::count_pixels(bitmap), 26);  // a slanted symbol draws nothing
}

TEST_F(Symbols, CapacitorGivenInEitherOrderDrawsTheSamePlates) {
  canvas.capacitor_symbol(80, 192, 80, 248, plus_sign::near_first, capacitor_kind::polarised);
  schematic_bitmap other;
  schematic_canvas other_canvas(nullptr, other);
  other_canvas.capacitor_symbol(80, 248, 80, 192, plus_sign::near_first, capacitor_kind::polarised);
  EXPECT_EQ(bitmap.bytes, other.bytes);
  // m = 220: plates at y 216 and 224 from x 68 to 92; the plus sign by the upper plate,
  // bar (84..92, 208) and upright (88, 204..212).
  for (int x = 68; x <= 92; ++x) {
    EXPECT_TRUE(bitmap.pixel(x, 216)) << x;
    EXPECT_TRUE(bitmap.pixel(x, 224)) << x;
  }
  for (int x = 84; x <= 92; ++x)
    EXPECT_TRUE(bitmap.pixel(x, 208)) << x;
  for (int y = 204; y <= 212; ++y)
    EXPECT_TRUE(bitmap.pixel(88, y)) << y;
  EXPECT_FALSE(bitmap.pixel(88, 232));
  // Leads 192..216 and 224..248 at x 80, two plates of 25, plus sign 9 + 9 - 1.
  EXPECT_EQ(test::count_pixels(bitmap), 25 + 25 + 25 + 25 + 17 - 2);
}

TEST_F(Symbols, PlusSignByTheLowerPlateAndNoneWhenNotPolarisedOrHorizontal) {
  canvas.capacitor_symbol(504, 208, 504, 136, plus_sign::near_second, capacitor_kind::polarised);
  // m = 172, plates 168 and 176: the sign by the lower one, bar (508..516, 184), upright
  // (512, 180..188).
  for (int x = 508; x <= 516; ++x)
    EXPECT_TRUE(bitmap.pixel(x, 184)) << x;
  for (int y = 180; y <= 188; ++y)
    EXPECT_TRUE(bitmap.pixel(512, y)) << y;
  EXPECT_FALSE(bitmap.pixel(512, 156));

  schematic_bitmap plain, polarised_horizontal, horizontal;
  schematic_canvas(nullptr, plain)
      .capacitor_symbol(80, 272, 80, 312, plus_sign::near_first, capacitor_kind::plain);
  EXPECT_FALSE(plain.pixel(88, 280));  // no sign above the upper plate (y 288)
  EXPECT_EQ(test::count_pixels(plain), 17 + 17 + 25 + 25 - 2);
  schematic_canvas(nullptr, polarised_horizontal)
      .capacitor_symbol(176, 154, 240, 154, plus_sign::near_first, capacitor_kind::polarised);
  schematic_canvas(nullptr, horizontal)
      .capacitor_symbol(176, 154, 240, 154, plus_sign::near_second, capacitor_kind::plain);
  EXPECT_EQ(polarised_horizontal.bytes, horizontal.bytes);
  // m = 208: plates at x 204 and 212 from y 142 to 166.
  for (int y = 142; y <= 166; ++y)
    EXPECT_TRUE(horizontal.pixel(204, y) && horizontal.pixel(212, y));
}

TEST_F(Symbols, ForwardHorizontalDiodeHasItsAnodeLeftAndBarAtTheTip) {
  canvas.diode_symbol(280, 192, 416, 192, diode_direction::forward, diode_kind::plain);
  // m = 348: anode (the triangle's base) at x 340 from y 184 to 200, the cathode bar at
  // x 356 from y 186 to 198.
  for (int y = 184; y <= 200; ++y)
    EXPECT_TRUE(bitmap.pixel(340, y)) << y;
  for (int y = 186; y <= 198; ++y)
    EXPECT_TRUE(bitmap.pixel(356, y)) << y;
  EXPECT_FALSE(bitmap.pixel(356, 185));
  EXPECT_FALSE(bitmap.pixel(356, 199));
  // The sides meet at the tip (356, 192); half-way they pass (348, 188) and (348, 196).
  EXPECT_TRUE(bitmap.pixel(348, 196));
  EXPECT_TRUE(bitmap.pixel(348, 188));
  EXPECT_FALSE(bitmap.pixel(339, 184));
}

TEST_F(Symbols, ReversedDiodeTurnsRoundAndSchottkyHooksKeepTheirWay) {
  canvas.diode_symbol(240, 154, 280, 154, diode_direction::reverse, diode_kind::plain);
  // m = 260: anode at 268 (right), cathode bar at 252.
  for (int y = 146; y <= 162; ++y)
    EXPECT_TRUE(bitmap.pixel(268, y)) << y;
  for (int y = 148; y <= 160; ++y)
    EXPECT_TRUE(bitmap.pixel(252, y)) << y;
  EXPECT_FALSE(bitmap.pixel(252, 147));

  schematic_bitmap forward, reverse;
  schematic_canvas(nullptr, forward)
      .diode_symbol(280, 192, 416, 192, diode_direction::forward, diode_kind::schottky);
  schematic_canvas(nullptr, reverse)
      .diode_symbol(280, 192, 416, 192, diode_direction::reverse, diode_kind::schottky);
  // Forward: k = 356, the bar from y 184 to 200, the upper hook to the right (360, 184..186),
  // the lower hook to the left (352, 198..200).
  for (int y = 184; y <= 200; ++y)
    EXPECT_TRUE(forward.pixel(356, y)) << y;
  for (int y = 184; y <= 186; ++y)
    EXPECT_TRUE(forward.pixel(360, y)) << y;
  for (int y = 198; y <= 200; ++y)
    EXPECT_TRUE(forward.pixel(352, y)) << y;
  // Reverse: k = 340, the hooks point the same way: (344, 184..186) and (336, 198..200).
  for (int y = 184; y <= 186; ++y)
    EXPECT_TRUE(reverse.pixel(344, y)) << y;
  for (int y = 198; y <= 200; ++y)
    EXPECT_TRUE(reverse.pixel(336, y)) << y;
  EXPECT_FALSE(reverse.pixel(336, 184));
}

TEST_F(Symbols, VerticalDiodeForwardConductsUpwards) {
  canvas.diode_symbol(360, 136, 360, 232, diode_direction::forward, diode_kind::plain);
  // m = 184: anode base at y 192 from x 352 to 368, cathode bar at y 176 from 354 to 366.
  for (int x = 352; x <= 368; ++x)
    EXPECT_TRUE(bitmap.pixel(x, 192)) << x;
  for (int x = 354; x <= 366; ++x)
    EXPECT_TRUE(bitmap.pixel(x, 176)) << x;
  EXPECT_FALSE(bitmap.pixel(353, 176));
  schematic_bitmap schottky;
  schematic_canvas(nullptr, schottky)
      .diode_symbol(360, 136, 360, 232, diode_direction::forward, diode_kind::schottky);
  // Bar (352..368, 176), hooks (352..354, 180) and (366..368, 172).
  for (int x = 352; x <= 354; ++x)
    EXPECT_TRUE(schottky.pixel(x, 180)) << x;
  for (int x = 366; x <= 368; ++x)
    EXPECT_TRUE(schottky.pixel(x, 172)) << x;
}

TEST_F(Symbols, ResistorZigzagAndGround) {
  canvas.resistor_symbol(416, 248, 416, 304);
  // m = 276, body 260..292: (416,260)-(412,264)-(420,272)-(412,280)-(420,288)-(416,292).
  for (auto [x, y] : pixel_set{{416, 260},
                               {412, 264},
                               {420, 272},
                               {412, 280},
                               {420, 288},
                               {416, 292},
                               {416, 248},
                               {416, 304},
                               {416, 268}})
    EXPECT_TRUE(bitmap.pixel(x, y)) << x << "," << y;
  EXPECT_FALSE(bitmap.pixel(416, 266));  // the zigzag crosses x 416 at 268, not 266

  schematic_bitmap ground;
  schematic_canvas(nullptr, ground).ground_symbol(80, 248);
  pixel_set expected = horizontal_run(70, 90, 248);
  auto middle = horizontal_run(74, 86, 252);
  auto bottom = horizontal_run(78, 82, 256);
  expected.insert(middle.begin(), middle.end());
  expected.insert(bottom.begin(), bottom.end());
  EXPECT_EQ(pixels_of(ground), expected);
}

TEST_F(Symbols, InductorIsFourUpperHalfCircles) {
  canvas.inductor_symbol(176, 192, 280, 192);
  schematic_bitmap expected;
  bitmap_line(expected, 176, 192, 212, 192);
  bitmap_line(expected, 280, 192, 244, 192);
  for (int i = 0; i < 4; ++i) {
    bitmap_quarter_arc(expected, 212 + 8 * i + 4, 192, quarter::upper_right);
    bitmap_quarter_arc(expected, 212 + 8 * i + 4, 192, quarter::upper_left);
  }
  EXPECT_EQ(bitmap.bytes, expected.bytes);
  schematic_bitmap vertical, vertical_expected;
  schematic_canvas(nullptr, vertical).inductor_symbol(360, 232, 360, 136);
  bitmap_line(vertical_expected, 360, 136, 360, 168);
  bitmap_line(vertical_expected, 360, 232, 360, 200);
  for (int i = 0; i < 4; ++i) {
    bitmap_quarter_arc(vertical_expected, 360, 168 + 8 * i + 4, quarter::upper_right);
    bitmap_quarter_arc(vertical_expected, 360, 168 + 8 * i + 4, quarter::lower_right);
  }
  EXPECT_EQ(vertical.bytes, vertical_expected.bytes);
}

TEST_F(Symbols, WindingsCarryTheirPolarityDots) {
  canvas.primary_winding_symbol(296, 40, 296, 136, 5);
  // Half 20, m = 88: body 68..108, the dot left of its top at (292, 68).
  schematic_bitmap expected;
  bitmap_line(expected, 296, 40, 296, 68);
  bitmap_line(expected, 296, 136, 296, 108);
  for (int i = 0; i < 5; ++i) {
    bitmap_quarter_arc(expected, 296, 68 + 8 * i + 4, quarter::upper_right);
    bitmap_quarter_arc(expected, 296, 68 + 8 * i + 4, quarter::lower_right);
  }
  bitmap_dot(expected, 292, 68);
  EXPECT_EQ(bitmap.bytes, expected.bytes);

  schematic_bitmap top, bottom;
  schematic_canvas(nullptr, top).secondary_winding_symbol(328, 88, 328, 120, 3, winding_dot::top);
  schematic_canvas(nullptr, bottom)
      .secondary_winding_symbol(328, 88, 328, 120, 3, winding_dot::bottom);
  // Half 12, m = 104: body 92..116, bumps to the left, the dot right of the top or bottom.
  EXPECT_TRUE(top.pixel(334, 92) && top.pixel(332, 90));
  EXPECT_FALSE(top.pixel(334, 116));
  EXPECT_TRUE(bottom.pixel(334, 116));
  EXPECT_FALSE(bottom.pixel(334, 92));
  EXPECT_TRUE(top.pixel(324, 96));   // the left-most point of the first bump
  EXPECT_FALSE(top.pixel(332, 96));  // nothing to the right but the dot

  schematic_bitmap slanted, lone;
  schematic_canvas(nullptr, slanted).primary_winding_symbol(0, 0, 40, 50, 5);
  EXPECT_EQ(test::count_pixels(slanted), 0);
  schematic_canvas(nullptr, lone).secondary_winding_symbol(300, 50, 340, 50, 2, winding_dot::top);
  // Horizontal points: the leads only, 300..312 and 328..340 (m = 320, half 8).
  auto leads = horizontal_run(300, 312, 50);
  auto right = horizontal_run(328, 340, 50);
  leads.insert(right.begin(), right.end());
  EXPECT_EQ(pixels_of(lone), leads);
}

TEST_F(Symbols, CoreBarsOnlyForAVerticalCore) {
  canvas.core_symbol(312, 68, 312, 108);
  pixel_set expected;
  for (int y = 68; y <= 108; ++y) {
    expected.emplace(308, y);
    expected.emplace(316, y);
  }
  EXPECT_EQ(pixels_of(bitmap), expected);
  canvas.core_symbol(312, 68, 313, 108);
  EXPECT_EQ(pixels_of(bitmap), expected);
}

TEST_F(Symbols, LabelsPlaceTheirGlyphsByTheirOffsets) {
  struct label_case {
    const char* what;
    int column;
    int row;
  };
  canvas.text_left(184, 268, "U");              // bitmap_text(184, 264): column 23
  canvas.text_left2(16, 292, "C", "1");         // rows 284 and 292, column 2
  canvas.text_left3(0, 176, "V", ">", "<");     // rows 164, 172, 180, column 0
  canvas.text_centered(372, 28, "D1");          // x 364: column 45, row 20
  canvas.text_centered2(228, 184, "L", "22u");  // x 224 row 168; x 216 row 176
  const label_case cases[] = {{"U", 23, 264}, {"C", 2, 284},  {"1", 2, 292}, {"V", 0, 164},
                              {">", 0, 172},  {"<", 0, 180},  {"D", 45, 20}, {"1", 46, 20},
                              {"L", 28, 168}, {"2", 27, 176}, {"u", 29, 176}};
  for (const auto& c : cases) {
    auto glyph = glyph_8x8(static_cast<unsigned char>(c.what[0]));
    for (int row = 0; row < 8; ++row)
      EXPECT_EQ(byte_at(bitmap, c.column, c.row + row), glyph[row]) << c.what << " " << row;
  }
}

TEST_F(Symbols, JunctionDotIsTheBlobInTheBitmap) {
  canvas.junction_dot(176, 192);
  schematic_bitmap expected;
  bitmap_dot(expected, 176, 192);
  EXPECT_EQ(bitmap.bytes, expected.bytes);
}

// The screen side, on a framebuffer of a smaller mode (640 x 350) so that scaling shows.
TEST(ScreenSide, LinesAreScaledToTheModeAndTextIsNot) {
  FramebufferGraphics screen(nullptr, 640, 350);
  schematic_bitmap bitmap;
  schematic_canvas canvas(&screen, bitmap);
  EXPECT_EQ(canvas.scale_y(192), 140);
  canvas.wire(0, 192, 100, 192);
  const Framebuffer& f = screen.framebuffer();
  for (int x = 0; x <= 100; ++x)
    EXPECT_TRUE(f.pixel(x, 140)) << x;
  EXPECT_FALSE(f.pixel(0, 192));
  EXPECT_TRUE(bitmap.pixel(0, 192));  // the bitmap is never scaled

  // text_left(184, 268): screen y = scale_y(268) - 4 = round(349 * 268 / 480) - 4 = 195 - 4.
  canvas.text_left(184, 268, "A");
  auto a = glyph_8x8('A');
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      EXPECT_EQ(f.pixel(184 + column, 191 + row), (a[row] & (0x80 >> column)) != 0);
  // Centred text: 4 pixels a character to the left of the scaled x.
  canvas.text_centered(372, 28, "AA");  // x 364 (372 scales to 371.4 -> 371, minus 8 = 363)
  EXPECT_TRUE(f.pixel(363 + 2, scale_y(28, 349) - 8));
}

TEST(ScreenSide, DotsArcsAndThePromptDrawOnTheScreenOnly) {
  FramebufferGraphics screen(nullptr, 640, 480);
  schematic_bitmap bitmap;
  schematic_canvas canvas(&screen, bitmap);
  const Framebuffer& f = screen.framebuffer();
  canvas.screen_arc(100, 100, 0, 180, 4);
  canvas.screen_bottom_prompt("Press any key when finished...");
  EXPECT_EQ(test::count_pixels(bitmap), 0);
  EXPECT_TRUE(f.pixel(100, 96));   // the top of the upper half
  EXPECT_TRUE(f.pixel(104, 100));  // both ends included
  EXPECT_TRUE(f.pixel(96, 100));
  EXPECT_FALSE(f.pixel(100, 104));  // no lower half
  // The prompt: 30 characters centred on x 319, bottom row on y 478 (rows 471..478).
  int lowest = -1, leftmost = 640;
  for (int y = 400; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (f.pixel(x, y)) {
        lowest = std::max(lowest, y);
        leftmost = std::min(leftmost, x);
      }
  EXPECT_EQ(lowest, 478);          // the descenders of "y"
  EXPECT_EQ(leftmost, 319 - 120);  // the stem of "P" fills its cell's first column
  canvas.junction_dot(200, 200);
  EXPECT_TRUE(f.pixel(202, 200) && f.pixel(201, 200) && f.pixel(200, 198));
}

}  // namespace
}  // namespace qx
