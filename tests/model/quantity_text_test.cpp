#include "model/notation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

// SI prefixes and symbols in UTF-8: µ is U+00B5, Ω U+03A9, ° U+00B0.
TEST(QuantityText, ThreeSignificantDigitsWithTheSiPrefix) {
  EXPECT_EQ(quantity_text(1.478282, "A"), "1.48 A");
  EXPECT_EQ(quantity_text(615.38461538e-6, "H"), "615 \u00B5H");
  EXPECT_EQ(quantity_text(4970, "Hz"), "4.97 kHz");
  EXPECT_EQ(quantity_text(37400, ohm_sign), "37.4 k\u03A9");
  EXPECT_EQ(quantity_text(2000, ohm_sign), "2 k\u03A9");
  EXPECT_EQ(quantity_text(0.23842313541, ohm_sign), "238 m\u03A9");
  EXPECT_EQ(quantity_text(1.3, "A"), "1.3 A");
  EXPECT_EQ(quantity_text(33e-6, "H"), "33 \u00B5H");
  EXPECT_EQ(quantity_text(1.6571583158e-3, "F"), "1.66 mF");
  EXPECT_EQ(quantity_text(4.7e-11, "F"), "47 pF");
  EXPECT_EQ(quantity_text(2.2e6, ohm_sign), "2.2 M\u03A9");
  EXPECT_EQ(quantity_text(-12, "V"), "-12 V");
  EXPECT_EQ(quantity_text(0, "V"), "0 V");
  EXPECT_EQ(quantity_text(141.1154, celsius_unit), "141 \u00B0C");
  EXPECT_EQ(degrees_text(34.71), "34.7\u00B0");
}

TEST(QuantityText, RoundingUpToTheNextScale) {
  // 999.7 rounds to 1000 at three digits: written as 1 k.
  EXPECT_EQ(quantity_text(999.7, "Hz"), "1 kHz");
  EXPECT_EQ(quantity_text(0.99996, "A"), "1 A");
}

TEST(QuantityText, PlainAndPercent) {
  EXPECT_EQ(three_digit_text(0.906186), "0.906");
  EXPECT_EQ(three_digit_text(0.9), "0.9");
  EXPECT_EQ(three_digit_text(17.24), "17.2");
  EXPECT_EQ(three_digit_text(-12.5), "-12.5");
  EXPECT_EQ(percent_text(0.0137292), "1.37 %");
  EXPECT_EQ(percent_text(0.1), "10 %");
}

TEST(SiText, ThreeDigitsAndAnSiPrefix) {
  struct row {
    double value;
    const char* unit;
    const char* text;
  };
  const row rows[] = {
      {1234.5, "Hz", "1.23 kHz"}, {52000, "Hz", "52 kHz"}, {999.6, "Hz", "1 kHz"},
      {0.0005, "V", "500 uV"},    {-0.5, "V", "-500 mV"},  {0, "A", "0 A"},
      {1e6, "Hz", "1 MHz"},       {12.345, "V", "12.3 V"}, {19.2308e-6, "s", "19.2 us"},
      {100, "", "100 "},          {NAN, "V", "--"},        {INFINITY, "V", "--"},
  };
  for (const row& r : rows)
    EXPECT_EQ(si_text(r.value, r.unit), r.text) << r.value;
  EXPECT_EQ(si_text(10000, "", false), "10k");
  EXPECT_EQ(si_text(0.1, "", false), "100m");
  // The prefixes reach giga; beyond them the number grows.
  EXPECT_EQ(si_text(2.5e9, "Hz"), "2.5 GHz");
  EXPECT_EQ(si_text(2.5e12, "Hz"), "2500 GHz");
  EXPECT_EQ(si_text(2.5e-13, "F"), "0.25 pF");
}

TEST(RoundedText, RoundsWithoutTheLocaleAndNeverShowsMinusZero) {
  EXPECT_EQ(rounded_text(45.04, 1), "45.0");
  EXPECT_EQ(rounded_text(-0.04, 1), "0.0");
  EXPECT_EQ(rounded_text(-180, 0), "-180");
  EXPECT_EQ(rounded_text(2.5, 0), "3");  // halves away from zero
  EXPECT_EQ(rounded_text(NAN, 2), "--");
}

}  // namespace
}  // namespace qx
