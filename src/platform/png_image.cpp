#include "platform/png_image.hpp"

#include <png.h>

#include <cstring>

namespace qx {

bool write_png(const std::string& path, const ink_picture& picture, ink_colour colour,
               std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.ink.size() !=
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    error = "the picture has no pixels";
    return false;
  }
  std::uint8_t ink = colour == ink_colour::black_on_white ? 0 : 255;
  std::uint8_t paper = colour == ink_colour::black_on_white ? 255 : 0;
  std::vector<std::uint8_t> grey(picture.ink.size());
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = picture.ink[i] != 0 ? ink : paper;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_GRAY;
  if (png_image_write_to_file(&image, path.c_str(), 0, grey.data(), picture.width, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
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
