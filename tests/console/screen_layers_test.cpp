// A screen laid out again when the terminal changes its height: the screen drawn anew for the
// new height, with what stands over it, cell for cell and colour for colour as if it had been
// drawn at that height; row 1 and the status line as they were; views shown over a screen give
// it back.

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "platform/program_exit.hpp"
#include "support/console_fixture.hpp"

namespace qx::test {
namespace {

// A framed screen to the row above the status line, with a marker on the frame's last inside
// row, and a box in the middle of the screen over it.
void draw_framed_screen() {
  set_colours(colours().header);
  clear_screen();
  draw_box(1, 2, 80, screen_rows() - 1);
  go_to(3, screen_rows() - 2);
  write_text("last row inside");
}
void draw_middle_box() {
  set_colours(colours().notice);
  const int m = screen_rows() / 2;
  draw_box(20, m - 1, 60, m + 1);
  go_to(22, m);
  write_text("in the middle");
}

// What the screen holds at a question with both, drawn at `rows` rows.
void draw_question_screen() {
  draw_framed_screen();
  draw_middle_box();
  show_status("the status line");
  show_prompt("Go on? (Y/N)");
}

void expect_same_cells(const ScreenModel& got, const ScreenModel& expected) {
  ASSERT_EQ(got.rows(), expected.rows());
  for (int y = 1; y <= expected.rows(); ++y)
    for (int x = 1; x <= ScreenModel::columns; ++x)
      ASSERT_EQ(got.cell(x, y), expected.cell(x, y)) << "column " << x << ", row " << y;
  EXPECT_EQ(got.cursor_x(), expected.cursor_x());
  EXPECT_EQ(got.cursor_y(), expected.cursor_y());
}

struct height_case {
  int start_rows;
  int new_rows;
};

TEST(ScreenLayers, ARegisteredScreenIsDrawnAgainForTheNewHeight) {
  const height_case cases[] = {{25, 40}, {40, 25}, {25, 26}, {60, 8}};
  for (const height_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start_rows) + " to " + std::to_string(c.new_rows));
    ScreenModel expected(c.new_rows);
    {
      ScriptedConsole at_new_height("", c.new_rows);
      draw_question_screen();
      expected = at_new_height.terminal().screen();
    }
    ScriptedConsole con("<Rows:" + std::to_string(c.new_rows) + "> y", c.start_rows);
    set_screen(draw_framed_screen, status_row::kept);
    draw_framed_screen();
    add_overlay(draw_middle_box);
    draw_middle_box();
    show_status("the status line");
    EXPECT_TRUE(ask_yes_no("Go on?"));
    expect_same_cells(con.terminal().screen(), expected);
  }
}

TEST(ScreenLayers, WithoutAScreenWhatFitsIsKeptFromTheTop) {
  ScriptedConsole con("<Rows:10> y", 25);
  go_to(1, 5);
  write_text("row five");
  go_to(1, 20);
  write_text("row twenty");
  EXPECT_TRUE(ask_yes_no("Go on?"));
  EXPECT_EQ(con.row(5), "row five");
  EXPECT_EQ(con.row(1), "Go on? (Y/N)");
  // The last row was the status line of a screen nobody described: it stays the last row.
  EXPECT_EQ(con.terminal().rows(), 10);
}

TEST(ScreenLayers, OverlaysGoWithTheirScopeAndWithANewScreen) {
  int box_draws = 0, field_draws = 0;
  ScriptedConsole con("<Rows:30> a <Rows:35> b <Rows:40> c", 25);
  set_screen(draw_framed_screen, status_row::kept);
  add_overlay([&] { ++box_draws; });
  {
    scoped_overlay field([&] { ++field_draws; });
    read_key();  // laid out at 30 rows: the box and the field drawn again
  }
  read_key();  // at 35: the box only
  drop_overlays();
  read_key();  // at 40: neither
  EXPECT_EQ(box_draws, 2);
  EXPECT_EQ(field_draws, 1);
}

TEST(ScreenLayers, AViewOverAScreenGivesItBackLaidOutForTheHeightItLeftItAt) {
  ScriptedConsole con("x <Rows:40> y");
  set_screen(draw_framed_screen, status_row::kept);
  draw_framed_screen();
  add_overlay(draw_middle_box);
  draw_middle_box();
  show_status("the status line");
  show_prompt("Go on? (Y/N)");
  const ScreenModel before = con.terminal().screen();
  {
    // A view of its own while a key is read; the terminal grows under it.
    screen_scope over;
    set_screen([] {
      set_colours(colours().help);
      clear_screen();
      show_prompt("the view");
    });
    read_key();
    read_key();
  }
  restore_screen(before);
  ScreenModel expected(40);
  {
    ScriptedConsole at_new_height("", 40);
    draw_question_screen();
    expected = at_new_height.terminal().screen();
  }
  expect_same_cells(con.terminal().screen(), expected);
}

TEST(ScreenLayers, TheSameHeightGivesTheScreenBackCellForCell) {
  ScriptedConsole con("x");
  draw_question_screen();
  const ScreenModel before = con.terminal().screen();
  set_colours(colours().help);
  clear_screen();
  restore_screen(before);
  expect_same_cells(con.terminal().screen(), before);
}

}  // namespace
}  // namespace qx::test
