// The regulator family's switch models over the junction temperature, against their figures at
// 27 C and the limits they are held to.

#include "model/chip_constants.hpp"

#include <gtest/gtest.h>

#include "model/design_common.hpp"

namespace qx {
namespace {

TEST(StepUpChip, SwitchAtTwentySevenDegreesAndItsLimits) {
  EXPECT_DOUBLE_EQ(step_up_chip::switch_resistance(27), 0.18);
  EXPECT_DOUBLE_EQ(step_up_chip::saturation_voltage(27), 0.08);
  EXPECT_DOUBLE_EQ(step_up_chip::quiescent_current(27), 0.0075);
  // Rsat reaches its floor 0.169 below 27 − 0.011 / (0.18 × 0.002114) = −1.9 degrees.
  EXPECT_EQ(step_up_chip::switch_resistance(-2), 0.169);
  EXPECT_GT(step_up_chip::switch_resistance(-1.8), 0.169);
  // Vsat reaches its ceiling 0.091 above 27 + 0.011 / (0.08 × 0.004141) = 60.2 degrees.
  EXPECT_EQ(step_up_chip::saturation_voltage(60.3), 0.091);
  EXPECT_LT(step_up_chip::saturation_voltage(60.1), 0.091);
  // The drive ratio has the floor 0.0111; at 27 C it is 0.0111 × (1 + 0.125 × I), at least
  // 0.0125: 1.5 A gives 0.0111 × 1.1875 = 0.013181.
  EXPECT_EQ(step_up_chip::drive_ratio(0.0125, -300), 0.0111);
  EXPECT_DOUBLE_EQ(step_up_chip::drive_ratio(0.0125, 27), 0.0125);
  EXPECT_EQ(step_up_chip::drive_ratio_at_27(0), 0.0125);
  EXPECT_DOUBLE_EQ(step_up_chip::drive_ratio_at_27(1.5), 0.0111 * 1.1875);
  // The quiescent current rises 0.147 %/C: 100 C above 27 C gives 1.147 times 7.5 mA.
  EXPECT_NEAR(step_up_chip::quiescent_current(127), 0.0075 * 1.147, 1e-15);
}

TEST(StepDownChip, SaturatedSwitchOverTemperature) {
  // 0.2 Ohm and 0.776 V at 27 C; 6 mOhm and −1.67 mV per degree; the resistance never below
  // 0.155 Ohm, which it reaches 0.045 / 0.006 = 7.5 degrees below 27 C.
  EXPECT_DOUBLE_EQ(step_down_chip::saturation_resistance(27), 0.2);
  EXPECT_DOUBLE_EQ(step_down_chip::saturation_resistance(77), 0.5);
  EXPECT_EQ(step_down_chip::saturation_resistance(19), 0.155);
  EXPECT_GT(step_down_chip::saturation_resistance(20), 0.155);
  EXPECT_DOUBLE_EQ(step_down_chip::saturation_voltage(27), 0.776);
  EXPECT_DOUBLE_EQ(step_down_chip::saturation_voltage(127), 0.776 - 0.167);
  // I² × Rsat × D + I × Vsat × D: 1 A for half the period at 27 C.
  EXPECT_DOUBLE_EQ(step_down_chip::switch_conduction_loss(1, 0.5, 27), 0.1 + 0.388);
  EXPECT_DOUBLE_EQ(step_down_chip::switch_conduction_loss(2, 0.25, 77),
                   4 * 0.5 * 0.25 + 2 * (0.776 - 0.0835) * 0.25);
  EXPECT_EQ(step_down_chip::switch_conduction_loss(0, 1, 27), 0);
}

TEST(StepDownChip, TheErrorAmplifiersGainFollowsTheOption) {
  EXPECT_EQ(step_down_chip::option_gain(option_5v), 51);
  EXPECT_EQ(step_down_chip::option_gain(option_adj), 51);
  EXPECT_EQ(step_down_chip::option_gain(option_12v), 74);
  EXPECT_EQ(step_down_chip::option_gain(option_15v), 74);
}

TEST(RegulatorFamily, FiguresTheRulesShare) {
  // 2π × 15 kHz, to the rules' eleven figures.
  EXPECT_NEAR(step_down_chip::amplifier_pole, two_pi * 15000, 1e-3);
  EXPECT_EQ(step_down_chip::switch_current_limit, 1.3);
  EXPECT_EQ(step_up_chip::switch_current_limit, 3.1);
  EXPECT_LT(maximum_duty, 1);
}

}  // namespace
}  // namespace qx
