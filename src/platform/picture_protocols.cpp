#include "platform/picture_protocols.hpp"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {
namespace {

constexpr char kEscape = '\033';
const std::string kStringTerminator = "\033\\";

// Base64 chunks of a kitty transmission: at most 4096 bytes each, a multiple of 4.
constexpr std::size_t kKittyChunk = 4096;

}  // namespace

std::string base64(std::string_view data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i]));
  };
  std::size_t i = 0;
  // Three bytes make four digits of six bits each.
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6)
      out += kDigits[(group >> shift) & 0x3F];
  }
  // One or two bytes left: two or three digits, and "=" for each digit missing.
  if (const std::size_t left = data.size() - i; left > 0) {
    const std::uint32_t group = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out += kDigits[(group >> 18) & 0x3F];
    out += kDigits[(group >> 12) & 0x3F];
    out += left == 2 ? kDigits[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

namespace {

// One run of `count` equal sixel characters, shortened with the repeat introducer where that
// is shorter.
void append_sixel_run(std::string& out, char sixel, int count) {
  if (count <= 0) return;
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string sixel_image(const Framebuffer& image) {
  const int width = image.width();
  const int height = image.height();
  // P1 = 9: square pixels; P2 = 1: pixels not painted keep what is under them (every pixel is
  // painted below, paper and ink alike). The raster attributes say the same, for terminals
  // that go by them, and give the image's size.
  std::string out = "\033P9;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  out += "#0;2;0;0;0#1;2;100;100;100";
  std::vector<std::uint8_t> band(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += 6) {
    // The six pixel rows of this band as one bit each (bit 0 the top row) per column.
    for (int x = 0; x < width; ++x) {
      std::uint8_t bits = 0;
      for (int row = 0; row < 6 && top + row < height; ++row)
        if (image.pixel(x, top + row)) bits |= static_cast<std::uint8_t>(1u << row);
      band[static_cast<std::size_t>(x)] = bits;
    }
    std::uint8_t rows_in_band =
        static_cast<std::uint8_t>((1u << std::min(6, height - top)) - 1u);  // all six, or fewer
    for (int colour = 0; colour < 2; ++colour) {
      out += colour == 0 ? "#0" : "$#1";
      char run_char = 0;
      int run = 0;
      for (int x = 0; x < width; ++x) {
        std::uint8_t ink = band[static_cast<std::size_t>(x)];
        std::uint8_t bits = colour == 0 ? static_cast<std::uint8_t>(~ink & rows_in_band) : ink;
        char sixel = static_cast<char>(63 + bits);
        if (sixel == run_char) {
          ++run;
        } else {
          append_sixel_run(out, run_char, run);
          run_char = sixel;
          run = 1;
        }
      }
      // A trailing run of empty columns paints nothing: it is left out.
      if (run_char != '?') append_sixel_run(out, run_char, run);
    }
    // The next band; none after the last, so that the cursor is not moved further down.
    if (top + 6 < height) out += '-';
  }
  out += kStringTerminator;
  return out;
}

std::string kitty_image(std::string_view png, int x_offset, int y_offset) {
  std::string data = base64(png);
  std::string out;
  std::size_t position = 0;
  bool first = true;
  do {
    std::size_t length = std::min(kKittyChunk, data.size() - position);
    bool more = position + length < data.size();
    out += "\033_G";
    if (first) {
      // a=T transmit and show; t=d data in the request; C=1 the cursor stays; q=2 no replies.
      out += "a=T,f=100,t=d,i=" + std::to_string(kitty_picture_id) +
             ",q=2,C=1,X=" + std::to_string(x_offset) + ",Y=" + std::to_string(y_offset) + ",";
      first = false;
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, position, length);
    out += kStringTerminator;
    position += length;
  } while (position < data.size());
  return out;
}

std::string kitty_removal() {
  return "\033_Ga=d,d=I,i=" + std::to_string(kitty_picture_id) + ",q=2" + kStringTerminator;
}

std::string iterm_image(std::string_view png, int width, int height) {
  return "\033]1337;File=inline=1;size=" + std::to_string(png.size()) +
         ";width=" + std::to_string(width) + "px;height=" + std::to_string(height) +
         "px;preserveAspectRatio=0:" + base64(png) + "\a";
}

std::string tmux_passthrough(std::string_view sequence) {
  std::string out = "\033Ptmux;";
  for (char c : sequence) {
    if (c == kEscape) out += kEscape;  // every ESC of the wrapped sequence is doubled
    out += c;
  }
  out += kStringTerminator;
  return out;
}

std::string png_bytes(const Framebuffer& image) {
  png_image header{};
  header.version = PNG_IMAGE_VERSION;
  header.width = static_cast<png_uint_32>(image.width());
  header.height = static_cast<png_uint_32>(image.height());
  // A two-entry palette: libpng writes it with one bit a pixel.
  header.format = PNG_FORMAT_RGB_COLORMAP;
  header.colormap_entries = 2;
  const std::uint8_t palette[6] = {0, 0, 0, 255, 255, 255};
  const auto& pixels = image.pixels();  // 0 paper, 1 ink: the palette indices themselves
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&header, nullptr, &size, 0, pixels.data(), 0, palette)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&header, out.data(), &size, 0, pixels.data(), 0, palette))
    return {};
  out.resize(size);
  return out;
}

}  // namespace qx
