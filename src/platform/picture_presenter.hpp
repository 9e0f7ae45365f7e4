#pragma once

#include <string>

#include "platform/framebuffer.hpp"

namespace qx {

// How a terminal shows a picture: as an image in one of the three pixel protocols, or as text
// (the picture's texts as ordinary characters, its strokes as symbols).
enum class picture_mode { text, sixel, kitty, iterm };

// The characters the text rendering draws strokes with: Braille dots (2 x 4 a cell), the block
// characters every console font has (half and full blocks), or plain `-`, `|` and `+`.
enum class stroke_glyphs { braille, blocks, ascii };

// Where a picture goes: the protocol, whether image sequences must be wrapped to pass through
// tmux to the terminal outside it, the stroke characters of the text rendering, and whether the
// terminal takes UTF-8 (else texts are plain ASCII).
struct picture_target {
  picture_mode mode = picture_mode::text;
  bool tmux_passthrough = false;
  stroke_glyphs strokes = stroke_glyphs::braille;
  bool unicode = true;
  // The largest image the terminal shows, in pixels, when it said (0: no limit known).
  int max_image_width = 0;
  int max_image_height = 0;
  // Why pictures are shown as text although an image protocol was asked for: shown on the top
  // row above every text picture. Empty: nothing to say.
  std::string notice;
};

// The terminal's size in character cells and the pixel size of one cell (0 when the terminal
// does not say; then only the text rendering can be sized).
struct terminal_geometry {
  int columns = 80;
  int rows = 25;
  int cell_width = 0;
  int cell_height = 0;
};

// The bytes that clear the terminal and show the picture there, centred, and the bytes that take
// it off again (a kitty image outlives a screen clear; for the others, clearing is enough).
// A pixel image is drawn at the largest whole-number scale whose image stays clear of the bottom
// row and within the largest image the terminal shows, every picture pixel a square block of
// scale x scale pixels (nearest neighbour: each 8 x 8 glyph stays crisp); where not even 1:1
// fits, or the cell size is unknown, the text rendering is used and `mode` says so. A text
// rendering that stands in for an image asked for says why on its top row.
struct terminal_picture_bytes {
  picture_mode mode = picture_mode::text;
  int scale = 0;  // pixels per picture pixel; 0 for text
  std::string bytes;
  std::string removal;
};
terminal_picture_bytes terminal_picture(const graphics_picture& picture,
                                        const picture_target& target,
                                        const terminal_geometry& geometry);

// The largest whole-number scale at which a picture of width x height pixels fits the terminal
// without reaching its bottom row, and within the largest image it shows when that is known
// (0 when not even 1:1 fits or the cell size is unknown).
int whole_number_scale(int width, int height, const terminal_geometry& geometry,
                       int max_image_width = 0, int max_image_height = 0);

// The picture enlarged `scale` times, each pixel a square block (nearest neighbour).
Framebuffer scale_whole_number(const Framebuffer& picture, int scale);

}  // namespace qx
