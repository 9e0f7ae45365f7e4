// The buck-boost's rules through its model, with no key typed, against numbers worked out by
// hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/requirement_thresholds.hpp"

namespace qx::buckboost {
namespace {

using test::RequirementThresholds;

requirements inverting(double vinmin, double vinmax, double vout, double ilmax,
                       rectifier_kind diode = rectifier_kind::schottky) {
  requirements r;
  r.common = {vinmin, vinmax, 25, 0};
  r.vout = vout;
  r.ilmax = ilmax;
  r.diode = diode;
  return r;
}

catalogue_files fixture() {
  return catalogue_files((test::source_dir() / "tests/topologies/buckboost/catalogue").string());
}

const std::vector<test::requirement_threshold_row<requirements>> kThresholdRows = {
    {inverting(4, 10, -5, 0.1), {}},
    {inverting(3.99, 10, -5, 0.1), {"vinmin_below_4v"}},
    {inverting(8, 10, -1.235, 0.1), {}},
    {inverting(8, 10, -1.234, 0.1), {"vout_above_minus_reference"}},
    {inverting(8, 25, -15, 0.1), {}},
    {inverting(8, 25.01, -15, 0.1), {"switch_voltage_above_40v"}},
    {inverting(4, 10, -3, 0.1), {}},
    {inverting(4, 10, -2.99, 0.1), {"vinmin_plus_vout_below_7v"}},
    {inverting(8, 10, -5, 0), {"ilmax_zero"}},
};

INSTANTIATE_TEST_SUITE_P(
    BuckBoost, RequirementThresholds,
    ::testing::ValuesIn(test::requirement_threshold_cases(
        kThresholdRows, [](const requirements& r) { return check_requirements(r); },
        [](std::ostream& os, const requirements& r) { os << r.common.vinmin << " " << r.vout; })));

TEST(BuckBoostRules, OutputOptionFollowsTheMagnitude) {
  EXPECT_EQ(output_option(inverting(8, 10, -5, 0.1)), option_5v);
  EXPECT_EQ(output_option(inverting(8, 10, -12, 0.1)), option_12v);
  EXPECT_EQ(output_option(inverting(8, 10, -15, 0.1)), option_15v);
  EXPECT_EQ(output_option(inverting(8, 10, 5, 0.1)), option_adj);
  EXPECT_EQ(output_option(inverting(8, 10, -9, 0.1)), option_adj);
}

// 12 to 20 V in, −9 V at 0.4 A, fast diode, on the test catalogue. By hand:
//   D = (0.8 + 9) / ((10.9 + 9) + 0.8) = 0.473430; R = 22.5; D ≤ 0.7: L starts at 100 uH;
//   ΔI = 10.9 × D / (100u × 52000) = 0.99236 A: (1 − D) × ΔI / 2 = 0.26127 ≤ 1.01 × 0.4,
//   continuous; the right-half-plane bound (1 − D)² × R / (188495.559 × D) = 69.9 uH leaves L at
//   100 uH; peak = 0.4 / (1 − D) + 9 × (1 − D) / (2 × 100u × 52000) = 1.21532 A. F = exp((D − 0.55)
//   × 2.3026) = 0.838358; X = 15 × L × 9.8 × 20.7² × 51 × F × 1.235 gives X / (R² × 0.8 × 10.9³) =
//   634.15 uF, below 1e-9 × 20 × 51 × 1.235 × F / (9 × L × 0.8) = 1466.78 uF, which is Cout; Y =
//   √(51 × F × 1.235 / (9 × 0.8 × 12)) × 21 = 16.4171; Z = √(L / Cout) / ((1 − D) × Y) = 30.2041
//   mOhm: ESRmax = 1.7 Z = 51.347 mOhm, ESRmin = 0.9 Z.
TEST(BuckBoostRules, ContinuousDesignEndToEnd) {
  requirements r = inverting(12, 20, -9, 0.4, rectifier_kind::fast);
  inductor_design d = design_inductor(r);
  EXPECT_NEAR(d.duty_cycle, 9.8 / 20.7, 1e-15);
  EXPECT_EQ(d.inductance, 0.0001);
  EXPECT_EQ(d.mode, conduction_mode::continuous);
  EXPECT_FALSE(check_switch_current(r, d));
  EXPECT_NEAR(d.peak_current, 1.215318646, 1e-9);
  limits l = compute_limits(r, d);
  EXPECT_EQ(l.option_gain, 51);
  EXPECT_NEAR(l.cout_min, 1466.776992e-6, 1e-12);
  EXPECT_NEAR(l.esr_max, 0.05134699191, 1e-11);
  EXPECT_NEAR(l.esr_min, 0.02718370160, 1e-11);
  EXPECT_NEAR(l.cap_ripple_current, 1.255824035, 1e-9);
  EXPECT_NEAR(l.vripple, 0.06448278654, 1e-11);
  EXPECT_NEAR(l.r1, 12574.89879, 1e-5);
  EXPECT_EQ(l.cin, 0.0001);

  // The 1500 uF part with 60 mOhm is above the window; the next, 40 mOhm, fits, with a second
  // maker. The fast diode must stand 1.2 × (20 + 9) = 34.8 V: the 40 V part.
  findings notices;
  parts p = select_parts(r, d, l, fixture(), notices);
  EXPECT_EQ(p.cout.value, 1500e-6);
  EXPECT_EQ(p.cout.rating_value("ESR"), 0.04);
  ASSERT_EQ(p.cout.sources.size(), 2u);
  EXPECT_EQ(p.inductor.value, 100e-6);
  EXPECT_EQ(p.inductor.rating_value("Imax"), 1.5);
  EXPECT_EQ(p.diode.value, 40);
  EXPECT_EQ(p.r1.value, 12700);
  EXPECT_EQ(p.r2.value, 2000);
  EXPECT_EQ(p.cin.rating_value("Vmax"), 25);
  // U1 regulates the magnitude: 9 V; after the thermal check it carries −9 V.
  EXPECT_EQ(p.regulator.value, 9);
  EXPECT_EQ(regulator_for_package(r, package_t).value, -9);

  // The loop: Kl = 1.235 × 51 × F / (0.8 × D × (1 − D)) = 264.768; crossover 5133.39 Hz, margin
  // 30.08 degrees.
  loop_data loop = analyse_loop(r, d, l, p);
  EXPECT_EQ(loop.model.mode, conduction_mode::continuous);
  EXPECT_NEAR(loop.model.dc_gain, 264.7675276, 1e-6);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 5133.3886, 0.001);
  EXPECT_NEAR(s.phase_margin, 30.08018, 1e-4);
  EXPECT_NEAR(junction_temperature(r, d, loop, 35).temperature, 47.09969, 1e-4);
  EXPECT_NEAR(junction_temperature(r, d, loop, 60).temperature, 63.83432, 1e-4);
}

// The junction iteration goes on while a pass moves the temperature by more than 0.25 C. From
// 10 to 12 V, −5 V at 0.4 A with 100 uH on K in free air the passes move it by 14.031 C, 0.2687 C
// and 0.0051 C; the estimate is 39.29987 C, where the last losses were worked out (stopping after
// the 0.2687 C pass would give 39.03121 C).
TEST(BuckBoostRules, JunctionIterationStopsAtAQuarterDegree) {
  requirements r = inverting(10, 12, -5, 0.4);
  inductor_design d = design_inductor(r);
  ASSERT_EQ(d.inductance, 100e-6);
  limits l = compute_limits(r, d);
  findings notices;
  parts p = select_parts(r, d, l, fixture(), notices);
  loop_data loop = analyse_loop(r, d, l, p);
  EXPECT_NEAR(junction_temperature(r, d, loop, 35).temperature, 39.29987, 1e-4);
}

// The divider takes 1 % resistors only: a 2 % or 5 % record of the same value before them is
// passed over.
TEST(BuckBoostRules, DividerResistorsAreOnePercentParts) {
  test::TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(
           test::source_dir() / "tests/topologies/buckboost/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
  test::write_file(dir / "res.cmp",
                   "# fixture: resistance tolerance\n"
                   " 2000 2 MAKERR\\R-2K00-2\n"
                   " 2000 1 MAKERR\\R-2K00-1\n"
                   " 12700 5 MAKERR\\R-12K7-5\n"
                   " 12700 1 MAKERR\\R-12K7-1\n");
  requirements r = inverting(12, 20, -9, 0.4, rectifier_kind::fast);
  inductor_design d = design_inductor(r);
  limits l = compute_limits(r, d);
  findings notices;
  parts p = select_parts(r, d, l, catalogue_files(dir.path().string()), notices);
  ASSERT_EQ(p.r2.sources.size(), 1u);
  EXPECT_EQ(p.r2.sources[0].part_number, "R-2K00-1");
  ASSERT_EQ(p.r1.sources.size(), 1u);
  EXPECT_EQ(p.r1.sources[0].part_number, "R-12K7-1");
}

// 5 to 10 V in, −12 V at 0.15 A, Schottky: D = 12.5 / 16.4 = 0.762195 > 0.7, so
//   L = (3.9 / 16.4)² × 80 / 104000 = 43.501 uH; ΔI = 3.9 × D / (L × 52000) = 1.3141 A and
//   (1 − D) × ΔI / 2 = 0.15625 > 1.01 × 0.15: discontinuous; D = √(2 × L × 0.15 × 12.5 × 52000) /
//   3.9 = 0.746796; peak √(2 × 0.15 × 12 / (52000 × L)) = 1.26154 A. The 12 V part: K = 74.
TEST(BuckBoostRules, DiscontinuousDesignEndToEnd) {
  requirements r = inverting(5, 10, -12, 0.15);
  inductor_design d = design_inductor(r);
  EXPECT_NEAR(d.inductance, 43.50089233e-6, 1e-13);
  EXPECT_EQ(d.mode, conduction_mode::discontinuous);
  EXPECT_NEAR(d.duty_cycle, 0.7467956533, 1e-9);
  EXPECT_FALSE(check_switch_current(r, d));
  EXPECT_NEAR(d.peak_current, 1.261538462, 1e-9);
  limits l = compute_limits(r, d);
  EXPECT_EQ(l.option_gain, 74);
  EXPECT_NEAR(l.cout_min, 453.6342060e-6, 1e-12);
  EXPECT_NEAR(l.esr_max, 0.08863317534, 1e-10);
  EXPECT_NEAR(l.esr_min, 0.04692344577, 1e-10);
  EXPECT_NEAR(l.cap_ripple_current, 1.261538462, 1e-9);
  EXPECT_EQ(l.r1, 0);
  // No discontinuous inductor of at most 43.5 uH carries 1.26 A: the limit stands in.
  findings notices;
  parts p = select_parts(r, d, l, fixture(), notices);
  EXPECT_EQ(p.inductor.origin, part_origin::stand_in);
  EXPECT_EQ(p.inductor.value, d.inductance);
  EXPECT_EQ(p.cout.value, 1500e-6);
  EXPECT_EQ(p.cout.rating_value("ESR"), 0.06);
  // The discontinuous loop: Kl = 1.235 × 74 × √80 × 8.9 / (√(2L × 52000) × 0.8 × 12.5) =
  // 342.033; crossover 1049.17 Hz, margin 114.84 degrees.
  loop_data loop = analyse_loop(r, d, l, p);
  EXPECT_EQ(loop.model.mode, conduction_mode::discontinuous);
  EXPECT_NEAR(loop.model.dc_gain, 342.0329333, 1e-6);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 1049.1697, 0.001);
  EXPECT_NEAR(s.phase_margin, 114.8358, 1e-4);
  // No switching loss in discontinuous conduction: Tj 48.25 C on K in free air.
  EXPECT_NEAR(junction_temperature(r, d, loop, 35).temperature, 48.25328, 1e-4);
}

TEST(BuckBoostRules, SwitchCurrentLimit) {
  // 12 to 15 V, −5 V at 0.9 A: continuous, peak 0.9 / (1 − D) + 5 × (1 − D) / (2 × 100u × 52000).
  requirements r = inverting(12, 15, -5, 0.9);
  inductor_design d = design_inductor(r);
  auto exceeded = check_switch_current(r, d);
  ASSERT_TRUE(exceeded);
  EXPECT_EQ(exceeded->text, "Maximum switch current of 1.3A exceeded");
}

}  // namespace
}  // namespace qx::buckboost
