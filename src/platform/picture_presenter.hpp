#pragma once

#include <string>

namespace qx {

class Framebuffer;

// How a terminal can show a picture: as an image (sixel, kitty or iTerm protocol) or, where it
// has none of them, as Unicode symbols.
enum class picture_mode { symbols, sixels, kitty, iterm };

// The best way the terminal described by the environment (TERM, TERM_PROGRAM and the like) can
// show a picture; `environment` is a null-terminated array as environ is.
picture_mode detect_picture_mode(char** environment);

// The size of the terminal in character cells and the pixel size of one cell (0 when the
// terminal does not say).
struct terminal_geometry {
  int columns = 80;
  int rows = 24;
  int cell_width = 0;
  int cell_height = 0;
};

// The bytes that clear the terminal described by `environment` and show the picture there as
// large as fits, centred, keeping its proportions; and the mode they use.
struct terminal_picture_bytes {
  picture_mode mode = picture_mode::symbols;
  std::string bytes;
};
terminal_picture_bytes terminal_picture(const Framebuffer& picture, char** environment,
                                        const terminal_geometry& geometry);

// Shows the picture on the controlling terminal (standard output). Returns the mode used.
picture_mode show_picture(const Framebuffer& picture, int columns, int rows);

// The bytes that take a picture shown in `mode` off the screen again (kitty images outlive a
// screen clear).
std::string remove_picture_sequence(picture_mode mode);

}  // namespace qx
