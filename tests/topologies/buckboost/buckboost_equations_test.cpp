#include "topologies/buckboost/buckboost_equations.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qx::buckboost {
namespace {

// Every expectation below is worked out by hand from the design equations; the tolerance is a
// part in a million of the value unless a line says otherwise, far below the two decimals the
// columns show.
constexpr double rel = 1e-6;

TEST(BuckBoostInductor, TwelveVoltsToMinusFiveTakesTheDefaultInductor) {
  // Vinmin 12, Vout -5, Schottky (Vd 0.5): D = (0.5 + 5) / ((12 - 1.1 + 5) + 0.5) = 5.5 / 16.4
  double d = duty_cycle(12, -5, 0.5);
  EXPECT_NEAR(d, 5.5 / 16.4, 1e-15);
  EXPECT_NEAR(d, 0.335, 0.0004);
  // D <= 0.7: 100 uH before the continuous minimum is applied.
  EXPECT_EQ(starting_inductance(12, -5, 0.5, d, 10), 0.0001);
  // At 0.5 A, R = 10: ΔI = 10.9 × D / (100u × 52000) = 0.702978; the valley (1 - D) × ΔI / 2 =
  // 0.233612 is below 1.01 × 0.5, so the current is continuous; the least inductance for the
  // right-half-plane zero is (1 - D)² × 10 / (188495.56 × D) = 69.88 uH, so 100 uH stays.
  EXPECT_NEAR(inductor_ripple(12, d, 0.0001), 0.702978424, 1e-9);
  EXPECT_NEAR(continuous_minimum_inductance(d, 10), 69.8787834e-6, 69.8787834e-6 * rel);
  inductor_choice choice = choose_inductor(12, -5, 0.5, 0.5);
  EXPECT_EQ(choice.mode, conduction_mode::continuous);
  EXPECT_EQ(choice.inductance, 0.0001);
  EXPECT_EQ(choice.duty_cycle, d);
  EXPECT_EQ(choice.load_resistance, 10);
}

TEST(BuckBoostInductor, ContinuousMinimumRaisesTheDefault) {
  // Vinmin 12, Vout -5, fast diode (Vd 0.8): D = 5.8 / 16.7 = 0.347305; with 100 uH
  // ΔI = 10.9 × D / 5.2 = 0.728006 and the valley (1 - D) × ΔI / 2 = 0.237583.
  // At 0.3 A that is below 1.01 × 0.3 = 0.303: continuous, and with R = 16.667 the least
  // inductance (1 - D)² × R / (188495.56 × D) = 108.457 uH exceeds 100 uH.
  // At 0.2 A it is above 0.202: discontinuous.
  double d = 5.8 / 16.7;
  double minimum = (1 - d) * (1 - d) * (5 / 0.3) / (188495.559215 * d);
  EXPECT_NEAR(minimum, 108.457e-6, 0.001e-6);
  inductor_choice choice = choose_inductor(12, -5, 0.3, 0.8);
  EXPECT_EQ(choice.mode, conduction_mode::continuous);
  EXPECT_NEAR(choice.inductance, minimum, minimum * 1e-12);
  EXPECT_EQ(choose_inductor(12, -5, 0.2, 0.8).mode, conduction_mode::discontinuous);
}

TEST(BuckBoostInductor, DutyCycleExactlySevenTenthsKeepsTheDefault) {
  // Vinmin 4.1, Vout -6.5, Schottky: D = 7 / ((3 + 6.5) + 0.5) = 0.7 exactly in binary too.
  double d = duty_cycle(4.1, -6.5, 0.5);
  ASSERT_EQ(d, 0.7);
  inductor_choice choice = choose_inductor(4.1, -6.5, 0.1, 0.5);
  EXPECT_EQ(choice.inductance, 0.0001);
  EXPECT_EQ(choice.mode,
            conduction_mode::continuous);  // valley 0.3 × 0.403846 / 2 = 0.0606 <= 0.101
  // Just above 0.7 the inductance is computed: Vout -6.6 gives D = 7.1 / 10.1 = 0.702970 and
  // L = (3 / 10.1)² × 66 / 104000 = 55.99 uH; its valley 0.1076 > 0.101 is discontinuous, so L
  // is a ceiling and D becomes sqrt(2 × L × 0.1 × 7.1 × 52000) / 3 = 0.677766.
  inductor_choice above = choose_inductor(4.1, -6.6, 0.1, 0.5);
  EXPECT_NEAR(above.inductance, 55.9899859e-6, 55.9899859e-6 * rel);
  EXPECT_EQ(above.mode, conduction_mode::discontinuous);
  EXPECT_NEAR(above.duty_cycle, 0.6777659838, 1e-9);
}

TEST(BuckBoostInductor, ValleyExactlyAtTheMarginCountsAsContinuous) {
  // (1 - 0.5) × 4.04 / 2 is 1.01 × 1 to the last bit: equality is continuous.
  EXPECT_EQ(conduction(0.5, 4.04, 1, mode_margin), conduction_mode::continuous);
  EXPECT_EQ(conduction(0.5, std::nextafter(4.04, 5.0), 1, mode_margin),
            conduction_mode::discontinuous);
  // The same boundary through the whole inductor step: Vinmin 12, Vout -5, Schottky, 100 uH give
  // a valley of 0.2336117324; 1.01 × 0.23129874492162525 equals it exactly in binary.
  const double ilmax = 0.23129874492162525;
  ASSERT_EQ(
      1.01 * ilmax,
      ((1 - duty_cycle(12, -5, 0.5)) * inductor_ripple(12, duty_cycle(12, -5, 0.5), 1e-4)) / 2);
  EXPECT_EQ(choose_inductor(12, -5, ilmax, 0.5).mode, conduction_mode::continuous);
  EXPECT_EQ(choose_inductor(12, -5, std::nextafter(ilmax, 0.0), 0.5).mode,
            conduction_mode::discontinuous);
}

TEST(BuckBoostInductor, ChosenInductorIsJudgedWithoutTheMargin) {
  // With Lc = 100 uH the valley is 0.2336117324 A (as above); a load of exactly that is continuous,
  // a load a bit below it is not, and a load 1 % below it (which the margin of the limit would
  // still call continuous) is not either.
  double d = duty_cycle(12, -5, 0.5);
  double valley = ((1 - d) * inductor_ripple(12, d, 1e-4)) / 2;
  EXPECT_EQ(chosen_inductor_conduction(12, -5, valley, 0.5, 1e-4), conduction_mode::continuous);
  EXPECT_EQ(chosen_inductor_conduction(12, -5, std::nextafter(valley, 0.0), 0.5, 1e-4),
            conduction_mode::discontinuous);
  EXPECT_EQ(chosen_inductor_conduction(12, -5, valley / 1.005, 0.5, 1e-4),
            conduction_mode::discontinuous);
  EXPECT_EQ(conduction(d, inductor_ripple(12, d, 1e-4), valley / 1.005, 1.01),
            conduction_mode::continuous);
}

TEST(BuckBoostSwitch, PeakCurrents) {
  // Continuous: 0.5 / (1 - D) + 5 × (1 - D) / (2 × 100u × 52000) = 0.752294 + 0.319536
  double d = 5.5 / 16.4;
  EXPECT_NEAR(continuous_peak_current(-5, 0.5, 1e-4, d), 1.071829225, 1e-9);
  // Discontinuous: sqrt(2 × 0.1 × 5 / (52000 × 100u)) = sqrt(1 / 5.2)
  EXPECT_NEAR(discontinuous_peak_current(-5, 0.1, 1e-4), std::sqrt(1 / 5.2), 1e-12);
}

TEST(BuckBoostLimits, ContinuousDesign) {
  // Vinmin 12, Vinmax 20, Vout -5, 0.5 A, Schottky, the 5 V part (K 51), L 100 uH, D = 5.5/16.4.
  // F = exp((D - 0.55) × 2.3026) = exp(-0.4942166) = 0.6100486
  double d = 5.5 / 16.4;
  EXPECT_NEAR(ccm_factor(d), 0.6100486412, 1e-9);
  output_limits limits = continuous_limits(12, 20, -5, 0.5, 0.5, 1e-4, d, 51);
  // X = 15 × 100u × 5.5 × 16.4² × 51 × F × 1.235 = 85.258; X / (10² × 0.8 × 10.9³) = 822.95 uF
  // is below the second rule 1e-9 × 20 × 51 × 1.235 × F / (5 × 100u × 0.8) = 1.921196 mF.
  EXPECT_NEAR(limits.cout_min, 1.921195683e-3, 1.921195683e-3 * rel);
  // Y = sqrt(51 × F × 1.235 / (5 × 0.8 × 12)) × 17 = 15.20999606
  // Z = sqrt(100u / Cout) / ((1 - D) × Y) = 0.2281467 / 10.1090 = 0.02256849
  EXPECT_NEAR(limits.esr_max, 1.7 * 0.02256848714, 0.02256848714 * rel);
  EXPECT_NEAR(limits.esr_min, 0.9 * 0.02256848714, 0.02256848714 * rel);
  // The capacitor carries 0.5 / (1 - D) + 5.5 × (1 - D) / (2 × 100u × 52000) = 1.103783 A.
  EXPECT_NEAR(limits.cap_ripple_current, 1.10378279, 1e-8);
  EXPECT_NEAR(limits.vripple, limits.cap_ripple_current * limits.esr_max, 1e-15);
}

TEST(BuckBoostLimits, FirstCapacitorRuleCanDecide) {
  // Vinmin 4.1, Vinmax 10, Vout -6.5, 0.5 A, Schottky: D = 0.7, R = 13, F = 1, L 100 uH.
  // X = 15 × 100u × 7 × (7 + 3)² × 51 × 1.235 = 66.13425; X / (13² × 0.8 × 3 × 3²) = 18.117 mF,
  // above the second rule 1e-9 × 10 × 51 × 1.235 / (6.5 × 100u × 0.8) = 1.21125 mF.
  output_limits limits = continuous_limits(4.1, 10, -6.5, 0.5, 0.5, 1e-4, 0.7, 51);
  EXPECT_NEAR(limits.cout_min, 18.11698718e-3, 18.11698718e-3 * rel);
}

TEST(BuckBoostLimits, DiscontinuousDesign) {
  // Vinmin 12, Vinmax 20, Vout -5, 0.1 A, Schottky, K 51, L 100 uH as a ceiling.
  // D = sqrt(2 × 100u × 0.1 × 5.5 × 52000) / 10.9 = sqrt(5.72) / 10.9 = 0.2194176
  double d = discontinuous_duty_cycle(12, -5, 0.1, 0.5, 1e-4);
  EXPECT_NEAR(d, 0.2194176283, 1e-9);
  inductor_choice choice = choose_inductor(12, -5, 0.1, 0.5);
  EXPECT_EQ(choice.mode, conduction_mode::discontinuous);
  EXPECT_EQ(choice.inductance, 0.0001);
  EXPECT_EQ(choice.duty_cycle, d);
  // F2 = exp((D - 0.28) × 2.3026 × 3.75) = exp(-0.5231136) = 0.5926723
  EXPECT_NEAR(dcm_factor(d), 0.5926723075, 1e-9);
  output_limits limits = discontinuous_limits(12, 20, -5, 0.1, 0.5, 1e-4, d, 51);
  // Cout = F2 × 51 × 1.235 × 18.9 / (5.5 × 0.8 × 9424.8 × sqrt(2 × 100u × 52000 × 50))
  //      = 705.52689 / (41469.12 × 22.803509) = 746.0829 uF
  EXPECT_NEAR(limits.cout_min, 746.0828927e-6, 746.0828927e-6 * rel);
  // Y = sqrt(51 × F2 × 1.235 / 48) × 17 = 14.99181; Z = sqrt(100u / Cout) / ((1 - D) × Y)
  //   = 0.3661057 / 11.70234 = 0.03128481
  EXPECT_NEAR(limits.esr_max, 0.05318417833, 0.05318417833 * rel);
  EXPECT_NEAR(limits.esr_min, 0.02815632971, 0.02815632971 * rel);
  // The capacitor carries the peak, sqrt(2 × 5 × 0.1 / (52000 × 100u)) = 0.438529 A.
  EXPECT_NEAR(limits.cap_ripple_current, 0.4385290097, 1e-9);
  EXPECT_NEAR(limits.vripple, 0.02332280505, 0.02332280505 * rel);
}

TEST(BuckBoostLimits, FactorsGainsAndRatings) {
  EXPECT_EQ(ccm_factor(0.55), 1.0);
  EXPECT_LT(ccm_factor(0.5499), 1.0);
  // Above the bend the factor stays at one (the exponential would exceed it there).
  EXPECT_EQ(ccm_factor(0.6), 1.0);
  EXPECT_EQ(dcm_factor(0.28), 1.0);
  EXPECT_LT(dcm_factor(0.2799), 1.0);
  EXPECT_EQ(dcm_factor(0.3), 1.0);
  // The diode stands (20 + 5) × 1.2 = 30 V.
  EXPECT_NEAR(diode_reverse_voltage(20, -5), 30, 1e-12);
}

}  // namespace
}  // namespace qx::buckboost
