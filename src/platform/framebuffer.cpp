#include "platform/framebuffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "platform/font8x8.hpp"
#include "platform/png_image.hpp"
#include "platform/terminal.hpp"

namespace qx {
namespace {

// Lines longer than this are cut to the picture before they are stepped, so that no call walks
// billions of pixels that cannot be seen.
constexpr long long kLongestSteppedLine = 1 << 16;
constexpr int kLargestRadius = 1 << 20;

}  // namespace

Framebuffer::Framebuffer(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

bool Framebuffer::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)] != 0;
}

void Framebuffer::clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
}

void Framebuffer::set_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)] = 1;
}

void Framebuffer::line(int x1, int y1, int x2, int y2) {
  long long ax = x1, ay = y1, bx = x2, by = y2;
  if (std::max(ax, bx) < 0 || std::max(ay, by) < 0 || std::min(ax, bx) >= width_ ||
      std::min(ay, by) >= height_)
    return;
  if (std::llabs(bx - ax) > kLongestSteppedLine || std::llabs(by - ay) > kLongestSteppedLine) {
    double fx1 = static_cast<double>(ax), fy1 = static_cast<double>(ay);
    double fx2 = static_cast<double>(bx), fy2 = static_cast<double>(by);
    if (!clip_segment_to_box(fx1, fy1, fx2, fy2, -1, -1, width_, height_)) return;
    ax = std::llround(fx1);
    ay = std::llround(fy1);
    bx = std::llround(fx2);
    by = std::llround(fy2);
  }
  // Bresenham's line, every pixel from one end to the other.
  long long dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
  long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    set_pixel(static_cast<int>(ax), static_cast<int>(ay));
    if (ax == bx && ay == by) break;
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      ax += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ay += sy;
    }
  }
}

void Framebuffer::rectangle(int x1, int y1, int x2, int y2) {
  line(x1, y1, x2, y1);
  line(x2, y1, x2, y2);
  line(x2, y2, x1, y2);
  line(x1, y2, x1, y1);
}

void Framebuffer::arc(int x, int y, int start_angle, int end_angle, int radius) {
  if (radius < 0) return;
  if (radius == 0) {
    set_pixel(x, y);
    return;
  }
  {
    // Nothing of a circle shows whose ring misses the picture; the radius cap keeps a call from
    // stepping millions of points.
    double cx = x, cy = y, r = radius;
    double near_x = std::clamp(cx, 0.0, width_ - 1.0), near_y = std::clamp(cy, 0.0, height_ - 1.0);
    double far_x = std::max(std::fabs(cx), std::fabs(cx - (width_ - 1)));
    double far_y = std::max(std::fabs(cy), std::fabs(cy - (height_ - 1)));
    if (std::hypot(cx - near_x, cy - near_y) > r + 1 || std::hypot(far_x, far_y) + 1 < r ||
        radius > kLargestRadius)
      return;
  }
  // The sweep from start to end, counter-clockwise; equal angles that differ by whole turns
  // (0 to 360) are the full circle.
  double start = std::fmod(static_cast<double>(start_angle), 360.0);
  if (start < 0) start += 360.0;
  double sweep = std::fmod(static_cast<double>(end_angle) - start_angle, 360.0);
  if (sweep < 0) sweep += 360.0;
  if (sweep == 0 && end_angle != start_angle) sweep = 360.0;
  constexpr double kTolerance = 1e-6;  // degrees: the end points themselves belong to the arc
  auto plot = [&](int dx, int dy) {
    // The eye's angle: up on the screen is y decreasing.
    double angle =
        std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
    double from_start = std::fmod(angle - start + 720.0, 360.0);
    if (from_start <= sweep + kTolerance || from_start >= 360.0 - kTolerance)
      set_pixel(x + dx, y + dy);
  };
  // Midpoint circle: one octant stepped, the other seven by symmetry.
  int px = radius, py = 0, err = 1 - radius;
  while (px >= py) {
    plot(px, py);
    plot(py, px);
    plot(-py, px);
    plot(-px, py);
    plot(-px, -py);
    plot(-py, -px);
    plot(py, -px);
    plot(px, -py);
    ++py;
    if (err < 0) {
      err += 2 * py + 1;
    } else {
      --px;
      err += 2 * (py - px) + 1;
    }
  }
}

void Framebuffer::circle(int x, int y, int radius) {
  arc(x, y, 0, 360, radius);
}

void Framebuffer::text(int x, int y, std::string_view text) {
  if (y >= height_ || y <= -8) return;
  long long left = x;
  for (unsigned char code : text) {
    if (left >= width_) break;
    if (left + 8 > 0) {
      auto glyph = glyph_8x8(code);
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          if (glyph[static_cast<std::size_t>(row)] & (0x80 >> column))
            set_pixel(static_cast<int>(left + column), y + row);
        }
      }
    }
    left += 8;
  }
}

FramebufferGraphics::FramebufferGraphics(Terminal* terminal, int width, int height,
                                         std::string picture_file)
    : terminal_(terminal),
      picture_(width, height),
      file_picture_(width, height),
      picture_file_(std::move(picture_file)) {}

FramebufferGraphics::~FramebufferGraphics() {
  back_to_text();
}

void FramebufferGraphics::line(int x1, int y1, int x2, int y2) {
  picture_.whole.line(x1, y1, x2, y2);
  picture_.drawing.line(x1, y1, x2, y2);
  file_picture_.line(x1, y1, x2, y2);
}

void FramebufferGraphics::rectangle(int x1, int y1, int x2, int y2) {
  picture_.whole.rectangle(x1, y1, x2, y2);
  picture_.drawing.rectangle(x1, y1, x2, y2);
  file_picture_.rectangle(x1, y1, x2, y2);
}

void FramebufferGraphics::arc(int x, int y, int start_angle, int end_angle, int radius) {
  picture_.whole.arc(x, y, start_angle, end_angle, radius);
  picture_.drawing.arc(x, y, start_angle, end_angle, radius);
  file_picture_.arc(x, y, start_angle, end_angle, radius);
}

void FramebufferGraphics::circle(int x, int y, int radius) {
  picture_.whole.circle(x, y, radius);
  picture_.drawing.circle(x, y, radius);
  file_picture_.circle(x, y, radius);
}

void FramebufferGraphics::out_text(int x, int y, std::string_view text) {
  place_text(x, y, text, text_use::everywhere);
}

void FramebufferGraphics::out_key_prompt(int x, int y, std::string_view text) {
  place_text(x, y, text, text_use::screen_only);
}

void FramebufferGraphics::place_text(int x, int y, std::string_view text, text_use use) {
  const auto [left, top, width] = text_cells_at(x, y, text.size(), horizontal_, vertical_);
  if (left >= picture_.whole.width() || left + width <= 0) return;
  if (top >= picture_.whole.height() || top + 8 <= 0) return;
  picture_.whole.text(static_cast<int>(left), static_cast<int>(top), text);
  if (use == text_use::everywhere)
    file_picture_.text(static_cast<int>(left), static_cast<int>(top), text);
  picture_.texts.push_back({static_cast<int>(left), static_cast<int>(top), std::string(text)});
}

void FramebufferGraphics::present() {
  if (presented_) return;
  presented_ = true;
  if (!picture_file_.empty()) {
    ink_picture picture{file_picture_.width(), file_picture_.height(), file_picture_.pixels()};
    std::string error;
    if (!write_png(picture_file_, picture, ink_colour::white_on_black, error))
      picture_error_ = picture_file_ + ": " + error;
  }
  if (terminal_ != nullptr) {
    terminal_->show_picture(picture_);
    on_screen_ = true;
  }
}

int FramebufferGraphics::wait_for_key() {
  present();
  if (terminal_ == nullptr) return 0;
  return terminal_->read_key();
}

void FramebufferGraphics::back_to_text() {
  if (!on_screen_) return;
  on_screen_ = false;
  terminal_->take_down_picture();
}

}  // namespace qx
