// The scan reads short decimals itself for speed; every value must be the correctly rounded one
// that from_chars gives.

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

#include "catalogue/record_line.hpp"

namespace qx {
namespace {

using catalogue_detail::number_status;
using catalogue_detail::read_number;

TEST(CatalogueNumbers, ShortDecimalsReadExactlyAsFromChars) {
  std::mt19937_64 random(3401);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 20);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> form(0, 5);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    int whole = length(random) % 8;
    int fraction = length(random) - 1;
    for (int d = 0; d < whole; ++d)
      text += static_cast<char>('0' + digit(random));
    int kind = form(random);
    if (kind != 0 || whole == 0) {
      text += '.';
      for (int d = 0; d < fraction; ++d)
        text += static_cast<char>('0' + digit(random));
    }
    if (text == ".") text += '5';
    if (kind >= 3) text += (kind == 3 ? "E" : "e") + std::to_string(exponent(random));
    if (kind == 5) text = "-" + text;
    double expected = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    std::string line = "  " + text + " rest";
    const char* p = line.data();
    double value = 0;
    ASSERT_EQ(read_number(p, line.data() + line.size(), value), number_status::ok) << text;
    EXPECT_EQ(value, expected) << text;
    EXPECT_EQ(p, line.data() + 2 + text.size()) << text;
  }
}

TEST(CatalogueNumbers, TokensThatAreNotWholeNumbers) {
  struct row {
    const char* text;
    number_status status;
  };
  const row rows[] = {
      {"", number_status::missing},
      {" \t", number_status::missing},
      {"4.7u", number_status::not_a_number},
      {"1e", number_status::not_a_number},
      {"1e+", number_status::not_a_number},
      {"-", number_status::not_a_number},
      {"+", number_status::not_a_number},
      {".", number_status::not_a_number},
      {"inf", number_status::not_a_number},
      {"-nan", number_status::not_a_number},
      {"0x1p3", number_status::not_a_number},
      {"1,5", number_status::not_a_number},
      {"1E400", number_status::out_of_range},
      {"1E-400", number_status::out_of_range},
      {"1.5\\M", number_status::not_a_number},
      {"--1", number_status::not_a_number},
  };
  for (const auto& r : rows) {
    std::string line = r.text;
    const char* p = line.data();
    double value = 0;
    EXPECT_EQ(read_number(p, line.data() + line.size(), value), r.status) << r.text;
  }
}

}  // namespace
}  // namespace qx
