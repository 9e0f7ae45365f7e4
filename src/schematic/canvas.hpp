#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qx {

class Graphics;

// The printable schematic: 640 x 480 one-bit pixels, 480 rows of 80 bytes, row 0 at the top.
// Pixel (x, y) is bit 7 - x mod 8 of byte y * 80 + x div 8 (the most significant bit is the
// leftmost pixel); a set bit is black.
inline constexpr int bitmap_width = 640;
inline constexpr int bitmap_height = 480;
inline constexpr int bitmap_row_bytes = bitmap_width / 8;

struct schematic_bitmap {
  std::array<std::uint8_t, bitmap_row_bytes * bitmap_height> bytes{};

  void clear() { bytes.fill(0); }
  // False outside the picture.
  bool pixel(int x, int y) const;
};

// The virtual drawing space (640 x 480 units) scaled to a screen whose largest pixel
// coordinates are max_x and max_y, rounded to the nearest pixel, halves away from zero.
int scale_x(int x, int max_x);
int scale_y(int y, int max_y);

// The bitmap side of the drawing. Pixels are only ever set, except by bitmap_text, which stores
// whole glyph bytes. Anything outside the picture is clipped.
void bitmap_pixel(schematic_bitmap& bitmap, int x, int y);
void bitmap_line(schematic_bitmap& bitmap, int x1, int y1, int x2, int y2);
// The filled connection blob, 5 x 5 with its corners cut.
void bitmap_dot(schematic_bitmap& bitmap, int x, int y);
enum class quarter { upper_right, upper_left, lower_left, lower_right };
// A quarter circle of radius 4 around (x, y), as three short lines.
void bitmap_quarter_arc(schematic_bitmap& bitmap, int x, int y, quarter which);
// Text in the 8 x 8 font: the first glyph in byte column x div 8, rows y to y + 7.
void bitmap_text(schematic_bitmap& bitmap, int x, int y, std::string_view text);

// Which plate of a capacitor the plus sign stands at (the upper one is the first after the
// points are sorted), and whether it has one at all.
enum class plus_sign { near_second, near_first };
enum class capacitor_kind { plain, polarised };
// A diode conducting left to right (horizontal) or upwards (vertical) is forward.
enum class diode_direction { reverse, forward };
enum class diode_kind { plain, schottky };
// Where a transformer secondary carries its polarity dot.
enum class winding_dot { bottom, top };

// How a two-terminal symbol lies after its leads are drawn.
enum class lead_direction { none, horizontal, vertical };

// Draws the schematic on the graphics screen (when there is one) and into the bitmap at once.
// Coordinates are virtual units; the screen side scales them to the mode in force.
class schematic_canvas {
 public:
  schematic_canvas(Graphics* screen, schematic_bitmap& bitmap) : screen_(screen), bitmap_(bitmap) {}

  Graphics* screen() const { return screen_; }
  schematic_bitmap& bitmap() const { return bitmap_; }
  int scale_x(int x) const;
  int scale_y(int y) const;

  // Screen only: arcs (degrees, counter-clockwise) and circles around a virtual point.
  void screen_arc(int x, int y, int start_angle, int end_angle, int radius);
  void screen_circle(int x, int y, int radius);
  // Screen only: a line of text centred at the bottom of the screen (x = max_x div 2,
  // y = max_y - 1, centre and bottom justified), as the prompt under the schematic.
  void screen_bottom_prompt(std::string_view text);

  // Sorts the two points, draws wire leads from both ends to a body of 2 x half units in the
  // middle, and moves the points to the ends of that body. A slanted pair draws nothing.
  lead_direction symbol_leads(int& x1, int& y1, int& x2, int& y2, int half);

  void wire(int x1, int y1, int x2, int y2);
  void frame_rect(int x1, int y1, int x2, int y2);
  void capacitor_symbol(int x1, int y1, int x2, int y2, plus_sign plus, capacitor_kind kind);
  void resistor_symbol(int x1, int y1, int x2, int y2);
  void inductor_symbol(int x1, int y1, int x2, int y2);
  void diode_symbol(int x1, int y1, int x2, int y2, diode_direction direction, diode_kind kind);
  void ground_symbol(int x, int y);
  void primary_winding_symbol(int x1, int y1, int x2, int y2, int turns);
  void secondary_winding_symbol(int x1, int y1, int x2, int y2, int turns, winding_dot dot);
  void core_symbol(int x1, int y1, int x2, int y2);
  void junction_dot(int x, int y);

  void text_left(int x, int y, std::string_view text);
  void text_left2(int x, int y, std::string_view text1, std::string_view text2);
  void text_left3(int x, int y, std::string_view text1, std::string_view text2,
                  std::string_view text3);
  void text_centered(int x, int y, std::string_view text);
  void text_centered2(int x, int y, std::string_view text1, std::string_view text2);

 private:
  // Half-turns of a coil, 8 pixels apart from (x, y) along its leads: above a horizontal coil,
  // right or left of a vertical one.
  enum class coil_side { above, right, left };
  void coil_turns(int x, int y, int turns, coil_side side);
  // Screen text at screen pixel (x, y), left or centred, top justified.
  void screen_text(int x, int y, std::string_view text, bool centred);

  Graphics* screen_;
  schematic_bitmap& bitmap_;
};

}  // namespace qx
