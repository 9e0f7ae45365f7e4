#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.hpp"

namespace qx {

// The text of the graphics screen: 8 x 8 pixel cells.
inline constexpr int glyph_size = 8;

// A plotting area in screen pixels, edges included.
struct plot_rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// A point of a curve in screen coordinates, before rounding.
struct plot_point {
  double x = 0;
  double y = 0;
};

// The segment cut to `area`; nothing when it lies wholly outside or has a non-finite end.
void clipped_line(Graphics& graphics, const plot_rect& area, plot_point from, plot_point to);

// Light grid lines: one pixel in every four, starting at the first end.
void dotted_horizontal(Graphics& graphics, int left, int right, int y);
void dotted_vertical(Graphics& graphics, int x, int top, int bottom);

// A curve through the points in the order given, cut to `area`. A point with a non-finite
// coordinate breaks the curve. Where many more points than pixel columns arrive, each column is
// drawn as the span its points cover, joined to the next, so that the picture keeps every peak
// and edge while the drawing stays as wide as the area, however long the record.
void draw_curve(Graphics& graphics, const plot_rect& area, const std::vector<plot_point>& points);

// The text cut to at most `cells` characters.
std::string fit_text(std::string_view text, int cells);

// Text in the 8 x 8 font placed by the justification given.
void put_text(Graphics& graphics, int x, int y, text_horizontal horizontal, text_vertical vertical,
              std::string_view text);

// The prompt under every picture of the graphics screen, centred on its bottom line; a picture
// written as a file has none.
inline constexpr std::string_view picture_prompt = "Press any key when finished...";
void bottom_prompt(Graphics& graphics);

// Draws a picture on a 640 x 480 screen that no terminal shows and writes it as a PNG; false,
// with `error` set, when the file cannot be written.
bool write_picture_png(const std::string& path, const std::function<void(Graphics&)>& draw,
                       std::string& error);

}  // namespace qx
