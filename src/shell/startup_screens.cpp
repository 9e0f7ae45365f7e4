#include "shell/startup_screens.hpp"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "platform/data_folder.hpp"
#include "platform/program_exit.hpp"
#include "platform/terminal.hpp"

namespace qx {
namespace {

// The picture: a regulator chip with its five pins, a coil above it and the letters QX on the
// package. 32 rows of 5 bytes, most significant bit leftmost.
constexpr std::array<std::array<std::uint8_t, 5>, 32> kTitlePicture = {{
#include "shell/title_picture.inc"
}};

constexpr std::array<std::string_view, 20> kNotice = {
    "     qxdesign designs switch-mode DC-DC power supplies around the QX4401 and",
    "     QX3401 step-down and the QX4402 and QX3402 step-up regulators: boost,",
    "     flyback, buck and buck-boost converters, from the requirements to parts.",
    "",
    "     It checks the requirements against the limits of the chip, computes the",
    "     limit value of every external part, picks parts from the catalogue files,",
    "     judges loop stability and junction temperature, and draws the schematic.",
    "",
    "     qxdesign is free to use, copy and share. It comes with no warranty.",
    "",
    "     It needs an 80-column terminal; colours and images are used where the",
    "     terminal has them. The catalogue files and readme.doc are read from the",
    "     working directory when it has them, else from the installed data.",
    "",
    "     Every design must be checked by a qualified engineer and proven on the",
    "     bench before it is used. Component ratings come from the catalogue files;",
    "     keep them up to date with the makers' data sheets.",
    "",
    "     Press F1 at the first question to read the help file, ESC at any time",
    "     to leave the program.",
};

constexpr std::array<std::string_view, 20> kTopologyHelp = {
    "       This program supports four types of power supplies.",
    "",
    "Boost:",
    "       Used to step up the input voltage, e.g. Vin = 5V, Vout = 12V",
    "",
    "Flyback:",
    "       Used for multiple output voltages, positive or negative, with",
    "       the possibility of isolation.  Both step up and step down are",
    "       possible.  High output voltages may be achieved.  A",
    "       transformer is required instead of an inductor.",
    "       E.g. Vin = 5V, Vout1 = 15V, Vout2 = -15V, or",
    "            Vin = 5V, Vout1 = 15V, Vout2 = 12V, or",
    "            Vin = 20V, Vout = 100V",
    "",
    "Buck:",
    "       Used for stepping down a voltage, e.g. Vin = 10V, Vout = 5V",
    "",
    "Buck-Boost:",
    "       Used for generating a negative voltage from a positive one",
    "       without isolation, e.g. Vin = 5V, Vout = -5V",
};

void write_at(int x, int y, std::string_view text) {
  if (y < 1 || y > screen_rows()) return;
  go_to(x, y);
  write_text(text);
}

constexpr std::string_view kPagerInstruction =
    "        Use the <Page Up> and <Page Down> keys to move.  <END> to exit";
constexpr std::size_t kReadmeLimit = 64000;

void draw_pager_instruction() {
  set_colours(colours().prompt);
  go_to(1, 1);
  clear_to_end_of_line();
  write_text(kPagerInstruction);
  set_colours(colours().help);
}

// Draws the text from `top` (0-based here) on rows 2 to `rows`: a line feed starts the next row,
// a long line wraps, and drawing stops when the screen is full, so it never scrolls.
void draw_pager_page(const std::vector<char>& text, std::size_t top) {
  const int rows = screen_rows();
  draw_pager_instruction();
  terminal().screen().clear_rect(1, 2, ScreenModel::columns, rows);
  int row = 2;
  int column = 1;
  for (std::size_t i = top; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      if (row == rows) break;
      ++row;
      column = 1;
      continue;
    }
    if (c == '\r') {
      column = 1;
      continue;
    }
    if (column > ScreenModel::columns) {
      if (row == rows) break;
      ++row;
      column = 1;
    }
    go_to(column, row);
    terminal().screen().write_char(c);
    if (c == '\b') {
      if (column > 1) --column;
    } else if (c != '\a') {
      ++column;
    }
  }
}

}  // namespace

std::string title_picture_row(int text_row) {
  std::string row;
  for (int x = 0; x < 40; ++x) {
    auto dot = [&](int y) {
      return (kTitlePicture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >>
              (7 - x % 8)) &
             1;
    };
    bool upper = dot(2 * text_row) != 0;
    bool lower = dot(2 * text_row + 1) != 0;
    row += static_cast<char>(upper && lower ? 219 : upper ? 223 : lower ? 220 : ' ');
  }
  return row;
}

void display_check() {
  int mode = terminal().display_mode();
  switch (mode) {
    case 0:
    case 1:
      set_colours(7, 0);
      write_text("This program will not run with a 40 column display adapter.\r\n");
      write_text("Try again with an eighty column adapter.  Goodbye...\r\n");
      terminal().set_parting_text(
          "This program will not run with a 40 column display adapter.\n"
          "Try again with an eighty column adapter.  Goodbye...\n");
      throw program_exit(exit_normal);
    case 2:
    case 7:
      console().scheme = monochrome_colour_scheme();
      break;
    case 3:
    case 256:
      console().scheme = colour_colour_scheme();
      break;
    default:
      console().scheme = colour_scheme{};  // no scheme: every pair 0 on 0
      break;
  }
  set_cursor_visible(true);
}

namespace {

void draw_title_screen() {
  const int rows = screen_rows();
  set_colours(7, 0);
  set_colours(0, 0);
  clear_screen();
  set_colours(colours().title);
  go_to(1, 1);
  for (int text_row = 0; text_row < 16 && text_row + 1 <= rows; ++text_row) {
    go_to(1, text_row + 1);
    write_text(title_picture_row(text_row));
  }
  set_colours(15, 0);
  write_at(50, 3, "q x d e s i g n");
  write_at(55, 4, "power supplies");
  set_colours(7, 0);
  write_at(57, 6, "for the");
  set_colours(15, 0);
  write_at(46, 8, "QX4401 / QX4402 regulators");
  write_at(47, 9, "Switch-Mode Design Tools");
  write_at(44, 11, "An expert system for DC-DC design");
  write_at(20, rows - 7, "From the requirements to a checked circuit: limits, real");
  write_at(20, rows - 6, "parts, loop stability, junction temperature and schematic.");
  write_at(27, rows - 4, "PRESS ANY KEY TO CONTINUE");
  set_colours(7, 0);
  write_at(15, rows - 1, "qxdesign 0.1  Copyright 2026 the qxdesign developers.");
  write_at(15, rows, "Free to use and share; it comes with no warranty.");
}

void draw_notice_screen() {
  set_colours(15, 0);
  clear_screen();
  for (std::size_t i = 0; i < kNotice.size(); ++i)
    write_at(1, static_cast<int>(i) + 2, kNotice[i]);
  write_at(27, screen_rows(), "PRESS ANY KEY TO CONTINUE");
}

void draw_topology_help() {
  const int rows = screen_rows();
  set_colours(colours().help);
  clear_screen();
  // Row 1 stays free for the create/recall prompt; on a short screen the list is cut before
  // the two key lines rather than scrolled.
  for (std::size_t i = 0; i < kTopologyHelp.size(); ++i) {
    int row = static_cast<int>(i) + 3;
    if (row > rows - 2) break;
    write_at(1, row, kTopologyHelp[i]);
  }
  write_at(1, rows - 1, "               To view the helpfile, PRESS <F1> NOW.");
  write_at(1, rows, "               To exit the program at any time, press <ESC>");
}

}  // namespace

void show_title_screens() {
  set_screen(draw_title_screen);
  draw_title_screen();
  set_cursor_visible(false);
  read_key();

  set_screen(draw_notice_screen);
  draw_notice_screen();
  read_key();
  set_cursor_visible(true);
}

void show_topology_help() {
  set_screen(draw_topology_help);
  draw_topology_help();
}

void show_readme() {
  std::ifstream file(data_file_path("readme.doc"), std::ios::binary);
  if (!file) {
    show_message("\"readme.doc\" file does not exist");
    return;
  }
  set_colours(colours().help);
  clear_screen();
  draw_pager_instruction();
  set_cursor_visible(false);
  std::vector<char> text;
  text.reserve(kReadmeLimit);
  std::istreambuf_iterator<char> it(file), end;
  for (; it != end && text.size() < kReadmeLimit; ++it)
    text.push_back(*it);

  std::size_t top = 0;  // the first character shown, 0-based
  const std::size_t last = text.empty() ? 0 : text.size() - 1;
  // The pager is a view over the help screen: the screen it came from is set again after it.
  screen_scope over_help_screen;
  set_screen([&] { draw_pager_page(text, top); });
  for (;;) {
    draw_pager_page(text, top);
    int key = read_key();
    // A page is as long as the screen is now.
    const int step = screen_rows() - 3;
    if (key == key_up || key == key_page_up) {
      // Back by line feeds, as the pager moves forward by them, then to the start of that line.
      int counted = 0;
      while (top > 0 && counted < step) {
        --top;
        if (text[top] == '\n') ++counted;
      }
      while (top > 0 && text[top - 1] != '\n')
        --top;
    } else if (key == key_end) {
      break;
    } else {
      int counted = 0;
      while (top < last && counted < step) {
        if (text[top] == '\n') ++counted;
        ++top;
      }
    }
  }
  set_cursor_visible(true);
}

}  // namespace qx
