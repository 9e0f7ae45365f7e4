#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/notation.hpp"
#include "platform/keys.hpp"

namespace qx {

class Terminal;
class Printer;
class ScreenModel;
class Graphics;

struct colour_pair {
  int fg = 0;
  int bg = 0;
};

// The eleven colour pairs of the screens, set once at start-up by the display check.
struct colour_scheme {
  colour_pair limit;       // limit column and circuit results
  colour_pair input;       // input column; the whole screen when it is cleared
  colour_pair component;   // component column
  colour_pair prompt;      // row 1 prompts; help pager text
  colour_pair status;      // status line
  colour_pair message;     // row 1 messages with a keystroke wait
  colour_pair title;       // title screen picture
  colour_pair edit_field;  // the number being typed in a table cell
  colour_pair notice;      // notice boxes
  colour_pair header;      // framed column header
  colour_pair help;        // topology help screen and pager frame
};

colour_scheme monochrome_colour_scheme();
colour_scheme colour_colour_scheme();

// Whether the last row of a screen is the status line (kept as it was when the screen is drawn
// again) or belongs to the screen itself.
enum class status_row { drawn_by_screen, kept };

// The screen the dialogue has up, as it can be drawn again whole when the terminal changes its
// height: the screen that fills the terminal and what stands over it, each drawing itself for
// the present number of rows.
struct screen_layers {
  std::function<void()> screen;
  status_row status = status_row::drawn_by_screen;
  std::vector<std::pair<int, std::function<void()>>> overlays;  // with their ids, lowest first
};

// The program-wide console: the terminal everything is written to, the printer, the colour
// scheme and the screen height. Attached once at start-up (tests attach their own).
struct console_state {
  Terminal* terminal = nullptr;
  Printer* printer = nullptr;
  colour_scheme scheme;  // every pair 0 on 0 until the display check chooses one
  bool printer_failed = false;
  // A key read ahead and given back: the next key read (0: none).
  int put_back_key = 0;
  // A key the yes/no questions answer with an action of its own (0: none).
  int question_key = 0;
  std::function<void()> question_action;
  screen_layers layers;
  int next_overlay = 1;
  bool redrawing = false;  // the layers are being drawn again: they are not changed meanwhile
};

console_state& console();
void attach_console(Terminal& terminal, Printer& printer);
Terminal& terminal();
int screen_rows();
const colour_scheme& colours();

// Screen output at the cursor.
void set_colours(colour_pair pair);
void set_colours(int fg, int bg);
void go_to(int x, int y);
void write_text(std::string_view text);
void clear_to_end_of_line();
void clear_screen();

// Keys. read_key asks "Are you sure you want to exit?" when ESC is typed: yes ends the program
// (exit code 0), no hands the ESC to the caller. read_raw_key reads without that question.
int read_key();
int read_raw_key();
bool key_waiting();
// Gives a key read ahead back, to be read again by the next read (one key at most).
void put_back_key(int key);

// The screen laid out again for another height. Every screen of the dialogue says how it draws
// itself; row 1, the prompt and message line, always stays as it was, and so does a status line.
//
// The screen that now fills the terminal (the caller draws it as well): what stood over the one
// before goes with it.
void set_screen(std::function<void()> draw, status_row status = status_row::drawn_by_screen);
// Something drawn over the screen (a result box, the entry under the cursor), standing until the
// screen is set again, the overlays are dropped or it is removed; its id.
int add_overlay(std::function<void()> draw);
void remove_overlay(int id);
// A list drawn again over its window wipes what stood over the columns.
void drop_overlays();
// An overlay for as long as the object lives.
class scoped_overlay {
 public:
  explicit scoped_overlay(std::function<void()> draw) : id_(add_overlay(std::move(draw))) {}
  ~scoped_overlay() { remove_overlay(id_); }
  scoped_overlay(const scoped_overlay&) = delete;
  scoped_overlay& operator=(const scoped_overlay&) = delete;

 private:
  int id_;
};
// The screen and its overlays kept while a view is shown over them, and put back after.
class screen_scope {
 public:
  screen_scope();
  ~screen_scope();
  screen_scope(const screen_scope&) = delete;
  screen_scope& operator=(const screen_scope&) = delete;

 private:
  screen_layers saved_;
};
// Draws the screen and its overlays again as they stand now.
void redraw_screen();
// Lays the screen out again after `before`, the screen as it was: drawn again for the present
// height with the prompt line, the status line and the cursor of `before`.
void lay_out_again(const ScreenModel& before);
// Gives back the screen a view was shown over: cell for cell as `before` holds it when the
// height is the same, else laid out again.
void restore_screen(const ScreenModel& before);

void show_prompt(std::string_view text);
void show_message(std::string_view text);
// A typed number refused: the message stays until the next key, and that key is given back to
// be read again, the first key of what is typed next (ESC answered "no" is no such key).
void show_refusal(std::string_view text);
void show_status(std::string_view text);
void clear_work_screen();
bool ask_yes_no(std::string_view question);
// While set, `key` at a yes/no question runs `action` (which leaves the screen as it found it or
// redraws it), and the question is asked again; a key of 0 takes it away.
void set_question_key(int key, std::function<void()> action);
char ask_choice(std::string_view question, std::string_view letters);
// The same question where F1 also shows help: `show_help` runs, then the question is put again.
char ask_choice_with_help(std::string_view question, std::string_view letters,
                          const std::function<void()>& show_help);
std::string ask_load_name(std::string_view prompt);
std::string ask_save_name(std::string_view prompt);
// A number typed on the prompt line. Enter on nothing typed asks for a number ("Please enter a
// valid number: ") until the next key, which begins it; only Enter after some text ends the entry.
double ask_number(std::string_view prompt);
// A number above zero: anything else is refused with the message `refusal`, which stays until
// the next key; that key begins the number asked for again.
double ask_positive_number(std::string_view prompt, std::string_view refusal);
void draw_box(int x1, int y1, int x2, int y2);
// A result box over the three screen columns (columns 2-27, 28-53 and 54-79 from row 5 to row
// rows - 2). Where the box covers part of the text of a column cell, the rest of that cell is
// blanked too, in its column's colours, so that what is left beside the box cannot be read as
// another value ("D1 = 20.00 V" cut to "0.00 V"); a cell whose text the box leaves whole stays.
// The colours in force are kept for the box.
void draw_box_over_columns(int x1, int y1, int x2, int y2);
void blank_field(int x, int y, int count);
void put_number(double value);
void restore_text_mode();
void set_cursor_visible(bool visible);

// The printer. Every write goes through here; a failed write is remembered so that a printout
// in progress can stop and say so.
bool print_text(std::string_view text);
bool print_line(std::string_view text = {});  // the text, then CR LF
void print_number(double value);
bool printer_ready();
// A printer that renders pages draws a picture of the graphics screen upright on a sheet of its
// own: true. A printer of the byte stream does not: false, and the caller sends the bit image.
bool print_picture(const std::function<void(Graphics&)>& draw);
// After a printout (finished or cut short): a printer that renders pages hands them on now,
// and says "Unable to access printer" when it cannot.
void printout_done();
// True once a printer write failed since the last printer_ready().
bool printer_failed();

// The number being typed in either number editor (a table cell or the prompt line), and the
// rules of what it can take next: a leading minus, digits, one point, an exponent (`e` or `E`,
// an optional sign, digits), then a scale letter (p n u m K M) and any further letters of a
// unit. The typed text is the state: which part a key goes to follows from the text so far.
class number_typing {
 public:
  number_typing() = default;
  explicit number_typing(char first_key) : text_(1, first_key) {}

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Appends the key when the number can take it here; false (text unchanged) when it cannot.
  // An exponent digit is taken only when the number still converts with it, so a typed number
  // is never silently cut to a shorter one (1e64 and beyond are out of range).
  bool append(int key);
  // Deletes the last character; false when there is none.
  bool erase_last();

  static constexpr std::size_t max_length = 255;

 private:
  std::string text_;
};

// The bell, for a key that the question or the editor cannot take.
void ring_bell();

}  // namespace qx
