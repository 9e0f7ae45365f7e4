#include "bitmap_support.hpp"

#include <cstdlib>
#include <filesystem>

#include "support/test_files.hpp"

namespace qx::test {

std::vector<std::pair<int, int>> set_pixels(const schematic_bitmap& bitmap) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < bitmap_height; ++y)
    for (int x = 0; x < bitmap_width; ++x)
      if (bitmap.pixel(x, y)) pixels.emplace_back(x, y);
  return pixels;
}

int count_pixels(const schematic_bitmap& bitmap) {
  return static_cast<int>(set_pixels(bitmap).size());
}

std::string picture_text(const schematic_bitmap& bitmap, int x1, int y1, int x2, int y2) {
  std::string text;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x)
      text += bitmap.pixel(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

ink_picture bitmap_picture(const schematic_bitmap& bitmap) {
  ink_picture picture;
  picture.width = bitmap_width;
  picture.height = bitmap_height;
  picture.ink.resize(static_cast<std::size_t>(bitmap_width * bitmap_height));
  for (int y = 0; y < bitmap_height; ++y)
    for (int x = 0; x < bitmap_width; ++x)
      picture.ink[static_cast<std::size_t>(y * bitmap_width + x)] = bitmap.pixel(x, y) ? 1 : 0;
  return picture;
}

std::string compare_with_golden(const schematic_bitmap& bitmap, const std::string& name) {
  auto golden = source_dir() / "tests" / "schematic" / "golden" / (name + ".png");
  auto actual = std::filesystem::temp_directory_path() / ("qx-" + name + ".actual.png");
  std::string error;
  const char* update = std::getenv("QX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    if (!write_png(golden.string(), bitmap_picture(bitmap), ink_colour::black_on_white, error))
      return "cannot write " + golden.string() + ": " + error;
    return {};
  }
  auto expected = read_png(golden.string(), ink_colour::black_on_white, error);
  if (!expected) return "cannot read " + golden.string() + ": " + error;
  if (expected->width != bitmap_width || expected->height != bitmap_height)
    return golden.string() + " is not 640 x 480";
  ink_picture drawn = bitmap_picture(bitmap);
  int differing = 0;
  std::string first;
  for (int y = 0; y < bitmap_height; ++y) {
    for (int x = 0; x < bitmap_width; ++x) {
      auto i = static_cast<std::size_t>(y * bitmap_width + x);
      if (drawn.ink[i] != expected->ink[i]) {
        if (differing++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                  (drawn.ink[i] ? "set" : "clear");
      }
    }
  }
  if (differing == 0) {
    std::error_code ec;
    std::filesystem::remove(actual, ec);
    return {};
  }
  write_png(actual.string(), drawn, ink_colour::black_on_white, error);
  return std::to_string(differing) + " pixels differ from " + golden.string() + ", first " + first +
         "; the drawing is in " + actual.string();
}

}  // namespace qx::test
