// The loss estimate of one design per converter at the lowest input and full load, against the
// hand calculation. Without a thermal check the regulator is taken at Tj = Tamax = 50 C, t = 23.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "review/losses.hpp"
#include "review/review_designs.hpp"

namespace qx::review {
namespace {

using namespace qx::review::test;

void expect_close(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 2e-5 * std::fabs(expected) + 1e-9) << what;
}

loss_review losses_of(const built_design& d) {
  return estimate_losses(d, compute_operating_point(d));
}

bool leaves_out(const loss_review& r, std::string_view start) {
  return std::any_of(r.left_out.begin(), r.left_out.end(),
                     [&](const std::string& s) { return s.rfind(start, 0) == 0; });
}

TEST(BuckLosses, AtTheLowestInputFullLoad) {
  loss_review r = losses_of(buck_25_40_to_5v());
  EXPECT_FALSE(r.junction_from_thermal_check);
  EXPECT_EQ(r.junction_temperature, 50);
  ASSERT_EQ(r.estimates.size(), 2u);
  const loss_estimate& e = r.estimates[0];
  EXPECT_EQ(e.vin, 25);
  // The switch as the duty cycle takes it, 1.1 V, at its average 0.202869 A, and its milliohm at
  // its rms² 0.183741: 0.223157 + 0.000184 = 0.223340 W.
  expect_close(e.switch_conduction, 0.223340, "conduction");
  // Transitions from the step-down chip's model (Schottky, a = 0.00116, b = 7.27e-5; Ipk
  // 1.024133, valley 0.775867 A): 25 × 1.024133 × (7.27e-5 × 5 × 1.024133 + 0.00116)
  // + 625 × 5e-5 × 0.775867 = 0.0392313 + 0.0242458 = 0.0634771 W.
  expect_close(e.switch_transitions, 0.0634771, "transitions");
  // Quiescent: (25 − 5) × (0.007 × 0.225410 + 0.007) = 0.171557 W.
  expect_close(e.regulator_loss, 0.171557, "regulator");
  // Diode 0.5 V × 0.697131 A = 0.348566 W; Cout 0.0716682² × 0.065 = 0.000333862 W.
  expect_close(e.diode_loss, 0.348566, "diode");
  expect_close(e.capacitor_esr_loss, 0.000333862, "ESR");
  EXPECT_EQ(e.inductor_copper_loss, 0);
  EXPECT_EQ(e.leakage_loss, 0);
  // The fixed 5 V part's divider carries 1.235 V / 2 kOhm from 5 V: 0.0030875 W.
  expect_close(e.divider_loss, 0.0030875, "divider");
  // 0.810361 W against 4.5 W out: 4.5 / 5.310361 = 0.847400; the power stage alone, without
  // the transitions and the regulator's own, 4.5 / 5.075327 = 0.886642.
  expect_close(e.total, 0.810361, "total");
  expect_close(e.output_power, 4.5, "output power");
  expect_close(e.efficiency, 0.847400, "efficiency");
  expect_close(e.power_stage_efficiency, 0.886642, "power stage");
  EXPECT_TRUE(leaves_out(r, "inductor copper loss"));
  EXPECT_TRUE(leaves_out(r, "inductor core loss"));
  EXPECT_TRUE(leaves_out(r, "input capacitor ESR loss"));
  EXPECT_TRUE(leaves_out(r, "junction heating"));
}

TEST(BuckLosses, TheThermalCheckSetsTheJunctionAndAWindingResistanceTheCopper) {
  built_design d = buck_25_40_to_5v();
  d.thermal = thermal_check{"T (TO-220)", std::nullopt, 60, 77, true, 125, std::nullopt};
  d.inductor.resistance = 0.5;
  loss_review r = losses_of(d);
  EXPECT_TRUE(r.junction_from_thermal_check);
  EXPECT_EQ(r.junction_temperature, 77);
  const loss_estimate& e = r.estimates[0];
  // The saturated drop does not follow the junction; the step-down chip's own supply neither.
  expect_close(e.switch_conduction, 0.223340, "conduction");
  expect_close(e.regulator_loss, 0.171557, "regulator");
  // The inductor's rms² 0.815136 × 0.5 Ohm = 0.407568 W.
  expect_close(e.inductor_copper_loss, 0.407568, "copper");
  EXPECT_FALSE(leaves_out(r, "inductor copper loss"));
  EXPECT_FALSE(leaves_out(r, "junction heating"));
}

// The boost of the known fault: its switch carries 1.18 A on average through the 1.1 V the duty
// cycle is made with, 1.3 W, where the chip's thermal fit of its switch (0.08 V and 0.18 Ohm)
// gave 0.53 W and an efficiency 8 points above the circuit's.
TEST(BoostLosses, TheSwitchDropsTheVoltageTheDutyCycleIsMadeWith) {
  built_design d =
      boost(4.5, 5.5,
            output(12, 0.5, 0.05, 0.1, schottky(20, 1), catalogue_capacitor(1e-3, 0.028, 16, 1.79)),
            catalogue_inductor(100e-6, 3), 15);
  const loss_estimate e = losses_of(d).estimates[0];
  // D = (12 + 0.5 − 4.5) / (12 + 0.5 − 1.1) = 0.701754; IL = 0.5 / 0.298246 = 1.676471 A; the
  // switch's average D × IL = 1.176471 A; 1.1 × 1.176471 = 1.294118 W, and the milliohm.
  EXPECT_NEAR(e.switch_conduction, 1.294118, 0.002);
  // 6 W out through 1.29 W of switch and 0.25 W of diode: under 80 %, as the circuit gives.
  EXPECT_LT(e.power_stage_efficiency, 0.80);
  EXPECT_GT(e.power_stage_efficiency, 0.78);
}

TEST(BoostLosses, AtTheLowestInputFullLoad) {
  const loss_estimate e = losses_of(boost_8_10_to_12v()).estimates[0];
  // Conduction: 1.1 × 0.163043 + 0.001 × 0.0677530 = 0.179415 W.
  expect_close(e.switch_conduction, 0.179415, "conduction");
  // Transitions (Schottky): 12 × 0.468765 × 0.002 + 12 × 0.357321 × 0.000455 = 0.0112504
  // + 0.00195097 = 0.0132013 W.
  expect_close(e.switch_transitions, 0.0132013, "transitions");
  // Drive: G0 = max(0.0111 × (1 + 0.125 × 0.413043), 0.0125) = 0.0125, at 50 C
  // 1.100510 × 0.0125 = 0.0137564, times Vin and the switch average: 0.0137564 × 8 × 0.163043
  // = 0.0179431 W. Quiescent 0.0075 × (1 + 0.00147 × 23) × 8 = 0.0620286 W.
  expect_close(e.regulator_loss, 0.0799717, "regulator");
  // Diode 0.5 × 0.25 = 0.125 W; Cout 0.203439² × 0.028 = 0.00115884 W; the fixed 12 V part's
  // divider 12 × 1.235 / 2000 = 0.00741 W.
  expect_close(e.diode_loss, 0.125, "diode");
  expect_close(e.capacitor_esr_loss, 0.00115884, "ESR");
  expect_close(e.divider_loss, 0.00741, "divider");
  // 0.406157 W against 3 W: 0.880758; the power stage alone 0.905528.
  expect_close(e.total, 0.406157, "total");
  expect_close(e.efficiency, 0.880758, "efficiency");
  expect_close(e.power_stage_efficiency, 0.905528, "power stage");
}

TEST(BuckBoostLosses, AtTheLowestInputFullLoad) {
  const loss_estimate e = losses_of(buckboost_5_10_to_minus_12v()).estimates[0];
  // Discontinuous: the model has no transitions. Conduction 1.1 × 0.480769 + 0.001 × 0.435840
  // = 0.529282 W.
  expect_close(e.switch_conduction, 0.529282, "conduction");
  EXPECT_EQ(e.switch_transitions, 0);
  // Quiescent (Vin + |Vout|) × (0.007 D + 0.007) = 17 × 0.0119497 = 0.203146 W.
  expect_close(e.regulator_loss, 0.203146, "regulator");
  // Diode 0.5 × 0.15 = 0.075 W; the stand-in Cout at the ceiling of its window,
  // 0.336871² × 0.088633 = 0.0100583 W; the divider 12 × 1.235 / 2000 = 0.00741 W.
  expect_close(e.diode_loss, 0.075, "diode");
  expect_close(e.capacitor_esr_loss, 0.0100583, "ESR");
  // 0.824896 W against 12 V × 0.15 A = 1.8 W: 0.685741.
  expect_close(e.total, 0.824896, "total");
  expect_close(e.efficiency, 0.685741, "efficiency");
}

TEST(FlybackLosses, AtTheLowestInputFullLoad) {
  loss_review r = losses_of(flyback_24v_and_5v());
  const loss_estimate& e = r.estimates[0];
  // Conduction: the flyback's 0.8 V at the average 0.849178 A and the milliohm at rms² 1.041432:
  // 0.679342 + 0.001041 = 0.680384 W. Transitions from the model: I = 0.373065 / (1 − 0.694770)
  // = 1.222242 A, Vpk = 18400 × √(0.01 × 1.222242 × 497.749e-6) + 10 + 24.3295 / 1.2
  // = 75.65848 V, (0.001 × 75.65848 + 2.34e-5 × 40.65848²) × 1.222242 = 0.139753 W.
  expect_close(e.switch_conduction, 0.680384, "conduction");
  expect_close(e.switch_transitions, 0.139753, "transitions");
  // Drive at the switch's on-time current 1.222242 A: g = max(1.152780 × 0.0111, 0.0125)
  // = 0.0127959, at 50 C 0.0140820, × 10 V × 0.849178 = 0.119581 W; quiescent
  // 0.00775358 × 10 = 0.0775358 W.
  expect_close(e.regulator_loss, 0.197117, "regulator");
  // Diodes 0.8 × 0.2 + 0.5 × 0.5 = 0.41 W; ESR 0.0914947 × 0.056 + 0.571842 × 0.013
  // = 0.0125577 W; the divider 24.3295 × 1.235 / 2000 = 0.0150235 W.
  expect_close(e.diode_loss, 0.41, "diode");
  expect_close(e.capacitor_esr_loss, 0.0125577, "ESR");
  expect_close(e.divider_loss, 0.0150235, "divider");
  // 1.454835 W against 24.3295 × 0.2 + 5.073075 × 0.5 = 7.402437 W: 0.835747.
  expect_close(e.output_power, 7.402437, "output power");
  expect_close(e.total, 1.454835, "total");
  expect_close(e.efficiency, 0.835747, "efficiency");
  EXPECT_TRUE(leaves_out(r, "transformer winding and core loss"));
  EXPECT_FALSE(leaves_out(r, "inductor"));
}

// The primary's leakage, 2 % of Lp, keeps the switch's peak when it opens. Without a snubber
// its energy rings out in the switch; with one, the clamp settles where Rs burns what Cs takes.
TEST(FlybackLosses, TheLeakageEnergyGoesToTheSnubberOrTheSwitch) {
  built_design d = flyback_12v_continuous();
  d.transformer.leakage_fraction = 0.02;
  const operating_point op = compute_operating_point(d);
  const corner_point& c = op.corners[lowest_full];
  const double ipk = c.switch_current.peak;
  const double leakage = 0.02 * 618.04426005e-6;
  // ½ Llk Ipk² f.
  const double energy_rate = 0.5 * leakage * ipk * ipk * 52000;
  EXPECT_NEAR(c.leakage_loss, energy_rate, 1e-12);
  EXPECT_EQ(c.clamp_voltage, 0);

  d.snubber = snubber_design{2000, 33e-9};
  const corner_point s = compute_operating_point(d).corners[lowest_full];
  // Vr = (12 + 0.5) / 0.6 = 20.8333 V; Vc (Vc − Vr) = Rs × ½ Llk Ipk² f.
  const double vr = 12.5 / 0.6;
  const double vc = s.clamp_voltage;
  EXPECT_NEAR(vc * (vc - vr), 2000 * energy_rate, 1e-9 * vc * vc);
  EXPECT_GT(vc, vr);
  EXPECT_NEAR(s.leakage_loss, vc * vc / 2000, 1e-12);
  // The clamp takes more than the leakage's own energy: it also takes what the reflected output
  // pushes through it while the leakage current falls.
  EXPECT_GT(s.leakage_loss, energy_rate);
  EXPECT_NEAR(s.switch_voltage, 10 + vc, 1e-9);
  EXPECT_NEAR(losses_at(d, s, 50).leakage_loss, s.leakage_loss, 1e-12);
}

// Each curve runs from the least load to full load, its ends the corners' own estimates.
TEST(Losses, TheEfficiencyCurvesEndAtTheCorners) {
  const built_design d = boost_8_10_to_12v();
  const operating_point op = compute_operating_point(d);
  const loss_review r = estimate_losses(d, op);
  ASSERT_EQ(r.curves.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const efficiency_curve& curve = r.curves[k];
    ASSERT_EQ(curve.points.size(), static_cast<std::size_t>(efficiency_curve_points));
    EXPECT_EQ(curve.vin, k == 0 ? 8 : 10);
    // Ilmin 0.05 A to Ilmax 0.25 A in steps of 0.01 A.
    EXPECT_NEAR(curve.points.front().loads[0], 0.05, 1e-12);
    EXPECT_NEAR(curve.points[10].loads[0], 0.15, 1e-12);
    EXPECT_NEAR(curve.points.back().loads[0], 0.25, 1e-12);
    const loss_estimate full = losses_at(d, op.corners[k == 0 ? lowest_full : highest_full], 50);
    const loss_estimate least =
        losses_at(d, op.corners[k == 0 ? lowest_minimum : highest_minimum], 50);
    EXPECT_EQ(curve.points.back().efficiency, full.efficiency);
    EXPECT_EQ(curve.points.front().efficiency, least.efficiency);
    for (std::size_t i = 1; i < curve.points.size(); ++i)
      EXPECT_GT(curve.points[i].output_power, curve.points[i - 1].output_power);
  }
}

// A converter without a guaranteed minimum load takes a tenth of its full load as its least,
// as the circuit simulation does.
TEST(Losses, NoMinimumLoadIsATenthOfFullLoad) {
  const built_design d = boost_12_15_to_24v();  // Ilmin 0
  const operating_point op = compute_operating_point(d);
  EXPECT_NEAR(op.corners[lowest_minimum].outputs[0].load_current, 0.05, 1e-15);
  EXPECT_NEAR(estimate_losses(d, op).curves[0].points.front().loads[0], 0.05, 1e-15);
}

TEST(Losses, TheHighestInputIsEstimatedToo) {
  loss_review r = losses_of(buck_25_40_to_5v());
  EXPECT_EQ(r.estimates[1].vin, 40);
  EXPECT_GT(r.estimates[1].total, 0);
  EXPECT_LT(r.estimates[1].efficiency, 1);
}

}  // namespace
}  // namespace qx::review
