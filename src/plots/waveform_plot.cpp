#include "plots/waveform_plot.hpp"

#include <algorithm>
#include <cmath>

#include "model/notation.hpp"

namespace qx {
namespace {

constexpr int kPromptRows = 2 * glyph_size;  // the bottom line and a gap above it
constexpr int kTitleTop = 2;
constexpr int kStripsTop = 14;
constexpr int kSpaceUnderStrips = 16;  // the time labels
constexpr int kStripGap = 6;
constexpr int kSmallestStrip = 3 * glyph_size + 4;  // the scale's three labels one above another
// The labels left of a strip (its scale's ends and the trace's name) stand whole in a margin as
// wide as the widest of them, at least seven characters, followed by a gap; a label wider than
// half the panel is cut there.
constexpr int kLeastLabelCells = 7;
constexpr int kLabelGap = 4;
constexpr int kRightMargin = 8;
constexpr int kMostTimeSteps = 8;

struct value_range {
  double low = INFINITY;
  double high = -INFINITY;
  bool empty() const { return !(low <= high); }
};

// A step of 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
double nice_step(double rough, bool allow_two_and_a_half) {
  if (!(rough > 0) || !std::isfinite(rough)) return 1;
  const double decade = std::pow(10.0, std::floor(std::log10(rough)));
  for (double multiple : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (multiple == 2.5 && !allow_two_and_a_half) continue;
    if (decade * multiple >= rough * (1 - 1e-9)) return decade * multiple;
  }
  return 10 * decade;
}

// The trace's scale: whole steps around its values, with room above and below so that no part
// of the curve runs along the strip's frame.
void fit_scale(trace_scale& scale, value_range range) {
  if (range.empty()) {
    scale.low = -1;
    scale.high = 1;
    scale.step = 0.5;
    return;
  }
  double low = range.low, high = range.high;
  if (high - low <= 1e-12 * std::max(std::fabs(high), 1e-12)) {
    // A steady value: a scale a fifth of its size around it.
    const double pad = high != 0 ? std::fabs(high) * 0.1 : 1;
    low -= pad;
    high += pad;
  }
  const double step = nice_step((high - low) / 4, true);
  double bottom = std::floor(low / step) * step;
  double top = std::ceil(high / step) * step;
  if (low - bottom < 0.02 * (high - low)) bottom -= step;
  if (top - high < 0.02 * (high - low)) top += step;
  scale.low = bottom;
  scale.high = top;
  scale.step = step;
}

// The decimals that show whole steps of `step` exactly.
int decimals_for(double step) {
  if (!(step > 0)) return 0;
  int decimals = 0;
  double scaled = step;
  while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(scaled, 1.0)) {
    scaled *= 10;
    ++decimals;
  }
  return decimals;
}

// The screen's share of each panel: one, two stacked, or two by two.
std::vector<plot_rect> panel_areas(std::size_t count, int max_x, int max_y) {
  const int width = max_x + 1, height = max_y + 1 - kPromptRows;
  std::vector<plot_rect> areas;
  if (count == 1) {
    areas.push_back({0, 0, max_x, height - 1});
  } else if (count == 2) {
    areas.push_back({0, 0, max_x, height / 2 - 1});
    areas.push_back({0, height / 2, max_x, height - 1});
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const int column = static_cast<int>(i % 2), row = static_cast<int>(i / 2);
      const int left = column * (width / 2), top = row * (height / 2);
      areas.push_back({left, top, left + width / 2 - 1, top + height / 2 - 1});
    }
  }
  return areas;
}

waveform_panel_axes panel_axes(const waveform_panel& panel, const plot_rect& area) {
  waveform_panel_axes axes;
  axes.area = area;

  value_range time;
  for (double t : panel.time_s) {
    if (!std::isfinite(t)) continue;
    time.low = std::min(time.low, t);
    time.high = std::max(time.high, t);
  }
  if (time.empty()) time = {0, 1};
  if (time.high <= time.low) time.high = time.low + 1e-6;
  axes.start_s = time.low;
  axes.end_s = time.high;
  axes.time_step_s = nice_step((time.high - time.low) / kMostTimeSteps, false);

  const int strips_top = area.top + kStripsTop;
  const int strips_bottom = area.bottom - kSpaceUnderStrips;
  const int room = strips_bottom - strips_top;
  const int fitting = std::max((room + kStripGap) / (kSmallestStrip + kStripGap), 0);
  const int count = std::min(static_cast<int>(panel.traces.size()), fitting);
  if (count == 0) return axes;
  const int strip_height = (room - (count - 1) * kStripGap) / count;
  const std::size_t samples = panel.time_s.size();
  std::size_t widest = kLeastLabelCells;
  for (int i = 0; i < count; ++i) {
    const waveform_trace& trace = panel.traces[static_cast<std::size_t>(i)];
    trace_scale scale;
    value_range range;
    for (std::size_t k = 0; k < std::min(samples, trace.values.size()); ++k) {
      const double v = trace.values[k];
      if (!std::isfinite(v) || !std::isfinite(panel.time_s[k])) continue;
      range.low = std::min(range.low, v);
      range.high = std::max(range.high, v);
    }
    fit_scale(scale, range);
    widest = std::max({widest, trace.name.size(),
                       trace_scale_label(scale, scale.high, trace.unit).size(),
                       trace_scale_label(scale, scale.low, trace.unit).size()});
    axes.traces.push_back(scale);
  }
  const int half_panel_cells = (area.width() + 1) / 2 / glyph_size;
  axes.label_cells = std::min(static_cast<int>(widest), std::max(half_panel_cells, 1));
  const int strips_left = area.left + axes.label_cells * glyph_size + kLabelGap;
  for (int i = 0; i < count; ++i) {
    const int top = strips_top + i * (strip_height + kStripGap);
    axes.traces[static_cast<std::size_t>(i)].strip = {strips_left, top, area.right - kRightMargin,
                                                      top + strip_height};
  }
  return axes;
}

void draw_strip(Graphics& graphics, const waveform_panel& panel, const waveform_panel_axes& axes,
                const waveform_trace& trace, const trace_scale& scale) {
  const plot_rect& strip = scale.strip;
  graphics.rectangle(strip.left, strip.top, strip.right, strip.bottom);
  // The time grid, and the zero line when zero lies inside the scale.
  const double span = axes.end_s - axes.start_s;
  for (int k = 1; k <= 2 * kMostTimeSteps && k * axes.time_step_s < span * (1 - 1e-9); ++k) {
    const int x =
        static_cast<int>(std::lround(axes.x_of_time(axes.start_s + k * axes.time_step_s)));
    if (x > strip.left && x < strip.right) dotted_vertical(graphics, x, strip.top, strip.bottom);
  }
  if (scale.low < 0 && scale.high > 0) {
    const int y = static_cast<int>(std::lround(scale.y_of(0)));
    dotted_horizontal(graphics, strip.left, strip.right, y);
  }
  const int label_x = strip.left - kLabelGap;
  put_text(graphics, label_x, strip.top, text_horizontal::right, text_vertical::top,
           fit_text(trace_scale_label(scale, scale.high, trace.unit), axes.label_cells));
  put_text(graphics, label_x, strip.bottom, text_horizontal::right, text_vertical::bottom,
           fit_text(trace_scale_label(scale, scale.low, trace.unit), axes.label_cells));
  put_text(graphics, label_x, (strip.top + strip.bottom) / 2, text_horizontal::right,
           text_vertical::centre, fit_text(trace.name, axes.label_cells));

  std::vector<plot_point> points;
  const std::size_t samples = std::min(panel.time_s.size(), trace.values.size());
  points.reserve(samples);
  for (std::size_t k = 0; k < samples; ++k)
    points.push_back({axes.x_of_time(panel.time_s[k]), scale.y_of(trace.values[k])});
  draw_curve(graphics, strip, points);
}

void draw_panel(Graphics& graphics, const waveform_panel& panel, const waveform_panel_axes& axes) {
  const plot_rect& area = axes.area;
  const int cells = (area.right - area.left + 1) / glyph_size - 1;
  put_text(graphics, (area.left + area.right + 1) / 2, area.top + kTitleTop,
           text_horizontal::centre, text_vertical::top, fit_text(panel.title, cells));
  for (std::size_t i = 0; i < axes.traces.size(); ++i)
    draw_strip(graphics, panel, axes, panel.traces[i], axes.traces[i]);
  if (axes.traces.empty()) return;
  // The time axis under the last strip: the start, the grid step and the whole span.
  const plot_rect& last = axes.traces.back().strip;
  const int y = last.bottom + 4;
  put_text(graphics, last.left, y, text_horizontal::left, text_vertical::top, "0");
  put_text(graphics, (last.left + last.right) / 2, y, text_horizontal::centre, text_vertical::top,
           si_text(axes.time_step_s, "s") + "/div");
  put_text(graphics, last.right, y, text_horizontal::right, text_vertical::top,
           si_text(axes.end_s - axes.start_s, "s"));
}

}  // namespace

double trace_scale::y_of(double value) const {
  return strip.top + (high - value) / (high - low) * strip.height();
}

double waveform_panel_axes::x_of_time(double seconds) const {
  if (traces.empty()) return area.left;
  const plot_rect& strip = traces.front().strip;
  return strip.left + (seconds - start_s) / (end_s - start_s) * strip.width();
}

std::vector<waveform_panel_axes> waveform_plot_axes(const std::vector<waveform_panel>& panels,
                                                    int max_x, int max_y) {
  const std::size_t count = std::min(panels.size(), most_waveform_panels);
  std::vector<waveform_panel_axes> axes;
  if (count == 0) return axes;
  const std::vector<plot_rect> areas = panel_areas(count, max_x, max_y);
  for (std::size_t i = 0; i < count; ++i)
    axes.push_back(panel_axes(panels[i], areas[i]));
  return axes;
}

std::string trace_scale_label(const trace_scale& scale, double value, const std::string& unit) {
  const double largest = std::max(std::fabs(scale.low), std::fabs(scale.high));
  int group = 0;
  if (largest > 0 && std::isfinite(largest))
    group = std::clamp(static_cast<int>(std::floor(std::log10(largest) / 3)), lowest_si_group,
                       highest_si_group);
  const double unit_scale = std::pow(1000.0, group);
  std::string text = rounded_text(value / unit_scale, decimals_for(scale.step / unit_scale));
  if (si_prefix(group) != 0) text += si_prefix(group);
  return text + unit;
}

void draw_waveform_plot(Graphics& graphics, const std::vector<waveform_panel>& panels) {
  const std::vector<waveform_panel_axes> axes =
      waveform_plot_axes(panels, graphics.max_x(), graphics.max_y());
  if (axes.empty()) {
    put_text(graphics, graphics.max_x() / 2, graphics.max_y() / 2, text_horizontal::centre,
             text_vertical::centre, "No waveforms to show");
  }
  for (std::size_t i = 0; i < axes.size(); ++i)
    draw_panel(graphics, panels[i], axes[i]);
  bottom_prompt(graphics);
}

picture_shown show_waveform_plot(Terminal& terminal, const std::vector<waveform_panel>& panels) {
  return show_graphics_picture(terminal, picture_kind::waveform,
                               [&](Graphics& graphics) { draw_waveform_plot(graphics, panels); });
}

bool write_waveform_png(const std::string& path, const std::vector<waveform_panel>& panels,
                        std::string& error) {
  return write_picture_png(
      path, [&](Graphics& graphics) { draw_waveform_plot(graphics, panels); }, error);
}

}  // namespace qx
