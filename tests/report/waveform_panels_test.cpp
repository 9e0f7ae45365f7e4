// The waveform picture of a simulation as the review and --waveform-png draw it: every label
// beside the strips (the trace's name and its scale's two ends) stands whole, in every corner's
// quarter of the screen, for a step-down's inductor and a flyback's primary alike.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/framebuffer.hpp"
#include "plots/waveform_plot.hpp"
#include "report/plot_data.hpp"

namespace qx::test {
namespace {

bool drawn(const graphics_picture& picture, const std::string& text) {
  for (const picture_text& t : picture.texts)
    if (t.text == text) return true;
  return false;
}

// Four corners of a converter switching at 52 kHz: a triangular inductor current between
// `i_low` and `i_high`, a switch node between -0.5 V and `v_switch`, and an output rippling
// around `v_out`.
simulation::simulation_result corners(double i_low, double i_high, double v_switch, double v_out) {
  simulation::simulation_result result;
  constexpr double kPeriod = 1 / 52e3;
  constexpr int kSamples = 400;
  const char* labels[] = {"Vin 7.00 V, full load", "Vin 7.00 V, light load",
                          "Vin 15.0 V, full load", "Vin 15.0 V, light load"};
  for (const char* label : labels) {
    simulation::corner_result c;
    c.label = label;
    for (int k = 0; k < kSamples; ++k) {
      const double t = 3 * kPeriod * k / kSamples;
      const double phase = std::fmod(t / kPeriod, 1.0);
      const bool on = phase < 0.4;
      c.waveform.time_s.push_back(t);
      c.waveform.inductor_current.push_back(on ? i_low + (i_high - i_low) * phase / 0.4
                                               : i_high - (i_high - i_low) * (phase - 0.4) / 0.6);
      c.waveform.switch_voltage.push_back(on ? v_switch : -0.5);
      c.waveform.output_voltage.push_back(v_out +
                                          0.01 * std::sin(2 * std::numbers::pi * t / kPeriod));
    }
    result.corners.push_back(std::move(c));
  }
  return result;
}

struct picture_case {
  const char* name;
  converter_kind converter;
  simulation::simulation_result result;
};

TEST(WaveformPanels, EveryLabelBesideTheStripsStandsWhole) {
  const picture_case cases[] = {
      {"buck", converter_kind::buck, corners(0.35, 1.65, 15, 5)},
      {"boost", converter_kind::boost, corners(0.8, 1.9, 12.6, 12)},
      // A negative flyback output: its scale's ends take eight characters ("-15.010V").
      {"flyback", converter_kind::flyback, corners(0.1, 2.4, 40, -15)},
  };
  for (const picture_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<waveform_panel> panels = waveform_panels_of(c.result, c.converter);
    ASSERT_EQ(panels.size(), 4u);
    FramebufferGraphics g(nullptr, 640, 480);
    draw_waveform_plot(g, panels);
    const auto axes = waveform_plot_axes(panels, g.max_x(), g.max_y());
    ASSERT_EQ(axes.size(), 4u);
    for (std::size_t p = 0; p < panels.size(); ++p) {
      ASSERT_EQ(axes[p].traces.size(), panels[p].traces.size());
      for (std::size_t i = 0; i < panels[p].traces.size(); ++i) {
        const waveform_trace& trace = panels[p].traces[i];
        const trace_scale& scale = axes[p].traces[i];
        EXPECT_TRUE(drawn(g.picture(), trace.name)) << trace.name;
        for (double end : {scale.low, scale.high}) {
          const std::string label = trace_scale_label(scale, end, trace.unit);
          EXPECT_TRUE(drawn(g.picture(), label)) << label;
        }
        // The labels stand in the panel's own quarter, left of the strip.
        EXPECT_GE(scale.strip.left - 4 - 8 * axes[p].label_cells, axes[p].area.left - 1);
      }
    }
  }
}

}  // namespace
}  // namespace qx::test
