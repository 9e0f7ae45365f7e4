#include "schematic/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/font8x8.hpp"
#include "platform/graphics.hpp"

namespace qx {
namespace {

// The virtual space that the layouts are drawn in.
constexpr double kVirtualWidth = 640;
constexpr double kVirtualHeight = 480;

// Bits from a pixel's offset in its byte to the right end of the byte, and from the left end of
// the byte to the offset.
constexpr std::uint8_t kRightFill[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
constexpr std::uint8_t kLeftFill[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

bool inside(long long x, long long y) {
  return x >= 0 && y >= 0 && x < bitmap_width && y < bitmap_height;
}

void set_bit(schematic_bitmap& bitmap, long long x, long long y) {
  if (!inside(x, y)) return;
  bitmap.bytes[static_cast<std::size_t>(y * bitmap_row_bytes + x / 8)] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

int scale(int value, int max, double span) {
  return static_cast<int>(std::lround(static_cast<double>(max) * value / span));
}

// Integer division rounded down (for byte columns left of the picture).
long long floor_div(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

bool schematic_bitmap::pixel(int x, int y) const {
  if (!inside(x, y)) return false;
  return (bytes[static_cast<std::size_t>(y * bitmap_row_bytes + x / 8)] & (0x80 >> (x % 8))) != 0;
}

int scale_x(int x, int max_x) {
  return scale(x, max_x, kVirtualWidth);
}
int scale_y(int y, int max_y) {
  return scale(y, max_y, kVirtualHeight);
}

void bitmap_pixel(schematic_bitmap& bitmap, int x, int y) {
  set_bit(bitmap, x, y);
}

void bitmap_line(schematic_bitmap& bitmap, int x1, int y1, int x2, int y2) {
  long long ax = x1, ay = y1, bx = x2, by = y2;
  if (ax == bx) {
    if (ay > by) std::swap(ay, by);
    if (ax < 0 || ax >= bitmap_width) return;
    for (long long y = std::max(ay, 0LL); y <= std::min(by, bitmap_height - 1LL); ++y)
      set_bit(bitmap, ax, y);
    return;
  }
  if (ay == by) {
    // Whole bytes at a time: the partial first and last bytes by mask, full bytes between.
    if (ax > bx) std::swap(ax, bx);
    if (ay < 0 || ay >= bitmap_height || bx < 0 || ax >= bitmap_width) return;
    ax = std::max(ax, 0LL);
    bx = std::min(bx, bitmap_width - 1LL);
    std::uint8_t* row = bitmap.bytes.data() + ay * bitmap_row_bytes;
    long long first = ax / 8, last = bx / 8;
    if (first == last) {
      row[first] |= static_cast<std::uint8_t>(kRightFill[ax % 8] & kLeftFill[bx % 8]);
    } else {
      row[first] |= kRightFill[ax % 8];
      for (long long column = first + 1; column < last; ++column)
        row[column] = 0xFF;
      row[last] |= kLeftFill[bx % 8];
    }
    return;
  }
  // A slanted line: one pixel for each step along the longer axis, the other coordinate
  // interpolated and truncated towards zero. Only the steps inside the picture are walked.
  if (std::llabs(bx - ax) < std::llabs(by - ay)) {
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    for (long long y = std::max(ay, 0LL); y <= std::min(by, bitmap_height - 1LL); ++y)
      set_bit(bitmap, ax + ((y - ay) * (bx - ax)) / (by - ay), y);
  } else {
    if (ax > bx) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    for (long long x = std::max(ax, 0LL); x <= std::min(bx, bitmap_width - 1LL); ++x)
      set_bit(bitmap, x, ay + ((x - ax) * (by - ay)) / (bx - ax));
  }
}

void bitmap_dot(schematic_bitmap& bitmap, int x, int y) {
  bitmap_line(bitmap, x - 1, y - 2, x + 1, y - 2);
  bitmap_line(bitmap, x - 2, y - 1, x + 2, y - 1);
  bitmap_line(bitmap, x - 2, y, x + 2, y);
  bitmap_line(bitmap, x - 2, y + 1, x + 2, y + 1);
  bitmap_line(bitmap, x - 1, y + 2, x + 1, y + 2);
}

void bitmap_quarter_arc(schematic_bitmap& bitmap, int x, int y, quarter which) {
  switch (which) {
    case quarter::upper_right:
      bitmap_line(bitmap, x, y - 4, x + 1, y - 4);
      bitmap_line(bitmap, x + 1, y - 4, x + 4, y - 1);
      bitmap_line(bitmap, x + 4, y - 1, x + 4, y);
      break;
    case quarter::upper_left:
      bitmap_line(bitmap, x, y - 4, x - 1, y - 4);
      bitmap_line(bitmap, x - 1, y - 4, x - 4, y - 1);
      bitmap_line(bitmap, x - 4, y - 1, x - 4, y);
      break;
    case quarter::lower_left:
      bitmap_line(bitmap, x, y + 4, x - 1, y + 4);
      bitmap_line(bitmap, x - 1, y + 4, x - 4, y + 1);
      bitmap_line(bitmap, x - 4, y + 1, x - 4, y);
      break;
    case quarter::lower_right:
      bitmap_line(bitmap, x, y + 4, x + 1, y + 4);
      bitmap_line(bitmap, x + 1, y + 4, x + 4, y + 1);
      bitmap_line(bitmap, x + 4, y + 1, x + 4, y);
      break;
  }
}

void bitmap_text(schematic_bitmap& bitmap, int x, int y, std::string_view text) {
  long long column = floor_div(x, 8);
  for (unsigned char code : text) {
    if (column >= bitmap_row_bytes) break;
    if (column >= 0) {
      auto glyph = glyph_8x8(code);
      for (long long row = 0; row < 8; ++row) {
        long long line = static_cast<long long>(y) + row;
        if (line < 0 || line >= bitmap_height) continue;
        bitmap.bytes[static_cast<std::size_t>(line * bitmap_row_bytes + column)] =
            glyph[static_cast<std::size_t>(row)];
      }
    }
    ++column;
  }
}

int schematic_canvas::scale_x(int x) const {
  return screen_ == nullptr ? x : qx::scale_x(x, screen_->max_x());
}

int schematic_canvas::scale_y(int y) const {
  return screen_ == nullptr ? y : qx::scale_y(y, screen_->max_y());
}

void schematic_canvas::screen_arc(int x, int y, int start_angle, int end_angle, int radius) {
  if (screen_ != nullptr)
    screen_->arc(scale_x(x), scale_y(y), start_angle, end_angle, scale_x(radius));
}

void schematic_canvas::screen_circle(int x, int y, int radius) {
  if (screen_ != nullptr) screen_->circle(scale_x(x), scale_y(y), scale_x(radius));
}

void schematic_canvas::screen_bottom_prompt(std::string_view text) {
  if (screen_ == nullptr) return;
  screen_->set_text_justify(text_horizontal::centre, text_vertical::bottom);
  screen_->out_text(screen_->max_x() / 2, screen_->max_y() - 1, text);
}

void schematic_canvas::screen_text(int x, int y, std::string_view text, bool centred) {
  if (screen_ == nullptr) return;
  screen_->set_text_justify(centred ? text_horizontal::centre : text_horizontal::left,
                            text_vertical::top);
  screen_->out_text(x, y, text);
}

lead_direction schematic_canvas::symbol_leads(int& x1, int& y1, int& x2, int& y2, int half) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (y1 == y2) {
    int middle = (x1 + x2) / 2;
    wire(x1, y1, middle - half, y1);
    wire(x2, y2, middle + half, y2);
    x1 = middle - half;
    x2 = middle + half;
    return lead_direction::horizontal;
  }
  if (x1 == x2) {
    int middle = (y1 + y2) / 2;
    wire(x1, y1, x1, middle - half);
    wire(x2, y2, x2, middle + half);
    y1 = middle - half;
    y2 = middle + half;
    return lead_direction::vertical;
  }
  return lead_direction::none;
}

void schematic_canvas::wire(int x1, int y1, int x2, int y2) {
  if (screen_ != nullptr) screen_->line(scale_x(x1), scale_y(y1), scale_x(x2), scale_y(y2));
  bitmap_line(bitmap_, x1, y1, x2, y2);
}

void schematic_canvas::frame_rect(int x1, int y1, int x2, int y2) {
  if (screen_ != nullptr) screen_->rectangle(scale_x(x1), scale_y(y1), scale_x(x2), scale_y(y2));
  bitmap_line(bitmap_, x1, y1, x1, y2);
  bitmap_line(bitmap_, x1, y2, x2, y2);
  bitmap_line(bitmap_, x2, y2, x2, y1);
  bitmap_line(bitmap_, x2, y1, x1, y1);
}

void schematic_canvas::capacitor_symbol(int x1, int y1, int x2, int y2, plus_sign plus,
                                        capacitor_kind kind) {
  switch (symbol_leads(x1, y1, x2, y2, 4)) {
    case lead_direction::horizontal: {
      int y = y1;
      wire(x1, y + 12, x1, y - 12);
      wire(x2, y + 12, x2, y - 12);
      break;  // a horizontal capacitor never shows its polarity
    }
    case lead_direction::vertical: {
      int x = x1;
      wire(x + 12, y1, x - 12, y1);
      wire(x + 12, y2, x - 12, y2);
      if (kind == capacitor_kind::polarised) {
        if (plus == plus_sign::near_first) {
          wire(x + 4, y1 - 8, x + 12, y1 - 8);
          wire(x + 8, y1 - 4, x + 8, y1 - 12);
        } else {
          wire(x + 4, y2 + 8, x + 12, y2 + 8);
          wire(x + 8, y2 + 4, x + 8, y2 + 12);
        }
      }
      break;
    }
    case lead_direction::none:
      break;
  }
}

void schematic_canvas::resistor_symbol(int x1, int y1, int x2, int y2) {
  const lead_direction leads = symbol_leads(x1, y1, x2, y2, 16);
  if (leads == lead_direction::none) return;
  // The zigzag's corners along the leads and across them: first below a horizontal resistor,
  // left of a vertical one.
  constexpr int kAlong[] = {0, 4, 12, 20, 28, 32};
  constexpr int kAcross[] = {0, 4, -4, 4, -4, 0};
  const bool horizontal = leads == lead_direction::horizontal;
  auto corner_x = [&](int i) { return horizontal ? x1 + kAlong[i] : x1 - kAcross[i]; };
  auto corner_y = [&](int i) { return horizontal ? y1 + kAcross[i] : y1 + kAlong[i]; };
  for (int i = 0; i + 1 < static_cast<int>(std::size(kAlong)); ++i)
    wire(corner_x(i), corner_y(i), corner_x(i + 1), corner_y(i + 1));
}

void schematic_canvas::inductor_symbol(int x1, int y1, int x2, int y2) {
  constexpr int kTurns = 4;
  const lead_direction leads = symbol_leads(x1, y1, x2, y2, 16);
  if (leads == lead_direction::none) return;
  coil_turns(x1, y1, kTurns,
             leads == lead_direction::horizontal ? coil_side::above : coil_side::right);
}

void schematic_canvas::coil_turns(int x, int y, int turns, coil_side side) {
  // Each side's half-turn: its arc on the screen (from and to, in degrees) and its two quarters
  // in the bitmap.
  struct half_turn {
    int from;
    int to;
    quarter first;
    quarter second;
  };
  constexpr half_turn kAbove{0, 180, quarter::upper_right, quarter::upper_left};
  constexpr half_turn kRight{270, 90, quarter::upper_right, quarter::lower_right};
  constexpr half_turn kLeft{90, 270, quarter::upper_left, quarter::lower_left};
  const half_turn& shape = side == coil_side::above   ? kAbove
                           : side == coil_side::right ? kRight
                                                      : kLeft;
  for (int i = 0; i < turns; ++i) {
    const int along = (side == coil_side::above ? x : y) + 8 * i + 4;
    const int cx = side == coil_side::above ? along : x;
    const int cy = side == coil_side::above ? y : along;
    screen_arc(cx, cy, shape.from, shape.to, 4);
    bitmap_quarter_arc(bitmap_, cx, cy, shape.first);
    bitmap_quarter_arc(bitmap_, cx, cy, shape.second);
  }
}

void schematic_canvas::diode_symbol(int x1, int y1, int x2, int y2, diode_direction direction,
                                    diode_kind kind) {
  const lead_direction leads = symbol_leads(x1, y1, x2, y2, 8);
  if (leads == lead_direction::none) return;
  const bool forward = direction == diode_direction::forward;
  const bool horizontal = leads == lead_direction::horizontal;
  // The anode at the triangle's base, the cathode at its tip where the bar stands; forward
  // current flows rightwards on a horizontal diode, upwards on a vertical one.
  const int a = horizontal ? (forward ? x1 : x2) : (forward ? y2 : y1);
  const int k = horizontal ? (forward ? x2 : x1) : (forward ? y1 : y2);
  // A line between two points given along the leads and across them (downwards on a horizontal
  // diode, rightwards on a vertical one).
  auto line = [&](int along1, int across1, int along2, int across2) {
    if (horizontal)
      wire(along1, y1 + across1, along2, y1 + across2);
    else
      wire(x1 + across1, along1, x1 + across2, along2);
  };
  line(a, -8, a, 8);
  line(a, 8, k, 0);
  line(k, 0, a, -8);
  if (kind == diode_kind::schottky) {
    line(k + 4, -6, k + 4, -8);
    line(k + 4, -8, k, -8);
    line(k, -8, k, 8);
    line(k, 8, k - 4, 8);
    line(k - 4, 8, k - 4, 6);
  } else {
    line(k, -6, k, 6);
  }
}

void schematic_canvas::ground_symbol(int x, int y) {
  wire(x - 10, y, x + 10, y);
  wire(x - 6, y + 4, x + 6, y + 4);
  wire(x - 2, y + 8, x + 2, y + 8);
}

void schematic_canvas::primary_winding_symbol(int x1, int y1, int x2, int y2, int turns) {
  if (symbol_leads(x1, y1, x2, y2, 4 * turns) != lead_direction::vertical) return;
  coil_turns(x1, y1, turns, coil_side::right);
  junction_dot(x1 - 4, y1);  // the start of the winding
}

void schematic_canvas::secondary_winding_symbol(int x1, int y1, int x2, int y2, int turns,
                                                winding_dot dot) {
  if (symbol_leads(x1, y1, x2, y2, 4 * turns) != lead_direction::vertical) return;
  coil_turns(x1, y1, turns, coil_side::left);
  junction_dot(x1 + 4, dot == winding_dot::top ? y1 : y2);
}

void schematic_canvas::core_symbol(int x1, int y1, int x2, int y2) {
  if (x1 != x2) return;
  wire(x1 - 4, y1, x1 - 4, y2);
  wire(x1 + 4, y1, x1 + 4, y2);
}

void schematic_canvas::junction_dot(int x, int y) {
  bitmap_dot(bitmap_, x, y);
  screen_circle(x, y, 1);
  screen_circle(x, y, 2);
}

void schematic_canvas::text_left(int x, int y, std::string_view text) {
  bitmap_text(bitmap_, x, y - 4, text);
  screen_text(scale_x(x), scale_y(y) - 4, text, false);
}

void schematic_canvas::text_left2(int x, int y, std::string_view text1, std::string_view text2) {
  bitmap_text(bitmap_, x, y - 8, text1);
  bitmap_text(bitmap_, x, y, text2);
  screen_text(scale_x(x), scale_y(y) - 8, text1, false);
  screen_text(scale_x(x), scale_y(y), text2, false);
}

void schematic_canvas::text_left3(int x, int y, std::string_view text1, std::string_view text2,
                                  std::string_view text3) {
  bitmap_text(bitmap_, x, y - 12, text1);
  bitmap_text(bitmap_, x, y - 4, text2);
  bitmap_text(bitmap_, x, y + 4, text3);
  screen_text(scale_x(x), scale_y(y) - 12, text1, false);
  screen_text(scale_x(x), scale_y(y) - 4, text2, false);
  screen_text(scale_x(x), scale_y(y) + 4, text3, false);
}

void schematic_canvas::text_centered(int x, int y, std::string_view text) {
  bitmap_text(bitmap_, x - 4 * static_cast<int>(text.size()), y - 8, text);
  screen_text(scale_x(x), scale_y(y) - 8, text, true);
}

void schematic_canvas::text_centered2(int x, int y, std::string_view text1,
                                      std::string_view text2) {
  bitmap_text(bitmap_, x - 4 * static_cast<int>(text1.size()), y - 16, text1);
  bitmap_text(bitmap_, x - 4 * static_cast<int>(text2.size()), y - 8, text2);
  screen_text(scale_x(x), scale_y(y) - 16, text1, true);
  screen_text(scale_x(x), scale_y(y) - 8, text2, true);
}

}  // namespace qx
