#include "platform/picture_presenter.hpp"

#include <chafa.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/framebuffer.hpp"

extern char** environ;

namespace qx {
namespace {

// A cell size to assume when the terminal does not report its pixels: a common 10 x 20 font.
constexpr int kAssumedCellWidth = 10;
constexpr int kAssumedCellHeight = 20;

constexpr std::uint32_t kInk = 0xFFFFFF;    // drawn pixels: white, as on a graphics adapter
constexpr std::uint32_t kPaper = 0x000000;  // background: black

std::string cursor_to(int row, int column) {
  return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

ChafaPixelMode chafa_mode(picture_mode mode) {
  switch (mode) {
    case picture_mode::sixels:
      return CHAFA_PIXEL_MODE_SIXELS;
    case picture_mode::kitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case picture_mode::iterm:
      return CHAFA_PIXEL_MODE_ITERM2;
    case picture_mode::symbols:
      break;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// Images where the terminal has a protocol for them, the richest first; symbols otherwise.
picture_mode best_mode(ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return picture_mode::kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return picture_mode::iterm;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return picture_mode::sixels;
  return picture_mode::symbols;
}

}  // namespace

picture_mode detect_picture_mode(char** environment) {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  picture_mode mode = best_mode(info);
  chafa_term_info_unref(info);
  return mode;
}

Framebuffer resize_keeping_ink(const Framebuffer& picture, int width, int height) {
  Framebuffer result(width, height);
  long long source_width = picture.width(), source_height = picture.height();
  long long target_width = result.width(), target_height = result.height();
  // The source span [first, last) that each target column and row stands for.
  auto span = [](long long i, long long source, long long target) {
    long long first = i * source / target;
    long long last = ((i + 1) * source + target - 1) / target;
    return std::pair<int, int>(static_cast<int>(first),
                               static_cast<int>(std::max(last, first + 1)));
  };
  for (long long ty = 0; ty < target_height; ++ty) {
    auto [y0, y1] = span(ty, source_height, target_height);
    for (long long tx = 0; tx < target_width; ++tx) {
      auto [x0, x1] = span(tx, source_width, target_width);
      bool ink = false;
      for (int y = y0; y < y1 && !ink; ++y)
        for (int x = x0; x < x1 && !ink; ++x)
          ink = picture.pixel(x, y);
      if (ink) result.set_pixel(static_cast<int>(tx), static_cast<int>(ty));
    }
  }
  return result;
}

terminal_picture_bytes terminal_picture(const graphics_picture& picture, char** environment,
                                        const terminal_geometry& geometry) {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  picture_mode mode = best_mode(info);
  const Framebuffer& whole = picture.whole;
  int columns = std::max(geometry.columns, 1);
  int rows = std::max(geometry.rows, 1);
  int cell_width = geometry.cell_width > 0 ? geometry.cell_width : kAssumedCellWidth;
  int cell_height = geometry.cell_height > 0 ? geometry.cell_height : kAssumedCellHeight;

  // The largest size in cells that keeps the picture's proportions on this font.
  int width = columns;
  int height = rows;
  chafa_calc_canvas_geometry(whole.width(), whole.height(), &width, &height,
                             static_cast<gfloat>(cell_width) / static_cast<gfloat>(cell_height),
                             TRUE, FALSE);
  width = std::clamp(width, 1, columns);
  height = std::clamp(height, 1, rows);

  // The picture is brought to the exact pixels the terminal will show (2 x 4 Braille dots a
  // cell for symbols), so that no thin line is averaged away.
  bool symbols = mode == picture_mode::symbols;
  Framebuffer shown = symbols ? resize_keeping_ink(picture.drawing, width * 2, height * 4)
                              : resize_keeping_ink(whole, width * cell_width, height * cell_height);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shown.width()) *
                                static_cast<std::size_t>(shown.height()) * 3);
  const auto& pixels = shown.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::uint32_t colour = pixels[i] != 0 ? kInk : kPaper;
    rgb[3 * i] = static_cast<std::uint8_t>(colour >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(colour);
  }

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, width, height);
  chafa_canvas_config_set_pixel_mode(config, chafa_mode(mode));
  chafa_canvas_config_set_fg_color(config, kInk);
  chafa_canvas_config_set_bg_color(config, kPaper);
  ChafaSymbolMap* symbol_map = nullptr;
  if (symbols) {
    // Drawn in the terminal's own foreground colour, so that any terminal, colour or not,
    // shows the lines.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_FGBG);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    symbol_map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        symbol_map, geometry.unicode ? static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE |
                                                                    CHAFA_SYMBOL_TAG_SPACE)
                                     : CHAFA_SYMBOL_TAG_ASCII);
    chafa_canvas_config_set_symbol_map(config, symbol_map);
  } else {
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), shown.width(), shown.height(),
                               shown.width() * 3);
  GString* printed = chafa_canvas_print(canvas, info);

  int top = (rows - height) / 2 + 1;
  int left = (columns - width) / 2 + 1;
  std::string out = "\033[0m\033[H\033[2J";
  std::string_view text(printed->str, printed->len);
  if (symbols) {
    // One screen row at a time, each placed on its own: no line-end translation is relied on.
    int row = top;
    while (!text.empty()) {
      auto end = text.find('\n');
      out += cursor_to(row++, left);
      out += text.substr(0, end);
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    // The texts over the lines, in the cells their first glyphs fall in, cut at the right
    // edge. Lines of text closer than a cell row apart (a label's value under its name) would
    // land on one row: a text that would cover another goes down to the next free row.
    std::vector<std::uint8_t> taken(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
    for (const picture_text& t : picture.texts) {
      if (t.x < 0 || t.y + 4 < 0 || t.text.empty()) continue;
      long long row_in = (static_cast<long long>(t.y) + 4) * height / whole.height();
      long long column_in = static_cast<long long>(t.x) * width / whole.width();
      long long length = std::min(static_cast<long long>(t.text.size()),
                                  static_cast<long long>(width) - column_in);
      if (length <= 0) continue;
      auto free_row = [&](long long r) {
        for (long long c = column_in; c < column_in + length; ++c)
          if (taken[static_cast<std::size_t>(r * width + c)]) return false;
        return true;
      };
      while (row_in < height && !free_row(row_in))
        ++row_in;
      if (row_in >= height) continue;
      std::string characters;
      for (long long c = 0; c < length; ++c) {
        taken[static_cast<std::size_t>(row_in * width + column_in + c)] = 1;
        auto code = static_cast<std::uint8_t>(t.text[static_cast<std::size_t>(c)]);
        if (geometry.unicode) {
          append_utf8(characters, cp437_to_unicode(code));
        } else {
          characters += code >= 32 && code < 127 ? static_cast<char>(code) : '?';
        }
      }
      out += cursor_to(top + static_cast<int>(row_in), left + static_cast<int>(column_in));
      out += characters;
    }
  } else {
    out += cursor_to(top, left);
    out += text;
  }
  out += "\033[0m";
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  if (symbol_map != nullptr) chafa_symbol_map_unref(symbol_map);
  chafa_canvas_config_unref(config);
  return {mode, out};
}

picture_mode show_picture(const graphics_picture& picture, int columns, int rows) {
  terminal_geometry geometry;
  geometry.columns = columns;
  geometry.rows = rows;
  geometry.unicode = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry.columns = size.ws_col;
    geometry.rows = size.ws_row;
    geometry.cell_width = size.ws_xpixel / size.ws_col;
    geometry.cell_height = size.ws_ypixel / size.ws_row;
  }
  terminal_picture_bytes shown = terminal_picture(picture, environ, geometry);
  std::fwrite(shown.bytes.data(), 1, shown.bytes.size(), stdout);
  std::fflush(stdout);
  return shown.mode;
}

std::string remove_picture_sequence(picture_mode mode) {
  if (mode == picture_mode::kitty) return "\033_Ga=d\033\\";
  return {};
}

}  // namespace qx
