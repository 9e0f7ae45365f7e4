// The flyback's rules through its model, with no key typed, against numbers worked out by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.hpp"
#include "topologies/flyback/flyback_equations.hpp"
#include "topologies/flyback/flyback_rules.hpp"
#include "topologies/requirement_thresholds.hpp"

namespace qx::flyback {
namespace {

using test::RequirementThresholds;

requirements outputs_of(double vinmin, double vinmax, std::vector<output_requirement> outs,
                        double tamin = 0) {
  requirements r;
  r.common = {vinmin, vinmax, 25, tamin};
  r.output_count = static_cast<int>(outs.size());
  for (std::size_t i = 0; i < outs.size(); ++i)
    r.outputs[i] = outs[i];
  return r;
}

output_requirement out(double vout, double ilmax, double ilmin = 0.1, double vripple = 0,
                       rectifier_kind diode = rectifier_kind::schottky) {
  return {vout, ilmax, ilmin, vripple, diode};
}

std::vector<std::string> codes(const findings& list) {
  std::vector<std::string> result;
  for (const auto& f : list)
    result.push_back(f.code);
  return result;
}

catalogue_files fixture() {
  return catalogue_files((test::source_dir() / "tests/topologies/flyback/catalogue").string());
}

const std::vector<test::requirement_threshold_row<requirements>> kThresholdRows = {
    {outputs_of(3.5, 15, {out(12, 0.2)}), {}},
    {outputs_of(3.49, 15, {out(12, 0.2)}), {"vinmin_below_3_5v"}},
    {outputs_of(10, 40.01, {out(12, 0.2)}), {"vinmax_above_40v"}},
    {outputs_of(10, 15, {out(1.235, 0.2)}), {}},
    {outputs_of(10, 15, {out(1.234, 0.2)}), {"vout1_below_reference"}},
    {outputs_of(10, 15, {out(12, 0.2, 0.2)}), {}},
    {outputs_of(10, 15, {out(12, 0.2, 0.21)}), {"ilmin_above_ilmax"}},
    {outputs_of(10, 15, {out(12, 0.2), out(0, 0.1)}), {"vout_zero"}},
    // The ripple floor is 0.49 % of the output's magnitude: 0.049 on a −10 V output passes,
    // 0.048 fails.
    {outputs_of(10, 15, {out(12, 0.2), out(-10, 0.1, 0, 0.049)}), {}},
    {outputs_of(10, 15, {out(12, 0.2), out(-10, 0.1, 0, 0.048)}), {"vripple_below_half_percent"}},
    {outputs_of(10, 15, {out(12, 0.2), out(5, -0.1, -0.2)}), {"output_current_negative"}},
    {outputs_of(10, 15, {out(12, 0.2), out(5, 0.2), out(-5, 0, 0)}), {"ilmax_zero"}},
};

INSTANTIATE_TEST_SUITE_P(
    Flyback, RequirementThresholds,
    ::testing::ValuesIn(test::requirement_threshold_cases(
        kThresholdRows, [](const requirements& r) { return check_requirements(r); },
        [](std::ostream& os, const requirements& r) { os << r.common.vinmin; })));

TEST(FlybackRules, RequirementMessageNamesItsThreshold) {
  requirements r = outputs_of(10, 15, {out(12, 0.2), out(-10, 0.1, 0, 0.048)});
  EXPECT_EQ(check_requirements(r).back().text, "Vripple2 must be >= 0.5% of Vout2");
}

TEST(FlybackRules, RippleLeftOpenAndTheOutputOption) {
  requirements r = outputs_of(10, 15, {out(12, 0.2), out(-5, 0.1, 0, 0.2)});
  complete_requirements(r);
  EXPECT_DOUBLE_EQ(r.outputs[0].vripple, 0.12);
  EXPECT_DOUBLE_EQ(r.outputs[1].vripple, 0.2);
  EXPECT_EQ(output_option(r), option_12v);
  r.outputs[0].vout = 12.0000001;
  EXPECT_EQ(output_option(r), option_adj);
  r.outputs[0].vout = 5;
  EXPECT_EQ(output_option(r), option_adj);  // no 5 V step-up part
}

// One output, 12 V at 0.2 A (at least 0.1 A) from 10 to 15 V, designed for continuous conduction,
// on the test catalogue. By hand:
//   a = 12.5 × 3/7 / 9.2 = 0.58230, b = 12.5 × 1.01 / 35 = 0.36071: N1 = Int(0.6823 × 10) / 10 =
//   0.6; Dx = 12.5 / (14.2 × 0.6 + 12.5) = 0.594679; Lp = 0.8 × 15 × Dx × (1 − Dx) / (0.3 ×
//   52000 × 0.12) = 1.545111 mH; the continuous check: D = 12.5 / (9.2 × 0.6 + 12.5) = 0.693674,
//   peak = 0.12 / (0.9 × (1 − D)) + D × 10 / (Lp × 52000) = 0.521602 A; 15 + 20 V ≤ 50 V.
//   Limits: Df = 6 / 18 = 1/3; Isp = 0.2 × 3 + 12 / 3 / (2 × 52000 × 0.36 × Lp) = 0.669146 A;
//   ESRmax = 0.12 / Isp = 179.333 mOhm; Req = ESRmax / 0.36; Rc = 3.25 × 12 × 18 / (10 × 0.36 ×
//   Req) = 391.450; Rl = 1 / (0.2 × 0.36 / 12) = 166.67; Cout = max(x, y) = 930.835 uF; Cc = 58.5
//   × 0.36 × Cout × 12 × 18 / ((Rc × 0.6)² × 10) = 7.6759 uF; t = 2e-5 × 0.6 × (480000 Lp + 10) /
//   (18 × Cout) = 538 mOhm, above ESRmax: no reduction. The switch voltage 12.5 / 0.6 + 15 =
//   35.83 V ≥ 25 V: the snubber, clamp 43.33 V, Cs = 0.02 × Lp × peak² / (43.33² − 35.83²) =
//   14.160 nF, h = (43.33 + 35.83 − 15) / 2, Rs = h² × 0.00192 / (peak² × Lp) = 4701.35 Ohm.
TEST(FlybackRules, ContinuousTransformerEndToEnd) {
  requirements r = outputs_of(10, 15, {out(12, 0.2, 0.1)});
  complete_requirements(r);
  ASSERT_TRUE(check_requirements(r).empty());
  transformer_design t;
  start_transformer_step(r, t);
  EXPECT_DOUBLE_EQ(t.output_power, 2.4);
  findings notices;
  EXPECT_FALSE(standard_transformer(r, fixture(), notices));  // only symmetric dual supplies
  design_continuous(r, t);
  EXPECT_DOUBLE_EQ(t.turns[0], 0.6);
  EXPECT_NEAR(t.lp, 1.545110650e-3, 1e-12);
  EXPECT_EQ(t.mode, conduction_mode::continuous);
  transformer_check check = check_continuous(r, t);
  EXPECT_TRUE(check.passed);
  EXPECT_TRUE(check.messages.empty());
  EXPECT_NEAR(t.duty_cycle, 0.6936736959, 1e-9);
  EXPECT_NEAR(t.peak_current, 0.5216017746, 1e-9);
  EXPECT_EQ(t.switch_limit, 3.1);
  // No note: the 1 us pulse stores 4.35 mW against the least 1.2 W; (15 − 1) × 0.8 us = 11.2 us·V
  // is below 0.7 / (0.6 × 52000) = 22.4 us·V.
  EXPECT_TRUE(operating_mode_notes(r, t).empty());
  EXPECT_DOUBLE_EQ(t.runaway_turns, 0.6);
  EXPECT_DOUBLE_EQ(t.runaway_voltage, 0.7);

  limits l;
  compute_limits(r, t, l);
  EXPECT_NEAR(l.secondary_peak_current[0], 0.6691456025, 1e-9);
  EXPECT_NEAR(l.esr_max[0], 0.1793331669, 1e-9);
  EXPECT_NEAR(l.rc, 391.4501775, 1e-6);
  EXPECT_NEAR(l.cout_min[0], 930.8352244e-6, 1e-12);
  EXPECT_NEAR(l.cc, 7.675902295e-6, 1e-14);
  EXPECT_TRUE(l.with_snubber);
  EXPECT_NEAR(t.switch_voltage, 35.83333333, 1e-8);
  EXPECT_NEAR(l.clamp_voltage, 43.33333333, 1e-8);
  EXPECT_NEAR(l.cs, 14.16002694e-9, 1e-16);
  EXPECT_NEAR(l.rs, 4701.348969, 1e-5);
  EXPECT_NEAR(l.snubber_power, 0.2189457291, 1e-9);
  EXPECT_EQ(l.r1, 0);  // the 12 V part

  // The catalogue: no 12 V capacitor of 931 uF (stand-in); the rectifier stands 1.2 × (12 + 22.5
  // × 0.6) = 30.6 V: the 40 V 1 A Schottky; Cc 47 uF is the first of at least 7.68 uF; no
  // compensation resistor at or below 391 Ohm (stand-in); Rs the 6.19 kOhm part, Cs 22 nF.
  parts p = select_parts(r, t, l, fixture(), notices);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(p.cout[0].origin, part_origin::stand_in);
  EXPECT_EQ(p.diode[0].value, 40);
  EXPECT_EQ(p.diode[0].rating_value("Icont"), 1);
  EXPECT_EQ(p.cc.value, 47e-6);
  EXPECT_EQ(p.cin.rating_value("Vmax"), 20);
  EXPECT_EQ(p.cin2.value, 1e-6);
  EXPECT_EQ(p.rc.origin, part_origin::stand_in);
  EXPECT_EQ(p.rs.value, 6190);
  EXPECT_EQ(p.cs.value, 22e-9);
  EXPECT_EQ(p.ds.value, 100);
  EXPECT_EQ(p.ds.sources.at(0).part_number, "1N4148");
  EXPECT_EQ(p.regulator.sources.at(0).part_number, "QX4402T-12.0");

  // The loop with those parts: R = 166.67, m = (D'³ × a / (k × D) + 1) × D = 2.934593; Kl =
  // 0.006175 × Rc × R × D' × 0.6 / (12 × 0.08 × (1 + m)) = 19.6032; crossover 216.63 Hz,
  // margin 81.378 degrees.
  loop_model loop = analyse_loop(r, t, l, p);
  EXPECT_NEAR(loop.dc_gain, 19.60318930, 1e-7);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 216.6331, 0.001);
  EXPECT_NEAR(s.phase_margin, 81.37771, 1e-4);
  // Junction temperature: 31.98 C on K in free air, 37.24 C on T.
  EXPECT_NEAR(junction_temperature(r, t, 35).temperature, 31.97614, 1e-4);
  EXPECT_NEAR(junction_temperature(r, t, 60).temperature, 37.23838, 1e-4);
}

// ±12 V at 0.3 A from 10 to 15 V, the second output on a fast diode: the catalogue's standard
// transformer (Lp 150 uH, N 0.8) is taken, and the continuous check judges it:
//   D = 12.5 / (9.2 × 0.8 + 12.5) = 0.629406; reflected current 0.48 A; peak = 0.48 / (0.9 ×
//   (1 − D)) + D × 10 / (150u × 52000) = 2.24606 A. Limits: Isp = 1.230769 A on both outputs,
//   ESRmax 97.5 mOhm; Rc = 1600 Ohm exactly; Cout 270 uF each; Cc 296.16 nF; the switch at
//   30.625 V needs the snubber. With 330 uF / 80 mOhm on each output, Rc 1 kOhm and that Cc the
//   loop crosses at 852.79 Hz with 52.21 degrees; Tj 43.92 C on K in free air.
TEST(FlybackRules, StandardTransformerOfASymmetricSupply) {
  requirements r =
      outputs_of(10, 15, {out(12, 0.3, 0.1, 0.12), out(-12, 0.3, 0.1, 0.12, rectifier_kind::fast)});
  transformer_design t;
  start_transformer_step(r, t);
  findings notices;
  std::optional<part> standard = standard_transformer(r, fixture(), notices);
  ASSERT_TRUE(standard);
  EXPECT_EQ(standard->sources.size(), 2u);
  take_standard_transformer(r, *standard, t);
  EXPECT_EQ(t.lp, 150e-6);
  EXPECT_EQ(t.turns[0], 0.8);
  EXPECT_EQ(t.turns[1], 0.8);
  EXPECT_DOUBLE_EQ(t.reflected_current, 0.48);
  EXPECT_DOUBLE_EQ(t.reflected_voltage, 15);
  transformer_check check = check_continuous(r, t);
  EXPECT_TRUE(check.passed);
  EXPECT_NEAR(t.duty_cycle, 0.6294058409, 1e-9);
  EXPECT_NEAR(t.peak_current, 2.246061000, 1e-9);
  // The standard transformer leaves the conduction as an earlier pass left it.
  EXPECT_EQ(t.mode, conduction_mode::discontinuous);
  limits l;
  compute_limits(r, t, l);
  EXPECT_NEAR(l.secondary_peak_current[1], 1.230769231, 1e-9);
  EXPECT_NEAR(l.esr_max[0], 0.0975, 1e-12);
  EXPECT_NEAR(l.rc, 1600, 1e-9);
  EXPECT_NEAR(l.cout_min[1], 270e-6, 1e-15);
  EXPECT_NEAR(l.cc, 296.15625e-9, 1e-16);
  EXPECT_TRUE(l.with_snubber);
  parts p;
  p.cout[0].value = p.cout[1].value = 330e-6;
  p.cout[0].add_rating("ESR", 0.08, "Ohm");
  p.cout[1].add_rating("ESR", 0.08, "Ohm");
  p.rc.value = 1000;
  p.cc.value = l.cc;
  loop_model loop = analyse_loop(r, t, l, p);
  EXPECT_NEAR(loop.dc_gain, 24.17164192, 1e-7);
  stability_outcome s = check_stability(loop, p);
  ASSERT_TRUE(s.found);
  EXPECT_NEAR(s.crossover_frequency, 852.7900, 0.001);
  EXPECT_NEAR(s.phase_margin, 52.20930, 1e-4);
  EXPECT_NEAR(junction_temperature(r, t, 35).temperature, 43.91520, 1e-4);
  // Not symmetric, or three outputs: the catalogue is never asked.
  EXPECT_FALSE(
      standard_transformer(outputs_of(10, 15, {out(12, 0.3), out(-15, 0.3)}), fixture(), notices));
}

// The same output designed for discontinuous conduction: N1 = Int(2 × 0.5823 + 1) / 2 = 1.0;
// D = 0.95 × 12.5 / (0.95 × 12.5 + 10) = 0.542857; Lp = (D × 10)² / (1.7 × 2.4 × 52000) =
// 138.902 uH; the check: peak √(2 × 2.4 / (Lp × 52000)) = 0.815202 A; the switch limit 3.5 A with
// Tamin at or above 0 and 3.0 A below; 0.5 × 3.0² × Lp × 52000 = 32.5 W ≥ 1.2 × 2.4 W.
TEST(FlybackRules, DiscontinuousTransformerAndItsSwitchLimit) {
  requirements r = outputs_of(10, 15, {out(12, 0.2, 0.1, 0.12)});
  transformer_design t;
  start_transformer_step(r, t);
  t.mode = conduction_mode::continuous;
  EXPECT_TRUE(design_discontinuous(r, t));
  EXPECT_EQ(t.mode, conduction_mode::discontinuous);
  EXPECT_EQ(t.turns[0], 1.0);
  EXPECT_NEAR(t.duty_cycle, 11.875 / 21.875, 1e-15);
  EXPECT_NEAR(t.lp, 138.9017145e-6, 1e-13);
  EXPECT_NEAR(t.peak_current, 0.8152018257, 1e-9);
  EXPECT_EQ(t.switch_limit, 3.5);
  requirements cold = outputs_of(10, 15, {out(12, 0.2, 0.1, 0.12)}, -1);
  transformer_design c;
  start_transformer_step(cold, c);
  EXPECT_TRUE(design_discontinuous(cold, c));
  EXPECT_EQ(c.switch_limit, 3.0);
  // 2.5 A from 5 V at 12 V: 0.5 × 3.5² × Lp × 52000 falls below 1.2 × 30 W.
  requirements heavy = outputs_of(10, 15, {out(12, 2.5, 0.1, 0.12)});
  transformer_design h;
  start_transformer_step(heavy, h);
  h.lp = 100e-6;
  h.turns[0] = 1;
  transformer_check check = check_discontinuous(heavy, h);
  EXPECT_FALSE(check.passed);
  EXPECT_EQ(codes(check.messages), std::vector<std::string>{"switch_current_exceeded"});
  EXPECT_EQ(check.messages.front().text, "Maximum switch current of 3.5A exceeded");
}

// Output 1 alone sizes the primary turns: with 14.2 V from a Schottky on output 1 and a fast
// diode on output 2, from 20 to 40 V the switch voltage sizes them, 14.7 × 1.01 / (50 − 40) =
// 1.4847, rounded up to 1.5 for discontinuous conduction and to 1.5 continuous; output 2's
// 0.8 V drop would give 1.515, that is 2.0 and 1.6.
TEST(FlybackRules, TheFirstOutputsDiodeSizesThePrimaryTurns) {
  requirements r = outputs_of(20, 40,
                              {out(14.2, 0.2, 0.1, 0, rectifier_kind::schottky),
                               out(-12, 0.1, 0.05, 0, rectifier_kind::fast)});
  transformer_design discontinuous;
  start_transformer_step(r, discontinuous);
  design_discontinuous(r, discontinuous);
  EXPECT_EQ(discontinuous.turns[0], 1.5);
  transformer_design continuous;
  start_transformer_step(r, continuous);
  design_continuous(r, continuous);
  EXPECT_EQ(continuous.turns[0], 1.5);
  // Output 2's winding: (12 + 0.8) × 1.5 / 14.7.
  EXPECT_NEAR(continuous.turns[1], 12.8 * 1.5 / 14.7, 1e-12);
}

// Only the outputs the design has are wound; the slots after them are left as they are.
TEST(FlybackRules, OnlyTheDesignsOutputsAreWound) {
  outputs o;
  o.count = 2;
  o.vout = {12, -12, 5};
  o.diode_drop = {0.5, 0.8, 0.5};
  o.turns = {2, 0, 7};
  wind_secondaries(o);
  EXPECT_NEAR(o.turns[1], 12.8 * 2 / 12.5, 1e-12);
  EXPECT_EQ(o.turns[2], 7);
}

// The compensation resistor is held at 3000 Ohm. 12 V at 0.2 A from 10 V, N1 = 1, Lp = 200 uH:
// off-time 10 / 22, secondary peak 0.44 + 12 × (10/22) / (2 × 52000 × 200u) = 0.70224 A; a
// 12 mV ripple gives ESRmax 17.09 mOhm and Rc = 3.25 × 12 × 22 / (10 × ESRmax) = 5021 Ohm, held
// at 3000 (a loop ESR limit below it only raises the formula's value). With 1.2 V of ripple Rc
// is the formula's, well below the ceiling.
TEST(FlybackRules, CompensationResistorCeiling) {
  outputs o;
  o.count = 1;
  o.vout = {12, 0, 0};
  o.ilmax = {0.2, 0, 0};
  o.turns = {1, 0, 0};
  o.vripple = {0.012, 0, 0};
  limit_values tight = output_limits(10, 200e-6, o);
  EXPECT_NEAR(tight.secondary_peak_current[0], 0.44 + 12.0 * 10 / 22 / 20.8, 1e-12);
  EXPECT_EQ(tight.rc, 3000);
  o.vripple = {1.2, 0, 0};
  limit_values loose = output_limits(10, 200e-6, o);
  EXPECT_NEAR(loose.rc, 3.25 * 12 * 22 / (10 * loose.esr_max[0]), 1e-9);
  EXPECT_LT(loose.rc, 3000);
}

// The discontinuous duty cycle reaching 0.8 fails without a message: with 12 V, a Schottky and
// 5 V in, 0.95 × 12.5 / N1 = 20 at N1 = 0.59375 gives D = 20 / 25 = 0.8 exactly; N1 = 0.6 gives
// 0.7983 and passes (the switch sees 5 + 20 V, the primary stores enough at 500 uH).
TEST(FlybackRules, DiscontinuousDutyCycleReachingItsLimitFails) {
  requirements r = outputs_of(5, 5, {out(12, 0.2, 0.1, 0.12)});
  for (const auto& c : {std::pair{0.59375, false}, std::pair{0.6, true}}) {
    transformer_design t;
    start_transformer_step(r, t);
    t.lp = 500e-6;
    t.turns[0] = c.first;
    transformer_check check = check_discontinuous(r, t);
    EXPECT_EQ(check.passed, c.second) << c.first;
    EXPECT_TRUE(check.messages.empty()) << c.first;
  }
}

// Short-circuit runaway when (Vinmax − 1) × 0.8 us ≥ (Vd + 0.2) / (N × 52000): with a Schottky
// (0.7 V) and N 0.6 the threshold is Vinmax = 1 + 0.7 / (0.6 × 52000 × 0.8e-6) = 29.0449 V.
TEST(FlybackRules, ShortCircuitRunawayThreshold) {
  const double threshold = 1 + 0.7 / (0.6 * 52000 * 0.8e-6);
  EXPECT_TRUE(short_circuit_runaway_possible(threshold + 1e-6, 0.6, 0.7));
  EXPECT_FALSE(short_circuit_runaway_possible(threshold - 1e-6, 0.6, 0.7));
  // Through the notes: the output with the largest Vd / N decides (the fast second output at N
  // 0.8 has 1.0 / 0.8 = 1.25 against 0.7 / 0.6 = 1.17).
  requirements r =
      outputs_of(8, 30, {out(12, 0.2, 0.5), out(-12, 0.2, 0.5, 0, rectifier_kind::fast)});
  complete_requirements(r);
  transformer_design t;
  t.turns = {0.6, 0.8, 0};
  t.lp = 1;
  findings notes = operating_mode_notes(r, t);
  EXPECT_EQ(t.runaway_turns, 0.8);
  EXPECT_DOUBLE_EQ(t.runaway_voltage, 1.0);
  // (30 − 1) × 0.8 us = 23.2 us·V against 1.0 / (0.8 × 52000) = 24.04 us·V: no note yet.
  EXPECT_TRUE(notes.empty());
  r.common.vinmax = 32;
  EXPECT_EQ(codes(operating_mode_notes(r, t)), std::vector<std::string>{"short_circuit_runaway"});
}

TEST(FlybackRules, BurstModeAtTheLeastLoad) {
  // 1.15 × 52000 × (15 × 1 us)² / (2 Lp) ≥ the least output power: 4.354 mW at Lp 1.5451 mH.
  requirements r = outputs_of(10, 15, {out(12, 0.2, 0.0003)});
  transformer_design t;
  t.turns = {0.6, 0, 0};
  t.lp = 1.545110650e-3;
  EXPECT_EQ(codes(operating_mode_notes(r, t)), std::vector<std::string>{"burst_mode"});
  r.outputs[0].ilmin = 0.0004;  // 4.8 mW
  EXPECT_TRUE(operating_mode_notes(r, t).empty());
}

TEST(FlybackRules, CustomTransformerDecidesItsConduction) {
  // Lp 300 uH, N1 1.5: D = 12.5 / (9.2 × 1.5 + 12.5) = 0.475285; the critical inductance (D × 10)²
  // / (1.7 × 2.4 × 52000) = 106.48 uH is below Lp: continuous.
  requirements r = outputs_of(10, 15, {out(12, 0.2, 0.1, 0.12)});
  transformer_design t;
  start_transformer_step(r, t);
  take_custom_transformer(r, 300e-6, 1.5, t);
  EXPECT_EQ(t.mode, conduction_mode::continuous);
  EXPECT_NEAR(t.duty_cycle, 12.5 / 26.3, 1e-15);
  take_custom_transformer(r, 100e-6, 1.5, t);
  EXPECT_EQ(t.mode, conduction_mode::discontinuous);
}

}  // namespace
}  // namespace qx::flyback
