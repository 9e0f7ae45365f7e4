#include "platform/terminal.hpp"

#include <algorithm>

namespace qx {

void Terminal::change_rows(int rows) {
  rows = std::max(rows, 1);
  if (rows == screen_.rows()) return;
  const ScreenModel before = screen_;
  screen_.resize(rows);
  if (resize_handler_) {
    resize_handler_(before);
    return;
  }
  for (int y = 1; y <= std::min(rows, before.rows()); ++y)
    screen_.copy_row(before, y, y);
  screen_.move_to(before.cursor_x(), before.cursor_y());
}

}  // namespace qx
