#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The text screen as the rest of the system sees it: 80 columns by `rows` rows of code-page-437
// cells with a foreground and background colour from the 16-colour palette. Columns and rows
// count from 1, as on a PC text screen. Both terminals write into this model; the curses one
// then shows it, the scripted one dumps it into the screen log.
class ScreenModel {
 public:
  static constexpr int columns = 80;

  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const Cell&) const = default;
  };

  explicit ScreenModel(int rows);

  int rows() const { return rows_; }
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  bool cursor_visible() const { return cursor_visible_; }

  void set_colours(int fg, int bg);
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
  // Cursor to column x, row y (clamped to the screen).
  void move_to(int x, int y);

  // Writes text at the cursor as a PC console does: CR to column 1, LF to the next row, BS one
  // column back, BEL counted as a bell; every other byte is a glyph. Writing past column 80
  // wraps to the next row and writing past the last row scrolls the screen up, but the wrap is
  // only made when the next glyph arrives, so filling the last cell of the screen does not
  // scroll it.
  void write(std::string_view text);
  void write_char(std::uint8_t c);

  // Fills the rectangle with blanks in the current colours.
  void clear_rect(int x1, int y1, int x2, int y2);
  void clear_screen() { clear_rect(1, 1, columns, rows_); }
  void clear_to_end_of_line();

  const Cell& cell(int x, int y) const { return cells_[index(x, y)]; }
  // The text of row y (80 characters) as UTF-8.
  std::string row_text(int y) const;
  // Every row, each ended with a line feed.
  std::string dump() const;

  // Puts back every cell, the cursor and the colours of an earlier copy of this screen (a view
  // shown over the dialogue gives it back as it was); counts as a change. A copy of another
  // number of rows is not put back.
  void restore(const ScreenModel& saved);
  // The screen made `rows` rows high (at least one), every cell blank in the colours in force,
  // the cursor kept where it still fits; counts as a change. What it showed is drawn again by
  // its owner.
  void resize(int rows);
  // Puts back the cells of one row of another screen (of the same width) into row `y`.
  void copy_row(const ScreenModel& from, int from_y, int y);

  // Bells sounded since the last call.
  int take_bells();
  // Incremented by every change; lets a presenter skip redraws.
  std::uint64_t generation() const { return generation_; }

 private:
  int index(int x, int y) const { return (y - 1) * columns + (x - 1); }
  void append_row_text(std::string& out, int y) const;
  void line_feed();
  void scroll_up();

  int rows_;
  std::vector<Cell> cells_;
  int x_ = 1;
  int y_ = 1;
  bool pending_wrap_ = false;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace qx
