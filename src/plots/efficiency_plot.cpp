#include "plots/efficiency_plot.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/notation.hpp"

namespace qx {
namespace {

// The screen in rows of the 8 x 8 font: the title and the legend over the plot, the power
// labels, their caption and the prompt under it.
constexpr int kLeftMargin = 6 * glyph_size;    // room for "100" and a gap
constexpr int kRightMargin = 10 * glyph_size;  // room for "Vin 12 V" at a curve's end
constexpr int kTop = 40;
constexpr int kSpaceUnder = 40;
constexpr int kMarkSize = 3;
// Grid steps are whole multiples of these times a power of ten.
constexpr double kSteps[] = {1, 2, 2.5, 5};
// About this many grid divisions along each axis.
constexpr double kDivisions = 5;

bool plottable(const efficiency_point& p) {
  return std::isfinite(p.output_power_w) && p.output_power_w >= 0 && std::isfinite(p.efficiency) &&
         p.efficiency > 0 && p.efficiency <= 1;
}

// The step of 1, 2, 2.5 or 5 times a power of ten nearest above span / divisions.
double nice_step(double span) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double rough = span / kDivisions;
  const double decade = std::pow(10.0, std::floor(std::log10(rough)));
  for (double s : kSteps)
    if (s * decade >= rough) return s * decade;
  return 10 * decade;
}

// A number as its grid label: as many decimals as the step needs.
std::string grid_label(double value, double step) {
  int decimals = 0;
  while (decimals < 4 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-9)
    ++decimals;
  return rounded_text(value, decimals);
}

std::vector<plot_point> curve_of(const efficiency_axes& axes, const efficiency_series& series) {
  std::vector<plot_point> points;
  for (const efficiency_point& p : series.points) {
    if (!plottable(p)) {
      points.push_back({NAN, NAN});
      continue;
    }
    points.push_back({axes.x_of_power(p.output_power_w), axes.y_of_efficiency(p.efficiency)});
  }
  return points;
}

// A dotted curve: every other short piece of each segment.
void dotted_curve(Graphics& graphics, const plot_rect& area,
                  const std::vector<plot_point>& points) {
  constexpr double kPiece = 3;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const plot_point a = points[i - 1], b = points[i];
    if (!std::isfinite(a.x) || !std::isfinite(b.x)) continue;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int pieces = std::max(1, static_cast<int>(length / kPiece));
    for (int k = 0; k < pieces; k += 2) {
      const double t0 = static_cast<double>(k) / pieces;
      const double t1 = std::min(1.0, static_cast<double>(k + 1) / pieces);
      clipped_line(graphics, area, {a.x + t0 * (b.x - a.x), a.y + t0 * (b.y - a.y)},
                   {a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y)});
    }
  }
}

void mark(Graphics& graphics, int x, int y, bool square) {
  if (square) {
    graphics.rectangle(x - kMarkSize, y - kMarkSize, x + kMarkSize, y + kMarkSize);
  } else {
    graphics.circle(x, y, kMarkSize);
  }
}

void legend(Graphics& graphics, const efficiency_data& data, const plot_rect& area) {
  const int y = kTop - 14;
  int x = area.left;
  graphics.line(x, y, x + 16, y);
  put_text(graphics, x + 20, y, text_horizontal::left, text_vertical::centre, "estimate");
  x += 20 + 9 * glyph_size;
  const bool alone = std::any_of(data.curves.begin(), data.curves.end(),
                                 [](const efficiency_series& s) { return s.power_stage_alone; });
  if (alone) {
    dotted_curve(graphics, {0, 0, graphics.max_x(), graphics.max_y()},
                 {{static_cast<double>(x), static_cast<double>(y)},
                  {static_cast<double>(x + 16), static_cast<double>(y)}});
    put_text(graphics, x + 20, y, text_horizontal::left, text_vertical::centre,
             "power stage alone");
    x += 20 + 18 * glyph_size;
  }
  if (!data.simulated.empty()) {
    mark(graphics, x + 4, y, false);
    mark(graphics, x + 14, y, true);
    put_text(graphics, x + 22, y, text_horizontal::left, text_vertical::centre, "simulated");
  }
}

}  // namespace

double efficiency_axes::x_of_power(double watts) const {
  return area.left + watts / high_w * area.width();
}

double efficiency_axes::y_of_efficiency(double fraction) const {
  return area.top + (high_percent - 100 * fraction) / (high_percent - low_percent) * area.height();
}

efficiency_axes efficiency_plot_axes(const efficiency_data& data, int max_x, int max_y) {
  efficiency_axes axes;
  axes.area = {kLeftMargin, kTop, std::max(max_x - kRightMargin, kLeftMargin + 16),
               std::max(max_y - kSpaceUnder, kTop + 16)};
  double most_w = 0, least = 1;
  auto take = [&](const efficiency_point& p) {
    if (!plottable(p)) return;
    most_w = std::max(most_w, p.output_power_w);
    least = std::min(least, p.efficiency);
  };
  for (const efficiency_series& s : data.curves)
    for (const efficiency_point& p : s.points)
      take(p);
  for (const efficiency_mark& m : data.simulated)
    take(m.point);
  if (!(most_w > 0)) most_w = 1;
  axes.step_w = nice_step(most_w);
  axes.high_w = axes.step_w * std::ceil(most_w / axes.step_w - 1e-9);
  if (axes.high_w < most_w) axes.high_w += axes.step_w;
  // The efficiency from a whole step under the lowest point to 100 %.
  const double span = std::max(100 - 100 * least, 10.0);
  axes.step_percent = nice_step(span);
  axes.low_percent =
      std::max(0.0, axes.step_percent * std::floor((100 * least - 1e-9) / axes.step_percent));
  if (axes.low_percent >= 100) axes.low_percent = 100 - axes.step_percent;
  axes.high_percent = 100;
  return axes;
}

void draw_efficiency_plot(Graphics& graphics, const efficiency_data& data) {
  const efficiency_axes axes = efficiency_plot_axes(data, graphics.max_x(), graphics.max_y());
  const plot_rect& area = axes.area;
  const int columns = (graphics.max_x() + 1) / glyph_size;
  put_text(graphics, graphics.max_x() / 2, 2, text_horizontal::centre, text_vertical::top,
           fit_text(data.title, columns - 2));
  legend(graphics, data, area);
  graphics.rectangle(area.left, area.top, area.right, area.bottom);

  // The grids with their labels: per cent on the left, watts under the plot.
  for (double v = axes.low_percent; v <= axes.high_percent + 1e-9; v += axes.step_percent) {
    const int y = static_cast<int>(std::lround(axes.y_of_efficiency(v / 100)));
    if (y > area.top && y < area.bottom) dotted_horizontal(graphics, area.left, area.right, y);
    put_text(graphics, area.left - 4, y, text_horizontal::right, text_vertical::centre,
             grid_label(v, axes.step_percent));
  }
  for (double w = 0; w <= axes.high_w + 1e-9 * axes.high_w; w += axes.step_w) {
    const int x = static_cast<int>(std::lround(axes.x_of_power(w)));
    if (x > area.left && x < area.right) dotted_vertical(graphics, x, area.top, area.bottom);
    put_text(graphics, x, area.bottom + 4, text_horizontal::centre, text_vertical::top,
             grid_label(w, axes.step_w));
  }
  put_text(graphics, (area.left + area.right) / 2, area.bottom + 16, text_horizontal::centre,
           text_vertical::top, "Output power, W");
  put_text(graphics, 2, area.top - 14, text_horizontal::left, text_vertical::centre, "%");

  // Each estimate's input voltage at its right end, the labels kept a text row apart.
  struct end_label {
    double x = 0;
    double y = 0;
    std::string text;
  };
  std::vector<end_label> labels;
  for (const efficiency_series& s : data.curves) {
    const std::vector<plot_point> points = curve_of(axes, s);
    if (s.power_stage_alone) {
      dotted_curve(graphics, area, points);
      continue;
    }
    draw_curve(graphics, area, points);
    for (auto p = points.rbegin(); p != points.rend(); ++p) {
      if (!std::isfinite(p->x)) continue;
      labels.push_back({p->x, p->y, s.label});
      break;
    }
  }
  std::sort(labels.begin(), labels.end(),
            [](const end_label& a, const end_label& b) { return a.y < b.y; });
  for (std::size_t i = 1; i < labels.size(); ++i)
    labels[i].y = std::max(labels[i].y, labels[i - 1].y + glyph_size + 2);
  for (const end_label& l : labels)
    put_text(graphics, static_cast<int>(std::lround(l.x)) + 4, static_cast<int>(std::lround(l.y)),
             text_horizontal::left, text_vertical::centre, l.text);
  const bool any = !labels.empty();
  for (const efficiency_mark& m : data.simulated) {
    if (!plottable(m.point)) continue;
    mark(graphics, static_cast<int>(std::lround(axes.x_of_power(m.point.output_power_w))),
         static_cast<int>(std::lround(axes.y_of_efficiency(m.point.efficiency))), m.second_input);
  }
  if (!any)
    put_text(graphics, (area.left + area.right) / 2, (area.top + area.bottom) / 2,
             text_horizontal::centre, text_vertical::centre, "No efficiency to plot");
  bottom_prompt(graphics);
}

picture_shown show_efficiency_plot(Terminal& terminal, const efficiency_data& data) {
  return show_graphics_picture(terminal, picture_kind::efficiency,
                               [&](Graphics& graphics) { draw_efficiency_plot(graphics, data); });
}

bool write_efficiency_png(const std::string& path, const efficiency_data& data,
                          std::string& error) {
  return write_picture_png(
      path, [&](Graphics& graphics) { draw_efficiency_plot(graphics, data); }, error);
}

}  // namespace qx
