#include "rules/stability.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/chip_constants.hpp"

namespace qx {
namespace {

// A loop whose gain magnitude is a / ω with a fixed phase: the crossover is at ω = a.
complex_value first_order(double a, double w, double phase_degrees = -90) {
  double magnitude = a / w;
  double phase = phase_degrees / degrees_per_radian;
  return make_complex(magnitude * std::cos(phase), magnitude * std::sin(phase));
}

TEST(CrossoverSearch, BisectsToTheUnityGainFrequency) {
  auto found = find_crossover([](double w) { return first_order(5000, w); });
  ASSERT_TRUE(found.angular_frequency);
  EXPECT_NEAR(*found.angular_frequency, 5000, 0.001);
}

TEST(CrossoverSearch, GainBelowOneAtOneRadian) {
  auto found = find_crossover([](double w) { return first_order(0.5, w); });
  EXPECT_FALSE(found.angular_frequency);
  EXPECT_EQ(found.failure, crossover_failure::below_one_radian);
}

TEST(CrossoverSearch, GainStillAboveOneAtTheSwitchingFrequency) {
  // 524288 rad/s (2^19) is the first doubled value at or above 52 kHz: still above 1 there.
  auto found = find_crossover([](double w) { return first_order(524289, w); });
  EXPECT_FALSE(found.angular_frequency);
  EXPECT_EQ(found.failure, crossover_failure::above_switching);
  // Just below 2^19 the crossover is found.
  auto inside = find_crossover([](double w) { return first_order(524287, w); });
  ASSERT_TRUE(inside.angular_frequency);
  EXPECT_NEAR(*inside.angular_frequency, 524287, 0.001);
}

TEST(CrossoverSearch, MagnitudeExactlyOneMovesBothEnds) {
  // |G| = 1 exactly at ω = 3 (the first midpoint between 2 and 4), above 1 below it, below 1
  // above it: both ends move to 3 and the search ends there.
  int calls_at_three = 0;
  auto found = find_crossover([&](double w) {
    if (w == 3) ++calls_at_three;
    double magnitude = w < 3 ? 2 : (w == 3 ? 1 : 0.5);
    return make_complex(magnitude, 0);
  });
  ASSERT_TRUE(found.angular_frequency);
  EXPECT_EQ(*found.angular_frequency, 3);
  EXPECT_EQ(calls_at_three, 1);
}

TEST(CrossoverSearch, NonFiniteGainIsNotComputable) {
  auto found = find_crossover([](double w) {
    return w > 100 ? make_complex(std::numeric_limits<double>::quiet_NaN(), 0)
                   : first_order(5000, w);
  });
  EXPECT_FALSE(found.angular_frequency);
  EXPECT_EQ(found.failure, crossover_failure::not_computable);
  auto divided =
      find_crossover([](double) { return complex_div(make_complex(1, 0), make_complex(0, 0)); });
  EXPECT_EQ(divided.failure, crossover_failure::not_computable);
}

}  // namespace
}  // namespace qx
