#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace qx {

// What a terminal says about itself when asked: its primary device attributes (the answer every
// terminal of the VT family gives, attribute 4 meaning sixel graphics), the largest sixel image
// it shows (XTSMGRAPHICS, where it answers) and the pixel size of a character cell (where it
// answers and the terminal's size record has none).
struct terminal_answers {
  bool answered = false;  // the device attributes came back
  bool sixel = false;
  int max_image_width = 0;  // pixels; 0 when the terminal did not say
  int max_image_height = 0;
  int cell_width = 0;  // pixels; 0 when the terminal did not say
  int cell_height = 0;
};

// The questions, as one burst: the sixel geometry, the cell size, then the device attributes,
// which every terminal answers last, so that their answer ends the wait.
std::string terminal_questions();

// Reads the answers out of the bytes a terminal sent back (other bytes, such as keys typed
// meanwhile, are passed over); `answered` is true once the device attributes are among them.
terminal_answers parse_terminal_answers(std::string_view bytes);

// How long a terminal is given to answer: a local one answers in a millisecond, one across a
// network in tens of milliseconds; only a terminal that never answers costs the whole wait, once
// at start-up.
inline constexpr std::chrono::milliseconds terminal_answer_time{500};

// Asks the terminal on `input` and `output` (a terminal device, as yet untouched by curses) and
// waits for the device attributes at most `wait`; nothing answered when the terminal stays
// silent or is no terminal. The terminal's modes are put back as they were.
terminal_answers ask_terminal(int input, int output,
                              std::chrono::milliseconds wait = terminal_answer_time);

}  // namespace qx
