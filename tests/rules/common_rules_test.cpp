// The rules every converter shares, through their plain results: the common requirement checks,
// the stability judgement, the junction-temperature verdict of each package, the divider.

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "model/chip_constants.hpp"
#include "rules/common_rules.hpp"
#include "rules/stability.hpp"
#include "rules/thermal.hpp"

namespace qx {
namespace {

TEST(CommonRules, MilitaryNoteAtTheEdgesOfTheRange) {
  const struct {
    double tamin, tamax;
    bool note, military;
  } cases[] = {{-40, 125, false, false}, {-41, 125, true, true}, {-55, 25, true, true},
               {-40, 126, true, true},   {-40, 150, true, true}, {-56, 25, false, true},
               {0, 151, false, true}};
  for (const auto& c : cases) {
    findings f = check_common_requirements({10, 12, c.tamax, c.tamin});
    bool noted = !f.empty() && f.back().code == "military_part_required";
    EXPECT_EQ(noted, c.note) << c.tamin << " " << c.tamax;
    EXPECT_EQ(military_range_required({10, 12, c.tamax, c.tamin}), c.military);
  }
  EXPECT_EQ(check_common_requirements({10, 12, 151, -56}).size(), 2u);
  EXPECT_TRUE(check_common_requirements({10, 12, 150, -55}).back().level == severity::note);
}

// The T package's junction limit is 125 C, the K package's 150 C: a junction between the two is
// too hot for the one and not for the other.
TEST(ThermalRules, EachPackageJudgedAgainstItsOwnLimit) {
  // Tamax 25, θJA 60 (T in free air): Tj 130 C exceeds 125. P = 105 / 60 = 1.75 W; the allowed
  // resistance x = 100 / 1.75 = 57.143; R = (x × 123.5 − 420) / (120 − x) = 105.58 C/W.
  thermal_verdict t = judge_junction_temperature(package_t, 25, 130, 60);
  EXPECT_TRUE(t.exceeded);
  EXPECT_FALSE(t.beyond_any_sink);
  EXPECT_NEAR(t.required_sink, (100 / 1.75 * 123.5 - 420) / (120 - 100 / 1.75), 1e-9);
  EXPECT_EQ(t.junction_temp, 125);
  thermal_verdict k = judge_junction_temperature(package_k, 25, 130, 35);
  EXPECT_FALSE(k.exceeded);
  EXPECT_EQ(k.junction_temp, 130);
  EXPECT_FALSE(judge_junction_temperature(package_t, 25, 125, 60).exceeded);
  EXPECT_TRUE(judge_junction_temperature(package_t, 25, 125.01, 60).exceeded);
  EXPECT_FALSE(judge_junction_temperature(package_k, 25, 150, 35).exceeded);
  EXPECT_TRUE(judge_junction_temperature(package_k, 25, 150.01, 35).exceeded);
  // K above its limit: Tj 200, θJA 35, Tamax 25: P = 5 W, x = 25, R = (25 × 73.5 − 245) / 45.
  thermal_verdict hot = judge_junction_temperature(package_k, 25, 200, 35);
  EXPECT_NEAR(hot.required_sink, (25 * 73.5 - 245) / 45, 1e-12);
  EXPECT_EQ(hot.junction_temp, 150);
  // x beyond k1: no heat sink can do it.
  EXPECT_TRUE(judge_junction_temperature(package_k, 25, 151, 1).beyond_any_sink);
}

TEST(ThermalRules, JunctionToAmbientOfEachPackage) {
  EXPECT_DOUBLE_EQ(junction_to_ambient(package_k, std::nullopt), 35);  // 1.5 + 33.5
  EXPECT_DOUBLE_EQ(junction_to_ambient(package_t, std::nullopt), 60);  // 2 + 58
  // 5 C/W sink: θCA = 1 / (1 / 6.5 + 1 / 67) on K, 1 / (1 / 6.5 + 1 / 116) on T.
  EXPECT_NEAR(junction_to_ambient(package_k, 5.0), 1.5 + 1 / (1 / 6.5 + 1 / 67.0), 1e-12);
  EXPECT_NEAR(junction_to_ambient(package_t, 5.0), 2 + 1 / (1 / 6.5 + 1 / 116.0), 1e-12);
}

// The heat sink for a θJA is the one that gives it back: T package, 1.125 W from 85 C to hold the
// junction at 115 C needs θJA = 30 / 1.125 = 26.667; θCA = 24.667 C/W, so
// Rs = 1 / (1 / 24.667 − 1 / 116) − 1.5 = 31.3 − 1.5 = 29.83 C/W.
TEST(ThermalRules, TheHeatSinkForAJunctionToAmbient) {
  const std::optional<double> sink = heat_sink_for(package_t, 30 / 1.125);
  ASSERT_TRUE(sink.has_value());
  EXPECT_NEAR(*sink, 1 / (1 / (30 / 1.125 - 2) - 1 / 116.0) - 1.5, 1e-9);
  EXPECT_NEAR(junction_to_ambient(package_t, *sink), 30 / 1.125, 1e-9);
  for (double theta : {3.0, 10.0, 34.0})
    EXPECT_NEAR(junction_to_ambient(package_k, *heat_sink_for(package_k, theta)), theta, 1e-9);
  // Not below the package's own junction to case, nor where the sink would have to be of
  // nothing or less.
  EXPECT_FALSE(heat_sink_for(package_t, 1.9).has_value());
  EXPECT_FALSE(heat_sink_for(package_k, 1.5 + 1 / (1 / 1.4 + 1 / 67.0)).has_value());
}

// Losses that give no number, or a junction that never settles, leave the estimate unsettled.
TEST(ThermalRules, AJunctionWithoutANumberOrASettlingPointIsNotSettled) {
  auto go_on = [](double change) { return change >= 0.25; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(settle_junction_temperature(
                   25, 35, [&](double) { return nan; }, go_on)
                   .settled);
  EXPECT_FALSE(settle_junction_temperature(
                   25, 35, [](double tj) { return tj; }, go_on)
                   .settled);  // runs away
  // 1 W on 35 C/W from 25 C: 60 C at once, and no change after.
  junction_estimate steady = settle_junction_temperature(
      25, 35, [](double) { return 1.0; }, go_on);
  EXPECT_TRUE(steady.settled);
  EXPECT_EQ(steady.temperature, 60);
}

TEST(StabilityRules, OutcomeOfAFirstOrderLoop) {
  // |G| = 5000 / ω with the phase at −120 degrees: crossover 5000 rad/s, margin 60 degrees.
  auto loop = [](double phase) {
    return [phase](double w) {
      double p = phase / degrees_per_radian;
      return make_complex(5000 / w * std::cos(p), 5000 / w * std::sin(p));
    };
  };
  stability_outcome s = analyse_stability(loop(-120));
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 5000 / two_pi, 1e-3);
  EXPECT_NEAR(s.phase_margin, 60, 1e-6);
  EXPECT_FALSE(s.could_oscillate);
  // A phase above zero at crossover: 190 degrees, kept as −170, and the warning.
  stability_outcome o = analyse_stability(loop(10));
  EXPECT_NEAR(o.phase_margin, -170, 1e-6);
  EXPECT_TRUE(o.could_oscillate);
  EXPECT_EQ(oscillation_finding().text, "This power supply could oscillate");
  EXPECT_EQ(crossover_failure_finding(crossover_failure::below_one_radian).text,
            "This supply has a unity gain < 1Hz!");
}

TEST(CommonRules, InputCapacitorVoltageIsTheNextMultipleOfFiveVolts) {
  EXPECT_EQ(input_capacitor_voltage(20), 25);    // 1.2 × 20 = 24
  EXPECT_EQ(input_capacitor_voltage(12.5), 20);  // 15 exactly: the next one up
  EXPECT_EQ(input_capacitor_voltage(21), 30);
  EXPECT_EQ(input_capacitor_voltage(25), 35);  // 1.2 × 25 + 5 = 35 exactly
}

TEST(CommonRules, FeedbackDividerOfAnAdjustableOutput) {
  // R1 = (5.5 / 1.235 - 1) × 2000; an inverting output's divider senses its magnitude: R1 =
  // (9 / 1.235 - 1) × 2000 = 12574.90 for -9 V; G = 0 at the reference itself.
  EXPECT_NEAR(divider_high_leg(5.5, 2000), (5.5 / 1.235 - 1) * 2000, 1e-9);
  EXPECT_NEAR(divider_high_leg(9, 2000), 12574.8987854, 1e-6);
  EXPECT_EQ(divider_gain(1.235), 0);
  double r1 = 0;
  double r2 = 0;
  set_divider_limits(24, r1, r2);
  EXPECT_EQ(r2, 2000);
  EXPECT_NEAR(r1, (24 / 1.235 - 1) * 2000, 1e-9);
}

TEST(CommonRules, RegulatorPartNumber) {
  part u1 = regulator_part(5, "QX4401T-", option_5v);
  EXPECT_EQ(u1.value, 5);
  EXPECT_EQ(u1.sources.at(0).maker, "QVX");
  EXPECT_EQ(u1.sources.at(0).part_number, "QX4401T-5.0");
  EXPECT_EQ(regulator_part(9, "QX3402K-", option_adj).sources.at(0).part_number, "QX3402K-ADJ");
}

}  // namespace
}  // namespace qx
