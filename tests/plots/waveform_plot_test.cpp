#include "plots/waveform_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"
#include "plot_support.hpp"
#include "support/picture_files.hpp"
#include "support/test_files.hpp"

namespace qx {
namespace {

constexpr double kPeriod = 1 / 52000.0;  // the chip's switching period, 19.23 us

struct synthetic {
  double duty = 0.4;
  // The inductor current rises from 0.5 A to 1.5 A while the switch is on, falls back while off.
  double current(double t) const {
    const double phase = std::fmod(t, kPeriod) / kPeriod;
    return phase < duty ? 0.5 + phase / duty : 1.5 - (phase - duty) / (1 - duty);
  }
  // The switch node is at the input (12 V) while on, a diode drop below ground while off.
  double switch_node(double t) const { return std::fmod(t, kPeriod) / kPeriod < duty ? 12 : -0.5; }
  // The output: 5 V with 20 mV of ripple peak to peak.
  double output(double t) const { return 5 + 0.01 * std::sin(2 * std::numbers::pi * t / kPeriod); }
};

// Three switching cycles, `per_cycle` samples each, both ends included.
waveform_panel panel(std::string title, const synthetic& w, int per_cycle) {
  waveform_panel p;
  p.title = std::move(title);
  p.traces = {{"IL", "A", {}}, {"Vsw", "V", {}}, {"Vout", "V", {}}};
  for (int i = 0; i <= 3 * per_cycle; ++i) {
    const double t = i * kPeriod / per_cycle;
    p.time_s.push_back(t);
    p.traces[0].values.push_back(w.current(t));
    p.traces[1].values.push_back(w.switch_node(t));
    p.traces[2].values.push_back(w.output(t));
  }
  return p;
}

// Every column of the strip shows the trace: all ink of the column (but the zero line and the
// time grid) lies between the trace's lowest and highest value over the column's time, and there
// is some.
void expect_trace(const Framebuffer& picture, const waveform_panel_axes& axes,
                  const trace_scale& scale, const std::function<double(double)>& value,
                  double sample_spacing) {
  const plot_rect& strip = scale.strip;
  std::vector<int> grid_columns;
  for (int k = 1; k * axes.time_step_s < axes.end_s - axes.start_s; ++k)
    grid_columns.push_back(static_cast<int>(std::lround(axes.x_of_time(k * axes.time_step_s))));
  const int zero_row =
      scale.low < 0 && scale.high > 0 ? static_cast<int>(std::lround(scale.y_of(0))) : -1;
  const double seconds_per_column = (axes.end_s - axes.start_s) / strip.width();
  for (int x = strip.left + 1; x < strip.right; ++x) {
    if (std::find(grid_columns.begin(), grid_columns.end(), x) != grid_columns.end()) continue;
    const double from = axes.start_s + (x - 0.5 - strip.left) * seconds_per_column - sample_spacing;
    const double to = axes.start_s + (x + 0.5 - strip.left) * seconds_per_column + sample_spacing;
    double low = INFINITY, high = -INFINITY;
    for (int k = 0; k <= 200; ++k) {
      const double t = std::clamp(from + (to - from) * k / 200, axes.start_s, axes.end_s);
      low = std::min(low, value(t));
      high = std::max(high, value(t));
    }
    const double top_row = scale.y_of(high) - 1.5, bottom_row = scale.y_of(low) + 1.5;
    bool inked = false;
    for (int y : test::ink_rows(picture, x, strip.top + 1, strip.bottom - 1)) {
      if (y == zero_row) continue;
      inked = true;
      EXPECT_TRUE(y >= top_row && y <= bottom_row)
          << "column " << x << " row " << y << ", trace between rows " << top_row << " and "
          << bottom_row;
    }
    EXPECT_TRUE(inked) << "column " << x;
  }
}

TEST(WaveformPlot, ScalesAreRoundedOutToWholeSteps) {
  const synthetic w;
  const auto axes = waveform_plot_axes({panel("one", w, 200)}, 639, 479);
  ASSERT_EQ(axes.size(), 1u);
  ASSERT_EQ(axes[0].traces.size(), 3u);
  // 0.5 to 1.5 A: steps of 0.25 A (a quarter of the span), one step of room at each end.
  EXPECT_NEAR(axes[0].traces[0].low, 0.25, 1e-12);
  EXPECT_NEAR(axes[0].traces[0].high, 1.75, 1e-12);
  // -0.5 to 12 V: 12.5 / 4 = 3.1 rounds up to steps of 5 V; -5 and 15 leave room already.
  EXPECT_NEAR(axes[0].traces[1].low, -5, 1e-12);
  EXPECT_NEAR(axes[0].traces[1].high, 15, 1e-12);
  // 4.99 to 5.01 V: steps of 5 mV, so the ripple fills the strip.
  EXPECT_NEAR(axes[0].traces[2].low, 4.985, 1e-9);
  EXPECT_NEAR(axes[0].traces[2].high, 5.015, 1e-9);
  // Three cycles are 57.7 us: the time grid in steps of 10 us.
  EXPECT_NEAR(axes[0].end_s - axes[0].start_s, 3 * kPeriod, 1e-15);
  EXPECT_NEAR(axes[0].time_step_s, 10e-6, 1e-15);

  struct label_case {
    double low, high, step, value;
    const char* unit;
    const char* text;
  };
  const label_case labels[] = {
      {0.25, 1.75, 0.25, 1.75, "A", "1.75A"},      {-5, 15, 5, -5, "V", "-5V"},
      {4.985, 5.015, 0.005, 5.015, "V", "5.015V"}, {-0.1, 0.4, 0.1, 0.4, "A", "400mA"},
      {-0.1, 0.4, 0.1, -0.1, "A", "-100mA"},       {0, 2500, 500, 2500, "V", "2.5kV"},
  };
  for (const label_case& c : labels) {
    trace_scale scale;
    scale.low = c.low;
    scale.high = c.high;
    scale.step = c.step;
    EXPECT_EQ(trace_scale_label(scale, c.value, c.unit), c.text);
  }
}

TEST(WaveformPlot, OnePanelShowsEachTraceOnItsOwnScale) {
  const synthetic w;
  const std::vector<waveform_panel> panels = {panel("Vin 12.0 V, full load", w, 200)};
  FramebufferGraphics g(nullptr, 640, 480);
  draw_waveform_plot(g, panels);
  const auto axes = waveform_plot_axes(panels, 639, 479);
  const double spacing = kPeriod / 200;
  expect_trace(
      g.framebuffer(), axes[0], axes[0].traces[0], [&](double t) { return w.current(t); }, spacing);
  expect_trace(
      g.framebuffer(), axes[0], axes[0].traces[1], [&](double t) { return w.switch_node(t); },
      spacing);
  expect_trace(
      g.framebuffer(), axes[0], axes[0].traces[2], [&](double t) { return w.output(t); }, spacing);
  // The current's peak where the switch turns off in the second cycle, and the switch node's
  // edge there drawn from 12 V down to -0.5 V.
  const int x = static_cast<int>(std::lround(axes[0].x_of_time(kPeriod * 1.4)));
  const trace_scale& current = axes[0].traces[0];
  const trace_scale& node = axes[0].traces[1];
  EXPECT_FALSE(test::ink_rows(g.framebuffer(), x, static_cast<int>(current.y_of(1.5)) - 1,
                              static_cast<int>(current.y_of(1.5)) + 1)
                   .empty());
  int edge_rows = 0;
  for (int dx = -1; dx <= 1; ++dx)
    edge_rows += static_cast<int>(test::ink_rows(g.framebuffer(), x + dx,
                                                 static_cast<int>(node.y_of(12)) + 2,
                                                 static_cast<int>(node.y_of(-0.5)) - 2)
                                      .size());
  EXPECT_GE(edge_rows, static_cast<int>(node.y_of(-0.5) - node.y_of(12)) - 4);
  for (const char* text :
       {"Vin 12.0 V, full load", "IL", "Vsw", "Vout", "1.75A", "0.25A", "15V", "-5V", "5.015V",
        "4.985V", "0", "10 us/div", "57.7 us", "Press any key when finished..."})
    EXPECT_TRUE(test::has_text(g.picture(), text)) << text;
}

TEST(WaveformPlot, FourCornersShareTheScreenAndLongRecordsKeepTheirEdges) {
  // 2000 samples a cycle: many more than a quarter screen's columns.
  const char* titles[] = {"Vin 7.00 V, full load", "Vin 7.00 V, light load",
                          "Vin 15.0 V, full load", "Vin 15.0 V, light load", "a fifth corner"};
  std::vector<synthetic> corners(5);
  std::vector<waveform_panel> panels;
  for (int i = 0; i < 5; ++i) {
    corners[static_cast<std::size_t>(i)].duty = 0.2 + 0.15 * i;
    panels.push_back(panel(titles[i], corners[static_cast<std::size_t>(i)], 2000));
  }
  FramebufferGraphics g(nullptr, 640, 480);
  draw_waveform_plot(g, panels);
  const auto axes = waveform_plot_axes(panels, 639, 479);
  ASSERT_EQ(axes.size(), 4u);  // the fifth is left out
  EXPECT_FALSE(test::has_text(g.picture(), "a fifth corner"));
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_TRUE(test::has_text(g.picture(), titles[i]));
    const synthetic& w = corners[i];
    ASSERT_EQ(axes[i].traces.size(), 3u);
    expect_trace(
        g.framebuffer(), axes[i], axes[i].traces[0], [&](double t) { return w.current(t); },
        kPeriod / 2000);
    expect_trace(
        g.framebuffer(), axes[i], axes[i].traces[1], [&](double t) { return w.switch_node(t); },
        kPeriod / 2000);
    // The panels keep to their quarter of the screen, above the prompt line.
    const plot_rect& area = axes[i].area;
    EXPECT_EQ(area.right - area.left + 1, 320);
    EXPECT_LE(area.bottom, 463);
    for (const trace_scale& t : axes[i].traces) {
      EXPECT_GE(t.strip.left, area.left);
      EXPECT_LE(t.strip.right, area.right);
      EXPECT_GE(t.strip.top, area.top);
      EXPECT_LE(t.strip.bottom, area.bottom);
    }
  }
}

TEST(WaveformPlot, OddRecordsAreDrawnWithoutHarm) {
  waveform_panel odd;
  odd.title = std::string(200, 'x');
  odd.time_s = {0, 1e-6, NAN, 3e-6, 3e-6};
  odd.traces = {{"a very long trace name", "V", {1, 2}},  // fewer values than times
                {"steady", "V", {5, 5, 5, 5, 5, 5, 5}},   // more values, all the same
                {"bad", "A", {NAN, INFINITY, -INFINITY, NAN, NAN}},
                {"none", "A", {}}};
  waveform_panel still;
  still.time_s = {1e-3, 1e-3};
  still.traces = {{"I", "A", {0, 0}}};
  for (const auto& panels : std::vector<std::vector<waveform_panel>>{
           {}, {odd}, {still}, {odd, still}, {odd, odd, still}}) {
    FramebufferGraphics g(nullptr, 640, 480);
    draw_waveform_plot(g, panels);
    EXPECT_TRUE(test::has_text(g.picture(), "Press any key when finished..."));
    if (panels.empty()) {
      EXPECT_TRUE(test::has_text(g.picture(), "No waveforms to show"));
    }
    for (const auto& axes : waveform_plot_axes(panels, 639, 479)) {
      EXPECT_GT(axes.end_s, axes.start_s);
      for (const trace_scale& t : axes.traces)
        EXPECT_LT(t.low, t.high);
    }
  }
  // A steady 5 V is drawn on a scale around it.
  const auto axes = waveform_plot_axes({odd}, 639, 479);
  ASSERT_EQ(axes[0].traces.size(), 4u);
  EXPECT_LT(axes[0].traces[1].low, 5);
  EXPECT_GT(axes[0].traces[1].high, 5);
}

TEST(WaveformPlot, WritesThePictureAsAPngWithoutATerminal) {
  test::TempDir dir;
  const std::vector<waveform_panel> panels = {panel("one", synthetic{}, 100)};
  std::string error;
  ASSERT_TRUE(write_waveform_png((dir / "w.png").string(), panels, error)) << error;
  FramebufferGraphics g(nullptr, 640, 480);
  draw_waveform_plot(g, panels);
  test::expect_png_without_key_prompt((dir / "w.png").string(), g.framebuffer());
  EXPECT_FALSE(write_waveform_png("/nonexistent-directory/w.png", panels, error));
  EXPECT_NE(error.find("/nonexistent-directory/w.png"), std::string::npos);
}

}  // namespace
}  // namespace qx
