#include "rules/stability.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialogue/design.hpp"
#include "model/chip_constants.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

// A loop whose gain magnitude is a / ω with a fixed phase: the crossover is at ω = a.
complex_value first_order(double a, double w, double phase_degrees = -90) {
  double magnitude = a / w;
  double phase = phase_degrees / degrees_per_radian;
  return make_complex(magnitude * std::cos(phase), magnitude * std::sin(phase));
}

// A design whose loop gain is a synthetic first-order loop, for the common check.
class synthetic_design : public design {
 public:
  double crossover = 5000;
  double phase_degrees = -120;
  void load_design(record_reader&) override {}
  void save_design(record_writer&) const override {}
  void edit_input_list() override {}
  bool check_inputs() override { return true; }
  bool design_magnetics() override { return true; }
  bool check_switch_current() override { return true; }
  void compute_limits() override {}
  void select_components() override {}
  void print_part_list() override {}
  complex_value loop_gain(double w) const override {
    return first_order(crossover, w, phase_degrees);
  }
  void check_stability() override {
    show_stability(analyse_stability([this](double w) { return loop_gain(w); }));
  }
  void check_thermal() override {}
  void after_component_edit() override {}
  design_report model_report() const override { return {}; }
  design_model current_model() const override { return {}; }
  void take_model(design_model) override {}
  const common_requirements& common() const override { return requirements; }
  design_results& results() override { return kept; }

  common_requirements requirements;
  design_results kept;

 protected:
  void start_input_pass() override {}
  void draw_schematic(schematic_canvas&) const override {}
};

TEST(StabilityCheck, MarginResultsAndBox) {
  ScriptedConsole c;
  synthetic_design d;
  d.check_stability();
  EXPECT_NEAR(d.kept.stability.crossover_frequency, 5000 / two_pi, 0.001);
  EXPECT_NEAR(d.kept.stability.phase_margin, 60, 1e-6);
  ASSERT_EQ(d.circuit_results->size(), 2u);
  EXPECT_EQ(d.circuit_results->at(0).name, "Crossover Freq");
  EXPECT_EQ(d.circuit_results->at(1).name, "Phase margin");
  EXPECT_EQ(d.circuit_results->at(1).real()->unit, "Deg");
  // The box: rows 10 to 13 with 25 rows; nothing waits for a key.
  std::string top = std::string(22, ' ') + "╔";
  for (int i = 0; i < 33; ++i)
    top += "═";
  EXPECT_EQ(c.row(10), top + "╗");
  EXPECT_EQ(c.row(11),
            std::string(22, ' ') + "║     Cross-over 795.77 Hz" + std::string(8, ' ') + "║");
  EXPECT_EQ(c.row(12),
            std::string(22, ' ') + "║   Phase margin  60.00 Deg" + std::string(7, ' ') + "║");
  EXPECT_EQ(c.row(13).substr(0, 25), std::string(22, ' ') + "╚");
  EXPECT_EQ(c.terminal().keys_read(), 0u);

  // Run again: the two results are replaced, once each, at the end of the list.
  d.kept.reported.add("Vripple", 0.1, "V");
  d.check_stability();
  ASSERT_EQ(d.circuit_results->size(), 3u);
  EXPECT_EQ(d.circuit_results->at(0).name, "Vripple");
  EXPECT_EQ(d.circuit_results->at(2).name, "Phase margin");
}

TEST(StabilityCheck, PositivePhaseWarnsOfOscillation) {
  ScriptedConsole c("x");
  synthetic_design d;
  d.phase_degrees = 10;
  d.check_stability();
  EXPECT_NEAR(d.kept.stability.phase_margin, -170, 1e-6);
  EXPECT_EQ(c.row(1), "This power supply could oscillate...  Press any key to continue");
}

TEST(StabilityCheck, FailuresLeaveNoResults) {
  const struct {
    double crossover;
    const char* message;
  } cases[] = {
      {0.5, "This supply has a unity gain < 1Hz!"},
      {1e7, "This supply has a unity gain > switching speed!"},
      {std::numeric_limits<double>::infinity(),
       "Loop gain cannot be computed with these component values"},
  };
  for (const auto& c : cases) {
    ScriptedConsole con("x");
    synthetic_design d;
    d.kept.stability.crossover_frequency = 123;
    d.crossover = c.crossover;
    d.check_stability();
    EXPECT_EQ(con.row(1),
              (std::string(c.message) + "...  Press any key to continue").substr(0, 80));
    EXPECT_EQ(d.circuit_results->size(), 0u);
    EXPECT_EQ(d.kept.stability.crossover_frequency, 123);
  }
}

}  // namespace
}  // namespace qx
