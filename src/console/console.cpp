#include "console/console.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/printer.hpp"
#include "platform/program_exit.hpp"
#include "platform/terminal.hpp"

namespace qx {

colour_scheme monochrome_colour_scheme() {
  colour_scheme s;
  s.limit = {7, 0};
  s.input = {7, 0};
  s.component = {7, 0};
  s.prompt = {15, 0};
  s.status = {15, 0};
  s.message = {9, 7};
  s.title = {15, 7};
  s.edit_field = {15, 0};
  s.notice = {15, 0};
  s.header = {15, 0};
  s.help = {15, 0};
  return s;
}

colour_scheme colour_colour_scheme() {
  colour_scheme s;
  s.limit = {15, 1};
  s.input = {15, 1};
  s.component = {15, 1};
  s.prompt = {0, 7};
  s.status = {0, 3};
  s.message = {15, 4};
  s.title = {7, 1};
  s.edit_field = {15, 6};
  s.notice = {15, 6};
  s.header = {15, 1};
  s.help = {15, 1};
  return s;
}

console_state& console() {
  static console_state state;
  return state;
}

void attach_console(Terminal& terminal, Printer& printer) {
  console().terminal = &terminal;
  console().printer = &printer;
  console().printer_failed = false;
  console().put_back_key = 0;
  console().layers = {};
  console().redrawing = false;
  terminal.set_resize_handler([](const ScreenModel& before) { lay_out_again(before); });
}

void set_screen(std::function<void()> draw, status_row status) {
  console_state& c = console();
  if (c.redrawing) return;
  c.layers.screen = std::move(draw);
  c.layers.status = status;
  c.layers.overlays.clear();
}

int add_overlay(std::function<void()> draw) {
  console_state& c = console();
  const int id = c.next_overlay++;
  if (!c.redrawing) c.layers.overlays.emplace_back(id, std::move(draw));
  return id;
}

void remove_overlay(int id) {
  console_state& c = console();
  if (c.redrawing) return;
  std::erase_if(c.layers.overlays, [id](const auto& overlay) { return overlay.first == id; });
}

void drop_overlays() {
  console_state& c = console();
  if (!c.redrawing) c.layers.overlays.clear();
}

screen_scope::screen_scope() : saved_(console().layers) {}

screen_scope::~screen_scope() {
  console().layers = std::move(saved_);
}

void redraw_screen() {
  console_state& c = console();
  if (c.redrawing || !c.layers.screen) return;
  // The drawing works from copies: a screen that sets itself again as it draws changes nothing.
  const screen_layers layers = c.layers;
  c.redrawing = true;
  try {
    layers.screen();
    for (const auto& overlay : layers.overlays)
      overlay.second();
  } catch (...) {
    c.redrawing = false;
    throw;
  }
  c.redrawing = false;
}

void lay_out_again(const ScreenModel& before) {
  ScreenModel& screen = terminal().screen();
  const int rows = screen.rows();
  const bool drawn = static_cast<bool>(console().layers.screen);
  if (drawn) {
    redraw_screen();
  } else {
    // Nothing says how the screen is drawn: what fits is kept from the top.
    for (int y = 2; y <= std::min(rows, before.rows()); ++y)
      screen.copy_row(before, y, y);
  }
  // The prompt or message on row 1 and the status line never depend on the height.
  screen.copy_row(before, 1, 1);
  const bool status_kept = !drawn || console().layers.status == status_row::kept;
  if (status_kept && rows > 1) screen.copy_row(before, before.rows(), rows);
  int y = before.cursor_y();
  if (y == before.rows() && status_kept) y = rows;
  screen.move_to(before.cursor_x(), y);
  screen.set_colours(before.fg(), before.bg());
  screen.set_cursor_visible(before.cursor_visible());
}

void restore_screen(const ScreenModel& before) {
  ScreenModel& screen = terminal().screen();
  if (before.rows() == screen.rows()) {
    screen.restore(before);
  } else {
    lay_out_again(before);
  }
}

Terminal& terminal() {
  return *console().terminal;
}
int screen_rows() {
  return terminal().rows();
}
const colour_scheme& colours() {
  return console().scheme;
}

void set_colours(colour_pair pair) {
  terminal().screen().set_colours(pair.fg, pair.bg);
}
void set_colours(int fg, int bg) {
  terminal().screen().set_colours(fg, bg);
}
void go_to(int x, int y) {
  terminal().screen().move_to(x, y);
}
void write_text(std::string_view text) {
  terminal().screen().write(text);
}
void clear_to_end_of_line() {
  terminal().screen().clear_to_end_of_line();
}
void clear_screen() {
  terminal().screen().clear_screen();
}

int read_raw_key() {
  if (int key = console().put_back_key; key != 0) {
    console().put_back_key = 0;
    return key;
  }
  return terminal().read_key();
}
bool key_waiting() {
  return console().put_back_key != 0 || terminal().key_waiting();
}
void put_back_key(int key) {
  console().put_back_key = key;
}

int read_key() {
  int key = read_raw_key();
  if (key != key_escape) return key;
  // The confirmation reads its answer without asking again: a further ESC is no answer.
  for (;;) {
    show_prompt("Are you sure you want to exit? (Y/N)");
    int answer = std::toupper(read_raw_key());
    if (answer == 'Y') {
      restore_text_mode();
      throw program_exit(exit_normal);
    }
    if (answer == 'N') return key_escape;
  }
}

namespace {

constexpr std::size_t kColumns = 80;

}  // namespace

void show_prompt(std::string_view text) {
  set_colours(colours().prompt);
  go_to(1, 1);
  clear_to_end_of_line();
  // Row 1 never wraps into the frame below it: a long typed name shows its end, where the
  // cursor is.
  if (text.size() >= kColumns) text = text.substr(text.size() - (kColumns - 1));
  write_text(text);
}

namespace {

// The message with its key request and bell on row 1; the key that dismisses it.
int message_and_key(std::string_view text) {
  set_colours(colours().message);
  go_to(1, 1);
  clear_to_end_of_line();
  std::string line(text);
  line += "...  Press any key to continue";
  // A message longer than the row is cut rather than written over the frame below it.
  if (line.size() > kColumns) line.resize(kColumns);
  write_text(line);
  write_text("\a");
  return read_key();
}

}  // namespace

void show_message(std::string_view text) {
  message_and_key(text);
}

void show_refusal(std::string_view text) {
  // Someone who types the number again at once loses nothing of it.
  const int key = message_and_key(text);
  if (key != key_escape) put_back_key(key);
}

void show_status(std::string_view text) {
  set_colours(colours().status);
  go_to(1, screen_rows());
  clear_to_end_of_line();
  write_text(text);
}

void clear_work_screen() {
  set_screen(clear_work_screen, status_row::kept);
  set_colours(colours().input);
  clear_screen();
  show_prompt("");
  show_status("");
}

bool ask_yes_no(std::string_view question) {
  std::string text(question);
  text += " (Y/N)";
  for (;;) {
    show_prompt(text);
    int key = read_key();
    if (key != 0 && key == console().question_key && console().question_action) {
      // The action may set another question key: it runs from its own copy.
      std::function<void()> action = console().question_action;
      action();
      continue;
    }
    key = key < 128 ? std::toupper(key) : key;
    if (key == 'Y') return true;
    if (key == 'N') return false;
  }
}

void set_question_key(int key, std::function<void()> action) {
  console().question_key = key;
  console().question_action = key != 0 ? std::move(action) : nullptr;
}

char ask_choice_with_help(std::string_view question, std::string_view letters,
                          const std::function<void()>& show_help) {
  std::string text(question);
  text += '(';
  for (std::size_t i = 0; i < letters.size(); ++i) {
    text += letters[i];
    text += i + 1 < letters.size() ? '/' : ')';
  }
  for (;;) {
    show_prompt(text);
    int key = read_key();
    if (key == key_f1 && show_help) {
      show_help();
      continue;
    }
    if (key < 128) key = std::toupper(key);
    if (key < 256 && letters.find(static_cast<char>(key)) != std::string_view::npos)
      return static_cast<char>(key);
  }
}

char ask_choice(std::string_view question, std::string_view letters) {
  return ask_choice_with_help(question, letters, {});
}

namespace {

constexpr std::size_t kMaxTextLength = 255;  // the longest text a prompt collects

template <typename Accept>
std::string ask_name(std::string_view prompt, Accept accept) {
  std::string name;
  show_prompt(prompt);
  for (;;) {
    int key = read_key();
    if (key == key_enter) return name;
    if (key == key_backspace) {
      if (!name.empty()) name.pop_back();
    } else if (accept(key) && name.size() < kMaxTextLength) {
      name += static_cast<char>(key);
    }
    std::string text(prompt);
    text += name;
    show_prompt(text);
  }
}

bool is_scale_letter(int key) {
  switch (key) {
    case 'K':
    case 'M':
    case 'N':
    case 'P':
    case 'U':
    case 'k':
    case 'm':
    case 'n':
    case 'p':
    case 'u':
      return true;
    default:
      return false;
  }
}

bool is_letter(int key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

}  // namespace

std::string ask_load_name(std::string_view prompt) {
  return ask_name(prompt, [](int key) { return key >= 32 && key != key_escape && key < 256; });
}

std::string ask_save_name(std::string_view prompt) {
  // Drive letters and directory paths can be typed ('/' is this system's separator), but no
  // blanks or other punctuation.
  return ask_name(prompt, [](int key) {
    return key == '.' || key == ':' || key == '\\' || key == '/' || (key >= '0' && key <= '9') ||
           is_letter(key);
  });
}

namespace {

// The parts of a typed number "[-]digits[.digits][e[+-]digits][letters]" that the next key may
// go to.
struct typed_number_parts {
  bool mantissa_has_digit = false;
  bool has_point = false;
  bool in_exponent = false;           // an `e` was typed and no scale letter after it
  bool right_after_exponent = false;  // the `e` is the last character
  std::size_t exponent_digits = 0;
  bool in_letters = false;  // a scale letter (and perhaps a unit) follows the number
};

typed_number_parts parts_of(const std::string& text) {
  typed_number_parts parts;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  for (; i < text.size(); ++i) {
    if (text[i] == '.') {
      parts.has_point = true;
    } else if (text[i] >= '0' && text[i] <= '9') {
      parts.mantissa_has_digit = true;
    } else {
      break;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E') && parts.mantissa_has_digit) {
    parts.in_exponent = true;
    ++i;
    parts.right_after_exponent = i == text.size();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      ++parts.exponent_digits;
  }
  if (i < text.size()) {
    parts.in_exponent = false;
    parts.in_letters = true;
  }
  return parts;
}

}  // namespace

bool number_typing::append(int key) {
  if (text_.size() >= max_length || key < 0 || key > 127) return false;
  const char c = static_cast<char>(key);
  const typed_number_parts parts = parts_of(text_);
  const bool digit = c >= '0' && c <= '9';
  bool take = false;
  if (parts.in_letters) {
    // A unit after the scale letter: only its first letter counts, the rest is for the reader.
    take = is_letter(key);
  } else if (parts.in_exponent) {
    if (digit) {
      double converted = 0;
      take = convert_real(text_ + c, converted);
    } else if (c == '+' || c == '-') {
      take = parts.right_after_exponent;
    } else {
      take = is_scale_letter(key) && parts.exponent_digits > 0;
    }
  } else if (c == '.') {
    take = !parts.has_point;
  } else if (digit) {
    take = true;
  } else if (text_.empty()) {
    take = c == '-';
  } else if (is_scale_letter(key)) {
    take = true;
  } else if (c == 'e' || c == 'E') {
    take = parts.mantissa_has_digit;
  }
  if (take) text_ += c;
  return take;
}

bool number_typing::erase_last() {
  if (text_.empty()) return false;
  text_.pop_back();
  return true;
}

void ring_bell() {
  write_text("\a");
}

double ask_number(std::string_view prompt) {
  number_typing typing;
  bool message_shown = false;
  for (;;) {
    if (!message_shown) {
      std::string text(prompt);
      text += typing.text();
      show_prompt(text);
    }
    message_shown = false;
    int d = read_key();
    if (typing.empty() && (d == key_backspace || d == key_enter)) {
      // Nothing typed yet: say what is wanted and keep it on the line until the next key, which
      // is the first key of the number (a person types it straight after reading the line).
      show_prompt("Please enter a valid number: ");
      message_shown = true;
    } else if (d == key_enter) {
      break;
    } else if (d == key_backspace) {
      typing.erase_last();
    } else if (!typing.append(d) && d != key_escape) {
      // ESC was answered "no" at the exit question: nothing to ring for.
      ring_bell();
    }
  }
  double result = parse_number(typing.text());
  show_prompt("");
  return result;
}

double ask_positive_number(std::string_view prompt, std::string_view refusal) {
  for (;;) {
    double value = ask_number(prompt);
    if (value > 0) return value;
    // The key that takes the refusal away is the first of the number typed again.
    show_refusal(refusal);
  }
}

void draw_box(int x1, int y1, int x2, int y2) {
  ScreenModel& screen = terminal().screen();
  screen.clear_rect(x1, y1, x2, y2);
  auto put = [&](int x, int y, std::uint8_t ch) {
    screen.move_to(x, y);
    screen.write_char(ch);
  };
  put(x1, y1, 201);
  put(x2, y1, 187);
  put(x1, y2, 200);
  put(x2, y2, 188);
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    put(x, y1, 205);
    put(x, y2, 205);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    put(x1, y, 186);
    put(x2, y, 186);
  }
}

namespace {

// The line-drawing characters of code page 437 (single and double frames).
bool is_box_character(std::uint8_t ch) {
  return ch >= 179 && ch <= 218;
}

}  // namespace

void draw_box_over_columns(int x1, int y1, int x2, int y2) {
  struct screen_column {
    int first;
    int last;
    colour_pair colours;
  };
  const screen_column columns[] = {
      {2, 27, colours().input}, {28, 53, colours().limit}, {54, 79, colours().component}};
  const int first_row = std::max(y1, 5);
  const int last_row = std::min(y2, screen_rows() - 2);
  ScreenModel& screen = terminal().screen();
  const colour_pair box{screen.fg(), screen.bg()};
  for (int y = first_row; y <= last_row; ++y) {
    for (const screen_column& column : columns) {
      const bool left_edge_inside = x1 > column.first && x1 <= column.last;
      const bool right_edge_inside = x2 >= column.first && x2 < column.last;
      if (!left_edge_inside && !right_edge_inside) continue;
      // The cell is cut when the box covers some of its text, not only the blanks beside it;
      // the edge of an earlier box left standing beside this one goes as well.
      bool cut = false;
      for (int x = column.first; x <= column.last; ++x) {
        const std::uint8_t ch = screen.cell(x, y).ch;
        const bool covered = x >= x1 && x <= x2;
        if ((covered && ch != ' ') || (!covered && is_box_character(ch))) cut = true;
      }
      if (!cut) continue;
      set_colours(column.colours);
      if (left_edge_inside) screen.clear_rect(column.first, y, x1 - 1, y);
      if (right_edge_inside) screen.clear_rect(x2 + 1, y, column.last, y);
    }
  }
  set_colours(box);
  draw_box(x1, y1, x2, y2);
}

void blank_field(int x, int y, int count) {
  go_to(x, y);
  if (count > 0) write_text(std::string(static_cast<std::size_t>(count), ' '));
}

void put_number(double value) {
  write_text(put_number_text(value));
}

void restore_text_mode() {
  // The text screen is the only mode the program leaves graphics for; the terminal itself is
  // given back as it was found when the program ends.
  terminal().present();
}

void set_cursor_visible(bool visible) {
  terminal().screen().set_cursor_visible(visible);
}

bool print_text(std::string_view text) {
  if (console().printer == nullptr || !console().printer->write(text)) {
    console().printer_failed = true;
    return false;
  }
  return true;
}

bool print_line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return print_text(line);
}

void print_number(double value) {
  print_text(put_number_text(value));
}

bool printer_ready() {
  console().printer_failed = false;
  // The test line is the first line of the printout it is made for.
  if (console().printer != nullptr) console().printer->begin_printout();
  if (print_text("\r\n")) return true;
  show_message("Unable to access printer");
  return false;
}

bool print_picture(const std::function<void(Graphics&)>& draw) {
  return console().printer != nullptr && console().printer->print_picture(draw);
}

void printout_done() {
  if (console().printer != nullptr && !console().printer->end_printout())
    show_message("Unable to access printer");
}

bool printer_failed() {
  return console().printer_failed;
}

}  // namespace qx
