// The schematic picture as a one-bit PNG, and the screen log's conversion of code page 437.

#include <gtest/gtest.h>

#include "platform/cp437.hpp"
#include "platform/png_image.hpp"
#include "platform/screen_model.hpp"
#include "support/test_files.hpp"

namespace qx {
namespace {

TEST(SchematicPng, TwoColoursAreWrittenAsOneBitGrey) {
  test::TempDir dir;
  // 13 pixels a row, so that the last byte of a row is part-filled.
  ink_picture picture{13, 3, std::vector<std::uint8_t>(39, 0)};
  for (int i : {0, 7, 8, 12, 14, 25, 38})
    picture.ink[static_cast<std::size_t>(i)] = 1;
  for (ink_colour colour : {ink_colour::black_on_white, ink_colour::white_on_black}) {
    std::string error;
    auto path = (dir / "p.png").string();
    ASSERT_TRUE(write_png(path, picture, colour, error)) << error;
    std::string bytes = test::read_file(path);
    // The IHDR chunk: width and height, then bit depth 1 and colour type 0 (grey).
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(bytes[25], 0);
    auto back = read_png(path, colour, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 13);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->ink, picture.ink);
    // Read as the other colour, every pixel turns.
    auto other = read_png(path,
                          colour == ink_colour::black_on_white ? ink_colour::white_on_black
                                                               : ink_colour::black_on_white,
                          error);
    ASSERT_TRUE(other);
    for (std::size_t i = 0; i < picture.ink.size(); ++i)
      EXPECT_NE(other->ink[i], picture.ink[i]) << i;
  }
}

// The codes a PC console writes as glyphs: all but bell, backspace, line feed and return.
bool is_glyph(int code) {
  return code != 7 && code != 8 && code != 10 && code != 13;
}

TEST(ScreenLog, EveryCodePageCharacterIsWrittenAsItsUnicode) {
  ScreenModel screen(4);
  for (int code = 0; code < 256; ++code) {
    if (!is_glyph(code)) continue;
    screen.move_to(1 + code % 80, 1 + code / 80);
    screen.write_char(static_cast<std::uint8_t>(code));
  }
  std::string expected;
  for (int row = 0; row < 4; ++row) {
    std::string codes;
    for (int x = 0; x < 80; ++x) {
      int code = row * 80 + x;
      codes += static_cast<char>(code < 256 && is_glyph(code) ? code : ' ');
    }
    std::string text = cp437_to_utf8(codes);
    EXPECT_EQ(screen.row_text(row + 1), text) << row;
    expected += text + "\n";
  }
  EXPECT_EQ(screen.dump(), expected);
}

}  // namespace
}  // namespace qx
