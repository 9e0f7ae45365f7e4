#include "topologies/boost/boost_equations.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "rules/common_rules.hpp"

namespace qx::boost {
namespace {

// Every expectation below is worked out by hand from the design equations; the tolerance is a
// part in a million of the value, far below the two decimals the columns show.
constexpr double rel = 1e-6;

#define EXPECT_REL(value, expected) EXPECT_NEAR(value, expected, std::fabs(expected) * rel)

TEST(BoostEquations, StandardInductorDesign) {
  // Vinmin 5, Vinmax 6, Vout 12, Ilmax 0.5, Schottky (Vd 0.5), Vripple 1 % of Vout = 0.12.
  // Vw = min(6, 8) = 6
  double vw = worst_input_voltage(6, 12);
  EXPECT_DOUBLE_EQ(vw, 6);
  // D = (12 + 0.5 - 5) / (12 + 0.5 - 1.1) = 7.5 / 11.4
  double d = duty_cycle(5, 12, 0.5);
  EXPECT_REL(d, 7.5 / 11.4);
  // L = 6 × 5.5 × 6.5 / (0.33 × 52000 × 144 × 0.5) = 214.5 / 1235520 = 173.611 uH
  double l = standard_inductance(vw, 12, 0.5, 0.5);
  EXPECT_REL(l, 214.5 / 1235520);
  // E*T = 6 × 6.5 / (12 × 52000) = 62.5 uV·s
  EXPECT_REL(et_rating(vw, 12, 0.5), 62.5e-6);
  // Iripple = 1.15 × 0.5 / (1 - D) = 0.575 / (3.9 / 11.4) = 1.680769
  double icap = standard_capacitor_ripple(0.5, d);
  EXPECT_REL(icap, 0.575 * 11.4 / 3.9);

  output_limits limits = first_limits(5, 6, 12, 0.5, l, 0.12, icap);
  // ESRmax = 0.12 / 1.680769 = 71.3959 mOhm
  EXPECT_REL(limits.esr_max, 0.12 / icap);
  // Rc = min(3000, 6.48 × 144 / (6 × ESRmax)) = 933.12 / 0.428375 = 2178.277
  EXPECT_REL(limits.network.rc, 2178.276923);
  // Cout = max(0.19 × L × Rc × 0.5 / (5 × 12), 2.05e-6 × 6 × Rc × (480000 × L + 5) / 12³)
  //      = max(598.774 uF, 2.05e-6 × 6 × 2178.277 × 88.3333 / 1728 = 1369.617 uF)
  EXPECT_REL(limits.network.cout_min, 1369.616827e-6);
  // Cc = max(0.22 uF, 58.5 × 144 × Cout / (Rc² × 5)) = 11.5372 / 23.7249e6 = 0.486319 uF
  EXPECT_REL(limits.network.cc, 0.4863190207e-6);
  // E = 5.6e-5 × 88.3333 / (12 × Cout) = 0.300976, above ESRmax: nothing changes.
  EXPECT_REL(esr_bound(5, 12, l, limits.network.cout_min), 0.3009763126);
  output_limits bounded = limits;
  apply_esr_bound(bounded, 5, 6, 12, 0.5, l);
  EXPECT_FALSE(bounded.esr_bound_applied);
  EXPECT_EQ(bounded.esr_max, limits.esr_max);
  EXPECT_EQ(bounded.network.cout_min, limits.network.cout_min);

  // Dmin = (12.5 - 6) / 11.4 = 0.570175; ΔI = 6 × 6.5 / (L × 12 × 52000) = 0.36 A;
  // peak = 0.5 / (1 - D) + 0.18 = 1.461538 + 0.18 = 1.641538 A
  EXPECT_REL(duty_cycle(6, 12, 0.5), 6.5 / 11.4);
  double ripple = ripple_for_inductance(vw, 12, 0.5, l);
  EXPECT_REL(ripple, 0.36);
  EXPECT_REL(peak_current(0.5, d, ripple), 0.5 * 11.4 / 3.9 + 0.18);
  // R1 for an adjustable 12 V: (12 / 1.235 - 1) × 2000 = 17433.198
  EXPECT_REL(divider_high_leg(12, 2000), 17433.19838);
}

TEST(BoostEquations, TypedInductanceDesign) {
  // Vinmin 10, Vinmax 12, Vout 24 (adjustable), Ilmax 0.5, Fast (Vd 0.8), typed L = 100 uH,
  // Vripple 0.24.
  // D = (24.8 - 10) / (24.8 - 1.1) = 14.8 / 23.7 = 0.624473
  double d = duty_cycle(10, 24, 0.8);
  EXPECT_REL(d, 14.8 / 23.7);
  // Iripple = 0.5 / (8.9 / 23.7) + 10 × D / (2 × 100u × 52000) = 1.331461 + 0.600454 = 1.931915
  double icap = capacitor_ripple_for_inductance(10, 0.5, d, 100e-6);
  EXPECT_REL(icap, 0.5 * 23.7 / 8.9 + 10 * (14.8 / 23.7) / 10.4);
  output_limits limits = first_limits(10, 12, 24, 0.5, 100e-6, 0.24, icap);
  // ESRmax = 0.24 / 1.931915 = 124.229 mOhm
  EXPECT_REL(limits.esr_max, 0.1242290634);
  // Rc = 6.48 × 576 / (12 × ESRmax) = 3732.48 / 1.490749 = 2503.762
  EXPECT_REL(limits.network.rc, 2503.761933);
  // Cout = max(0.19 × 100u × Rc × 0.5 / 240 = 99.107 uF,
  //            2.05e-6 × 12 × Rc × (48 + 10) / 13824 = 258.418 uF)
  EXPECT_REL(limits.network.cout_min, 258.4177898e-6);
  // Cc: 58.5 × 576 × Cout / (Rc² × 10) = 0.139 uF, below the 0.22 uF floor.
  EXPECT_EQ(limits.network.cc, compensation_capacitor_floor);
  // E = 5.6e-5 × 58 / (24 × Cout) = 0.5237 > ESRmax: not applied.
  apply_esr_bound(limits, 10, 12, 24, 0.5, 100e-6);
  EXPECT_FALSE(limits.esr_bound_applied);
  // R1 = (24 / 1.235 - 1) × 2000 = 36866.397
  EXPECT_REL(divider_high_leg(24, 2000), 36866.39676);
  // Vw = 12: ΔI = 12 × 12.8 / (100u × 24 × 52000) = 1.230769 A; peak = 1.331461 + 0.615385
  double ripple = ripple_for_inductance(worst_input_voltage(12, 24), 24, 0.8, 100e-6);
  EXPECT_REL(ripple, 153.6 / 124.8);
  EXPECT_REL(peak_current(0.5, d, ripple), 1.946845290);
}

TEST(BoostEquations, TypedRippleDesignCapsRcAndFloorsCc) {
  // Vinmin 4, Vinmax 5, Vout 15, Ilmax 0.3, Schottky, typed ripple 0.2 A, Vripple 0.15.
  double vw = worst_input_voltage(5, 15);
  EXPECT_DOUBLE_EQ(vw, 5);
  // L = 5 × 4.5 × 10.5 / (52000 × 225 × 0.2) = 236.25 / 2340000 = 100.962 uH
  double l = inductance_for_ripple(vw, 15, 0.5, 0.2);
  EXPECT_REL(l, 236.25 / 2340000);
  // E*T = 5 × 10.5 / (15 × 52000) = 67.308 uV·s
  EXPECT_REL(et_rating(vw, 15, 0.5), 52.5 / 780000);
  // D = 11.5 / 14.4; Iripple = 0.3 / (2.9 / 14.4) + 0.1 = 1.489655 + 0.1 = 1.589655
  double d = duty_cycle(4, 15, 0.5);
  double icap = capacitor_ripple_for_ripple(0.3, d, 0.2);
  EXPECT_REL(icap, 0.3 * 14.4 / 2.9 + 0.1);
  output_limits limits = first_limits(4, 5, 15, 0.3, l, 0.15, icap);
  // ESRmax = 0.15 / 1.589655 = 94.360 mOhm; 6.48 × 225 / (5 × ESRmax) = 3090 > 3000: capped.
  EXPECT_REL(limits.esr_max, 0.09436008677);
  EXPECT_GT(6.48 * 225 / (5 * limits.esr_max), 3000);
  EXPECT_EQ(limits.network.rc, 3000);
  // Cout = max(0.19 × L × 3000 × 0.3 / 60 = 287.740 uF,
  //            2.05e-6 × 5 × 3000 × (48.4615 + 4) / 3375 = 477.983 uF)
  EXPECT_REL(limits.network.cout_min, 477.9829060e-6);
  // Cc: 58.5 × 225 × Cout / (9e6 × 4) = 0.0825 uF, floored at 0.22 uF.
  EXPECT_EQ(limits.network.cc, 2.2e-07);
  apply_esr_bound(limits, 4, 5, 15, 0.3, l);
  EXPECT_FALSE(limits.esr_bound_applied);
  // The switch-current check recomputes the inductor's own ripple from L:
  // ΔI = 5 × 10.5 / (L × 15 × 52000) = 0.2 × 15 / 4.5 = 0.666667 A (the inductance equation
  // carries the extra factor (Vw - Vd) / Vout).
  EXPECT_REL(ripple_for_inductance(vw, 15, 0.5, l), 0.2 * 15 / 4.5);
}

TEST(BoostEquations, EsrBoundWinsOnceAndTheNetworkIsComputedAgain) {
  // Vinmin 3.5, Vinmax 4, Vout 15, Ilmax 2, Schottky, typed L = 100 uH, Vripple 3 V.
  // D = 12 / 14.4 = 5/6; Iripple = 2 × 6 + 3.5 × (5/6) / (2 × 100u × 52000) = 12.280449
  double d = duty_cycle(3.5, 15, 0.5);
  EXPECT_REL(d, 12.0 / 14.4);
  double icap = capacitor_ripple_for_inductance(3.5, 2, d, 100e-6);
  EXPECT_REL(icap, 12 + (3.5 * 5 / 6) / 10.4);
  output_limits limits = first_limits(3.5, 4, 15, 2, 100e-6, 3, icap);
  // First pass: ESRmax = 3 / 12.280449 = 0.244291; Rc = 1458 / (4 × 0.244291) = 1492.075;
  // Cout = max(0.19 × 100u × Rc × 2 / 52.5 = 1079.978 uF, 2.05e-6 × 4 × Rc × 51.5 / 3375 =
  // 186.697 uF); Cc = 58.5 × 225 × Cout / (Rc² × 3.5) = 1.824333 uF.
  EXPECT_REL(limits.esr_max, 0.2442907477);
  EXPECT_REL(limits.network.rc, 1492.074519);
  EXPECT_REL(limits.network.cout_min, 1079.977747e-6);
  EXPECT_REL(limits.network.cc, 1.824333022e-6);
  // E = 5.6e-5 × (48 + 3.5) / (15 × 1079.978 uF) = 0.178028 < 0.244291: the bound wins.
  EXPECT_REL(esr_bound(3.5, 15, 100e-6, limits.network.cout_min), 0.1780283595);
  apply_esr_bound(limits, 3.5, 4, 15, 2, 100e-6);
  EXPECT_TRUE(limits.esr_bound_applied);
  EXPECT_REL(limits.esr_max, 0.1780283595);
  // Second pass: Rc = 1458 / (4 × 0.178028) = 2047.427; Cout = 0.19 × 100u × Rc × 2 / 52.5 =
  // 1481.947 uF; Cc = 58.5 × 225 × Cout / (Rc² × 3.5) = 1.329494 uF.
  EXPECT_REL(limits.network.rc, 2047.426606);
  EXPECT_REL(limits.network.cout_min, 1481.946877e-6);
  EXPECT_REL(limits.network.cc, 1.329493720e-6);
  // The new Cout would tighten the bound again (E = 0.12974); it is applied once only.
  EXPECT_LT(esr_bound(3.5, 15, 100e-6, limits.network.cout_min), limits.esr_max);
}

TEST(BoostEquations, SubharmonicNote) {
  // Vout 15, Vw 5: the bound is (15 - 10) / 220000 = 22.727 uH.
  EXPECT_TRUE(subharmonic_oscillation_possible(15, 5, 20e-6));
  EXPECT_FALSE(subharmonic_oscillation_possible(15, 5, 25e-6));
  // Vout at most 2 × Vw makes the bound zero or negative: never.
  EXPECT_FALSE(subharmonic_oscillation_possible(12, 6, 1e-9));
  EXPECT_FALSE(subharmonic_oscillation_possible(12, 8, 1e-9));
}

TEST(BoostEquations, BurstModeNote) {
  // Dmin at or below 0.078 always brings the note, whatever Ilmin.
  EXPECT_TRUE(burst_mode_possible(0.078, 11.6, 100e-6, 12, 1000));
  EXPECT_FALSE(burst_mode_possible(0.0781, 11.6, 100e-6, 12, 1000));
  // Ilmin = 0: the stored pulse energy is always at least the load power.
  EXPECT_TRUE(burst_mode_possible(0.5, 6, 1, 12, 0));
  // Energy per cycle: 0.5 × (6 × 1.5u)² × 52000 / 173.611u = 2.106u × 5760 = 0.01213056 W,
  // against Vout × Ilmin.
  double l = 214.5 / 1235520;
  EXPECT_TRUE(burst_mode_possible(0.57, 6, l, 12, 0.01213 / 12));
  EXPECT_FALSE(burst_mode_possible(0.57, 6, l, 12, 0.012131 / 12));
  EXPECT_FALSE(burst_mode_possible(0.57, 6, l, 12, 0.05));
}

TEST(BoostLoop, LoopDataAndGainAtTwoFrequencies) {
  // Vinmax 6, Vout 12, Ilmax 0.5, Dmin = 6.5 / 11.4; chosen L 200 uH, Cout 1.5 mF with ESR
  // 0.05, Rc 2000, Cc 0.68 uF.
  double dmin = 6.5 / 11.4;
  loop_model loop = loop_for(6, 12, 0.5, dmin, 200e-6, 1.5e-3, 0.05, 2000);
  // R = 24; D' = 4.9 / 11.4 = 0.429825; a = 494000 × 200u / 6 + 1 = 17.466667;
  // k = 2 × 200u × 52000 / 24 = 0.866667; m = D'³ × a / k + 1 = 2.600411
  EXPECT_DOUBLE_EQ(loop.load_resistance, 24);
  EXPECT_REL(loop.off_fraction, 4.9 / 11.4);
  EXPECT_REL(loop.slope_ratio, 17.46666667);
  EXPECT_REL(loop.boundary_factor, 0.8666666667);
  EXPECT_REL(loop.mode_factor, 2.600411359);
  // ωesr = 1 / (1.5m × 0.05) = 13333.33; ωrhp = D'² × 24 / 200u = 22169.90;
  // ωo = (1 + m) / (24 × 1.5m) = 100.0114; ωs = 104000 / (a × D') = 13852.63
  EXPECT_REL(loop.esr_zero, 13333.33333);
  EXPECT_REL(loop.rhp_zero, 22169.89843);
  EXPECT_REL(loop.output_pole, 100.0114266);
  EXPECT_REL(loop.switching_pole, 13852.62502);
  // Kl = 0.005 × 6 × 1.235 × 2000 × 24 / (144 × 0.08 × (D'³ × a / k + 2)) = 1778.4 / 41.4767
  //    = 42.87705
  EXPECT_REL(loop.dc_gain, 42.87704504);

  // With T = Rc × Cc = 1.36 ms, at ω = 1000 rad/s:
  // G = Kl (1 + j0.075)(1 - j0.045106)(1 + j1.36) / ((1 + j9.99886)(1 + j0.072188)(j1.36))
  //   = -2.891007 - j4.445302, |G| = 5.302700, phase -123.038 degrees.
  complex_value g = loop_gain(loop, 2000, 0.68e-6, 1000);
  EXPECT_REL(g.re, -2.891007025);
  EXPECT_REL(g.im, -4.445301604);
  EXPECT_REL(complex_abs(g), 5.302700064);
  // At ω = 10000 rad/s the right-half-plane zero lags the phase further:
  // G = -0.2160285 - j0.4264474, |G| = 0.4780436, phase -116.866 degrees.
  g = loop_gain(loop, 2000, 0.68e-6, 10000);
  EXPECT_REL(g.re, -0.2160284914);
  EXPECT_REL(g.im, -0.4264473730);
  EXPECT_REL(complex_abs(g), 0.4780435870);
  // A left-half-plane zero in its place would lead instead: the sign of the zero matters.
  loop_model lhp = loop;
  lhp.rhp_zero = -loop.rhp_zero;
  EXPECT_GT(complex_arg(loop_gain(lhp, 2000, 0.68e-6, 10000)), complex_arg(g));
}

TEST(BoostLoop, LargerInductorLowersTheRightHalfPlaneZero) {
  loop_model small = loop_for(6, 12, 0.5, 0.57, 100e-6, 1e-3, 0.05, 2000);
  loop_model large = loop_for(6, 12, 0.5, 0.57, 200e-6, 1e-3, 0.05, 2000);
  EXPECT_REL(large.rhp_zero, small.rhp_zero / 2);
  EXPECT_GT(large.slope_ratio, small.slope_ratio);
  // With Vinmax close to Vout, D' is close to 1 and ωrhp approaches R / Lc.
  loop_model near = loop_for(11.9, 12, 0.5, 0.01, 100e-6, 1e-3, 0.05, 2000);
  EXPECT_NEAR(near.rhp_zero, 24 / 100e-6, 24 / 100e-6 * 0.02);
}

TEST(BoostThermal, LossModelAndTemperatureRules) {
  // Vinmin 5, Vout 12, Ilmax 0.5, Schottky, L = 173.611 uH.
  double l = 214.5 / 1235520;
  loss_model losses = regulator_losses(5, 12, 0.5, 0.5, rectifier_kind::schottky, l);
  // D = 7.5 / 11.4; ΔIt = 3.9 × D / (L × 52000) = 0.284211; Iin = 0.5 / (1 - D) = 1.461538
  EXPECT_REL(losses.duty, 7.5 / 11.4);
  EXPECT_REL(losses.input_current, 0.5 * 11.4 / 3.9);
  // G0 = max(0.0111 × (1 + 0.125 × 1.461538), 0.0125) = 0.01312788
  EXPECT_REL(losses.drive_ratio_27, 0.0111 * (1 + 0.125 * 0.5 * 11.4 / 3.9));
  // Ipk = 1.603644, Iv = 1.319433; Psw = 12 × 1.603644 × 0.002 + 12 × 1.319433 × 0.000455
  //     = 0.0384874 + 0.0072041 = 0.0456916
  EXPECT_REL(losses.switching, 0.04569155466);
  // The fast diode's recovery costs more: 12 × 1.603644 × 0.00227 + 12 × 1.319433 × 0.00068
  loss_model fast = regulator_losses(5, 12, 0.5, 0.5, rectifier_kind::fast, l);
  EXPECT_REL(fast.switching, 0.05444982996);
  EXPECT_GT(fast.switching, losses.switching);

  // At Tj = 25: Rsw 0.179239, Vsw 0.0793374, G 0.0130131, Iq 0.00747795;
  // P = 0.037390 + 0.062547 + 0.076286 + 0.251905 + 0.045692 = 0.473820 W
  EXPECT_REL(regulator_dissipation(losses, 25), 0.4738195819);

  loss_model idle = regulator_losses(5, 12, 0, 0.5, rectifier_kind::schottky, l);
  EXPECT_EQ(idle.drive_ratio_27, 0.0125);
}

}  // namespace
}  // namespace qx::boost
