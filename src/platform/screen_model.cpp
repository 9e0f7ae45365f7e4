#include "platform/screen_model.hpp"

#include <algorithm>
#include <array>

#include "platform/cp437.hpp"

namespace qx {

ScreenModel::ScreenModel(int rows) : rows_(std::max(rows, 1)), cells_(columns * rows_) {}

void ScreenModel::set_colours(int fg, int bg) {
  fg_ = static_cast<std::uint8_t>(fg & 0x0F);
  bg_ = static_cast<std::uint8_t>(bg & 0x0F);
}

void ScreenModel::move_to(int x, int y) {
  x_ = std::clamp(x, 1, columns);
  y_ = std::clamp(y, 1, rows_);
  pending_wrap_ = false;
}

void ScreenModel::write(std::string_view text) {
  for (char c : text)
    write_char(static_cast<std::uint8_t>(c));
}

void ScreenModel::write_char(std::uint8_t c) {
  ++generation_;
  switch (c) {
    case '\r':
      x_ = 1;
      pending_wrap_ = false;
      return;
    case '\n':
      pending_wrap_ = false;
      line_feed();
      return;
    case '\b':
      if (pending_wrap_) {
        pending_wrap_ = false;
      } else if (x_ > 1) {
        --x_;
      }
      return;
    case '\a':
      ++bells_;
      return;
    default:
      break;
  }
  if (pending_wrap_) {
    pending_wrap_ = false;
    x_ = 1;
    line_feed();
  }
  cells_[index(x_, y_)] = Cell{c, fg_, bg_};
  if (x_ == columns) {
    pending_wrap_ = true;
  } else {
    ++x_;
  }
}

void ScreenModel::line_feed() {
  if (y_ == rows_) {
    scroll_up();
  } else {
    ++y_;
  }
}

void ScreenModel::scroll_up() {
  std::move(cells_.begin() + columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns, cells_.end(), Cell{' ', fg_, bg_});
}

void ScreenModel::clear_rect(int x1, int y1, int x2, int y2) {
  ++generation_;
  x1 = std::clamp(x1, 1, columns);
  x2 = std::clamp(x2, 1, columns);
  y1 = std::clamp(y1, 1, rows_);
  y2 = std::clamp(y2, 1, rows_);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      cells_[index(x, y)] = Cell{' ', fg_, bg_};
  move_to(x1, y1);
}

void ScreenModel::clear_to_end_of_line() {
  ++generation_;
  for (int x = x_; x <= columns; ++x)
    cells_[index(x, y_)] = Cell{' ', fg_, bg_};
  pending_wrap_ = false;
}

namespace {

// The UTF-8 form of every code-page-437 character, worked out once: a screen log writes 2000
// cells at every key, and a table lookup is all each needs.
struct utf8_glyph {
  char bytes[4];
  std::uint8_t length;
};

const std::array<utf8_glyph, 256>& utf8_glyphs() {
  static const std::array<utf8_glyph, 256> table = [] {
    std::array<utf8_glyph, 256> glyphs{};
    for (int code = 0; code < 256; ++code) {
      std::string text;
      append_utf8(text, cp437_to_unicode(static_cast<std::uint8_t>(code)));
      utf8_glyph& glyph = glyphs[static_cast<std::size_t>(code)];
      glyph.length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 4));
      std::copy_n(text.begin(), glyph.length, glyph.bytes);
    }
    return glyphs;
  }();
  return table;
}

// At most three bytes a cell: every glyph of the code page is in the Basic Multilingual Plane.
constexpr std::size_t kRowBytes = ScreenModel::columns * 3;

}  // namespace

void ScreenModel::append_row_text(std::string& out, int y) const {
  const auto& glyphs = utf8_glyphs();
  const Cell* cell = &cells_[index(1, y)];
  for (int x = 0; x < columns; ++x, ++cell) {
    const utf8_glyph& glyph = glyphs[cell->ch];
    out.append(glyph.bytes, glyph.length);
  }
}

std::string ScreenModel::row_text(int y) const {
  std::string out;
  out.reserve(kRowBytes);
  append_row_text(out, y);
  return out;
}

std::string ScreenModel::dump() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(rows_) * (kRowBytes + 1));
  for (int y = 1; y <= rows_; ++y) {
    append_row_text(out, y);
    out += '\n';
  }
  return out;
}

int ScreenModel::take_bells() {
  int n = bells_;
  bells_ = 0;
  return n;
}

void ScreenModel::resize(int rows) {
  rows_ = std::max(rows, 1);
  cells_.assign(static_cast<std::size_t>(columns * rows_), Cell{' ', fg_, bg_});
  y_ = std::min(y_, rows_);
  pending_wrap_ = false;
  ++generation_;
}

void ScreenModel::copy_row(const ScreenModel& from, int from_y, int y) {
  if (from_y < 1 || from_y > from.rows_ || y < 1 || y > rows_) return;
  std::copy_n(from.cells_.begin() + from.index(1, from_y), columns, cells_.begin() + index(1, y));
  ++generation_;
}

void ScreenModel::restore(const ScreenModel& saved) {
  if (saved.rows_ != rows_) return;
  cells_ = saved.cells_;
  x_ = saved.x_;
  y_ = saved.y_;
  pending_wrap_ = saved.pending_wrap_;
  fg_ = saved.fg_;
  bg_ = saved.bg_;
  cursor_visible_ = saved.cursor_visible_;
  ++generation_;
}

}  // namespace qx
