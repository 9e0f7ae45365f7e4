#include "model/notation.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace qx {
namespace {

struct shown_case {
  double value;
  const char* text;
};

// Each threshold of the scale table, its negative, and the value just below it.
TEST(EngineeringText, ScaleRowsAtEveryThreshold) {
  const shown_case cases[] = {
      {999990, "   1.00 M"},     {-999990, "  -1.00 M"},     {999989.99, " 999.99 K"},
      {999989, " 999.99 K"},     {999.99, "   1.00 K"},      {-999.99, "  -1.00 K"},
      {999.98, " 999.98 "},      {1000, "   1.00 K"},        {0.09999, "   0.10 "},
      {-0.09999, "  -0.10 "},    {0.09998, "  99.98 m"},     {0, "   0.00 "},
      {0.00099999, "   1.00 m"}, {-0.00099999, "  -1.00 m"}, {0.00099998, " 999.98 u"},
      {9.9999e-07, "   1.00 u"}, {-9.9999e-07, "  -1.00 u"}, {9.9998e-07, " 999.98 n"},
      {9.9999e-10, "   1.00 n"}, {-9.9999e-10, "  -1.00 n"}, {9.9998e-10, " 999.98 p"},
      {5, "   5.00 "},           {0.1, "   0.10 "},          {0.05, "  50.00 m"},
      {0.0000047, "   4.70 u"},  {0.000047, "  47.00 u"},    {-0.002, "  -2.00 m"},
      {12e6, "  12.00 M"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(put_number_text(c.value), c.text) << c.value;
}

TEST(EngineeringText, HalvesRoundAwayFromZero) {
  // 0.125 and 1.125 are exact in binary: halves. 2.675 is stored just below the half.
  EXPECT_EQ(put_number_text(0.125), "   0.13 ");
  EXPECT_EQ(put_number_text(1.125), "   1.13 ");
  EXPECT_EQ(put_number_text(-1.125), "  -1.13 ");
  EXPECT_EQ(put_number_text(2.675), "   2.67 ");
  EXPECT_EQ(put_number_text(9.995), "   9.99 ");  // stored just below the half
  EXPECT_EQ(format_fixed(2.5, 3, 0), "  3");
  EXPECT_EQ(format_fixed(0.375, 0, 2), "0.38");
}

TEST(EngineeringText, OutOfRangeStaysInItsCell) {
  EXPECT_EQ(put_number_text(1e30).size(), 9u);
  EXPECT_EQ(put_number_text(-1e30).size(), 9u);
  EXPECT_EQ(put_number_text(std::numeric_limits<double>::infinity()).size(), 9u);
  EXPECT_EQ(put_number_text(std::nan("")).size(), 9u);
  EXPECT_EQ(put_number_text(1e30), "1.00e+30 ");
}

TEST(NumberText, DecimalsFollowTheScaledValue) {
  const shown_case cases[] = {
      {4.7e-6, " 4.70u"}, {220, "  220 "},    {0, "0.000 "},   {1000, " 1.00K"},
      {47e3, " 47.0K"},   {100e-6, "  100u"}, {-5, "-5.000 "}, {-12, "-12.00 "},
      {0.5, "0.500 "},    {2.2e-7, "  220n"}, {1e6, " 1.00M"}, {33e-12, " 33.0p"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

struct parse_case {
  const char* text;
  double value;
};

TEST(ParseNumber, PlainAndScaledTexts) {
  const parse_case cases[] = {
      {"10K", 10000},   {"10k", 10000},    {"10m", 0.01},     {"10M", 1e7},   {"2e3", 2000},
      {"4.7u", 4.7e-6}, {"4.7uF", 4.7e-6}, {"220uF", 220e-6}, {"47n", 47e-9}, {"47N", 47e-9},
      {"33p", 33e-12},  {"33P", 33e-12},   {"1U", 1e-6},      {".5", 0.5},    {"-.5", -0.5},
      {"  12", 12},     {"-3.3", -3.3},    {"abc", 0},        {"", 0},        {"-", 0},
      {"5.", 5},        {"1E5", 1e5},      {"1e-3", 1e-3},    {"2e64", 2e6},  {"2e63", 2e63},
      {"5 ", 5},        {"3.3V", 3.3},     {"10KOhm", 10000}, {"+7", 7},      {"1.2.3", 1.2},
      {"1e", 1},        {"1e+", 1},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(parse_number(c.text), c.value) << c.text;
}

TEST(ParseNumber, OnlyTheFirstEightyCharactersAreTried) {
  // A valid number longer than 80 characters converts whole; an invalid one is cut at 80.
  std::string long_valid(90, '1');
  EXPECT_DOUBLE_EQ(parse_number(long_valid), std::stod(long_valid));
  std::string long_invalid = std::string(85, '2') + "x";
  EXPECT_DOUBLE_EQ(parse_number(long_invalid), std::stod(std::string(79, '2')));
}

TEST(ParseNumber, IgnoresTheDecimalCommaOfTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_DOUBLE_EQ(parse_number("1.5K"), 1500);
  EXPECT_EQ(put_number_text(1.5), "   1.50 ");
  EXPECT_EQ(real_record_text(1.5), " 1.5000000000E+00");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(RealRecordText, SeventeenCharacterForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12, " 1.2000000000E+01"},
      {-0.000047, "-4.7000000000E-05"},
      {0, " 0.0000000000E+00"},
      {-1.5, "-1.5000000000E+00"},
      {9.99999999995, " 1.0000000000E+01"},
      {100000000005.0, " 1.0000000001E+11"},
      {2.675, " 2.6750000000E+00"},
      {1.235, " 1.2350000000E+00"},
      {52000, " 5.2000000000E+04"},
      {1e-300, " 1.0000000000E-300"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(real_record_text(c.value), c.text) << c.value;
  EXPECT_EQ(real_record_text(12).size(), 17u);
}

TEST(RealHelpers, NearlyEqualAndExtremes) {
  EXPECT_TRUE(nearly_equal(5, 5.000000005));
  EXPECT_FALSE(nearly_equal(5, 5.00000002));
  EXPECT_EQ(max_real(1, 2), 2);
  EXPECT_EQ(min_real(1, 2), 1);
  EXPECT_EQ(min_real(-3, 2), -3);
  EXPECT_FALSE(std::signbit(min_real(0, 0)));
}

}  // namespace
}  // namespace qx
