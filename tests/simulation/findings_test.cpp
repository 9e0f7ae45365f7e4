// The findings from a simulation result and the design's expectations, on results made up for
// each rule.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "simulation/findings.hpp"

namespace qx::simulation {
namespace {

using ::testing::HasSubstr;

// A clean corner: in regulation at 5.00 V with 20 mV of ripple, continuous, 0.57 A peak.
corner_result corner(const char* label, load_level load) {
  corner_result r;
  r.label = label;
  r.corner.load = load;
  r.status = corner_status::measured;
  output_measurement o;
  o.mean_voltage = 5.0;
  o.ripple = 0.020;
  r.outputs = {o};
  r.in_regulation = true;
  r.mode = conduction_mode::continuous;
  r.switch_peak_current = 0.57;
  r.duty_cycle = 0.48;
  r.feedback_voltage = 1.235;
  return r;
}

simulation_result clean() {
  simulation_result s;
  s.status = simulation_status::completed;
  s.set_voltage = 5.0;
  s.corners = {corner("Vin 12.00 V, full load", load_level::full),
               corner("Vin 12.00 V, minimum load", load_level::minimum),
               corner("Vin 15.00 V, full load", load_level::full),
               corner("Vin 15.00 V, minimum load", load_level::minimum)};
  s.corners[1].mode = conduction_mode::discontinuous;  // light load runs dry
  s.corners[3].mode = conduction_mode::discontinuous;
  s.loop.measured = true;
  s.loop.corner_label = "Vin 15.00 V, full load";
  s.loop.crossover_hz = 7300;
  s.loop.phase_margin_deg = 43;
  return s;
}

design_expectation expected() {
  design_expectation e;
  e.outputs = {{5.0, 0.080}};
  e.switch_current_limit = 1.3;
  e.mode = conduction_mode::continuous;
  e.crossover_hz = 8160;
  e.phase_margin_deg = 41.9;
  return e;
}

TEST(Findings, ACleanResultRaisesNone) {
  EXPECT_TRUE(compare_with_design(clean(), expected()).empty());
}

TEST(Findings, LostRegulationNamesWhyAndTheOtherCorners) {
  simulation_result s = clean();
  for (int i : {0, 1}) {
    s.corners[i].in_regulation = false;
    s.corners[i].duty_at_maximum = true;
    s.corners[i].duty_cycle = 0.90;
  }
  s.corners[0].outputs[0].mean_voltage = 4.61;
  s.corners[1].outputs[0].mean_voltage = 4.80;
  std::vector<finding> f = compare_with_design(s, expected());
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].code, "sim_no_regulation");
  EXPECT_EQ(f[0].level, severity::fail);
  EXPECT_EQ(f[0].text,
            "At Vin 12.00 V, full load the output settles at 4.61 V, instead of the 5.00 V its "
            "feedback divider sets (5.00 V nominal): the switch runs its longest on-time, a duty "
            "cycle of 0.90, every cycle, so the regulator cannot hold it (also at Vin 12.00 V, "
            "minimum load).");
}

TEST(Findings, CurrentLimitGivesBothItsFindings) {
  simulation_result s = clean();
  corner_result& r = s.corners[0];
  r.in_regulation = false;
  r.current_limited = true;
  r.switch_peak_current = 1.302;
  r.status = corner_status::not_settled;
  r.outputs[0].mean_voltage = 4.7;
  std::vector<finding> f = compare_with_design(s, expected());
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].code, "sim_no_regulation");
  EXPECT_THAT(f[0].text, HasSubstr("the output has fallen to 4.70 V and is still falling"));
  EXPECT_THAT(f[0].text, HasSubstr("the switch is held at its 1.30 A current limit"));
  EXPECT_EQ(f[1].code, "sim_peak_over_limit");
  EXPECT_EQ(f[1].level, severity::fail);
  EXPECT_EQ(f[1].text,
            "At Vin 12.00 V, full load the switch current reaches the chip's 1.30 A limit "
            "(1.30 A measured): the converter needs more than the chip can switch.");
}

TEST(Findings, RippleOverTheLimitAtItsWorstCorner) {
  simulation_result s = clean();
  s.corners[2].outputs[0].ripple = 0.093;
  s.corners[0].outputs[0].ripple = 0.085;
  std::vector<finding> f = compare_with_design(s, expected());
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].code, "sim_ripple_over");
  EXPECT_EQ(f[0].level, severity::caution);
  EXPECT_EQ(f[0].text,
            "The output ripple reaches 93 mV peak to peak at Vin 15.00 V, full load, above the "
            "80 mV allowed (also at Vin 12.00 V, full load).");
  // No limit, no ripple finding.
  design_expectation e = expected();
  e.outputs[0].ripple_limit = 0;
  EXPECT_TRUE(compare_with_design(s, e).empty());
}

TEST(Findings, ModeIsComparedAtFullLoadWhereTheConverterRegulates) {
  simulation_result s = clean();
  s.corners[2].mode = conduction_mode::discontinuous;
  std::vector<finding> f = compare_with_design(s, expected());
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].code, "sim_mode_differs");
  EXPECT_EQ(f[0].level, severity::note);
  EXPECT_EQ(f[0].text,
            "At Vin 15.00 V, full load the inductor current runs discontinuous, where the design "
            "assumed continuous conduction.");
  // A design that assumed discontinuous conduction and runs so at full load: no finding, though
  // the minimum-load corners are what they are.
  simulation_result d = clean();
  for (corner_result& r : d.corners)
    r.mode = conduction_mode::discontinuous;
  design_expectation e = expected();
  e.mode = conduction_mode::discontinuous;
  EXPECT_TRUE(compare_with_design(d, e).empty());
}

TEST(Findings, MarginLowerThanAnalysedOrUnderThirtyDegrees) {
  struct margin_case {
    double simulated;
    std::optional<double> analysed;
    bool raised;
    severity level;
  };
  const margin_case cases[] = {
      {32.0, 41.9, false, severity::caution},  // 9.9 degrees below: within the shortfall
      {31.8, 41.9, true, severity::caution},   // 10.1 degrees below
      {28.0, 29.0, true, severity::caution},   // under 30 degrees
      {-5.0, 41.9, true, severity::fail},      // the simulated loop is unstable
      {35.0, std::nullopt, false, severity::caution},
  };
  for (const margin_case& m : cases) {
    simulation_result s = clean();
    s.loop.phase_margin_deg = m.simulated;
    design_expectation e = expected();
    e.phase_margin_deg = m.analysed;
    std::vector<finding> f = compare_with_design(s, e);
    ASSERT_EQ(f.size(), m.raised ? 1u : 0u) << m.simulated;
    if (m.raised) {
      EXPECT_EQ(f[0].code, "sim_margin_lower");
      EXPECT_EQ(f[0].level, m.level);
    }
  }
  simulation_result s = clean();
  s.loop.phase_margin_deg = 22.5;
  EXPECT_EQ(compare_with_design(s, expected())[0].text,
            "The simulated loop at Vin 15.00 V, full load crosses over at 7.30 kHz with a phase "
            "margin of 22.5 degrees against the analysed 41.9 degrees at 8.16 kHz, under the 30 "
            "degrees a loop needs.");
}

TEST(Findings, UnmeasuredCornersAndLoopsRaiseNothing) {
  simulation_result s = clean();
  s.corners[0].status = corner_status::failed;
  s.corners[0].in_regulation = false;
  s.loop.crossover_hz.reset();
  s.loop.phase_margin_deg.reset();
  EXPECT_TRUE(compare_with_design(s, expected()).empty());
}

TEST(Findings, SeverityNames) {
  EXPECT_STREQ(severity_name(severity::fail), "fail");
  EXPECT_STREQ(severity_name(severity::caution), "caution");
  EXPECT_STREQ(severity_name(severity::note), "note");
}

}  // namespace
}  // namespace qx::simulation
