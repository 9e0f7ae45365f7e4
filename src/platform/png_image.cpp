#include "platform/png_image.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/safe_file.hpp"

namespace qx {

namespace {

struct png_error_text {
  char text[200] = "";
};

void keep_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<png_error_text*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

void write_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// A grey PNG of the rows given (`bit_depth` bits a pixel, packed), unfiltered: rows of a
// drawing are mostly one colour, which the compression takes as well without the filters'
// trials. libpng reports errors by a long jump back here, so nothing in this function needs a
// destructor: the caller owns the output and the rows.
bool write_grey_rows(png_rw_ptr write, void* output, int width, int height, int bit_depth,
                     std::uint8_t* const* rows, png_error_text& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, output, write, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bit_depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const ink_picture& picture, ink_colour colour,
               std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.ink.size() !=
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    error = "the picture has no pixels";
    return false;
  }
  // Eight pixels a byte, the leftmost in the most significant bit; a set bit is white.
  const std::size_t row_bytes = (static_cast<std::size_t>(picture.width) + 7) / 8;
  const bool ink_is_white = colour == ink_colour::white_on_black;
  std::vector<std::uint8_t> packed(row_bytes * static_cast<std::size_t>(picture.height),
                                   ink_is_white ? 0x00 : 0xFF);
  std::vector<std::uint8_t*> rows(static_cast<std::size_t>(picture.height));
  const std::uint8_t* ink = picture.ink.data();
  for (int y = 0; y < picture.height; ++y) {
    std::uint8_t* row = packed.data() + static_cast<std::size_t>(y) * row_bytes;
    rows[static_cast<std::size_t>(y)] = row;
    for (int x = 0; x < picture.width; x += 8) {
      const int count = std::min(8, picture.width - x);
      std::uint8_t inked = 0;
      for (int i = 0; i < count; ++i, ++ink)
        if (*ink != 0) inked |= static_cast<std::uint8_t>(0x80 >> i);
      row[x / 8] = ink_is_white ? inked : static_cast<std::uint8_t>(~inked);
    }
  }
  png_error_text png_error;
  std::string bytes;
  if (!write_grey_rows(write_to_string, &bytes, picture.width, picture.height, 1, rows.data(),
                       png_error)) {
    error = png_error.text[0] != 0 ? png_error.text : "cannot encode " + path;
    return false;
  }
  // Written whole or not at all: an old picture stays until the new one is on the disk.
  const file_write written = write_whole_file(path, bytes);
  if (!written.written()) {
    error = (written.problem == file_write::fault::writing ? "cannot write " : "cannot create ") +
            path + (written.reason.empty() ? std::string() : ": " + written.reason);
    return false;
  }
  return true;
}

std::string encode_grey_png(int width, int height, const std::vector<std::uint8_t>& grey) {
  if (width <= 0 || height <= 0 ||
      grey.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  std::vector<std::uint8_t*> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] =
        const_cast<std::uint8_t*>(grey.data()) + static_cast<std::size_t>(y) * width;
  std::string bytes;
  png_error_text error;
  if (!write_grey_rows(write_to_string, &bytes, width, height, 8, rows.data(), error)) return {};
  return bytes;
}

std::optional<ink_picture> read_png(const std::string& path, ink_colour colour,
                                    std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  ink_picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.ink.resize(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) {
    bool dark = grey[i] < 128;
    picture.ink[i] = (colour == ink_colour::black_on_white) == dark ? 1 : 0;
  }
  return picture;
}

}  // namespace qx
