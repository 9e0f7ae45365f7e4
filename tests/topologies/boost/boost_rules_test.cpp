// The boost's rules through its model, with no key typed, against numbers worked out by hand.

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "support/test_files.hpp"
#include "topologies/boost/boost_equations.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/requirement_thresholds.hpp"

namespace qx::boost {
namespace {

using test::RequirementThresholds;

requirements boost_requirements(double vinmin, double vinmax, double vout, double ilmax,
                                double ilmin = 0.05, double vripple = 0,
                                rectifier_kind diode = rectifier_kind::schottky) {
  requirements r;
  r.common = {vinmin, vinmax, 25, 0};
  r.vout = vout;
  r.ilmax = ilmax;
  r.ilmin = ilmin;
  r.vripple = vripple;
  r.diode = diode;
  return r;
}

std::vector<std::string> codes(const findings& list) {
  std::vector<std::string> out;
  for (const auto& f : list)
    out.push_back(f.code);
  return out;
}

const std::vector<test::requirement_threshold_row<requirements>> kThresholdRows = {
    {boost_requirements(3.5, 6, 12, 0.5), {}},
    {boost_requirements(3.49, 6, 12, 0.5), {"vinmin_below_3_5v"}},
    {boost_requirements(20, 40, 48, 0.5), {}},
    {boost_requirements(20, 40.1, 48, 0.5), {"vinmax_above_40v"}},
    // Vout = 10 × Vinmin passes although the message says "<".
    {boost_requirements(4, 5, 40, 0.5), {}},
    {boost_requirements(4, 5, 40.1, 0.5), {"step_up_ratio_above_10"}},
    {boost_requirements(10, 12, 60, 0.5), {}},
    {boost_requirements(10, 12, 60.1, 0.5), {"vout_above_60v"}},
    {boost_requirements(10, 12, 12, 0.5), {}},
    {boost_requirements(10, 12, 11.9, 0.5), {"vout_below_vinmax"}},
    {boost_requirements(4, 5, 0, 0.5), {"vout_below_reference", "vout_below_vinmax"}},
    {boost_requirements(5, 6, 12, 0.5, 0.5), {}},
    {boost_requirements(5, 6, 12, 0.5, 0.51), {"ilmin_above_ilmax"}},
    {boost_requirements(5, 6, 12, 0, 0), {"ilmax_zero"}},
    // The typed ripple's floor is 0.49 % of Vout, not the 0.5 % of the message.
    {boost_requirements(5, 6, 12, 0.5, 0.05, 0.0049 * 12), {}},
    {boost_requirements(5, 6, 12, 0.5, 0.05, 0.0048 * 12), {"vripple_below_half_percent"}},
};

INSTANTIATE_TEST_SUITE_P(Boost, RequirementThresholds,
                         ::testing::ValuesIn(test::requirement_threshold_cases(
                             kThresholdRows,
                             [](const requirements& r) { return check_requirements(r); },
                             [](std::ostream& os, const requirements& r) {
                               os << r.common.vinmin << " " << r.common.vinmax << " " << r.vout;
                             })));

TEST(BoostRules, RippleLeftOpenIsOnePercentOfTheOutput) {
  requirements r = boost_requirements(5, 6, 12, 0.5);
  EXPECT_TRUE(complete_requirements(r));
  EXPECT_DOUBLE_EQ(r.vripple, 0.12);
  EXPECT_FALSE(complete_requirements(r));
  EXPECT_EQ(output_option(r), option_12v);
  r.vout = 5;
  EXPECT_EQ(output_option(r), option_adj);  // no 5 V step-up part
}

// 5 to 6 V in, 12 V at 0.5 A (at least 0.05 A), Schottky, standard inductor, on the test
// catalogue. By hand: Vw = min(6, 8) = 6; D = (12.5 − 5) / 11.4 = 0.657895;
//   L = 6 × 5.5 × 6.5 / (0.33 × 52000 × 144 × 0.5) = 173.611 uH; E*T = 6 × 6.5 / (12 × 52000) =
//   62.5 uV·s; Iripple = 1.15 × 0.5 / (1 − D) = 1.68077 A; Dmin = 6.5 / 11.4 = 0.570175;
//   ΔI = 39 / (L × 12 × 52000) = 0.36 A; peak = 0.5 / (1 − D) + 0.18 = 1.64154 A.
//   Vripple 0.12: ESRmax = 0.12 / 1.68077 = 71.396 mOhm; Rc = 6.48 × 144 / (6 × ESRmax) = 2178.28;
//   Cout = max(0.19 × L × Rc × 0.5 / 60, 2.05e-6 × 6 × Rc × (480000 L + 5) / 1728) = 1369.62 uF;
//   Cc = 58.5 × 144 × Cout / (Rc² × 5) = 486.32 nF; the ESR bound 5.6e-5 × (480000 L + 5) / (12 ×
//   Cout) = 301 mOhm is larger: it does not apply.
TEST(BoostRules, StandardInductorDesignEndToEnd) {
  requirements r = boost_requirements(5, 6, 12, 0.5);
  complete_requirements(r);
  ASSERT_TRUE(check_requirements(r).empty());
  inductor_design d;
  design_inductor(r, {inductor_choice::standard, 0}, d);
  EXPECT_EQ(d.worst_vin, 6);
  EXPECT_NEAR(d.duty_cycle, 7.5 / 11.4, 1e-15);
  EXPECT_NEAR(d.inductance, 173.6111111e-6, 1e-13);
  EXPECT_NEAR(d.et_rating, 62.5e-6, 1e-15);
  EXPECT_TRUE(d.et_listed);
  EXPECT_NEAR(d.cap_ripple_current, 1.680769231, 1e-9);
  EXPECT_FALSE(check_switch_current(r, d));
  EXPECT_NEAR(d.min_duty_cycle, 6.5 / 11.4, 1e-15);
  EXPECT_NEAR(d.ripple_current, 0.36, 1e-12);
  EXPECT_NEAR(d.peak_current, 1.641538462, 1e-9);
  EXPECT_EQ(d.switch_limit, 3.1);
  EXPECT_TRUE(operating_mode_notes(r, d).empty());

  limits l = compute_limits(r, d);
  EXPECT_NEAR(l.esr_max, 0.07139588101, 1e-11);
  EXPECT_NEAR(l.rc, 2178.276923, 1e-6);
  EXPECT_NEAR(l.cout_min, 1369.616827e-6, 1e-12);
  EXPECT_NEAR(l.cc, 486.3190207e-9, 1e-15);
  EXPECT_EQ(l.cin, 1e-7);
  EXPECT_EQ(l.r1, 0);  // the 12 V part

  // The catalogue has no 1.37 mF part: the output capacitor stands in with the limits as its
  // ratings. 330 uH / 2 A, 1 uF, 0.1 uF, the 2 kOhm compensation resistor (the first at or below
  // 2178 Ohm), the 20 V Schottky for 14.4 V.
  findings notices;
  parts p = select_parts(
      r, d, l, catalogue_files((test::source_dir() / "tests/topologies/boost/catalogue").string()),
      notices);
  EXPECT_EQ(p.cout.origin, part_origin::stand_in);
  EXPECT_EQ(p.cout.value, l.cout_min);
  EXPECT_EQ(p.cout.rating_value("ESR"), l.esr_max);
  EXPECT_TRUE(p.cout.sources.empty());
  EXPECT_EQ(p.inductor.value, 330e-6);
  EXPECT_EQ(p.cc.value, 1e-6);
  EXPECT_EQ(p.cin.value, 1e-7);
  EXPECT_EQ(p.cin.rating_value("Vmax"), 10);
  EXPECT_EQ(p.rc.value, 2000);
  EXPECT_EQ(p.diode.value, 20);
  EXPECT_EQ(p.regulator.sources.at(0).part_number, "QX4402T-12.0");

  // The loop with those parts (the ESR the stand-in's rating): Kl = 0.005 × 6 × 1.235 × 2000 ×
  // 24 / (144 × 0.08 × (D'³ × a / k + 2)) = 43.3113; crossover 769.60 Hz, margin 61.516 degrees.
  loop_data loop = analyse_loop(r, d, l, p);
  EXPECT_TRUE(loop.computable);
  EXPECT_NEAR(loop.model.dc_gain, 43.31125487, 1e-7);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 769.6028, 0.001);
  EXPECT_NEAR(s.phase_margin, 61.51633, 1e-4);

  // The junction settles at the temperature the last losses give: 42.30 C on K in free air,
  // 55.59 C on T.
  EXPECT_NEAR(junction_temperature(r, d, 35).temperature, 42.29954, 1e-4);
  EXPECT_NEAR(junction_temperature(r, d, 60).temperature, 55.59270, 1e-4);

  // A compensation resistor typed to nothing leaves no loop; any positive one does.
  parts no_rc = p;
  no_rc.rc.value = 0;
  EXPECT_TRUE(std::isnan(complex_abs(loop_gain(loop, no_rc, 5000))));
  parts small_rc = p;
  small_rc.rc.value = 0.5;
  EXPECT_TRUE(std::isfinite(complex_abs(loop_gain(loop, small_rc, 5000))));
}

// A typed inductance keeps the E*T rating of the last pass and lists none; the capacitor ripple
// follows the inductance: 0.5 / (1 − D) + 5 × D / (2 × 100u × 52000) with the fast diode's
// D = (12.8 − 5) / 11.7 = 2/3: 1.8205 A.
TEST(BoostRules, TypedInductanceAndFastDiode) {
  requirements r = boost_requirements(5, 6, 12, 0.5, 0.05, 0.3, rectifier_kind::fast);
  inductor_design d;
  d.et_rating = 7e-6;
  design_inductor(r, {inductor_choice::inductance, 100e-6}, d);
  EXPECT_FALSE(d.et_listed);
  EXPECT_EQ(d.et_rating, 7e-6);
  EXPECT_TRUE(d.custom_inductor);
  EXPECT_NEAR(d.cap_ripple_current, 1.820512821, 1e-9);
  EXPECT_FALSE(check_switch_current(r, d));
  EXPECT_NEAR(d.peak_current, 1.826923077, 1e-9);
  limits l = compute_limits(r, d);
  EXPECT_NEAR(l.esr_max, 0.1647887324, 1e-10);
  EXPECT_NEAR(l.rc, 943.7538462, 1e-6);
  EXPECT_NEAR(l.cout_min, 356.0376923e-6, 1e-12);
  EXPECT_NEAR(l.cc, 673.4833480e-9, 1e-15);
  // The fast diode's switching coefficients: Tj 43.617 C on K in free air.
  EXPECT_NEAR(junction_temperature(r, d, 35).temperature, 43.61741, 1e-4);
}

// The junction iteration goes on while a pass moves the temperature by 0.25 C or more. From 8 V
// to 15 V at 0.5 A with 330 uH on K in free air (35 C/W) the passes move it by 10.483 C, 0.2651 C
// and 0.0067 C: it settles at 35.75503 C (stopping after the 0.2651 C pass would give 35.74832).
TEST(BoostRules, JunctionIterationStopsBelowAQuarterDegree) {
  requirements r = boost_requirements(8, 10, 15, 0.5);
  inductor_design d;
  design_inductor(r, {inductor_choice::inductance, 330e-6}, d);
  junction_estimate estimate = junction_temperature(r, d, 35);
  EXPECT_TRUE(estimate.settled);
  EXPECT_NEAR(estimate.temperature, 35.755025, 1e-5);
}

TEST(BoostRules, OperatingModeNotes) {
  // 8 to 10 V, 48 V with a typed 47 uH: (48 − 2 × 10) / 220000 = 127.3 uH > L: subharmonic.
  requirements sub = boost_requirements(8, 10, 48, 0.05, 0.01);
  inductor_design s;
  design_inductor(sub, {inductor_choice::inductance, 47e-6}, s);
  check_switch_current(sub, s);
  EXPECT_EQ(codes(operating_mode_notes(sub, s)),
            std::vector<std::string>{"subharmonic_oscillation"});
  // The least load of 0 takes any stored pulse energy: burst mode.
  requirements idle = boost_requirements(5, 6, 12, 0.5, 0);
  inductor_design b;
  design_inductor(idle, {inductor_choice::standard, 0}, b);
  check_switch_current(idle, b);
  EXPECT_EQ(codes(operating_mode_notes(idle, b)), std::vector<std::string>{"burst_mode"});
  // The pulse energy 0.5 × (6 × 1.5u)² × 52000 / L = 12.13 mW against Vout × Ilmin: 12.1 mW at
  // 1.0083 mA brings the note, 12.2 mW at 1.0167 mA does not.
  requirements light = boost_requirements(5, 6, 12, 0.5, 0.0121 / 12);
  inductor_design l;
  design_inductor(light, {inductor_choice::standard, 0}, l);
  check_switch_current(light, l);
  EXPECT_EQ(codes(operating_mode_notes(light, l)), std::vector<std::string>{"burst_mode"});
  light.ilmin = 0.0122 / 12;
  EXPECT_TRUE(operating_mode_notes(light, l).empty());
  // Dmin at or below 0.078: Vinmax 11.5 of 12 V gives (12.5 − 11.5) / 11.4 = 0.0877, no note; 11.6
  // gives 0.0789, and 11.62 gives 0.0772: the note.
  requirements near = boost_requirements(10, 11.62, 12, 0.1, 0.01);
  inductor_design n;
  design_inductor(near, {inductor_choice::standard, 0}, n);
  check_switch_current(near, n);
  EXPECT_EQ(codes(operating_mode_notes(near, n)), std::vector<std::string>{"burst_mode"});
  near.common.vinmax = 11.5;
  design_inductor(near, {inductor_choice::standard, 0}, n);
  check_switch_current(near, n);
  EXPECT_TRUE(operating_mode_notes(near, n).empty());
}

TEST(BoostRules, SwitchCurrentLimit) {
  // 1.2 A from 5 V: 1.2 / (1 − D) + 0.18 = 3.9397 A > 3.1 A.
  requirements r = boost_requirements(5, 6, 12, 1.2, 0);
  inductor_design d;
  design_inductor(r, {inductor_choice::standard, 0}, d);
  auto exceeded = check_switch_current(r, d);
  ASSERT_TRUE(exceeded);
  EXPECT_EQ(exceeded->text, "Maximum switch current of 3.1A exceeded");
  EXPECT_NEAR(d.peak_current, 3.939692308, 1e-9);
}

TEST(BoostRules, RegulatorOfThePackage) {
  requirements r = boost_requirements(5, 6, 24, 0.5);
  EXPECT_EQ(regulator_part_for(r, true).sources.at(0).part_number, "QX3402K-ADJ");
  EXPECT_EQ(regulator_part_for(r, false).sources.at(0).part_number, "QX4402T-ADJ");
}

}  // namespace
}  // namespace qx::boost
