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
  e.outputs = {{5.0, 0.080, std::nullopt, std::nullopt}};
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
  findings f = compare_with_design(s, expected());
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
  findings f = compare_with_design(s, expected());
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
  findings f = compare_with_design(s, expected());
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
  findings f = compare_with_design(s, expected());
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
    findings f = compare_with_design(s, e);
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

TEST(Findings, AnUnreliableLoopMeasurementRaisesNoMargin) {
  // The tones failed their checks: the figures are kept but are no margin to judge by, however
  // low they read.
  simulation_result s = clean();
  s.loop.measured = false;
  s.loop.phase_margin_deg = 12;
  s.loop.message =
      "the loop measurement is not reliable: two amplitudes gave loop gains 2.8 dB "
      "and 4.7 degrees apart at 82.4 Hz";
  EXPECT_TRUE(compare_with_design(s, expected()).empty());
  s.loop.measured = true;
  EXPECT_EQ(compare_with_design(s, expected()).size(), 1u);
}

TEST(Findings, SwitchVoltageOverTheChipsLimitInSteadyStateAndOnTheStartUp) {
  // The flyback of 10.8-13.2 V in: 51.5 V on the switch at its lowest input, 59.4 V on the
  // start-up, against the 50 V its rules hold the switch to.
  simulation_result s = clean();
  s.corners[0].switch_peak_voltage = 51.5;
  s.corners[2].switch_peak_voltage = 48;
  s.start_up_corner = 3;
  s.corners[3].start_up_measured = true;
  s.corners[3].start_up_switch_peak_voltage = 59.4;
  design_expectation e = expected();
  findings none = compare_with_design(s, e);
  EXPECT_TRUE(none.empty()) << "no limit where the rules set none";
  e.switch_voltage_limit = 50;
  findings f = compare_with_design(s, e);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].code, "sim_switch_voltage_over_limit");
  EXPECT_EQ(f[0].level, severity::fail);
  EXPECT_EQ(f[0].text,
            "At Vin 12.00 V, full load the switch holds off 51.50 V at its peak, and 59.40 V on "
            "the start-up, over the 50.00 V the chip's switch may hold off.");
  // Over on the start-up alone.
  s.corners[0].switch_peak_voltage = 49.9;
  f = compare_with_design(s, e);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_THAT(f[0].text, HasSubstr("On the start-up at Vin 15.00 V, minimum load the switch "
                                   "holds off 59.40 V"));
  // The step-down chip's input against its ground pin (a buck-boost's is Vin + abs(Vout)).
  simulation_result b = clean();
  b.corners[2].chip_supply_peak_voltage = 40.6;
  design_expectation be = expected();
  be.chip_supply_limit = 40;
  f = compare_with_design(b, be);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].text,
            "At Vin 15.00 V, full load the chip's input stands 40.60 V above its ground pin at its "
            "peak, over the 40.00 V the chip may take.");
}

TEST(Findings, RectifierAndCapacitorOverTheirRatings) {
  simulation_result s = clean();
  s.corners[2].outputs[0].diode_peak_reverse = 21.5;
  s.corners[3].outputs[0].diode_peak_reverse = 20.4;
  s.corners[0].outputs[0].capacitor_rms_current = 0.61;
  design_expectation e = expected();
  EXPECT_TRUE(compare_with_design(s, e).empty()) << "no rating, nothing to judge";
  e.outputs[0].diode_reverse_rating = 20;
  e.outputs[0].capacitor_ripple_rating = 0.62;
  findings f = compare_with_design(s, e);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].code, "sim_diode_voltage_over_rating");
  EXPECT_EQ(f[0].text,
            "At Vin 15.00 V, full load the rectifier holds off 21.50 V in reverse, over its "
            "20.00 V rating (also at Vin 15.00 V, minimum load).");
  e.outputs[0].capacitor_ripple_rating = 0.5;
  f = compare_with_design(s, e);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1].code, "sim_ripple_current_over_rating");
  EXPECT_EQ(f[1].level, severity::caution);
  EXPECT_EQ(f[1].text,
            "At Vin 12.00 V, full load the output capacitor carries 0.61 A rms of ripple current, "
            "over its 0.50 A rating.");
}

}  // namespace
}  // namespace qx::simulation
