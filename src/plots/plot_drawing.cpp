#include "plots/plot_drawing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/framebuffer.hpp"

namespace qx {
namespace {

bool finite(plot_point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

int nearest(double v) {
  return static_cast<int>(std::lround(v));
}

// The points' pixel columns never step backwards.
bool columns_ascend(const std::vector<plot_point>& points) {
  double last = -INFINITY;
  for (const plot_point& p : points) {
    if (!finite(p)) continue;
    if (p.x < last) return false;
    last = p.x;
  }
  return true;
}

void polyline(Graphics& graphics, const plot_rect& area, const std::vector<plot_point>& points) {
  for (std::size_t i = 1; i < points.size(); ++i)
    clipped_line(graphics, area, points[i - 1], points[i]);
}

// Each pixel column as the vertical span of its points, joined to its neighbours from the last
// point of one column to the first of the next.
void column_spans(Graphics& graphics, const plot_rect& area,
                  const std::vector<plot_point>& points) {
  struct column {
    long long x;
    double first, last, low, high;
  };
  bool open = false, joined = false;
  column current{};
  plot_point previous_end{};
  auto flush = [&]() {
    if (!open) return;
    const double x = static_cast<double>(current.x);
    clipped_line(graphics, area, {x, current.low}, {x, current.high});
    if (joined) clipped_line(graphics, area, previous_end, {x, current.first});
    previous_end = {x, current.last};
    joined = true;
    open = false;
  };
  for (const plot_point& p : points) {
    if (!finite(p)) {
      flush();
      joined = false;
      continue;
    }
    // Columns far outside the area are all the same column: nothing of them is seen.
    const double clamped = std::clamp(p.x, area.left - 2.0, area.right + 2.0);
    const long long x = std::llround(clamped);
    if (open && x != current.x) flush();
    if (!open) {
      current = {x, p.y, p.y, p.y, p.y};
      open = true;
    } else {
      current.last = p.y;
      current.low = std::min(current.low, p.y);
      current.high = std::max(current.high, p.y);
    }
  }
  flush();
}

}  // namespace

void clipped_line(Graphics& graphics, const plot_rect& area, plot_point from, plot_point to) {
  if (!finite(from) || !finite(to)) return;
  if (!clip_segment_to_box(from.x, from.y, to.x, to.y, area.left, area.top, area.right,
                           area.bottom))
    return;
  graphics.line(nearest(from.x), nearest(from.y), nearest(to.x), nearest(to.y));
}

void dotted_horizontal(Graphics& graphics, int left, int right, int y) {
  if (left > right) std::swap(left, right);
  for (int x = left; x <= right; x += 4)
    graphics.line(x, y, x, y);
}

void dotted_vertical(Graphics& graphics, int x, int top, int bottom) {
  if (top > bottom) std::swap(top, bottom);
  for (int y = top; y <= bottom; y += 4)
    graphics.line(x, y, x, y);
}

void draw_curve(Graphics& graphics, const plot_rect& area, const std::vector<plot_point>& points) {
  const std::size_t columns = static_cast<std::size_t>(std::max(area.width(), 0)) + 1;
  if (points.size() > 2 * columns && columns_ascend(points)) {
    column_spans(graphics, area, points);
  } else {
    polyline(graphics, area, points);
  }
}

std::string fit_text(std::string_view text, int cells) {
  if (cells <= 0) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(cells)));
}

void put_text(Graphics& graphics, int x, int y, text_horizontal horizontal, text_vertical vertical,
              std::string_view text) {
  graphics.set_text_justify(horizontal, vertical);
  graphics.out_text(x, y, text);
}

void bottom_prompt(Graphics& graphics) {
  graphics.set_text_justify(text_horizontal::centre, text_vertical::bottom);
  graphics.out_key_prompt(graphics.max_x() / 2, graphics.max_y() - 1, picture_prompt);
}

bool write_picture_png(const std::string& path, const std::function<void(Graphics&)>& draw,
                       std::string& error) {
  FramebufferGraphics graphics(nullptr, 640, 480, path);
  draw(graphics);
  graphics.present();
  error = graphics.picture_error();
  return error.empty();
}

}  // namespace qx
