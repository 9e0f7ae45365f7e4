#include "model/text_encoding.hpp"

#include <gtest/gtest.h>

namespace qx {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// Each malformed form the decoder must refuse, beside the well-formed ones nearest to it.
TEST(TextEncoding, Utf8AsAWholeOrNot) {
  struct row {
    std::string text;
    bool utf8;
    std::string replaced;
  };
  const row rows[] = {
      {"Wurth", true, "Wurth"},
      {"W\xC3\xBCrth", true, "W\xC3\xBCrth"},                               // ü
      {"W\xFCrth", false, "W" + kReplacement + "rth"},                      // Latin-1 ü
      {"\xC3", false, kReplacement},                                        // cut short
      {"\xC0\xAF", false, kReplacement + kReplacement},                     // overlong '/'
      {"\xE0\x80\xAF", false, kReplacement + kReplacement + kReplacement},  // overlong
      {"\xED\xA0\x80", false, kReplacement + kReplacement + kReplacement},  // a surrogate
      {"\xED\x9F\xBF", true, "\xED\x9F\xBF"},                               // U+D7FF, just below
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},                       // U+10FFFF
      {"\xF4\x90\x80\x80", false, kReplacement + kReplacement + kReplacement + kReplacement},
      {"\x80x", false, kReplacement + "x"},    // a stray continuation byte
      {"\xE2\x84\xA6", true, "\xE2\x84\xA6"},  // the ohm sign
  };
  for (const row& r : rows) {
    EXPECT_EQ(is_utf8(r.text), r.utf8) << r.text;
    EXPECT_EQ(with_replacement_characters(r.text), r.replaced) << r.text;
    EXPECT_TRUE(is_utf8(with_replacement_characters(r.text))) << r.text;
  }
}

TEST(TextEncoding, EchoedTextIsShortAndHarmless) {
  EXPECT_EQ(echoed_text("5V"), "5V");
  EXPECT_EQ(echoed_text(std::string(60, 'x')), std::string(60, 'x'));
  EXPECT_EQ(echoed_text(std::string(100'000'000, 'x')), std::string(60, 'x') + "...");
  // Characters, not bytes, are counted: a cut never splits one.
  EXPECT_EQ(echoed_text("\xC3\xBC\xC3\xBC\xC3\xBC", 2), "\xC3\xBC\xC3\xBC...");
  EXPECT_EQ(echoed_text("a\tb\rc\nd\x1B"
                        "e\x7F"),
            "a\\tb\\rc\\nd\\x1Be\\x7F");
  EXPECT_EQ(echoed_text("W\xFCrth"), "W" + kReplacement + "rth");
}

// A message is cut only where no path could reach: a path of 4096 characters goes out whole.
TEST(TextEncoding, AMessageIsReadableAndBounded) {
  const std::string path(4096, 'p');
  EXPECT_EQ(readable_message("no design file " + path), "no design file " + path);
  EXPECT_EQ(readable_message(std::string(10'000, 'x')), std::string(8192, 'x') + "...");
  EXPECT_EQ(readable_message("d.ds\xFF\x01n"), "d.ds" + kReplacement + "\\x01n");
}

}  // namespace
}  // namespace qx
