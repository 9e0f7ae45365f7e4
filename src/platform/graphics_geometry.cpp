// The geometry every graphics screen shares, whether it draws pixels or vector paths (the page
// library draws with it too): cutting lines to the screen, the arcs as the screen turns them,
// and the rings that can show.

#include <algorithm>
#include <cmath>

#include "platform/graphics.hpp"

namespace qx {
namespace {

// Larger rings would take millions of steps to draw and cannot be seen whole anyway.
constexpr int kLargestRadius = 1 << 20;

}  // namespace

bool clip_segment_to_box(double& x1, double& y1, double& x2, double& y2, double low_x, double low_y,
                         double high_x, double high_y) {
  // Liang-Barsky: the part of the segment's parameter range inside each of the four edges.
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - low_x, high_x - x1, y1 - low_y, high_y - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double start_x = x1 + t0 * dx, start_y = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = start_x;
  y1 = start_y;
  return true;
}

arc_extent arc_extent_of(int start_angle, int end_angle) {
  arc_extent arc;
  arc.start = std::fmod(static_cast<double>(start_angle), 360.0);
  if (arc.start < 0) arc.start += 360.0;
  arc.sweep = std::fmod(static_cast<double>(end_angle) - start_angle, 360.0);
  if (arc.sweep < 0) arc.sweep += 360.0;
  if (arc.sweep == 0 && end_angle != start_angle) arc.sweep = 360.0;
  return arc;
}

bool ring_may_show(int x, int y, int radius, int width, int height) {
  if (radius < 0 || radius > kLargestRadius) return false;
  const double cx = x, cy = y, r = radius;
  const double near_x = std::clamp(cx, 0.0, width - 1.0),
               near_y = std::clamp(cy, 0.0, height - 1.0);
  const double far_x = std::max(std::fabs(cx), std::fabs(cx - (width - 1)));
  const double far_y = std::max(std::fabs(cy), std::fabs(cy - (height - 1)));
  // Too far away to reach the screen, or so large that the screen lies inside the ring.
  return std::hypot(cx - near_x, cy - near_y) <= r + 1 && std::hypot(far_x, far_y) + 1 >= r;
}

text_cells text_cells_at(int x, int y, std::size_t length, text_horizontal horizontal,
                         text_vertical vertical) {
  text_cells cells;
  cells.width = 8 * static_cast<long long>(length);
  cells.left = x;
  if (horizontal == text_horizontal::centre) cells.left -= cells.width / 2;
  if (horizontal == text_horizontal::right) cells.left -= cells.width - 1;
  cells.top = y;
  if (vertical == text_vertical::centre) cells.top -= 4;
  if (vertical == text_vertical::bottom) cells.top -= 7;
  return cells;
}

}  // namespace qx
