// The JSON writer against an independent serialisation, the JSON library's: the same texts
// escaped alike (invalid UTF-8 replaced as the library's replacing mode does), the same
// numbers in the same digits, the same layout compact and indented.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/json_writer.hpp"

namespace qx {
namespace {

using ordered = nlohmann::ordered_json;

// The library's text of a JSON string, invalid UTF-8 replaced by U+FFFD.
std::string library_string(const std::string& text) {
  return ordered(text).dump(-1, ' ', false, ordered::error_handler_t::replace);
}

std::string our_string(const std::string& text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(JsonWriter, TextsAreEscapedAsTheLibraryEscapesThem) {
  const std::vector<std::string> texts = {
      "",
      "plain ASCII",
      "quote \" backslash \\ slash /",
      std::string("\0\x01\x1f \b\t\n\f\r \x7f", 12),
      "2.2 k\xCE\xA9, 25 \xC2\xB0"
      "C, \xE2\x82\xAC, \xF0\x9F\x94\x8C",
      // Invalid: a lone continuation byte, a lead byte without its continuation, one cut short
      // at the end, overlong forms, a surrogate, beyond U+10FFFF, bytes never used.
      "\x80",
      "a\xC3(b",
      "\xE2\x82",
      "\xE2\x82\x41",
      "\xC0\xAF",
      "\xE0\x80\xAF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xF0\x8F\xBF\xBF",
      "\xF5\xFF\xFE",
      "\xF0\x9F\x94",
      "ok\xF0\x9F\x94x\xCE\xA9",
      // A name read from a catalogue in the screen's character set: 0xEA is an omega there.
      "2.2 k\xEA",
  };
  for (const std::string& text : texts)
    EXPECT_EQ(our_string(text), library_string(text))
        << ordered(text).dump(-1, ' ', true, ordered::error_handler_t::replace);
}

TEST(JsonWriter, RandomBytesAreEscapedAsTheLibraryEscapesThem) {
  // Short strings drawn mostly from the bytes that matter: control characters, the two escaped
  // ones, lead and continuation bytes of every length, and bytes never valid.
  const unsigned char interesting[] = {0x00, 0x08, 0x0A, 0x1F, 0x20, 0x22, 0x41, 0x5C,
                                       0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                       0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                       0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(27);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(interesting) - 1);
  std::uniform_int_distribution<int> length(0, 8);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n)
      text += static_cast<char>(interesting[pick(random)]);
    ASSERT_EQ(our_string(text), library_string(text))
        << ordered(text).dump(-1, ' ', true, ordered::error_handler_t::replace);
  }
}

TEST(JsonWriter, NumbersAreTheLibrarysShortestDigits) {
  std::vector<double> numbers = {0.0,
                                 -0.0,
                                 1.0,
                                 5.0,
                                 -12.0,
                                 0.1,
                                 0.6,
                                 1e-5,
                                 1e-4,
                                 123456789012345.0,
                                 1234567890123456.0,
                                 1e16,
                                 1e21,
                                 1e22,
                                 3.3e-12,
                                 52000.0,
                                 2.675,
                                 1.0 / 3,
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::max(),
                                 -std::numeric_limits<double>::max()};
  std::mt19937_64 random(4401);
  for (int i = 0; i < 100000; ++i) {
    double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) numbers.push_back(value);
    // And numbers as designs hold them: a few significant digits at every scale.
    numbers.push_back(static_cast<double>(random() % 100000) *
                      std::pow(10.0, static_cast<int>(random() % 30) - 20));
    // And as they compute them, all 17 digits significant (a loss, a phase): every digit of
    // the integer part written and the fraction's rounded.
    numbers.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) *
                      std::pow(10.0, static_cast<int>(random() % 40) - 20));
  }
  // Every binary exponent: the powers of two, where the lower neighbour is nearer, the doubles
  // beside them and the subnormals down to the least.
  for (int exponent = std::numeric_limits<double>::min_exponent - 53;
       exponent < std::numeric_limits<double>::max_exponent; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (double value :
         {power, std::nextafter(power, 0.0),
          std::nextafter(power, std::numeric_limits<double>::infinity()), 3 * power / 2})
      if (std::isfinite(value) && value > 0) numbers.push_back(value);
  }
  for (double value : numbers) {
    std::string out;
    json_writer(out).number(value);
    ASSERT_EQ(out, ordered(value).dump()) << value;
  }
}

TEST(JsonWriter, NumbersThatAreNotFiniteAreNull) {
  for (double value :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    std::string out;
    json_writer(out).number(value);
    EXPECT_EQ(out, "null");
    EXPECT_EQ(out, ordered(value).dump());
  }
}

// The same structure through the writer and as a library document, both layouts.
TEST(JsonWriter, LayoutIsTheLibrarysCompactAndIndented) {
  auto write = [](json_writer& w) {
    w.begin_object()
        .text("format", "qxdesign report")
        .integer("version", 1)
        .integer("big", std::numeric_limits<std::int64_t>::max())
        .integer("negative", -42)
        .key("empty_object")
        .begin_object()
        .end_object()
        .key("empty_array")
        .begin_array()
        .end_array()
        .key("nested")
        .begin_array()
        .begin_object()
        .boolean("yes", true)
        .boolean("no", false)
        .null("nothing")
        .number("value", 0.5)
        .end_object()
        .begin_array()
        .begin_array()
        .end_array()
        .text("x")
        .number(2.0)
        .end_array()
        .integer(3)
        .end_array()
        .key("k\"ey")
        .text("v\\alue")
        .end_object();
  };
  ordered document = ordered::object();
  document["format"] = "qxdesign report";
  document["version"] = 1;
  document["big"] = std::numeric_limits<std::int64_t>::max();
  document["negative"] = -42;
  document["empty_object"] = ordered::object();
  document["empty_array"] = ordered::array();
  ordered inner = ordered::object();
  inner["yes"] = true;
  inner["no"] = false;
  inner["nothing"] = nullptr;
  inner["value"] = 0.5;
  document["nested"] = ordered::array({inner, ordered::array({ordered::array(), "x", 2.0}), 3});
  document["k\"ey"] = "v\\alue";

  std::string compact;
  json_writer compact_writer(compact);
  write(compact_writer);
  EXPECT_EQ(compact, document.dump());
  std::string indented;
  json_writer indented_writer(indented, json_writer::layout::indented);
  write(indented_writer);
  EXPECT_EQ(indented, document.dump(2));
  // An empty object and array alone.
  std::string empty;
  json_writer(empty, json_writer::layout::indented).begin_object().end_object();
  EXPECT_EQ(empty, "{}");
}

TEST(JsonWriter, MembersWrittenApartJoinAnObjectAfterThoseBeforeThem) {
  std::string apart;
  json_writer members = json_writer::member_list(apart);
  members.text("choices", "S").key("design").begin_object().integer("n", 1).end_object();
  EXPECT_EQ(apart, R"("choices":"S","design":{"n":1})");
  std::string line;
  json_writer(line).begin_object().integer("rank", 2).members(apart).members("").end_object();
  EXPECT_EQ(line, R"({"rank":2,"choices":"S","design":{"n":1}})");
  std::string alone;
  json_writer(alone).begin_object().members(apart).end_object();
  EXPECT_EQ(alone, R"({"choices":"S","design":{"n":1}})");
}

}  // namespace
}  // namespace qx
