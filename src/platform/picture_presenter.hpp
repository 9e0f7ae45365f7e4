#pragma once

#include <string>
#include <vector>

#include "platform/framebuffer.hpp"

namespace qx {

// How a terminal can show a picture: as an image (sixel, kitty or iTerm protocol) or, where it
// has none of them, as Unicode symbols.
enum class picture_mode { symbols, sixels, kitty, iterm };

// The best way the terminal described by the environment (TERM, TERM_PROGRAM and the like) can
// show a picture; `environment` is a null-terminated array as environ is.
picture_mode detect_picture_mode(char** environment);

// The size of the terminal in character cells and the pixel size of one cell (0 when the
// terminal does not say), and whether it takes UTF-8 (else symbols are plain ASCII).
struct terminal_geometry {
  int columns = 80;
  int rows = 24;
  int cell_width = 0;
  int cell_height = 0;
  bool unicode = true;
};

// The bytes that clear the terminal described by `environment` and show the picture there as
// large as fits, centred, keeping its proportions; and the mode they use. Images show the whole
// picture; symbols show its lines as Braille dots and its texts as the terminal's own characters
// (8-pixel glyphs would be lost at that resolution).
struct terminal_picture_bytes {
  picture_mode mode = picture_mode::symbols;
  std::string bytes;
};
terminal_picture_bytes terminal_picture(const graphics_picture& picture, char** environment,
                                        const terminal_geometry& geometry);

// Shows the picture on the controlling terminal (standard output). Returns the mode used.
picture_mode show_picture(const graphics_picture& picture, int columns, int rows);

// The bytes that take a picture shown in `mode` off the screen again (kitty images outlive a
// screen clear).
std::string remove_picture_sequence(picture_mode mode);

// The picture at another size with no ink lost: a pixel of the result is ink when any pixel of
// the area it stands for is (a thin line stays visible however small the result).
Framebuffer resize_keeping_ink(const Framebuffer& picture, int width, int height);

}  // namespace qx
