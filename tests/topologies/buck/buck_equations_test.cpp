#include "topologies/buck/buck_equations.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qx::buck {
namespace {

// Every expectation below is worked out by hand from the design equations; the tolerance is a
// part in a million of the value, far below the two decimals the columns show.
constexpr double rel = 1e-6;

TEST(BuckEquations, StandardInductorContinuousDesign) {
  // Vinmin 12, Vinmax 15, Vout 5, Ilmax 1, Schottky (Vd 0.5), standard ripple 0.3 A.
  // L = (15 - 5) × 5 / (0.3 × 52000 × 15) = 50 / 234000
  double l = inductance_for_ripple(15, 5, 0.3);
  EXPECT_NEAR(l, 50.0 / 234000, 50.0 / 234000 * rel);
  // D = (5 + 0.5) / (15 - 1.1 + 0.5) = 5.5 / 14.4
  double d = duty_cycle(15, 5, 0.5);
  EXPECT_NEAR(d, 5.5 / 14.4, rel);
  // L × 52000 / (5 / 1) = 2.222 > (1 - D) / 2 = 0.309
  EXPECT_EQ(conduction(l, 5, 1, d), conduction_mode::continuous);
  // Peak = 0.3 / 2 + 1
  EXPECT_NEAR(continuous_peak_current(15, 5, 1, l), 1.15, rel);

  output_limits limits = continuous_limits(15, 5, l, d, 51);
  // F = exp((0.55 - 0.381944) × -2.302) = 0.679184; the Cout formula gives 135.2 uF, below the
  // 330 uF floor.
  EXPECT_DOUBLE_EQ(limits.cout_min, 0.00033);
  // W = sqrt(51 × 1.235 × 15 × F / (L × 330u × 0.8 × 5)) = 47697.29
  // ESRmax = 2 / (W × 330u) = 0.1270639, ESRmin half of it
  EXPECT_NEAR(limits.esr_max, 0.1270639, 0.1270639 * 1e-6);
  EXPECT_NEAR(limits.esr_min, limits.esr_max / 2, 1e-15);
  // 2 × Vout = 10 < Vinmax, so Vx = 10: I = (10 - 5) × 10 / (L × 52000 × 5) = 0.9 A
  EXPECT_NEAR(limits.cap_ripple_current, 0.9, rel);
  EXPECT_NEAR(limits.vripple, 0.9 * limits.esr_max, 1e-15);
}

TEST(BuckEquations, TypedRippleDiscontinuousDesign) {
  // Vinmax 15, Vout 5, Ilmax 0.2, typed ripple 0.5 A > 2 × Ilmax.
  // L = 2 × 0.2 × 5 × 10 / (0.25 × 52000 × 15) = 20 / 195000
  double l = discontinuous_inductance(15, 5, 0.2, 0.5);
  EXPECT_NEAR(l, 20.0 / 195000, 20.0 / 195000 * rel);
  // D = 0.5 × L × 52000 / (10 - 1.1) = 2.6667 / 8.9
  double d = discontinuous_duty_cycle(15, 5, l, 0.5);
  EXPECT_NEAR(d, (0.5 * l * 52000) / 8.9, rel);
  // L × 52000 / 25 = 0.2133 is not above (1 - 0.2996) / 2 = 0.3502
  EXPECT_EQ(conduction(l, 5, 0.2, d), conduction_mode::discontinuous);
  // Peak = sqrt(2 × 5 × 10 × 0.2 / (52000 × L × 15)) = sqrt(20 / 80)
  EXPECT_NEAR(discontinuous_peak_current(15, 5, 0.2, l), 0.5, rel);
  // Dd = sqrt(2 × L × 52000 / (2 × 3 × 25)) = sqrt(0.071111) = 0.266667
  EXPECT_NEAR(dcm_duty_cycle(15, 5, 0.2, l), 0.266667, 1e-6);
  // F2 = exp((0.28 - 0.266667) × -2.302 × 3.75) = 0.891277
  EXPECT_NEAR(dcm_factor(dcm_duty_cycle(15, 5, 0.2, l)), 0.891277, 1e-6);

  output_limits limits = discontinuous_limits(15, 5, 0.2, l, 51);
  // S = sqrt((1 - 1/3) / (2 × L × 52000 × 25)) = 0.05
  // Cout = 3 × 51 × 15 × 2 × 1.235 / (94248 × 5 × 0.8) × F2 × S = 670.085 uF
  EXPECT_NEAR(limits.cout_min, 670.0855e-6, 670.0855e-6 * 1e-6);
  // ESRmax = 5 × 0.8 / (1.5 × 15 × 2 × 1.235 × F2 × 51 × S) = 31.6685 mOhm
  EXPECT_NEAR(limits.esr_max, 0.0316685, 0.0316685 * 1e-5);
  EXPECT_EQ(limits.esr_min, 0);
  // I = sqrt(2 × 5 × 0.2 / (41600 × L)) = 0.684653
  EXPECT_NEAR(limits.cap_ripple_current, 0.684653, 1e-6);
}

TEST(BuckEquations, BoundariesOfTheFactors) {
  EXPECT_EQ(ccm_factor(0.55), 1.0);
  EXPECT_LT(ccm_factor(0.5499), 1.0);
  // Above the bend the factor stays at one (the exponential would exceed it there).
  EXPECT_EQ(ccm_factor(0.6), 1.0);
  EXPECT_EQ(dcm_factor(0.28), 1.0);
  EXPECT_LT(dcm_factor(0.2799), 1.0);
  EXPECT_EQ(dcm_factor(0.3), 1.0);
}

TEST(BuckEquations, ContinuousCoutFloorAndTheWorstRippleVoltage) {
  // A large inductance drives the formula below 330 uF: the floor holds.
  EXPECT_DOUBLE_EQ(continuous_limits(40, 12, 0.01, 0.3, 74).cout_min, 0.00033);
  // When 2 × Vout equals Vinmax, Vx = 2 × Vout = Vinmax: the same value either way.
  output_limits at_edge = continuous_limits(20, 10, 1e-3, 0.5, 51);
  EXPECT_NEAR(at_edge.cap_ripple_current, (10.0 * 20) / (1e-3 * 52000 * 10), 1e-12);
  // Above the edge Vx is Vinmax.
  output_limits above = continuous_limits(15, 10, 1e-3, 0.5, 51);
  EXPECT_NEAR(above.cap_ripple_current, (5.0 * 15) / (1e-3 * 52000 * 10), 1e-12);
}

}  // namespace
}  // namespace qx::buck
