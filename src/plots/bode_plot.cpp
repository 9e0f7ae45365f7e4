#include "plots/bode_plot.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/notation.hpp"

namespace qx {
namespace {

// The screen is laid out in rows of the 8 x 8 font: the title, a caption over each panel, the
// frequency labels and their caption under the phase panel, and the prompt on the bottom line.
constexpr int kLeftMargin = 7 * glyph_size;  // room for "-200" and a gap
constexpr int kRightMargin = 3 * glyph_size;
constexpr int kTitleTop = 2;
constexpr int kMagnitudeTop = 28;
constexpr int kGapBetweenPanels = 24;
constexpr int kSpaceUnderPhasePanel = 40;  // frequency labels, their caption and the prompt

// The widest frequency axis, so that a decade keeps room for its label.
constexpr double kMostDecades = 12;
// How far outside the curves the scales reach, so that no curve runs along a frame.
constexpr double kMagnitudeHeadroomDb = 3;
constexpr double kPhaseHeadroomDeg = 10;
// The stability limit: where the loop's phase reaches -180 degrees, its feedback has turned into
// positive feedback.
constexpr double kStabilityLimitDeg = -180;
constexpr double kMagnitudeLimitDb = 200;
constexpr double kPhaseSpanLimitDeg = 1080;

constexpr char kDegreeSign = '\xF8';  // in the screen's character set

double log10_of(double hz) {
  return std::log10(hz);
}

bool plottable(const bode_point& p) {
  return std::isfinite(p.frequency_hz) && p.frequency_hz > 0 && std::isfinite(p.magnitude_db) &&
         std::isfinite(p.phase_deg);
}

// Linear interpolation in log frequency between the neighbouring points; the end values outside.
double interpolate_at(const std::vector<bode_point>& points, const std::vector<double>& values,
                      double hz) {
  if (points.empty()) return 0;
  if (hz <= points.front().frequency_hz) return values.front();
  if (hz >= points.back().frequency_hz) return values.back();
  auto after = std::upper_bound(points.begin(), points.end(), hz,
                                [](double f, const bode_point& p) { return f < p.frequency_hz; });
  const std::size_t i = static_cast<std::size_t>(after - points.begin());
  const double f0 = log10_of(points[i - 1].frequency_hz), f1 = log10_of(points[i].frequency_hz);
  if (f1 <= f0) return values[i];
  const double t = (log10_of(hz) - f0) / (f1 - f0);
  return values[i - 1] + t * (values[i] - values[i - 1]);
}

// The phases made continuous, not yet moved by whole turns.
std::vector<double> unwrapped_phase(const std::vector<bode_point>& points) {
  std::vector<double> phase;
  phase.reserve(points.size());
  for (const bode_point& p : points) {
    double value = p.phase_deg;
    if (!phase.empty()) value -= 360 * std::round((value - phase.back()) / 360);
    phase.push_back(value);
  }
  return phase;
}

// The whole turns that bring `reference` into (-360, 0].
double turns_into_range(double reference) {
  return -360 * std::ceil(reference / 360);
}

std::optional<double> usable_crossover(const bode_data& data) {
  if (data.crossover_hz && std::isfinite(*data.crossover_hz) && *data.crossover_hz > 0)
    return data.crossover_hz;
  return std::nullopt;
}

// The label of a decade on the frequency axis: "1", "100", "1k", "10k", "1M".
std::string decade_label(int exponent) {
  return si_text(std::pow(10.0, exponent), "", false);
}

void panel_frame(Graphics& graphics, const plot_rect& panel) {
  graphics.rectangle(panel.left, panel.top, panel.right, panel.bottom);
}

// The horizontal grid of one panel with its scale on the left; the reference line (0 dB, -180
// degrees) solid, the others dotted.
template <typename ToY>
void horizontal_grid(Graphics& graphics, const plot_rect& panel, double low, double high,
                     double step, double reference, ToY to_y) {
  const long long first = static_cast<long long>(std::ceil(low / step - 1e-9));
  const long long last = static_cast<long long>(std::floor(high / step + 1e-9));
  for (long long k = first; k <= last; ++k) {
    const double value = static_cast<double>(k) * step;
    const int y = static_cast<int>(std::lround(to_y(value)));
    if (value == reference) {
      graphics.line(panel.left, y, panel.right, y);
    } else if (y > panel.top && y < panel.bottom) {
      dotted_horizontal(graphics, panel.left, panel.right, y);
    }
    put_text(graphics, panel.left - 4, y, text_horizontal::right, text_vertical::centre,
             rounded_text(value, 0));
  }
}

void frequency_grid(Graphics& graphics, const bode_axes& axes) {
  const int low_exponent = static_cast<int>(std::floor(log10_of(axes.low_hz) + 1e-9));
  const int high_exponent = static_cast<int>(std::floor(log10_of(axes.high_hz) + 1e-9));
  const plot_rect panels[2] = {axes.magnitude_panel, axes.phase_panel};
  const int label_top = axes.phase_panel.bottom + 4;
  int last_label_right = axes.phase_panel.left - glyph_size;
  for (int exponent = low_exponent; exponent <= high_exponent; ++exponent) {
    const double decade = std::pow(10.0, exponent);
    // Ticks at 2 to 9 times the decade along the top and bottom of each panel.
    for (int multiple = 2; multiple <= 9; ++multiple) {
      const double hz = decade * multiple;
      if (hz < axes.low_hz || hz > axes.high_hz) continue;
      const int x = static_cast<int>(std::lround(axes.x_of_frequency(hz)));
      for (const plot_rect& panel : panels) {
        graphics.line(x, panel.top, x, panel.top + 3);
        graphics.line(x, panel.bottom - 3, x, panel.bottom);
      }
    }
    if (decade < axes.low_hz * (1 - 1e-9)) continue;
    const int x = static_cast<int>(std::lround(axes.x_of_frequency(decade)));
    if (x > axes.phase_panel.left && x < axes.phase_panel.right) {
      for (const plot_rect& panel : panels)
        dotted_vertical(graphics, x, panel.top, panel.bottom);
    }
    const std::string label = decade_label(exponent);
    put_text(graphics, x, label_top, text_horizontal::centre, text_vertical::top, label);
    last_label_right = x + glyph_size * static_cast<int>(label.size()) / 2;
  }
  // The right end is labelled with its own frequency when it is not a decade and there is room.
  const double top_exponent = log10_of(axes.high_hz);
  if (std::fabs(top_exponent - std::round(top_exponent)) > 1e-6) {
    const std::string label = si_text(axes.high_hz, "", false);
    const int x = axes.phase_panel.right;
    const int half = glyph_size * static_cast<int>(label.size()) / 2;
    if (x - half > last_label_right + glyph_size)
      put_text(graphics, x, label_top, text_horizontal::centre, text_vertical::top, label);
  }
  put_text(graphics, (axes.phase_panel.left + axes.phase_panel.right) / 2, label_top + 12,
           text_horizontal::centre, text_vertical::top, "Frequency, Hz");
}

std::vector<plot_point> curve(const bode_axes& axes, const std::vector<bode_point>& points,
                              const std::vector<double>& values, bool magnitude) {
  std::vector<plot_point> out;
  out.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = axes.x_of_frequency(points[i].frequency_hz);
    const double y = magnitude ? axes.y_of_magnitude(values[i]) : axes.y_of_phase(values[i]);
    out.push_back({x, y});
  }
  return out;
}

void crossover_marks(Graphics& graphics, const bode_axes& axes, const bode_marks& marks) {
  const plot_rect& magnitude = axes.magnitude_panel;
  const plot_rect& phase = axes.phase_panel;
  const int x = static_cast<int>(std::lround(axes.x_of_frequency(marks.crossover_hz)));
  if (x < magnitude.left || x > magnitude.right) return;
  dotted_vertical(graphics, x, magnitude.top, magnitude.bottom);
  dotted_vertical(graphics, x, phase.top, phase.bottom);

  // The crossover: a ring where the magnitude meets 0 dB, its frequency at the top of the panel
  // on the side where the curve has fallen below 0 dB.
  const int y0 = static_cast<int>(std::lround(axes.y_of_magnitude(0)));
  graphics.circle(x, y0, 3);
  const std::string fc = crossover_label(marks.crossover_hz);
  const int fc_width = glyph_size * static_cast<int>(fc.size());
  if (x + 4 + fc_width <= magnitude.right - 2) {
    put_text(graphics, x + 4, magnitude.top + 4, text_horizontal::left, text_vertical::top, fc);
  } else {
    put_text(graphics, x - 4, magnitude.top + 4, text_horizontal::right, text_vertical::top, fc);
  }

  // The phase margin: a bracket from the stability limit to the phase at the crossover.
  const double y_limit = axes.y_of_phase(kStabilityLimitDeg);
  const double y_phase = axes.y_of_phase(marks.phase_at_crossover_deg);
  const plot_rect inside{phase.left, phase.top, phase.right, phase.bottom};
  clipped_line(graphics, inside, {static_cast<double>(x), y_limit},
               {static_cast<double>(x), y_phase});
  for (double y : {y_limit, y_phase})
    clipped_line(graphics, inside, {x - 3.0, y}, {x + 3.0, y});
  // The label sits left of the bracket, where the curve (its phase still falling with
  // frequency) lies above the phase at the crossover: between the bracket's ends when they are
  // far enough apart, else under the lower one.
  const std::string pm = phase_margin_label(marks.phase_margin_deg);
  const int pm_width = glyph_size * static_cast<int>(pm.size());
  const double lower = std::max(y_limit, y_phase), upper = std::min(y_limit, y_phase);
  if (x - 5 - pm_width >= phase.left + 2) {
    if (lower - upper >= 12) {
      put_text(graphics, x - 5, static_cast<int>(std::lround((lower + upper) / 2)),
               text_horizontal::right, text_vertical::centre, pm);
    } else {
      put_text(graphics, x - 5, static_cast<int>(std::lround(lower)) + 3, text_horizontal::right,
               text_vertical::top, pm);
    }
  } else {
    put_text(graphics, x + 5, static_cast<int>(std::lround(upper)) - 3, text_horizontal::left,
             text_vertical::bottom, pm);
  }
}

// The other curve's phases, each moved by whole turns to lie nearest the analysed curve (or,
// beyond its frequencies, the other curve's previous point), so that both are read alike.
std::vector<double> phases_beside(const std::vector<bode_point>& main,
                                  const std::vector<double>& main_phase,
                                  const std::vector<bode_point>& other) {
  std::vector<double> out;
  for (const bode_point& p : other) {
    double reference;
    if (!main.empty() && p.frequency_hz >= main.front().frequency_hz &&
        p.frequency_hz <= main.back().frequency_hz)
      reference = interpolate_at(main, main_phase, p.frequency_hz);
    else if (!out.empty())
      reference = out.back();
    else if (!main_phase.empty())
      reference = main_phase.front();
    else
      reference = -90;
    out.push_back(p.phase_deg - 360 * std::round((p.phase_deg - reference) / 360));
  }
  return out;
}

// A curve drawn in dashes: 4 pixels on, 3 off, along its length.
void dashed_curve(Graphics& graphics, const plot_rect& area,
                  const std::vector<plot_point>& points) {
  constexpr double on = 4, cycle = 7;
  double along = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    plot_point a = points[i - 1], b = points[i];
    double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0)) continue;
    double done = 0;
    while (done < length) {
      double phase = std::fmod(along, cycle);
      double step = std::min(length - done, phase < on ? on - phase : cycle - phase);
      if (phase < on) {
        plot_point from{a.x + (b.x - a.x) * done / length, a.y + (b.y - a.y) * done / length};
        plot_point to{a.x + (b.x - a.x) * (done + step) / length,
                      a.y + (b.y - a.y) * (done + step) / length};
        clipped_line(graphics, area, from, to);
      }
      done += step;
      along += step;
    }
  }
}

// The averaged model dashed and the switched tones as rings, within the analysed curve's
// frequencies, and a key to the three along the top of the magnitude panel.
void second_opinions(Graphics& graphics, const bode_axes& axes, const bode_data& data) {
  if (data.averaged.empty() && data.switched.empty()) return;
  const std::vector<bode_point> main = plottable_points(data);
  const std::vector<double> main_phase = continuous_phase(data);
  auto inside = [&](const std::vector<bode_point>& points) {
    std::vector<bode_point> kept;
    for (const bode_point& p : points)
      if (plottable(p) && p.frequency_hz >= axes.low_hz && p.frequency_hz <= axes.high_hz)
        kept.push_back(p);
    return kept;
  };
  const std::vector<bode_point> averaged = inside(data.averaged);
  if (!averaged.empty()) {
    std::vector<double> magnitudes;
    for (const bode_point& p : averaged)
      magnitudes.push_back(p.magnitude_db);
    dashed_curve(graphics, axes.magnitude_panel, curve(axes, averaged, magnitudes, true));
    dashed_curve(graphics, axes.phase_panel,
                 curve(axes, averaged, phases_beside(main, main_phase, averaged), false));
  }
  const std::vector<bode_point> switched = inside(data.switched);
  const std::vector<double> switched_phase = phases_beside(main, main_phase, switched);
  for (std::size_t i = 0; i < switched.size(); ++i) {
    const int x = static_cast<int>(std::lround(axes.x_of_frequency(switched[i].frequency_hz)));
    const int ym = static_cast<int>(std::lround(axes.y_of_magnitude(switched[i].magnitude_db)));
    const int yp = static_cast<int>(std::lround(axes.y_of_phase(switched_phase[i])));
    for (const auto& [panel, y] :
         {std::pair{axes.magnitude_panel, ym}, std::pair{axes.phase_panel, yp}})
      if (y - 2 > panel.top && y + 2 < panel.bottom) graphics.circle(x, y, 2);
  }
  std::string key = "analysed";
  if (!averaged.empty()) key += ", - - averaged";
  if (!switched.empty()) key += ", o switched";
  put_text(graphics, axes.magnitude_panel.right, axes.magnitude_panel.top - 12,
           text_horizontal::right, text_vertical::top, key);
}

}  // namespace

double bode_axes::x_of_frequency(double hz) const {
  const double low = log10_of(low_hz), high = log10_of(high_hz);
  return magnitude_panel.left +
         (log10_of(hz) - low) / (high - low) * (magnitude_panel.right - magnitude_panel.left);
}

double bode_axes::y_of_magnitude(double db) const {
  return magnitude_panel.top + (high_db - db) / (high_db - low_db) * magnitude_panel.height();
}

double bode_axes::y_of_phase(double deg) const {
  return phase_panel.top + (high_deg - deg) / (high_deg - low_deg) * phase_panel.height();
}

std::vector<bode_point> plottable_points(const bode_data& data) {
  std::vector<bode_point> points;
  for (const bode_point& p : data.points)
    if (plottable(p)) points.push_back(p);
  std::stable_sort(points.begin(), points.end(), [](const bode_point& a, const bode_point& b) {
    return a.frequency_hz < b.frequency_hz;
  });
  return points;
}

std::vector<double> continuous_phase(const bode_data& data) {
  const std::vector<bode_point> points = plottable_points(data);
  std::vector<double> phase = unwrapped_phase(points);
  if (phase.empty()) return phase;
  const std::optional<double> crossover = usable_crossover(data);
  const double reference = crossover ? interpolate_at(points, phase, *crossover) : phase.front();
  const double shift = turns_into_range(reference);
  for (double& value : phase)
    value += shift;
  return phase;
}

std::optional<bode_marks> bode_crossover_marks(const bode_data& data) {
  const std::optional<double> crossover = usable_crossover(data);
  if (!crossover) return std::nullopt;
  bode_marks marks;
  marks.crossover_hz = *crossover;
  const bool margin_given = data.phase_margin_deg && std::isfinite(*data.phase_margin_deg);
  const std::vector<bode_point> points = plottable_points(data);
  if (!points.empty()) {
    marks.phase_at_crossover_deg = interpolate_at(points, continuous_phase(data), *crossover);
  } else if (margin_given) {
    marks.phase_at_crossover_deg = *data.phase_margin_deg + kStabilityLimitDeg;
  } else {
    return std::nullopt;
  }
  marks.phase_margin_deg =
      margin_given ? *data.phase_margin_deg : marks.phase_at_crossover_deg - kStabilityLimitDeg;
  return marks;
}

bode_axes bode_plot_axes(const bode_data& data, int max_x, int max_y) {
  bode_axes axes;
  const int panel_height =
      std::max((max_y - kSpaceUnderPhasePanel - kMagnitudeTop - kGapBetweenPanels) / 2, 16);
  axes.magnitude_panel = {kLeftMargin, kMagnitudeTop,
                          std::max(max_x - kRightMargin, kLeftMargin + 16),
                          kMagnitudeTop + panel_height};
  axes.phase_panel = axes.magnitude_panel;
  axes.phase_panel.top = axes.magnitude_panel.bottom + kGapBetweenPanels;
  axes.phase_panel.bottom = axes.phase_panel.top + panel_height;

  const std::vector<bode_point> points = plottable_points(data);
  const std::vector<double> phase = continuous_phase(data);
  const std::optional<bode_marks> marks = bode_crossover_marks(data);

  // Frequency: from the decade at or below the lowest frequency to the highest one, at least a
  // decade; the crossover always inside.
  double low_hz = INFINITY, high_hz = 0;
  for (const bode_point& p : points) {
    low_hz = std::min(low_hz, p.frequency_hz);
    high_hz = std::max(high_hz, p.frequency_hz);
  }
  if (marks) {
    low_hz = std::min(low_hz, marks->crossover_hz);
    high_hz = std::max(high_hz, marks->crossover_hz);
  }
  if (high_hz <= 0) {
    low_hz = 10;  // nothing to plot: the loop's usual range
    high_hz = 100e3;
  }
  double low_exponent = std::floor(log10_of(low_hz) + 1e-9);
  double high_exponent = log10_of(high_hz);
  if (std::ceil(high_exponent) - high_exponent < 0.01) high_exponent = std::ceil(high_exponent);
  if (high_exponent - low_exponent < 1) high_exponent = low_exponent + 1;
  if (high_exponent - low_exponent > kMostDecades)
    low_exponent = std::ceil(high_exponent) - kMostDecades;
  axes.low_hz = std::pow(10.0, low_exponent);
  axes.high_hz = std::pow(10.0, high_exponent);

  // Magnitude: whole steps of 20 dB around the curve with a little room, 0 dB inside.
  double low_db = 0, high_db = 0;
  for (const bode_point& p : points) {
    low_db = std::min(low_db, p.magnitude_db);
    high_db = std::max(high_db, p.magnitude_db);
  }
  axes.high_db =
      std::clamp(20 * std::ceil((high_db + kMagnitudeHeadroomDb) / 20), 20.0, kMagnitudeLimitDb);
  axes.low_db =
      std::clamp(20 * std::floor((low_db - kMagnitudeHeadroomDb) / 20), -kMagnitudeLimitDb, -20.0);
  const double db_span = axes.high_db - axes.low_db;
  axes.db_step = db_span <= 120 ? 20 : db_span <= 240 ? 40 : 80;
  // Both ends on the grid, so that both are labelled.
  axes.high_db = axes.db_step * std::ceil(axes.high_db / axes.db_step);
  axes.low_db = axes.db_step * std::floor(axes.low_db / axes.db_step);

  // Phase: whole steps of 45 degrees around the curve, the stability limit inside with room
  // under it for the phase margin's label.
  double low_deg = kStabilityLimitDeg, high_deg = kStabilityLimitDeg;
  for (double value : phase) {
    low_deg = std::min(low_deg, value);
    high_deg = std::max(high_deg, value);
  }
  if (marks) {
    low_deg = std::min(low_deg, marks->phase_at_crossover_deg);
    high_deg = std::max(high_deg, marks->phase_at_crossover_deg);
  }
  axes.low_deg = 45 * std::floor((low_deg - kPhaseHeadroomDeg) / 45);
  axes.high_deg = 45 * std::ceil((high_deg + kPhaseHeadroomDeg) / 45);
  if (axes.high_deg - axes.low_deg > kPhaseSpanLimitDeg) {
    axes.low_deg = std::max(axes.low_deg, kStabilityLimitDeg - kPhaseSpanLimitDeg / 2);
    axes.high_deg = std::min(axes.high_deg, kStabilityLimitDeg + kPhaseSpanLimitDeg / 2);
  }
  const double deg_span = axes.high_deg - axes.low_deg;
  axes.deg_step = deg_span <= 360 ? 45 : deg_span <= 720 ? 90 : 180;
  axes.high_deg = axes.deg_step * std::ceil(axes.high_deg / axes.deg_step);
  axes.low_deg = axes.deg_step * std::floor(axes.low_deg / axes.deg_step);
  return axes;
}

std::string crossover_label(double hz) {
  return "fc " + si_text(hz, "Hz");
}

std::string phase_margin_label(double degrees) {
  return "PM " + rounded_text(degrees, 1) + kDegreeSign;
}

void draw_bode_plot(Graphics& graphics, const bode_data& data) {
  const bode_axes axes = bode_plot_axes(data, graphics.max_x(), graphics.max_y());
  const plot_rect& magnitude = axes.magnitude_panel;
  const plot_rect& phase = axes.phase_panel;
  const int columns = (graphics.max_x() + 1) / glyph_size;

  put_text(graphics, graphics.max_x() / 2, kTitleTop, text_horizontal::centre, text_vertical::top,
           fit_text(data.title, columns - 2));
  put_text(graphics, magnitude.left, magnitude.top - 12, text_horizontal::left, text_vertical::top,
           "Magnitude, dB");
  put_text(graphics, phase.left, phase.top - 12, text_horizontal::left, text_vertical::top,
           "Phase, degrees");

  panel_frame(graphics, magnitude);
  panel_frame(graphics, phase);
  horizontal_grid(graphics, magnitude, axes.low_db, axes.high_db, axes.db_step, 0,
                  [&](double db) { return axes.y_of_magnitude(db); });
  horizontal_grid(graphics, phase, axes.low_deg, axes.high_deg, axes.deg_step, kStabilityLimitDeg,
                  [&](double deg) { return axes.y_of_phase(deg); });
  frequency_grid(graphics, axes);

  const std::vector<bode_point> points = plottable_points(data);
  if (points.empty()) {
    put_text(graphics, (magnitude.left + magnitude.right) / 2,
             (magnitude.top + magnitude.bottom) / 2, text_horizontal::centre, text_vertical::centre,
             "No loop gain to plot");
  } else {
    std::vector<double> magnitudes;
    magnitudes.reserve(points.size());
    for (const bode_point& p : points)
      magnitudes.push_back(p.magnitude_db);
    draw_curve(graphics, magnitude, curve(axes, points, magnitudes, true));
    draw_curve(graphics, phase, curve(axes, points, continuous_phase(data), false));
  }
  second_opinions(graphics, axes, data);

  if (const std::optional<bode_marks> marks = bode_crossover_marks(data)) {
    crossover_marks(graphics, axes, *marks);
  } else if (!points.empty()) {
    put_text(graphics, magnitude.right - 4, magnitude.top + 4, text_horizontal::right,
             text_vertical::top, "No 0 dB crossover");
  }
  bottom_prompt(graphics);
}

picture_shown show_bode_plot(Terminal& terminal, const bode_data& data) {
  return show_graphics_picture(terminal, picture_kind::bode,
                               [&](Graphics& graphics) { draw_bode_plot(graphics, data); });
}

bool write_bode_png(const std::string& path, const bode_data& data, std::string& error) {
  return write_picture_png(
      path, [&](Graphics& graphics) { draw_bode_plot(graphics, data); }, error);
}

}  // namespace qx
