// The buck's rules through its model, with no key typed: requirements to findings, the inductor
// step and the switch check, the limits, the parts of a small catalogue, the loop and the
// junction temperature, against numbers worked out by hand from the design equations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.hpp"
#include "topologies/buck/buck_equations.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/requirement_thresholds.hpp"

namespace qx::buck {
namespace {

using test::RequirementThresholds;

requirements buck_requirements(double vinmin, double vinmax, double vout, double ilmax,
                               rectifier_kind diode = rectifier_kind::schottky, double tamax = 25,
                               double tamin = 0) {
  requirements r;
  r.common = {vinmin, vinmax, tamax, tamin};
  r.vout = vout;
  r.ilmax = ilmax;
  r.diode = diode;
  return r;
}

catalogue_files fixture() {
  return catalogue_files((test::source_dir() / "tests/topologies/buck/catalogue").string());
}

// Each rule of the requirements on both sides of its threshold: the value on the boundary
// passes, the one beyond it fails with its message, in the order of the checks.
const std::vector<test::requirement_threshold_row<requirements>> kThresholdRows = {
    {buck_requirements(7, 15, 5, 1), {}},
    {buck_requirements(6.99, 15, 4.99, 1), {"vinmin_below_7v"}},
    {buck_requirements(12, 40, 5, 1), {}},
    {buck_requirements(12, 40.01, 5, 1), {"vinmax_above_40v"}},
    {buck_requirements(12, 15, 5, 1.2), {}},
    {buck_requirements(12, 15, 5, 1.21), {"ilmax_above_1_2a"}},
    {buck_requirements(12, 15, 5, 0), {"ilmax_zero"}},
    {buck_requirements(12, 15, 10, 1), {}},
    {buck_requirements(12, 15, 10.01, 1), {"vout_above_vinmin_less_2v"}},
    // Vinmax − 1 ≤ 11 × (Vout + Vd): 40 − 1 = 39 = 11 × (3.0454… + 0.5) passes just above.
    {buck_requirements(12, 40, 39.0 / 11 - 0.5 + 1e-9, 1), {}},
    {buck_requirements(12, 40, 39.0 / 11 - 0.5 - 1e-6, 1), {"step_down_ratio_above_11"}},
    // The fast diode's 0.8 V lets the same output through.
    {buck_requirements(12, 40, 39.0 / 11 - 0.8 + 1e-9, 1, rectifier_kind::fast), {}},
    {buck_requirements(12, 40, 39.0 / 11 - 0.5 - 1e-6, 1, rectifier_kind::fast), {}},
    {buck_requirements(12, 13, 1.235, 1), {}},
    {buck_requirements(12, 13, 1.234, 1), {"vout_below_reference"}},
    // The common checks come first, the military note among them; a note fails nothing.
    {buck_requirements(12, 12, 5, 0, rectifier_kind::schottky, 130, -41),
     {"vinmin_not_below_vinmax", "military_part_required", "ilmax_zero"}},
    {buck_requirements(12, 15, 5, 1, rectifier_kind::schottky, 25, 30), {"tamin_above_tamax"}},
};

INSTANTIATE_TEST_SUITE_P(Buck, RequirementThresholds,
                         ::testing::ValuesIn(test::requirement_threshold_cases(
                             kThresholdRows,
                             [](const requirements& r) { return check_requirements(r); },
                             [](std::ostream& os, const requirements& r) {
                               os << r.common.vinmin << " " << r.common.vinmax << " " << r.vout;
                             })));

TEST(BuckRules, RequirementMessageNamesItsThreshold) {
  EXPECT_EQ(check_requirements(buck_requirements(6, 15, 4, 1)).front().text,
            "Vinmin must be >= 7V");
}

// 12 to 15 V in, 5 V at 1 A, Schottky, standard inductor, on the test catalogue. By hand:
//   ΔI = 0.3 A; L = (10 × 5) / (0.3 × 52000 × 15) = 213.675 uH; D = 5.5 / 14.4 = 0.381944
//   continuous: 213.675u × 52000 / 5 = 2.222 > (1 − D) / 2; peak 0.15 + 1 = 1.15 A
//   F = exp((0.55 − D) × −2.302) = 0.679184; Cout = 1.976 × 15 × 51 × F / (5 × 0.8 × 8882600000
//   × L) = 135.23 uF, below the floor: 330 uF; W = √(51 × 1.235 × 15 × F / (L × 330u × 0.8 × 5))
//   = 47697 rad/s: ESRmax = 2 / (W × Co) = 127.06 mOhm, ESRmin 63.53 mOhm; Vx = 10 V
//   (2 × 5 ≤ 15): Iripple = (10 − 5) × 10 / (L × 52000 × 5) = 0.9 A; Vripple = 0.9 × ESRmax.
TEST(BuckRules, ContinuousDesignEndToEnd) {
  requirements r = buck_requirements(12, 15, 5, 1);
  ASSERT_TRUE(check_requirements(r).empty());
  inductor_design d = design_inductor(r, {inductor_choice::standard, 0});
  EXPECT_NEAR(d.inductance, 50.0 / 234000, 1e-15);
  EXPECT_NEAR(d.duty_cycle, 5.5 / 14.4, 1e-15);
  EXPECT_EQ(d.mode, conduction_mode::continuous);
  EXPECT_FALSE(d.custom_inductor);
  EXPECT_FALSE(check_switch_current(r, d));
  EXPECT_NEAR(d.peak_current, 1.15, 1e-12);
  EXPECT_EQ(d.switch_limit, 1.3);

  limits l = compute_limits(r, d);
  EXPECT_EQ(l.option_gain, 51);
  EXPECT_EQ(l.cout_min, 0.00033);
  EXPECT_NEAR(l.esr_max, 0.127063942, 1e-9);
  EXPECT_NEAR(l.esr_min, 0.063531971, 1e-9);
  EXPECT_NEAR(l.cap_ripple_current, 0.9, 1e-12);
  EXPECT_NEAR(l.vripple, 0.114357548, 1e-9);
  EXPECT_EQ(l.cin, 47e-6);
  EXPECT_EQ(l.r1, 0);  // the 5 V part has no divider

  // The catalogue: the 4 V capacitor is too low; the 16 V 470 uF part with 0.1 Ohm sits in the
  // ESR window, with a second maker; 330 uH / 1.5 A is the first inductor of at least L and
  // 1.15 A; the 20 V Schottky stands 15 V.
  findings notices;
  parts p = select_parts(r, d, l, fixture(), notices);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(p.cout.value, 470e-6);
  EXPECT_EQ(p.cout.origin, part_origin::catalogue);
  ASSERT_EQ(p.cout.sources.size(), 2u);
  EXPECT_EQ(p.cout.sources[1].part_number, "CAPC-470-16");
  EXPECT_EQ(p.inductor.value, 330e-6);
  EXPECT_EQ(p.inductor.rating_value("Imax"), 1.5);
  EXPECT_EQ(p.cin.value, 47e-6);
  EXPECT_EQ(p.cin.rating_value("Vmax"), 20);  // the first multiple of 5 V above 18 V
  EXPECT_EQ(p.diode.value, 20);
  EXPECT_EQ(p.regulator.value, 5);
  EXPECT_EQ(p.regulator.sources.at(0).part_number, "QX4401T-5.0");

  // The loop with 470 uF, 0.1 Ohm and 330 uH: Kl = 51 × 15 × 1.235 × F / (0.8 × 5) = 160.4189;
  // the crossover where |G| = 1 lies at 47643.05 rad/s = 7582.63 Hz, the margin 39.997 degrees.
  loop_data loop = analyse_loop(r, d, l, p);
  EXPECT_EQ(loop.model.mode, conduction_mode::continuous);
  EXPECT_NEAR(loop.model.dc_gain, 160.418906, 1e-5);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 7582.626, 0.001);
  EXPECT_NEAR(s.phase_margin, 39.99687, 1e-4);
  EXPECT_FALSE(s.could_oscillate);

  // Junction temperature, K package in free air (θJA 35) and T package (60): Dmin = 5.5 / 11.4;
  // Psw = 12 × 1.15 × (7.27e-5 × 5 × 1.15 + 0.00116) + 144 × 5e-5 × 0.85 = 0.027897 W;
  // Pq = 7 × (0.007 × Dmin + 0.007) = 0.072640 W; the iteration settles at 46.30 C and 63.83 C.
  EXPECT_NEAR(junction_temperature(r, d, loop, 35).temperature, 46.30486, 1e-4);
  EXPECT_NEAR(junction_temperature(r, d, loop, 60).temperature, 63.83479, 1e-4);
}

// 8 to 9 V in, 1.5 V at 0.4 A with a typed 47 uH: continuous (47u × 52000 / 3.75 = 0.652 >
// (1 − D) / 2 with D = 2 / 8.4 = 0.238095), peak ΔI / 2 + 0.4 = 0.6557 A. The output capacitor
// comes out above the 330 uF floor: F = exp((0.55 − D) × −2.302) = 0.48772, Cout = 1.976 × 9 ×
// 51 × F / (1.5 × 0.8 × 8882600000 × 47u) = 882.99 uF.
TEST(BuckRules, ContinuousOutputCapacitorAboveItsFloor) {
  requirements r = buck_requirements(8, 9, 1.5, 0.4);
  inductor_design d = design_inductor(r, {inductor_choice::inductance, 47e-6});
  EXPECT_TRUE(d.custom_inductor);
  EXPECT_NEAR(d.ripple_current, 0.511456628, 1e-9);
  EXPECT_EQ(d.mode, conduction_mode::continuous);
  EXPECT_FALSE(check_switch_current(r, d));
  EXPECT_NEAR(d.peak_current, 0.655728314, 1e-9);
  limits l = compute_limits(r, d);
  EXPECT_NEAR(l.cout_min, 882.9882212e-6, 1e-12);
  EXPECT_NEAR(l.esr_max, 0.0303994008, 1e-10);
  EXPECT_NEAR(l.esr_min, 0.0151997004, 1e-10);
  // Vx = 2 × 1.5 = 3 V (2 × Vout ≤ Vinmax): Iripple = 1.5 × 3 / (47u × 52000 × 1.5) = 1.2275 A.
  EXPECT_NEAR(l.cap_ripple_current, 1.227495908, 1e-9);
  // The adjustable part's divider: R2 2000, R1 = (1.5 / 1.235 − 1) × 2000 = 429.15 Ohm.
  EXPECT_EQ(l.r2, 2000);
  EXPECT_NEAR(l.r1, 429.1497976, 1e-7);
}

// The typed ripple current decides the mode: above twice the load current the inductor runs dry
// every cycle; twice the load current exactly still takes the continuous formulas.
TEST(BuckRules, TypedRippleAboveTwiceTheLoadIsDiscontinuous) {
  // 12 to 15 V, 5 V at 0.2 A, ΔI = 0.5 A > 0.4 A: L = 2 × 0.2 × 5 × 10 / (0.25 × 52000 × 15) =
  // 102.564 uH, D = 0.5 × L × 52000 / (10 − 1.1) = 0.29963; discontinuous.
  requirements dcm = buck_requirements(12, 15, 5, 0.2);
  inductor_design d = design_inductor(dcm, {inductor_choice::ripple_current, 0.5});
  EXPECT_NEAR(d.inductance, 20.0 / 195000, 1e-15);
  EXPECT_NEAR(d.duty_cycle, 0.5 * (20.0 / 195000) * 52000 / 8.9, 1e-12);
  EXPECT_EQ(d.mode, conduction_mode::discontinuous);
  // The switch check: the peak √(2 × 5 × 10 × 0.2 / (52000 × L × 15)) = 0.5 A, the duty cycle
  // back to the continuous formula.
  EXPECT_FALSE(check_switch_current(dcm, d));
  EXPECT_NEAR(d.peak_current, 0.5, 1e-12);
  EXPECT_NEAR(d.ripple_current, 0.5, 1e-12);
  EXPECT_NEAR(d.duty_cycle, 5.5 / 14.4, 1e-15);
  // Discontinuous limits: M = 1/3, R = 25; Dd = √(2L × 52000 / (2 × 3 × 25)) = 0.26667 < 0.28: F2 =
  // exp(0.01333 × −2.302 × 3.75) = 0.89128; S = √((2/3) / (2L × 52000 × 25)) = 0.05; no floor:
  // Cout = 3 × 51 × 15 × 2.47 / (94248 × 5 × 0.8) × F2 × S = 670.085 uF; ESRmin 0.
  limits l = compute_limits(dcm, d);
  EXPECT_NEAR(l.cout_min, 670.0854969e-6, 1e-12);
  EXPECT_NEAR(l.esr_max, 0.03166851030, 1e-10);
  EXPECT_EQ(l.esr_min, 0);
  EXPECT_NEAR(l.cap_ripple_current, 0.6846531969, 1e-9);

  // ΔI = 2 × 0.25 A exactly: the continuous formula, L = 50 / (0.5 × 52000 × 15) = 128.205 uH.
  requirements edge = buck_requirements(12, 15, 5, 0.25);
  inductor_design e = design_inductor(edge, {inductor_choice::ripple_current, 0.5});
  EXPECT_NEAR(e.inductance, 50.0 / 390000, 1e-15);
  // There the two inductance formulas agree; the duty cycle tells them apart: the continuous
  // (5 + 0.5) / (15 − 1.1 + 0.5), not the discontinuous 0.5 × L × 52000 / 8.9 = 0.3745.
  EXPECT_NEAR(e.duty_cycle, 5.5 / 14.4, 1e-15);
  EXPECT_EQ(e.mode, conduction_mode::continuous);
  EXPECT_EQ(compute_limits(edge, e).cout_min, 0.00033);
}

// The boundary of continuous conduction is exclusive: L × 52000 / (Vout / Ilmax) equal to
// (1 − D) / 2 is discontinuous.
TEST(BuckRules, ContinuousConductionBoundaryIsExclusive) {
  // L = 1/52000 H, Vout / Ilmax = 4 Ohm: the left side is 0.25 = (1 − 0.5) / 2.
  EXPECT_EQ(conduction(1.0 / 52000, 2, 0.5, 0.5), conduction_mode::discontinuous);
  EXPECT_EQ(conduction(1.0 / 52000, 2, 0.5, 0.4999), conduction_mode::discontinuous);
  EXPECT_EQ(conduction(1.0 / 52000, 2, 0.5, 0.5001), conduction_mode::continuous);
}

// A fast diode: the drop of 0.8 V in the duty cycles and the rectifier's recovery in the switch
// loss. 15 to 20 V, 12 V at 0.5 A, standard inductor, the 12 V part (K = 74).
//   ΔI = 0.15 A; L = 8 × 12 / (0.15 × 52000 × 20) = 615.385 uH; D = 12.8 / 19.7 = 0.649746 ≥ 0.55:
//   F = 1; Cout at the floor; with 470 uF, 0.1 Ohm and 984.6 uH chosen Kl = 74 × 20 × 1.235 /
//   (0.8 × 12) = 190.396; crossover 3939.13 Hz, margin 35.04 degrees.
//   Thermal, K package in free air: Dmin = 12.8 / 14.7; Ipk = 0.575, Iv = 0.425 A; Pd = 0.012 × 15
//   × (0.66 × 0.425 + 0.614 − 0.425²) = 0.12850 W; Psw = 15 × 0.575 × (6.75e-5 × 12 × 0.575 +
//   0.001116) + Pd = 0.14214 W; Pq = 3 × (0.007 × Dmin + 0.007) = 0.039286 W; Tj 45.056 C.
TEST(BuckRules, FastDiodeDesignAndItsRecoveryLoss) {
  requirements r = buck_requirements(15, 20, 12, 0.5, rectifier_kind::fast);
  inductor_design d = design_inductor(r, {inductor_choice::standard, 0});
  EXPECT_NEAR(d.duty_cycle, 12.8 / 19.7, 1e-15);
  EXPECT_FALSE(check_switch_current(r, d));
  limits l = compute_limits(r, d);
  EXPECT_EQ(l.option_gain, 74);
  EXPECT_EQ(l.cout_min, 0.00033);
  EXPECT_NEAR(l.esr_max, 0.1979327338, 1e-9);
  // The fast diode is asked for 1.2 × Vinmax = 24 V: the test catalogue's 20 V part is too low.
  findings notices;
  parts p = select_parts(r, d, l, fixture(), notices);
  EXPECT_EQ(p.diode.origin, part_origin::stand_in);
  EXPECT_EQ(p.diode.value, 24);
  EXPECT_EQ(p.regulator.sources.at(0).part_number, "QX4401T-12.0");
  p.cout = part{};
  p.cout.value = 470e-6;
  p.cout.add_rating("ESR", 0.1, "Ohm");
  p.inductor.value = d.inductance * 1.6;
  loop_data loop = analyse_loop(r, d, l, p);
  EXPECT_NEAR(loop.model.dc_gain, 190.3958333, 1e-6);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 3939.134, 0.001);
  EXPECT_NEAR(s.phase_margin, 35.04376, 1e-4);
  EXPECT_NEAR(junction_temperature(r, d, loop, 35).temperature, 45.05634, 1e-4);
}

TEST(BuckRules, SwitchCurrentAboveTheLimitIsReported) {
  // 12 to 15 V, 5 V at 1.2 A with a typed 30 uH: ΔI = 50 / (30u × 52000 × 15) = 2.1368 A,
  // peak 2.2684 A > 1.3 A.
  requirements r = buck_requirements(12, 15, 5, 1.2);
  inductor_design d = design_inductor(r, {inductor_choice::inductance, 30e-6});
  auto exceeded = check_switch_current(r, d);
  ASSERT_TRUE(exceeded);
  EXPECT_EQ(exceeded->text, "Maximum switch current of 1.3A exceeded");
  EXPECT_NEAR(d.peak_current, 2.1367521 / 2 + 1.2, 1e-6);
}

// A typed-over divider leg: R2 edited sets R1 = (Vout / 1.235 − 1) × R2; R1 edited alone sets R2.
TEST(BuckRules, EditedDividerKeepsTheOutput) {
  requirements r = buck_requirements(12, 15, 5.5, 0.8);
  parts p;
  p.r1.value = 6980;
  p.r2.value = 2000;
  p.r2.type_value(10000);
  reconcile_divider(r, p);
  EXPECT_NEAR(p.r1.value, (5.5 / 1.235 - 1) * 10000, 1e-9);
  EXPECT_EQ(p.r1.origin, part_origin::typed);
  parts q;
  q.r2.value = 2000;
  q.r1.type_value(5000);
  reconcile_divider(r, q);
  EXPECT_NEAR(q.r2.value, 5000 / (5.5 / 1.235 - 1), 1e-9);
  // The fixed parts have no divider to keep.
  parts fixed;
  fixed.r2.type_value(10000);
  reconcile_divider(buck_requirements(12, 15, 5, 0.8), fixed);
  EXPECT_EQ(fixed.r1.value, 0);
}

TEST(BuckRules, RegulatorFollowsTheRangeThenThePackage) {
  EXPECT_EQ(regulator_for_range(buck_requirements(12, 15, 5, 1, rectifier_kind::schottky, 126))
                .sources.at(0)
                .part_number,
            "QX3401K-5.0");
  EXPECT_EQ(
      regulator_for_range(buck_requirements(12, 15, 5.5, 1, rectifier_kind::schottky, 125, -40))
          .sources.at(0)
          .part_number,
      "QX4401T-ADJ");
  EXPECT_EQ(
      regulator_for_package(buck_requirements(12, 15, 15, 1), package_k).sources.at(0).part_number,
      "QX3401K-15.0");
}

}  // namespace
}  // namespace qx::buck
