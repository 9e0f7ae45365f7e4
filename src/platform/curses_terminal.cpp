#include "platform/curses_terminal.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/framebuffer.hpp"
#include "platform/keys.hpp"
#include "platform/picture_choice.hpp"
#include "platform/picture_presenter.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_check.hpp"
#include "platform/terminal_query.hpp"

extern char** environ;

namespace qx {

struct CursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool active = false;
  bool colour = false;
  bool sixteen_colours = false;
  std::map<std::pair<int, int>, short> pairs;
  short next_pair = 1;
  std::vector<ScreenModel::Cell> shown;
  bool shown_valid = false;
  std::optional<int> pending_key;
  bool unicode = true;  // the locale's character set is UTF-8
  int device_columns = 80;
  int device_rows = 25;
  bool narrow = false;  // fewer than 80 columns: only the request to widen is shown
  picture_target pictures;
  // The cell size the terminal gave when asked, for a terminal whose size record has none.
  int answered_cell_width = 0;
  int answered_cell_height = 0;
  const graphics_picture* picture = nullptr;  // the picture on the device, if any
  std::string picture_removal;                // the bytes that take it off again

  // Curses colour number of a palette colour (0 black, 1 blue, 2 green, 3 cyan, 4 red,
  // 5 magenta, 6 brown, 7 light grey, 8 to 15 their bright forms).
  static short curses_colour(int palette) {
    static constexpr short kBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return kBase[palette & 7];
  }

  // The curses pair and attributes that show a cell's colours.
  std::pair<short, attr_t> style(int fg, int bg) {
    attr_t attrs = A_NORMAL;
    if (!colour) {
      // Monochrome terminal: a light background is shown reversed, a bright foreground bold.
      if (bg != 0) attrs |= A_REVERSE;
      if (fg >= 8 && bg == 0) attrs |= A_BOLD;
      return {0, attrs};
    }
    short cf = curses_colour(fg);
    short cb = curses_colour(bg);
    if (sixteen_colours) {
      if (fg >= 8) cf = static_cast<short>(cf + 8);
      if (bg >= 8) cb = static_cast<short>(cb + 8);
    } else if (fg >= 8) {
      attrs |= A_BOLD;
    }
    auto key = std::make_pair(static_cast<int>(cf), static_cast<int>(cb));
    auto it = pairs.find(key);
    if (it != pairs.end()) return {it->second, attrs};
    if (next_pair >= COLOR_PAIRS) return {0, attrs};
    short pair = next_pair++;
    init_pair(pair, cf, cb);
    pairs.emplace(key, pair);
    return {pair, attrs};
  }
};

namespace {

// The fewest rows the screen is given, however short the terminal: the prompt line, one row and
// the status line.
constexpr int kLeastRows = 3;

// Default colours, cursor home, the whole terminal cleared.
constexpr const char* kClearTerminal = "\033[0m\033[H\033[2J";

// The glyphs of code page 437 that have a line-drawing or plain form in every terminal.
chtype line_drawing_fallback(std::uint8_t code) {
  switch (code) {
    case 201:
    case 218:
      return ACS_ULCORNER;
    case 187:
    case 191:
      return ACS_URCORNER;
    case 200:
    case 192:
      return ACS_LLCORNER;
    case 188:
    case 217:
      return ACS_LRCORNER;
    case 205:
    case 196:
      return ACS_HLINE;
    case 186:
    case 179:
      return ACS_VLINE;
    case 219:
    case 220:
    case 223:
      return ACS_BLOCK;
    case 176:
    case 177:
    case 178:
      return ACS_CKBOARD;
    default:
      return '?';
  }
}

int translate_key(int status, wint_t ch) {
  if (status == KEY_CODE_YES) {
    if (ch >= KEY_F(1) && ch <= KEY_F(10)) return key_f1 + static_cast<int>(ch - KEY_F(1));
    switch (ch) {
      case KEY_UP:
        return key_up;
      case KEY_DOWN:
        return key_down;
      case KEY_LEFT:
        return key_left;
      case KEY_RIGHT:
        return key_right;
      case KEY_PPAGE:
        return key_page_up;
      case KEY_NPAGE:
        return key_page_down;
      case KEY_HOME:
        return key_home;
      case KEY_END:
        return key_end;
      case KEY_IC:
        return key_insert;
      case KEY_DC:
        return key_delete;
      case KEY_BACKSPACE:
        return key_backspace;
      case KEY_ENTER:
        return key_enter;
      default:
        return -1;
    }
  }
  if (ch == '\n' || ch == '\r') return key_enter;
  if (ch == 127 || ch == 8) return key_backspace;
  if (ch < 128) return static_cast<int>(ch);
  return -1;  // characters outside ASCII have no key code in this system
}

// The value of QXDESIGN_PICTURES, empty when it is not set.
std::string_view picture_setting_text(char** environment) {
  const char* value = environment_value(environment, "QXDESIGN_PICTURES");
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// Whether the terminal has gone away (its other end closed): reading it would fail at once.
bool terminal_hung_up() {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  if (::poll(&terminal, 1, 0) < 0) return false;
  return (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void write_raw(const std::string& bytes) {
  if (bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The one line a terminal too narrow for the screen shows.
void show_widen_request(int columns) {
  std::string text = "Please widen the terminal to at least " +
                     std::to_string(ScreenModel::columns) + " columns (now " +
                     std::to_string(columns) + ").";
  erase();
  curs_set(0);
  mvaddnstr(0, 0, text.c_str(), std::max(columns - 1, 1));
  refresh();
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::open(bool monochrome, std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal (use --keys FILE to run headless)";
    return nullptr;
  }
  std::optional<picture_setting> setting = parse_picture_setting(picture_setting_text(environ));
  if (!setting) {
    error = "QXDESIGN_PICTURES is '" + std::string(picture_setting_text(environ)) +
            "': it must be auto, sixel, kitty, iterm or text";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  // Numbers are read and written in the system's own notation, never with a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  if (!terminal_can_address_cursor(STDOUT_FILENO, error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->unicode = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  // How pictures will be shown, settled once: inside tmux, what tmux lets through.
  std::optional<tmux_report> tmux;
  if (const char* server = environment_value(environ, "TMUX"); server != nullptr && *server != 0)
    tmux = ask_tmux(environ);
  // Outside a multiplexer the terminal itself is asked what it draws, before curses takes it.
  terminal_answers answers;
  if (should_ask_terminal(environ, *setting)) answers = ask_terminal(STDIN_FILENO, STDOUT_FILENO);
  impl->pictures = choose_picture_target(environ, *setting, tmux, impl->unicode, answers);
  impl->answered_cell_width = answers.cell_width;
  impl->answered_cell_height = answers.cell_height;
  impl->screen = newterm(nullptr, stdout, stdin);
  if (impl->screen == nullptr) {
    error = "cannot open the terminal (is TERM set?)";
    return nullptr;
  }
  impl->active = true;
  set_escdelay(25);  // a lone ESC is seen at once
  // Home and End as several terminals (tmux, the Linux console, rxvt) send them, whatever the
  // terminal description says; otherwise they would arrive as ESC and a stray letter.
  define_key("\033[1~", KEY_HOME);
  define_key("\033[4~", KEY_END);
  define_key("\033[7~", KEY_HOME);
  define_key("\033[8~", KEY_END);
  define_key("\033[H", KEY_HOME);
  define_key("\033[F", KEY_END);
  define_key("\033OH", KEY_HOME);
  define_key("\033OF", KEY_END);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  if (has_colors() && !monochrome) {
    start_color();
    impl->colour = true;
    impl->sixteen_colours = COLORS >= 16;
  }
  impl->device_columns = COLS;
  impl->device_rows = LINES;
  impl->narrow = COLS < ScreenModel::columns;
  int rows = std::max(LINES, kLeastRows);
  int mode = impl->colour ? 3 : 7;
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(rows, mode, std::move(impl)));
}

CursesTerminal::CursesTerminal(int rows, int display_mode, std::unique_ptr<Impl> impl)
    : Terminal(rows), display_mode_(display_mode), impl_(std::move(impl)) {}

CursesTerminal::~CursesTerminal() {
  restore();
}

void CursesTerminal::present() {
  if (!impl_->active || impl_->picture != nullptr) return;
  if (impl_->narrow) {
    show_widen_request(impl_->device_columns);
    return;
  }
  const ScreenModel& model = screen();
  int rows = model.rows();
  int columns = std::min(ScreenModel::columns, impl_->device_columns);
  impl_->shown.resize(static_cast<std::size_t>(ScreenModel::columns * rows));
  for (int y = 1; y <= rows && y <= impl_->device_rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      const auto& cell = model.cell(x, y);
      auto& shown = impl_->shown[static_cast<std::size_t>((y - 1) * ScreenModel::columns + x - 1)];
      if (impl_->shown_valid && shown == cell) continue;
      shown = cell;
      auto [pair, attrs] = impl_->style(cell.fg, cell.bg);
      if (!impl_->unicode && (cell.ch >= 0x80 || cell.ch < 0x20)) {
        // A terminal that does not take UTF-8 draws the frames with its line-drawing set.
        mvaddch(y - 1, x - 1, line_drawing_fallback(cell.ch) | attrs | COLOR_PAIR(pair));
        continue;
      }
      wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvadd_wch(y - 1, x - 1, &cc);
    }
  }
  impl_->shown_valid = true;
  if (model.cursor_visible()) {
    if (curs_set(2) == ERR) curs_set(1);
  } else {
    curs_set(0);
  }
  move(model.cursor_y() - 1, model.cursor_x() - 1);
  for (int bells = screen().take_bells(); bells > 0; --bells)
    beep();
  refresh();
}

void CursesTerminal::draw_picture() {
  // Curses is left believing the screen blank, with the cursor hidden, so that it draws nothing
  // over the picture until the text screen is wanted back.
  erase();
  curs_set(0);
  refresh();
  terminal_geometry geometry;
  geometry.columns = impl_->device_columns;
  geometry.rows = impl_->device_rows;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry.columns = size.ws_col;
    geometry.rows = size.ws_row;
    geometry.cell_width = size.ws_xpixel / size.ws_col;
    geometry.cell_height = size.ws_ypixel / size.ws_row;
  }
  if (geometry.cell_width <= 0 || geometry.cell_height <= 0) {
    geometry.cell_width = impl_->answered_cell_width;
    geometry.cell_height = impl_->answered_cell_height;
  }
  terminal_picture_bytes shown = terminal_picture(*impl_->picture, impl_->pictures, geometry);
  // A kitty image still in the terminal from before goes first.
  write_raw(impl_->picture_removal);
  write_raw(shown.bytes);
  impl_->picture_removal = shown.removal;
}

void CursesTerminal::show_picture(const graphics_picture& picture) {
  if (!impl_->active) return;
  impl_->picture = &picture;
  if (impl_->narrow) {
    show_widen_request(impl_->device_columns);
    return;
  }
  draw_picture();
}

void CursesTerminal::take_down_picture() {
  if (!impl_->active || impl_->picture == nullptr) return;
  impl_->picture = nullptr;
  write_raw(impl_->picture_removal);
  impl_->picture_removal.clear();
  // The picture went to the terminal past curses, over all its columns: the whole terminal is
  // cleared here, so that nothing of it stays beside the 80 columns curses draws again.
  write_raw(kClearTerminal);
  redraw_all();
}

void CursesTerminal::redraw_all() {
  impl_->device_columns = COLS;
  impl_->device_rows = LINES;
  impl_->narrow = COLS < ScreenModel::columns;
  // The screen follows the terminal's height and is laid out again for it (a terminal too narrow
  // to show it keeps the height it had until it is wide again).
  if (!impl_->narrow) change_rows(std::max(LINES, kLeastRows));
  if (impl_->narrow) {
    // The picture cannot be shown in so few columns either; a kitty image would stay under the
    // request, so it goes now and comes back when the terminal is wide again.
    write_raw(impl_->picture_removal);
    impl_->picture_removal.clear();
    show_widen_request(impl_->device_columns);
    return;
  }
  if (impl_->picture != nullptr) {
    draw_picture();
    return;
  }
  erase();
  clearok(curscr, TRUE);
  impl_->shown_valid = false;
  present();
}

std::optional<int> CursesTerminal::poll_key(int timeout_ms) {
  if (impl_->pending_key) {
    int key = *impl_->pending_key;
    impl_->pending_key.reset();
    return key;
  }
  timeout(timeout_ms);
  wint_t ch = 0;
  int status = get_wch(&ch);
  if (status == ERR) {
    // No key, or no terminal any more: a terminal that has gone away answers at once, for
    // ever, and its hangup signal may never come (a program in a session of its own).
    if (terminal_hung_up()) throw program_exit(128 + SIGHUP, SIGHUP);
    return std::nullopt;
  }
  if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
    redraw_all();
    return std::nullopt;
  }
  // Keys typed at a screen that cannot be seen are not acted on.
  if (impl_->narrow) return std::nullopt;
  int key = translate_key(status, ch);
  if (key < 0) return std::nullopt;
  return key;
}

int CursesTerminal::read_key() {
  present();
  for (;;) {
    throw_if_terminated();
    if (auto key = poll_key(100)) return *key;
  }
}

bool CursesTerminal::key_waiting() {
  throw_if_terminated();
  if (impl_->pending_key) return true;
  if (auto key = poll_key(0)) {
    impl_->pending_key = key;
    return true;
  }
  return false;
}

void CursesTerminal::restore() {
  if (!impl_ || !impl_->active) return;
  write_raw(impl_->picture_removal);
  impl_->picture_removal.clear();
  impl_->picture = nullptr;
  impl_->active = false;
  curs_set(1);
  endwin();
  delscreen(impl_->screen);
  impl_->screen = nullptr;
  if (!parting_text().empty()) std::fputs(parting_text().c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace qx
