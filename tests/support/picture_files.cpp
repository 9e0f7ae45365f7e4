#include "support/picture_files.hpp"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

// The bottom text line of the 8 x 8 font: the prompt stands on its last pixel row but one.
constexpr int kPromptLineRows = 9;

bool ink_at(const ink_picture& p, int x, int y) {
  return p.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
               static_cast<std::size_t>(x)] != 0;
}

}  // namespace

void expect_screen_picture_without_key_prompt(const ink_picture& file, const Framebuffer& screen,
                                              const std::string& what) {
  ASSERT_EQ(file.width, screen.width()) << what;
  ASSERT_EQ(file.height, screen.height()) << what;
  const int prompt_top = screen.height() - kPromptLineRows;
  int differing_above = 0, file_ink_on_line = 0, screen_ink_on_line = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const bool in_file = ink_at(file, x, y), on_screen = screen.pixel(x, y);
      if (y < prompt_top) {
        if (in_file != on_screen) ++differing_above;
      } else {
        file_ink_on_line += in_file ? 1 : 0;
        screen_ink_on_line += on_screen ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(differing_above, 0) << what << ": the file is not the screen's picture";
  EXPECT_GT(screen_ink_on_line, 0) << what << ": the screen shows no key prompt";
  EXPECT_EQ(file_ink_on_line, 0) << what << ": the file carries the key prompt";
}

void expect_png_without_key_prompt(const std::string& path, const Framebuffer& screen) {
  std::string error;
  std::optional<ink_picture> file = read_png(path, ink_colour::white_on_black, error);
  ASSERT_TRUE(file) << path << ": " << error;
  expect_screen_picture_without_key_prompt(*file, screen, path);
}

void expect_png_bottom_line_blank(const std::string& path) {
  std::string error;
  std::optional<ink_picture> file = read_png(path, ink_colour::white_on_black, error);
  ASSERT_TRUE(file) << path << ": " << error;
  const int prompt_top = file->height - kPromptLineRows;
  int above = 0, on_line = 0;
  for (int y = 0; y < file->height; ++y)
    for (int x = 0; x < file->width; ++x)
      (y < prompt_top ? above : on_line) += ink_at(*file, x, y) ? 1 : 0;
  EXPECT_GT(above, 0) << path << ": no picture";
  EXPECT_EQ(on_line, 0) << path << ": the file carries the key prompt";
}

}  // namespace qx::test
