#include "plots/bode_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"
#include "plot_support.hpp"
#include "support/picture_files.hpp"
#include "support/test_files.hpp"

namespace qx {
namespace {

constexpr double kPi = std::numbers::pi;

// An integrator with one pole: L(s) = K / (s (1 + s/p)), the pole at 1 kHz.
// Worked by hand: with K = sqrt(2) p, |L(j p)| = K / (p sqrt(1 + 1)) = 1, so the crossover is at
// the pole, 1 kHz; the phase there is -90 - atan(1) = -135 degrees, a phase margin of 45.
constexpr double kPole = 2 * kPi * 1000;
const double kGain = std::sqrt(2.0) * kPole;

std::complex<double> integrator_with_pole(double hz, double gain = kGain) {
  const std::complex<double> s(0, 2 * kPi * hz);
  return gain / (s * (1.0 + s / kPole));
}

double magnitude_db(std::complex<double> l) {
  return 20 * std::log10(std::abs(l));
}
// As the stability check computes it: the argument in (-180, 180].
double phase_deg(std::complex<double> l) {
  return std::arg(l) * 180 / kPi;
}

// 40 points a decade from 10 Hz to 52 kHz.
bode_data sampled(const std::function<std::complex<double>(double)>& loop, std::string title) {
  bode_data data;
  data.title = std::move(title);
  const double decades = std::log10(52000.0 / 10);
  const int count = static_cast<int>(decades * 40);
  for (int i = 0; i <= count; ++i) {
    const double hz = 10 * std::pow(10.0, decades * i / count);
    const auto l = loop(hz);
    data.points.push_back({hz, magnitude_db(l), phase_deg(l)});
  }
  return data;
}

bode_data hand_worked_loop() {
  bode_data data = sampled([](double hz) { return integrator_with_pole(hz); }, "Buck loop gain");
  data.crossover_hz = 1000;
  data.phase_margin_deg = 45;
  return data;
}

double frequency_at(const bode_axes& axes, double x) {
  const plot_rect& p = axes.magnitude_panel;
  const double low = std::log10(axes.low_hz), high = std::log10(axes.high_hz);
  return std::pow(10.0, low + (x - p.left) / (p.right - p.left) * (high - low));
}

// Checks column x of a panel against the curve expected there: ink near the expected row, and
// none elsewhere in the rows around it except on the panel's solid reference line. Columns on a
// dotted grid pixel, a decade line or a mark are not asked about.
void expect_curve_at(const graphics_picture& shown, const plot_rect& panel, int x,
                     double expected_y, int reference_row) {
  const Framebuffer& picture = shown.whole;
  auto in_text = [&](int y) {
    for (const picture_text& t : shown.texts)
      if (x >= t.x && x < t.x + 8 * static_cast<int>(t.text.size()) && y >= t.y && y < t.y + 8)
        return true;
    return false;
  };
  const int low = std::max(panel.top + 1, static_cast<int>(std::floor(expected_y)) - 10);
  const int high = std::min(panel.bottom - 1, static_cast<int>(std::ceil(expected_y)) + 10);
  bool near = false;
  for (int y : test::ink_rows(picture, x, low, high)) {
    if (std::fabs(y - expected_y) <= 1.5) {
      near = true;
    } else if (y != reference_row && !in_text(y)) {
      ADD_FAILURE() << "stray ink at column " << x << " row " << y << ", curve expected at row "
                    << expected_y;
    }
  }
  EXPECT_TRUE(near) << "no curve at column " << x << " near row " << expected_y;
}

bool column_to_check(const bode_axes& axes, int x, int mark_x) {
  const plot_rect& p = axes.magnitude_panel;
  if (x <= p.left + 1 || x >= p.right - 1 || (x - p.left) % 4 == 0) return false;
  if (std::abs(x - mark_x) <= 4) return false;
  for (double decade = 1; decade < 1e7; decade *= 10) {
    if (std::abs(x - axes.x_of_frequency(decade)) <= 1) return false;
  }
  return true;
}

TEST(BodePlot, AxesAreChosenFromTheData) {
  const bode_axes axes = bode_plot_axes(hand_worked_loop(), 639, 479);
  EXPECT_DOUBLE_EQ(axes.low_hz, 10);
  EXPECT_NEAR(axes.high_hz, 52000, 1e-6);
  // The magnitude runs from +43 dB at 10 Hz (K / 2 pi 10 = 141.4) to -65.6 dB at 52 kHz; with
  // 3 dB of room, rounded out to 20 dB: -80 to +60, a span of 140 dB drawn in 40 dB steps,
  // and so rounded out once more to whole steps: -80 to +80.
  EXPECT_EQ(axes.high_db, 80);
  EXPECT_EQ(axes.low_db, -80);
  EXPECT_EQ(axes.db_step, 40);
  // The phase runs from -90.6 to -178.9 degrees: with -180 inside and 10 degrees of room,
  // -225 to -45 in steps of 45.
  EXPECT_EQ(axes.high_deg, -45);
  EXPECT_EQ(axes.low_deg, -225);
  EXPECT_EQ(axes.deg_step, 45);
  EXPECT_NEAR(axes.x_of_frequency(10), axes.magnitude_panel.left, 1e-9);
  EXPECT_NEAR(axes.x_of_frequency(52000), axes.magnitude_panel.right, 1e-9);
  EXPECT_NEAR(axes.y_of_magnitude(80), axes.magnitude_panel.top, 1e-9);
  EXPECT_NEAR(axes.y_of_phase(-225), axes.phase_panel.bottom, 1e-9);
  EXPECT_LT(axes.magnitude_panel.bottom, axes.phase_panel.top);
  EXPECT_LT(axes.phase_panel.bottom + 24, 471);  // the labels above the prompt line
}

TEST(BodePlot, CurvesMatchTheLoopFunctionAndTheMarksItsCrossoverAndMargin) {
  const bode_data data = hand_worked_loop();
  FramebufferGraphics g(nullptr, 640, 480);
  draw_bode_plot(g, data);
  const Framebuffer& picture = g.framebuffer();
  const bode_axes axes = bode_plot_axes(data, 639, 479);
  const int crossover_x = static_cast<int>(std::lround(axes.x_of_frequency(1000)));
  const int zero_db_row = static_cast<int>(std::lround(axes.y_of_magnitude(0)));
  const int limit_row = static_cast<int>(std::lround(axes.y_of_phase(-180)));

  // Every column of both curves follows the loop function.
  for (int x = axes.magnitude_panel.left; x <= axes.magnitude_panel.right; ++x) {
    if (!column_to_check(axes, x, crossover_x)) continue;
    const auto l = integrator_with_pole(frequency_at(axes, x));
    SCOPED_TRACE(testing::Message() << "column " << x);
    expect_curve_at(g.picture(), axes.magnitude_panel, x, axes.y_of_magnitude(magnitude_db(l)),
                    zero_db_row);
    expect_curve_at(g.picture(), axes.phase_panel, x, axes.y_of_phase(phase_deg(l)), limit_row);
  }

  // The magnitude crosses the 0 dB line at the marked crossover: above it just left of the mark,
  // below it just right of it, and the ring of the mark on the line.
  auto curve_row = [&](int x) {
    std::vector<int> rows = test::ink_rows(picture, x, zero_db_row - 10, zero_db_row + 10);
    std::erase(rows, zero_db_row);
    return rows;
  };
  for (int y : curve_row(crossover_x - 7))
    EXPECT_LT(y, zero_db_row);
  for (int y : curve_row(crossover_x + 7))
    EXPECT_GT(y, zero_db_row);
  EXPECT_FALSE(curve_row(crossover_x - 7).empty());
  EXPECT_FALSE(curve_row(crossover_x + 7).empty());
  EXPECT_TRUE(picture.pixel(crossover_x + 3, zero_db_row));
  EXPECT_TRUE(picture.pixel(crossover_x, zero_db_row - 3));

  // The phase margin: a bracket from -180 up to the curve at the crossover, at -180 + 45.
  const int phase_row = static_cast<int>(std::lround(axes.y_of_phase(-135)));
  EXPECT_EQ(phase_row - limit_row < 0, true);
  for (int y = phase_row; y <= limit_row; ++y)
    EXPECT_TRUE(picture.pixel(crossover_x, y)) << y;
  for (int dx : {-3, 3}) {
    EXPECT_TRUE(picture.pixel(crossover_x + dx, phase_row));
    EXPECT_TRUE(picture.pixel(crossover_x + dx, limit_row));
  }
  for (int dx : {-5, 5}) {
    // The curve passes through the bracket's upper end: 5 columns are 0.033 decade, where the
    // phase (falling 66 degrees a decade at the pole) differs by 2.2 degrees, 2.4 rows.
    const auto near = test::ink_rows(picture, crossover_x + dx, phase_row - 4, phase_row + 4);
    EXPECT_FALSE(near.empty()) << dx;
    for (int y : near) {
      if (y == phase_row) continue;  // a dot of the -135 degree grid line
      EXPECT_EQ(dx < 0, y < phase_row) << dx << " " << y;
    }
  }
  const std::optional<bode_marks> marks = bode_crossover_marks(data);
  ASSERT_TRUE(marks);
  EXPECT_NEAR(marks->phase_at_crossover_deg, -135, 0.05);  // interpolated between samples
  EXPECT_EQ(marks->phase_margin_deg, 45);

  // Labels with the values, the decades, the title and the prompt.
  const graphics_picture& shown = g.picture();
  for (const char* text : {"fc 1 kHz", "PM 45.0\xF8", "Buck loop gain", "10", "100", "1k", "10k",
                           "52k", "Frequency, Hz", "Magnitude, dB", "Phase, degrees", "0", "-180",
                           "Press any key when finished..."})
    EXPECT_TRUE(test::has_text(shown, text)) << text;
}

TEST(BodePlot, APhaseThatWrapsAroundIsDrawnContinuously) {
  // A second pole at 1 kHz: L(s) = K / (s (1 + s/p)^2) falls from -90 to -270 degrees, which the
  // argument reports as +180 ... +90 past -180. With K = 2 p, |L(j w)| = 2 p / (w (1 + (w/p)^2))
  // is 1 where w^3 + p^2 w - 2 p^3 = 0, i.e. at w = p: the crossover is at 1 kHz, the phase
  // there -90 - 2 * 45 = -180, a margin of 0.
  auto loop = [](double hz) {
    const std::complex<double> s(0, 2 * kPi * hz);
    return 2 * kPole / (s * (1.0 + s / kPole) * (1.0 + s / kPole));
  };
  bode_data data = sampled(loop, "Two poles");
  data.crossover_hz = 1000;
  data.phase_margin_deg = 0;
  bool wrapped = false;
  for (const bode_point& p : data.points)
    wrapped = wrapped || p.phase_deg > 0;
  ASSERT_TRUE(wrapped);
  const std::vector<double> phase = continuous_phase(data);
  ASSERT_EQ(phase.size(), data.points.size());
  for (std::size_t i = 1; i < phase.size(); ++i)
    EXPECT_LT(phase[i], phase[i - 1]);
  EXPECT_NEAR(phase.front(), -90 - 2 * std::atan(0.01) * 180 / kPi, 1e-9);
  EXPECT_LT(phase.back(), -260);
  const std::optional<bode_marks> marks = bode_crossover_marks(data);
  ASSERT_TRUE(marks);
  EXPECT_NEAR(marks->phase_at_crossover_deg, -180, 0.2);
  const bode_axes axes = bode_plot_axes(data, 639, 479);
  EXPECT_EQ(axes.low_deg, -315);
  EXPECT_EQ(axes.high_deg, -45);

  FramebufferGraphics g(nullptr, 640, 480);
  draw_bode_plot(g, data);
  const int crossover_x = static_cast<int>(std::lround(axes.x_of_frequency(1000)));
  const int limit_row = static_cast<int>(std::lround(axes.y_of_phase(-180)));
  for (int x = axes.phase_panel.left; x <= axes.phase_panel.right; ++x) {
    if (!column_to_check(axes, x, crossover_x)) continue;
    SCOPED_TRACE(testing::Message() << "column " << x);
    double expected = -90 - 2 * std::atan(frequency_at(axes, x) / 1000) * 180 / kPi;
    expect_curve_at(g.picture(), axes.phase_panel, x, axes.y_of_phase(expected), limit_row);
  }
  EXPECT_TRUE(test::has_text(g.picture(), "PM 0.0\xF8"));
}

TEST(BodePlot, ANegativeMarginIsMeasuredFromTheLimitDownwards) {
  // The same two poles with four times the gain cross over higher, past -180 degrees.
  auto loop = [](double hz) {
    const std::complex<double> s(0, 2 * kPi * hz);
    return 8 * kPole / (s * (1.0 + s / kPole) * (1.0 + s / kPole));
  };
  bode_data data = sampled(loop, "Unstable");
  // 8 p / (w (1 + (w/p)^2)) = 1: with u = w/p, u^3 + u - 8 = 0, u = 1.8340; the phase there is
  // -90 - 2 atan(1.8340) = -90 - 2 * 61.40 = -212.8 degrees, a margin of -32.8.
  const double u = 1.8340;
  data.crossover_hz = 1000 * u;
  data.phase_margin_deg = 90 - 2 * std::atan(u) * 180 / kPi;
  const std::optional<bode_marks> marks = bode_crossover_marks(data);
  ASSERT_TRUE(marks);
  EXPECT_NEAR(marks->phase_at_crossover_deg, -212.8, 0.1);
  EXPECT_NEAR(*data.phase_margin_deg, -32.8, 0.05);
  FramebufferGraphics g(nullptr, 640, 480);
  draw_bode_plot(g, data);
  const bode_axes axes = bode_plot_axes(data, 639, 479);
  const int x = static_cast<int>(std::lround(axes.x_of_frequency(data.crossover_hz.value())));
  const int limit_row = static_cast<int>(std::lround(axes.y_of_phase(-180)));
  const int phase_row =
      static_cast<int>(std::lround(axes.y_of_phase(marks->phase_at_crossover_deg)));
  ASSERT_GT(phase_row, limit_row);
  for (int y = limit_row; y <= phase_row; ++y)
    EXPECT_TRUE(g.framebuffer().pixel(x, y)) << y;
  EXPECT_TRUE(test::has_text(g.picture(), "PM -32.8\xF8"));
}

TEST(BodePlot, DataThatCannotBePlottedIsLeftOutWithoutHarm) {
  struct edge_case {
    const char* what;
    bode_data data;
    const char* note;
  };
  bode_data unusable;
  unusable.points = {{0, 10, -90},    {-5, 0, -90},       {NAN, 0, 0},
                     {100, NAN, -90}, {100, 0, INFINITY}, {1e300, 1e300, -1e300}};
  bode_data reversed = hand_worked_loop();
  std::reverse(reversed.points.begin(), reversed.points.end());
  bode_data far_crossover = hand_worked_loop();
  far_crossover.crossover_hz = 5e6;
  bode_data no_crossover = hand_worked_loop();
  no_crossover.crossover_hz.reset();
  no_crossover.phase_margin_deg.reset();
  bode_data one_point;
  one_point.points = {{1000, 0, -135}};
  one_point.crossover_hz = 1000;
  const edge_case cases[] = {
      {"nothing", bode_data{}, "No loop gain to plot"},
      {"unusable points", unusable, nullptr},
      {"reversed", reversed, "fc 1 kHz"},
      {"crossover outside the points", far_crossover, "fc 5 MHz"},
      {"no crossover", no_crossover, "No 0 dB crossover"},
      {"one point", one_point, "PM 45.0\xF8"},
  };
  for (const edge_case& c : cases) {
    SCOPED_TRACE(c.what);
    FramebufferGraphics g(nullptr, 640, 480);
    draw_bode_plot(g, c.data);
    const bode_axes axes = bode_plot_axes(c.data, 639, 479);
    EXPECT_TRUE(std::isfinite(axes.x_of_frequency(axes.low_hz)));
    EXPECT_GE(axes.high_hz, 10 * axes.low_hz * (1 - 1e-12));
    EXPECT_LE(axes.low_db, -20);
    EXPECT_GE(axes.high_db, 20);
    EXPECT_LE(axes.low_deg, -180);
    EXPECT_GE(axes.high_deg, -180);
    if (c.note != nullptr) {
      EXPECT_TRUE(test::has_text(g.picture(), c.note)) << c.note;
    }
    EXPECT_TRUE(test::has_text(g.picture(), "Press any key when finished..."));
  }
  // The reversed points draw the same picture as the ordered ones.
  FramebufferGraphics ordered(nullptr, 640, 480), backwards(nullptr, 640, 480);
  draw_bode_plot(ordered, hand_worked_loop());
  draw_bode_plot(backwards, reversed);
  EXPECT_EQ(ordered.framebuffer().pixels(), backwards.framebuffer().pixels());
}

TEST(BodePlot, WritesThePictureAsAPngWithoutATerminal) {
  test::TempDir dir;
  const bode_data data = hand_worked_loop();
  std::string error;
  ASSERT_TRUE(write_bode_png((dir / "bode.png").string(), data, error)) << error;
  FramebufferGraphics g(nullptr, 640, 480);
  draw_bode_plot(g, data);
  test::expect_png_without_key_prompt((dir / "bode.png").string(), g.framebuffer());
  EXPECT_FALSE(write_bode_png("/nonexistent-directory/bode.png", data, error));
  EXPECT_NE(error.find("/nonexistent-directory/bode.png"), std::string::npos);
}

}  // namespace
}  // namespace qx
