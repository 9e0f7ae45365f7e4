#include "topologies/flyback/flyback_equations.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::flyback {
namespace {

// Every expectation is worked out by hand from the design equations; unless said otherwise the
// tolerance is a part in a million of the value, far below the two decimals the columns show.
constexpr double rel = 1e-6;

outputs one_output(double vout, double ilmax, double diode_drop) {
  outputs o;
  o.count = 1;
  o.vout = {vout, 0, 0};
  o.ilmax = {ilmax, 0, 0};
  o.diode_drop = {diode_drop, 0, 0};
  return o;
}

// +12 V and -12 V at 0.3 A each, Schottky rectifiers, N1 = 1 typed.
outputs dual_twelve() {
  outputs o;
  o.count = 2;
  o.vout = {12, -12, 0};
  o.ilmax = {0.3, 0.3, 0};
  o.diode_drop = {0.5, 0.5, 0};
  o.turns = {1, 0, 0};
  wind_secondaries(o);
  return o;
}

TEST(FlybackTurns, FiveVoltOneAmpFromTenToFifteenVolts) {
  // a = 5.5 × 3/7 / (10 − 0.8) = 0.256211; b = 5.5 × 1.01 / (50 − 15) = 0.158714
  double a = duty_sized_turns(10, 5, 0.5);
  double b = voltage_sized_turns(15, 5, 0.5);
  EXPECT_NEAR(a, 0.256211, 1e-6);
  EXPECT_NEAR(b, 0.158714, 1e-6);
  // Continuous: Int((0.256 + 0.1) × 10) / 10 = Int(3.56) / 10 = 0.3.
  EXPECT_DOUBLE_EQ(round_continuous_turns(a), 0.3);
  // Discontinuous: Int(2 × 0.256 + 1) / 2 = Int(1.51) / 2 = 0.5.
  EXPECT_DOUBLE_EQ(round_discontinuous_turns(a), 0.5);
}

TEST(FlybackTurns, RoundingOfBothDesigns) {
  struct rounding {
    double n, continuous, discontinuous;
  };
  const rounding cases[] = {
      {2.0, 2.0, 2.0},  // a whole number stays in both designs
      {3.0, 3.0, 3.0}, {2.34, 2.4, 2.5}, {2.31, 2.4, 2.5}, {2.39, 2.4, 2.5},
      {2.3, 2.4, 2.5}, {2.5, 2.6, 3.0},  {2.6, 2.7, 3.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(round_continuous_turns(c.n), c.continuous) << c.n;
    EXPECT_DOUBLE_EQ(round_discontinuous_turns(c.n), c.discontinuous) << c.n;
  }
}

TEST(FlybackTurns, ComputedTwoStaysTwo) {
  // Vout1 19.1 V with a Schottky diode at Vinmin 5 V: a = 19.6 × 3/7 / 4.2 = 2, exactly in
  // binary too; b at Vinmax 12 is 19.6 × 1.01 / 38 = 0.52.
  double a = duty_sized_turns(5, 19.1, 0.5);
  ASSERT_EQ(a, 2.0);
  double n1 = max_real(a, voltage_sized_turns(12, 19.1, 0.5));
  // Both roundings would otherwise give 2.1 and 2.5.
  EXPECT_EQ(round_continuous_turns(n1), 2.0);
  EXPECT_EQ(round_discontinuous_turns(n1), 2.0);
}

TEST(FlybackTurns, SecondariesHaveTheVoltsPerTurnOfOutputOne) {
  outputs o;
  o.count = 3;
  o.vout = {12, -15, 5};
  o.diode_drop = {0.5, 0.8, 0.5};
  o.turns = {0.6, 0, 0};
  wind_secondaries(o);
  // N2 = (15 + 0.8) × 0.6 / 12.5 = 0.7584; N3 = 5.5 × 0.6 / 12.5 = 0.264
  EXPECT_NEAR(o.turns[1], 0.7584, 1e-12);
  EXPECT_NEAR(o.turns[2], 0.264, 1e-12);
}

TEST(FlybackSums, PowersAndReflectedValues) {
  outputs o = dual_twelve();
  o.ilmin = {0.1, 0.05, 0};
  EXPECT_NEAR(output_power(o), 7.2, 1e-12);       // 12 × 0.3 twice
  EXPECT_NEAR(min_output_power(o), 1.8, 1e-12);   // 12 × 0.1 + 12 × 0.05
  EXPECT_NEAR(reflected_current(o), 0.6, 1e-12);  // 0.3 × 1 twice
  EXPECT_NEAR(reflected_voltage(o), 12, 1e-12);   // 12 / 1
  o.turns[1] = 0.5;                               // 12 / 0.5 = 24 is now the largest
  EXPECT_NEAR(reflected_voltage(o), 24, 1e-12);
}

TEST(FlybackContinuous, DesignAndCheckOfFiveVoltOneAmp) {
  outputs o = one_output(5, 1, 0.5);
  o.turns[0] = 0.3;
  // Dx = 5.5 / (14.2 × 0.3 + 5.5) = 0.563525; Lp = 0.8 × 15 × Dx (1 − Dx) / (0.3 × 52000 × 0.3)
  double dx = 5.5 / (14.2 * 0.3 + 5.5);
  double lp = 0.8 * 15 * dx * (1 - dx) / (0.3 * 52000 * 0.3);
  EXPECT_NEAR(continuous_primary_inductance(15, o), lp, lp * rel);
  EXPECT_NEAR(lp, 630.68e-6, 0.01e-6);  // 12 × 0.563525 × 0.436475 / 4680
  continuous_check_result r = continuous_check(10, 15, lp, o);
  // D = 5.5 / (9.2 × 0.3 + 5.5) = 0.665860; peak = 0.3 / (0.9 × 0.334140) + D × 10 / (Lp × 52000)
  double d = 5.5 / (9.2 * 0.3 + 5.5);
  EXPECT_NEAR(r.duty, d, rel);
  EXPECT_NEAR(r.peak_current, 0.3 / (0.9 * (1 - d)) + d * 10 / (lp * 52000), rel);
  EXPECT_NEAR(r.peak_current, 1.20062, 1e-5);
  EXPECT_EQ(r.switch_limit, 3.1);
  EXPECT_TRUE(r.passed());
}

TEST(FlybackContinuous, EachFailureOfTheCheck) {
  outputs o = one_output(5, 1, 0.5);
  o.turns[0] = 0.3;
  // Lp of 1 uH: D × Vinmin / (Lp × 52000) = 0.666 × 10 / 0.052 = 128 A.
  EXPECT_TRUE(continuous_check(10, 15, 1e-6, o).over_current);
  // N1 = 0.05: D = 5.5 / (9.2 × 0.05 + 5.5) = 0.923 > 0.85, and 15 + 5 / 0.05 > 50 V.
  o.turns[0] = 0.05;
  continuous_check_result r = continuous_check(10, 15, 1, o);
  EXPECT_TRUE(r.over_duty);
  EXPECT_TRUE(r.over_voltage);
  // A transformer of zero turns ratio cannot be judged: it fails rather than passes.
  o.turns[0] = 0;
  EXPECT_FALSE(continuous_check(10, 15, 1e-3, o).passed());
}

TEST(FlybackDiscontinuous, DesignAndCheckOfFiveVoltOneAmp) {
  outputs o = one_output(5, 1, 0.5);
  o.turns[0] = 0.5;
  // D = 0.95 × 5.5 / 0.5 / (10.45 + 10) = 10.45 / 20.45 = 0.511002
  double d = discontinuous_duty_cycle(10, 5, 0.5, 0.5);
  EXPECT_NEAR(d, 10.45 / 20.45, rel);
  // Lp = (D × 10)² / (1.7 × 5 × 52000) = 26.1123 / 442000 = 59.08 uH
  double lp = critical_inductance(d, 10, 5);
  EXPECT_NEAR(lp, std::pow(d * 10, 2) / 442000, 1e-12);
  discontinuous_check_result r = discontinuous_check(10, 15, 25, lp, o);
  EXPECT_NEAR(r.duty, d, rel);
  // peak = sqrt(2 × 5 / (Lp × 52000)) = 1.8057 A; 0.5 × 3.5² × Lp × 52000 = 18.8 W >= 6 W
  EXPECT_NEAR(r.peak_current, std::sqrt(10 / (lp * 52000)), rel);
  EXPECT_EQ(r.switch_limit, 3.5);
  EXPECT_TRUE(r.passed());
}

TEST(FlybackDiscontinuous, SwitchLimitFollowsTheLowestAmbient) {
  EXPECT_EQ(discontinuous_switch_limit(0), 3.5);
  EXPECT_EQ(discontinuous_switch_limit(-10), 3.0);
  outputs o = one_output(5, 1, 0.5);
  o.turns[0] = 0.5;
  // 6.0 W needs 0.5 × I² × Lp × 52000 >= 6: with Lp = 22 uH, 3.5 A gives 7.007 W, 3.0 A 5.148 W.
  EXPECT_FALSE(discontinuous_check(10, 15, 0, 22e-6, o).over_current);
  discontinuous_check_result cold = discontinuous_check(10, 15, -10, 22e-6, o);
  EXPECT_TRUE(cold.over_current);
  EXPECT_EQ(cold.switch_limit, 3.0);
}

TEST(FlybackDiscontinuous, DutyCycleOfPointEightFails) {
  // D = 0.95 × 5.5 / N1 / (0.95 × 5.5 / N1 + 10) = 0.8 exactly when 5.225 / N1 = 40.
  outputs o = one_output(5, 0.1, 0.5);
  o.turns[0] = 5.225 / 40;
  discontinuous_check_result r = discontinuous_check(10, 15, 25, 1e-3, o);
  EXPECT_NEAR(r.duty, 0.8, 1e-12);
  o.turns[0] = 5.225 / 39.9;
  EXPECT_FALSE(discontinuous_check(10, 15, 25, 1e-3, o).over_duty);
  o.turns[0] = 5.225 / 40.1;
  EXPECT_TRUE(discontinuous_check(10, 15, 25, 1e-3, o).over_duty);
}

TEST(FlybackNotes, BurstModeAndShortCircuitRunaway) {
  // 1.15 × 52000 × (15 × 1e-6)² / (2 × 100 uH) = 0.0672750 W
  EXPECT_TRUE(burst_mode_possible(15, 100e-6, 0));
  EXPECT_TRUE(burst_mode_possible(15, 100e-6, 0.067));
  EXPECT_FALSE(burst_mode_possible(15, 100e-6, 0.068));
  // (Vinmax − 1) × 0.8 us against 0.7 V / (N × 52000): N = 0.3 gives 1.12e-5 < 4.49e-5;
  // N = 2 gives 1.12e-5 >= 6.73e-6.
  EXPECT_FALSE(short_circuit_runaway_possible(15, 0.3, 0.7));
  EXPECT_TRUE(short_circuit_runaway_possible(15, 2, 0.7));
  outputs o;
  o.count = 3;
  o.diode_drop = {0.5, 0.8, 0.8};
  o.turns = {1, 1.6, 1.6};  // 0.5, 0.5, 0.5: all equal, the first wins
  EXPECT_EQ(runaway_output(o), 0);
  o.turns = {1, 1.5, 1.5};  // 0.5, 0.533, 0.533: the second wins over the equal third
  EXPECT_EQ(runaway_output(o), 1);
}

TEST(FlybackSnubber, ThresholdsAndValues) {
  // Vsw = 5.5 / 0.3 + 15 = 33.33 V
  EXPECT_NEAR(switch_voltage(15, 5, 0.5, 0.3), 5.5 / 0.3 + 15, 1e-12);
  EXPECT_TRUE(snubber_required(25, 1e-6));
  EXPECT_FALSE(snubber_required(24.99, 1.99e-4));
  EXPECT_TRUE(snubber_required(10, 2e-4));
  // Vsw 30, Vinmax 15, Lp 100 uH, Ipk 2 A: clamp 37.5; Cs = 0.02 × 1e-4 × 4 / (1406.25 − 900)
  // = 15.80247 nF; h = (37.5 + 30 − 15) / 2 = 26.25; Rs = 689.0625 × 0.00192 / (4 × 1e-4)
  // = 3307.5 Ohm; P = 689.0625 / 3307.5 = 0.208333 W
  snubber_values s = snubber(15, 30, 1e-4, 2);
  EXPECT_DOUBLE_EQ(s.clamp_voltage, 37.5);
  EXPECT_NEAR(s.cs, 15.80247e-9, 15.80247e-9 * rel);
  EXPECT_NEAR(s.rs, 3307.5, 3307.5 * rel);
  EXPECT_NEAR(s.power, 0.208333, 1e-6);
}

TEST(FlybackRatings, DiodeAndInputCapacitorVoltages) {
  // Output 2 of −12 V, N2 = 1.5, Vinmax 20: 1.2 × (12 + 27.5 × 1.5) = 63.9 V
  EXPECT_NEAR(rectifier_voltage(20, -12, 1.5), 63.9, 1e-9);
  // First multiple of 5 V above 1.2 × Vinmax: 25 V gives 35, 30 V gives 40, 20 V gives 25.
  EXPECT_EQ(input_capacitor_rating(25), 35);
  EXPECT_EQ(input_capacitor_rating(30), 40);
  EXPECT_EQ(input_capacitor_rating(20), 25);
  // R1 = (24 / 1.235 − 1) × 2000
  EXPECT_NEAR(divider_high_leg(24, 2000), (24 / 1.235 - 1) * 2000, 1e-9);
}

TEST(FlybackLimits, DualTwelveVoltsWithoutStabilityReduction) {
  outputs o = dual_twelve();
  o.vripple = {0.12, 0.12, 0};
  limit_values l = output_limits(10, 200e-6, o);
  // Df = 10 / 22 = 0.454545; Ipk = 0.3 / Df + 12 × Df / (2 × 52000 × 200 uH) = 0.922238 A
  EXPECT_NEAR(l.secondary_peak_current[0], 0.9222378, 1e-7);
  EXPECT_NEAR(l.secondary_peak_current[1], 0.9222378, 1e-7);
  // ESRmax = 0.12 / 0.922238 = 0.130118; Req = ESRmax / 2
  EXPECT_NEAR(l.esr_max[0], 0.1301183, 1e-7);
  // Rc = 3.25 × 12 × 22 / (10 × Req) = 1318.80 Ohm
  EXPECT_NEAR(l.rc, 1318.8, 1318.8 * rel);
  // Rl = 1 / (0.3 / 12 × 2) = 20; x = 0.45 × 200u × Rc / (2 × 10 × 20) = 296.73 uF;
  // y = 2.05e-6 × 10 × Rc × (96 + 10) / (2 × 12 × 22²) = 246.71 uF
  EXPECT_NEAR(l.cout_min[0], 296.73e-6, 296.73e-6 * rel);
  EXPECT_NEAR(l.cout_min[1], 296.73e-6, 296.73e-6 * rel);
  // Cc = 58.5 × 593.46u × 12 × 22 / (Rc² × 10) = 0.526979 uF
  EXPECT_NEAR(l.cc, 0.5269791e-6, 0.5269791e-6 * rel);
  // t = 2e-5 × 106 / (22 × 296.73u) = 0.324752, above ESRmax: nothing changes.
  EXPECT_NEAR(l.stability_esr, 0.3247519, 1e-7);
  EXPECT_FALSE(l.esr_reduced);
}

TEST(FlybackLimits, StabilityLimitReducesEveryEsrByOneFactor) {
  // Vin 10 to 15 V, +12 V and −15 V at 0.5 A, 0.2 V ripple each, Schottky, continuous design:
  // N1 = 0.6, N2 = 15.5 × 0.6 / 12.5 = 0.744, Lp as the continuous design gives it.
  outputs o;
  o.count = 2;
  o.vout = {12, -15, 0};
  o.ilmax = {0.5, 0.5, 0};
  o.vripple = {0.2, 0.2, 0};
  o.diode_drop = {0.5, 0.5, 0};
  o.turns = {0.6, 0, 0};
  wind_secondaries(o);
  double lp = continuous_primary_inductance(15, o);
  EXPECT_NEAR(lp, 275.9126e-6, 0.0001e-6);
  limit_values l = output_limits(10, lp, o);
  // Before: ESRmax1 = 0.105976, ESRmax2 = 0.110206; t = 0.100262 < ESRmax1.
  EXPECT_NEAR(l.stability_esr, 0.1002624, 1e-7);
  EXPECT_TRUE(l.esr_reduced);
  // After: ESRmax1 = t, ESRmax2 = 0.110206 × t / 0.105976 = 0.104264 (the same factor 0.946078)
  EXPECT_NEAR(l.esr_max[0], 0.1002624, 1e-7);
  EXPECT_NEAR(l.esr_max[1], 0.1042638, 1e-7);
  EXPECT_NEAR(l.esr_max[1] / l.esr_max[0], 0.1102057 / 0.1059762, 1e-6);
  // Rc, Cout and Cc from the reduced limits: Rc = 1735.417 Ohm (1641.850 before).
  EXPECT_NEAR(l.rc, 1735.417, 1e-3);
  EXPECT_NEAR(l.cout_min[1], std::pow(0.6 / 0.744, 2) * l.cout_min[0], 1e-15);
}

TEST(FlybackLoop, DualOutputFieldsReferredToThePrimary) {
  outputs o = dual_twelve();
  // Cout1 470 uF with 0.05 Ohm, Cout2 220 uF with 0.12 Ohm, Rc 1000, Lp 200 uH, Vinmin 10,
  // D = 12.5 / (9.2 + 12.5) = 0.576037.
  double d = 12.5 / 21.7;
  loop_model m = make_loop_model(10, 200e-6, d, 1000, o, {470e-6, 220e-6, 0}, {0.05, 0.12, 0});
  EXPECT_NEAR(m.off_fraction, 0.4239631, 1e-7);
  // R = 1 / (1 / 40 + 1 / 40) = 20; Cr = 690 uF; the larger Co × ESR is output 2's 26.4 us.
  EXPECT_NEAR(m.load_resistance, 20, 1e-12);
  EXPECT_NEAR(m.reflected_cout, 690e-6, 1e-15);
  EXPECT_NEAR(m.esr_time_constant, 26.4e-6, 1e-15);
  // a = 480000 × 200u / 10 + 1 = 10.6; k = 2 × 200u × 52000 / 20 = 1.04
  EXPECT_NEAR(m.slope_ratio, 10.6, 1e-12);
  EXPECT_NEAR(m.boundary_factor, 1.04, 1e-12);
  // m = (D'³ × a / (k × D) + 1) × D = 1.352743
  EXPECT_NEAR(m.mode_factor, 1.3527431, 1e-7);
  // ωesr = 1 / 26.4 us = 37878.79; ωrhp = D'² × 20 / (D × 200u) = 31203.69;
  // ωo = 2.352743 / (690u × 20) = 170.4886; ωs = 104000 / (10.6 × D') = 23141.92
  EXPECT_NEAR(m.esr_zero, 37878.788, 1e-3);
  EXPECT_NEAR(m.rhp_zero, 31203.687, 1e-3);
  EXPECT_NEAR(m.output_pole, 170.48863, 1e-5);
  EXPECT_NEAR(m.switching_pole, 23141.920, 1e-3);
  // dc_gain = 0.006175 × 1000 × 20 × D' × 1 / (12 × 0.08 × 2.352743) = 23.18191
  EXPECT_NEAR(m.dc_gain, 23.181915, 1e-6);
}

TEST(FlybackLoop, EqualTimeConstantsKeepTheFirstOutput) {
  outputs o = dual_twelve();
  loop_model m = make_loop_model(10, 200e-6, 0.5, 1000, o, {400e-6, 200e-6, 0}, {0.05, 0.1, 0});
  EXPECT_NEAR(m.esr_time_constant, 20e-6, 1e-18);
}

TEST(FlybackLoop, GainHasTheRightHalfPlaneZero) {
  loop_model m;
  m.esr_zero = 1e9;
  m.rhp_zero = 1000;
  m.output_pole = 1e9;
  m.switching_pole = 1e9;
  m.dc_gain = 2;
  // With Rc × Cc = 1 ms and every other corner far away, at ω = 1000:
  // G = 2 × (1 − j)(1 + j) / (j) = 2 × 2 / j = −4j.
  complex_value g = loop_gain(m, 1000, 1e-6, 1000);
  EXPECT_NEAR(g.re, 0, 1e-5);
  EXPECT_NEAR(g.im, -4, 1e-5);
}

TEST(FlybackThermal, LossesOfTheDualTwelveVoltSupply) {
  outputs o = dual_twelve();
  loss_model l = regulator_losses(10, 15, 200e-6, 0.6, o);
  // Dt = 12.5 / 21.7 = 0.576037; I = 0.6 / (1 − Dt) = 1.415217 A
  EXPECT_NEAR(l.duty, 0.5760369, 1e-7);
  EXPECT_NEAR(l.switch_current, 1.4152174, 1e-7);
  // g = (1 + 0.125 × I) × 0.0111 = 0.0130636
  EXPECT_NEAR(l.drive_base, 0.01306361, 1e-8);
  // Vpk = 18400 × sqrt(0.01 × I × 200u) + 15 + 12 = 57.95597 V
  EXPECT_NEAR(l.peak_voltage, 57.955969, 1e-6);
  // Psw = (0.001 × Vpk + 2.34e-5 × (Vpk − 35)²) × I = 0.0994717 W
  EXPECT_NEAR(l.switching, 0.09947169, 1e-8);
  // At 27 degrees: I² 0.18 D + I 0.08 D + I g 10 D + 0.0075 × 10 + Psw = 0.553854 W
  EXPECT_NEAR(regulator_dissipation(l, 27), 0.5538537, 1e-7);
}

TEST(FlybackThermal, SmallSwitchCurrentTakesTheDriveFloor) {
  outputs o = one_output(5, 0.2, 0.5);
  o.turns[0] = 1;
  // Dt = 5.5 / 14.7; I = 0.2 / (1 − Dt) = 0.31957 A: (1 + 0.04) × 0.0111 = 0.01154 < 0.0125
  loss_model l = regulator_losses(10, 15, 1e-4, 0.2, o);
  EXPECT_DOUBLE_EQ(l.drive_base, 0.0125);
}

}  // namespace
}  // namespace qx::flyback
