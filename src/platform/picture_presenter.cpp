#include "platform/picture_presenter.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/picture_protocols.hpp"
#include "platform/text_picture.hpp"

namespace qx {
namespace {

// Default colours, cursor home, screen cleared.
constexpr const char* kClearScreen = "\033[0m\033[H\033[2J";

std::string cursor_to(int row, int column) {
  return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The text rendering, centred in `geometry` below `rows_above` rows kept free, one row at a time
// placed by a cursor move (no line ends relied on). Blanks at the end of a row are left to the
// cleared screen, and the last cell of the terminal's bottom row is never written, so that no
// terminal scrolls.
std::string text_bytes(const graphics_picture& picture, const picture_target& target,
                       const terminal_geometry& geometry, int rows_above = 0) {
  text_grid grid = text_grid_for(geometry, picture.drawing.width(), picture.drawing.height());
  text_picture text = render_as_text(picture, grid, target.strokes, target.unicode);
  int top = (std::max(geometry.rows, text.rows) - text.rows) / 2 + 1 + rows_above;
  int left = (std::max(geometry.columns, text.columns) - text.columns) / 2 + 1;
  std::string out = kClearScreen;
  for (int row = 0; row < text.rows; ++row) {
    int screen_row = top + row;
    int end = text.columns;
    // The terminal's own bottom row, below any rows kept free above the picture.
    if (screen_row >= geometry.rows + rows_above && left + end - 1 >= geometry.columns)
      end = geometry.columns - left;
    while (end > 0 && text.at(end - 1, row) == U' ')
      --end;
    if (end <= 0) continue;
    out += cursor_to(screen_row, left);
    for (int column = 0; column < end; ++column) {
      char32_t c = text.at(column, row);
      if (target.unicode) {
        append_utf8(out, c);
      } else {
        out += c < 128 ? static_cast<char>(c) : '?';
      }
    }
  }
  return out;
}

// The text rendering on every row but the top one, which says why the picture is text.
std::string text_bytes_under_notice(const graphics_picture& picture, const picture_target& target,
                                    const terminal_geometry& geometry, std::string_view notice) {
  if (geometry.rows < 2) return text_bytes(picture, target, geometry);
  terminal_geometry below = geometry;
  below.rows = geometry.rows - 1;
  std::string out = text_bytes(picture, target, below, 1);
  std::string line(notice.substr(0, static_cast<std::size_t>(std::max(geometry.columns - 1, 0))));
  if (!target.unicode)
    for (char& c : line)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  out += cursor_to(1, 1) + line;
  return out;
}

}  // namespace

int whole_number_scale(int width, int height, const terminal_geometry& geometry,
                       int max_image_width, int max_image_height) {
  if (geometry.cell_width <= 0 || geometry.cell_height <= 0 || width <= 0 || height <= 0) return 0;
  long long area_width = static_cast<long long>(geometry.columns) * geometry.cell_width;
  // Every row but the bottom one: an image down to the last row would scroll the screen.
  long long area_height = static_cast<long long>(geometry.rows - 1) * geometry.cell_height;
  // A terminal draws nothing of an image larger than it takes.
  if (max_image_width > 0) area_width = std::min<long long>(area_width, max_image_width);
  if (max_image_height > 0) area_height = std::min<long long>(area_height, max_image_height);
  if (area_width <= 0 || area_height <= 0) return 0;
  return static_cast<int>(std::min(area_width / width, area_height / height));
}

Framebuffer scale_whole_number(const Framebuffer& picture, int scale) {
  scale = std::max(scale, 1);
  Framebuffer out(picture.width() * scale, picture.height() * scale);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      if (picture.pixel(x / scale, y / scale)) out.set_pixel(x, y);
  return out;
}

terminal_picture_bytes terminal_picture(const graphics_picture& picture,
                                        const picture_target& target,
                                        const terminal_geometry& geometry) {
  terminal_picture_bytes result;
  const Framebuffer& whole = picture.whole;
  int scale = target.mode == picture_mode::text
                  ? 0
                  : whole_number_scale(whole.width(), whole.height(), geometry,
                                       target.max_image_width, target.max_image_height);
  std::string png;
  if (scale > 0 && target.mode != picture_mode::sixel) {
    png = png_bytes(scale_whole_number(whole, scale));
    if (png.empty()) scale = 0;
  }
  if (scale == 0) {
    result.mode = picture_mode::text;
    std::string notice = target.notice;
    if (notice.empty() && target.mode != picture_mode::text && target.max_image_width > 0 &&
        target.max_image_height > 0 &&
        (target.max_image_width < whole.width() || target.max_image_height < whole.height()))
      notice = "As text: the terminal shows images of at most " +
               std::to_string(target.max_image_width) + " x " +
               std::to_string(target.max_image_height) + " pixels";
    result.bytes = notice.empty() ? text_bytes(picture, target, geometry)
                                  : text_bytes_under_notice(picture, target, geometry, notice);
    return result;
  }

  result.mode = target.mode;
  result.scale = scale;
  int image_width = whole.width() * scale, image_height = whole.height() * scale;
  // Centred in the pixel area above the bottom row; the protocols place an image at a cell, and
  // kitty can shift it by the pixels left over.
  int left_pixels = (geometry.columns * geometry.cell_width - image_width) / 2;
  int top_pixels = ((geometry.rows - 1) * geometry.cell_height - image_height) / 2;
  int left = left_pixels / geometry.cell_width, top = top_pixels / geometry.cell_height;
  std::string image;
  switch (target.mode) {
    case picture_mode::sixel:
      image = sixel_image(scale_whole_number(whole, scale));
      break;
    case picture_mode::kitty:
      image =
          kitty_image(png, left_pixels % geometry.cell_width, top_pixels % geometry.cell_height);
      result.removal = kitty_removal();
      break;
    case picture_mode::iterm:
      image = iterm_image(png, image_width, image_height);
      break;
    case picture_mode::text:
      break;
  }
  if (target.tmux_passthrough) {
    image = tmux_passthrough(image);
    if (!result.removal.empty()) result.removal = tmux_passthrough(result.removal);
  }
  result.bytes = kClearScreen + result.removal + cursor_to(top + 1, left + 1) + image;
  return result;
}

}  // namespace qx
