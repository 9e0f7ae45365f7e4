// The operating point of one design per converter against the hand calculation. Symbols: f =
// 52 kHz, Vs the chip's switch drop (1.1 V step-down chip and boost, 0.8 V flyback), Vd the diode
// drop, L f = L × 52000.

#include <gtest/gtest.h>

#include <cmath>

#include "review/operating_point.hpp"
#include "review/review_designs.hpp"

namespace qx::review {
namespace {

using namespace qx::review::test;

// The hand calculation keeps six or seven significant digits.
void expect_close(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 2e-5 * std::fabs(expected) + 1e-9) << what;
}

const part_stress& stress_of(const operating_point& op, std::string_view part, stress_kind kind) {
  for (const part_stress& s : op.stresses)
    if (s.part == part && s.kind == kind) return s;
  static part_stress none;
  ADD_FAILURE() << "no stress " << part;
  return none;
}

// Buck 25-40 V to 5 V, 0.9 A; L = 330 uH, so L f = 17.16; Cout 440 uF, ESR 0.065 Ohm.
TEST(BuckOperatingPoint, ContinuousAtTheLowestInputFullLoad) {
  operating_point op = compute_operating_point(buck_25_40_to_5v());
  ASSERT_EQ(op.corners.size(), 4u);
  const corner_point& c = op.corners[lowest_full];
  // D = (Vout + Vd) / (Vin − Vs + Vd) = 5.5 / 24.4 = 0.225410.
  // ΔI = (Vin − Vs − Vout) × D / (L f) = 18.9 × 0.225410 / 17.16 = 0.248266 A; 0.9 A > ΔI / 2,
  // so continuous.
  EXPECT_EQ(c.mode, conduction_mode::continuous);
  expect_close(c.duty, 0.225410, "D");
  expect_close(c.inductor_ripple, 0.248266, "ripple");
  // Peak (switch, inductor, diode) = 0.9 + 0.124133 = 1.024133 A.
  expect_close(c.switch_current.peak, 1.024133, "switch peak");
  expect_close(c.inductor.peak, 1.024133, "inductor peak");
  expect_close(c.outputs[0].diode.peak, 1.024133, "diode peak");
  // Switch: average D × 0.9 = 0.202869; rms √(D × (0.81 + ΔI² / 12)) = √(0.225410 × 0.815136)
  // = √0.183741 = 0.428649.
  expect_close(c.switch_current.average, 0.202869, "switch average");
  expect_close(c.switch_current.rms, 0.428649, "switch rms");
  // Inductor rms √0.815136 = 0.902849; diode average (1 − D) × 0.9 = 0.697131,
  // rms √(0.774590 × 0.815136) = 0.794605.
  expect_close(c.inductor.rms, 0.902849, "inductor rms");
  expect_close(c.outputs[0].diode.average, 0.697131, "diode average");
  expect_close(c.outputs[0].diode.rms, 0.794605, "diode rms");
  // Cout carries ΔI / √12 = 0.0716682 A; Cin the switch current less its average:
  // √(0.183741 − 0.202869²) = √0.142585 = 0.377603 A.
  expect_close(c.outputs[0].capacitor.rms, 0.0716682, "Cout rms");
  expect_close(c.input_capacitor.rms, 0.377603, "Cin rms");
  // Their peaks: Cout ΔI / 2 = 0.124133 A; Cin the larger of Ipk − 0.202869 = 0.821264 A
  // (switch on) and 0.202869 A (switch off, the source charging it).
  expect_close(c.outputs[0].capacitor.peak, 0.124133, "Cout peak");
  expect_close(c.input_capacitor.peak, 0.821264, "Cin peak");
  // Ripple ΔI × ESR + ΔI / (8 f C) = 0.0161373 + 0.248266 / 183.04 = 0.0174936 V.
  expect_close(c.outputs[0].ripple, 0.0174936, "ripple");
  // The open switch stands Vin + Vd = 25.5 V, the diode Vin − Vs = 23.9 V.
  expect_close(c.switch_voltage, 25.5, "switch voltage");
  expect_close(c.outputs[0].diode_reverse_voltage, 23.9, "diode voltage");
  // A fixed 5 V regulator: no divider error.
  EXPECT_DOUBLE_EQ(op.regulated_voltage, 5);
  EXPECT_DOUBLE_EQ(op.divider_error, 0);
}

TEST(BuckOperatingPoint, DiscontinuousAtATenthOfTheLoad) {
  operating_point op = compute_operating_point(buck_25_40_to_5v());
  const corner_point& c = op.corners[lowest_minimum];
  // 0.09 A < ΔI / 2 = 0.124 A: discontinuous. With a = Vin − Vs − Vout = 18.9 and
  // b = Vout + Vd = 5.5: D = √(2 L f I b / (a (a + b))) = √(16.9884 / 461.16) = 0.191933,
  // Ipk = a D / (L f) = 0.211395 A, D2 = a D / b = 0.659553.
  EXPECT_EQ(c.load, load_level::minimum);
  EXPECT_EQ(c.outputs[0].load_current, 0.09);
  EXPECT_EQ(c.mode, conduction_mode::discontinuous);
  expect_close(c.duty, 0.191933, "D");
  expect_close(c.diode_duty, 0.659553, "D2");
  expect_close(c.inductor.peak, 0.211395, "peak");
  // The inductor's triangle averages Ipk × (D + D2) / 2 = the load.
  expect_close(c.inductor.average, 0.09, "inductor average");
  // Switch rms Ipk √(D / 3) = 0.211395 × 0.252939 = 0.0534700 A.
  expect_close(c.switch_current.rms, 0.0534700, "switch rms");
}

TEST(BuckOperatingPoint, HighestInputGivesTheLargestPeak) {
  operating_point op = compute_operating_point(buck_25_40_to_5v());
  const corner_point& c = op.corners[highest_full];
  // D = 5.5 / 39.4 = 0.139594; ΔI = 33.9 × 0.139594 / 17.16 = 0.275771; Ipk = 1.037886 A.
  expect_close(c.duty, 0.139594, "D");
  expect_close(c.switch_current.peak, 1.037886, "peak");
  const part_stress& l = stress_of(op, "L", stress_kind::peak_current);
  EXPECT_EQ(l.corner, highest_full);
  expect_close(l.value, 1.037886, "L stress");
  ASSERT_TRUE(l.rating.has_value());
  EXPECT_EQ(*l.rating, 1.1);
  // The diode stands at most 40 − 1.1 = 38.9 V against its 40 V.
  expect_close(stress_of(op, "D1", stress_kind::voltage).value, 38.9, "D1 voltage");
  EXPECT_EQ(op.switch_current_limit, 1.3);
}

// Boost 8-10 V to 12 V, 0.25 A (0.05 A minimum); L = 470 uH; Cout 1 mF, ESR 0.028 Ohm.
TEST(BoostOperatingPoint, ContinuousAtTheLowestInputFullLoad) {
  operating_point op = compute_operating_point(boost_8_10_to_12v());
  const corner_point& c = op.corners[lowest_full];
  // D = (Vout + Vd − Vin) / (Vout + Vd − Vs) = 4.5 / 11.4 = 0.394737.
  // IL = I / (1 − D) = 0.25 / 0.605263 = 0.413043 A; ΔI = (Vin − Vs) D / (L f)
  // = 6.9 × 0.394737 / 24.44 = 0.111444 A; continuous.
  EXPECT_EQ(c.mode, conduction_mode::continuous);
  expect_close(c.duty, 0.394737, "D");
  expect_close(c.inductor.average, 0.413043, "IL");
  expect_close(c.inductor_ripple, 0.111444, "ripple");
  expect_close(c.switch_current.peak, 0.468765, "peak");
  // Switch: average D × IL = 0.163043, rms √(D (IL² + ΔI² / 12)) = √(0.394737 × 0.171640)
  // = 0.260294. Diode: average the load 0.25, rms √(0.605263 × 0.171640) = 0.322316.
  expect_close(c.switch_current.average, 0.163043, "switch average");
  expect_close(c.switch_current.rms, 0.260294, "switch rms");
  expect_close(c.outputs[0].diode.average, 0.25, "diode average");
  expect_close(c.outputs[0].diode.rms, 0.322316, "diode rms");
  // Cout takes the diode current less the load: √(0.103887 − 0.0625) = 0.203438 A; Cin the
  // inductor ripple, ΔI / √12 = 0.0321710 A.
  expect_close(c.outputs[0].capacitor.rms, 0.203438, "Cout rms");
  expect_close(c.input_capacitor.rms, 0.0321710, "Cin rms");
  // Peaks: Cout gives the whole 0.25 A load while the switch is on (more than Ipk − 0.25
  // = 0.218765 A into it); Cin ΔI / 2 = 0.0557220 A.
  expect_close(c.outputs[0].capacitor.peak, 0.25, "Cout peak");
  expect_close(c.input_capacitor.peak, 0.0557220, "Cin peak");
  // Ripple: the ESR step Ipk × ESR = 0.0131254 and, the valley 0.357321 A staying above the
  // load, I × D / (f C) = 0.0986842 / 52 = 0.00189777: 0.0150232 V.
  expect_close(c.outputs[0].ripple, 0.0150232, "ripple");
  // Switch Vout + Vd = 12.5 V, diode Vout − Vs = 10.9 V.
  expect_close(c.switch_voltage, 12.5, "switch voltage");
  expect_close(c.outputs[0].diode_reverse_voltage, 10.9, "diode voltage");
  EXPECT_EQ(op.switch_current_limit, 3.1);
}

TEST(BoostOperatingPoint, DiscontinuousAtALightLoad) {
  built_design d = boost_8_10_to_12v();
  d.outputs[0].ilmin = 0.02;
  operating_point op = compute_operating_point(d);
  const corner_point& c = op.corners[lowest_minimum];
  // IL would be 0.02 / 0.605263 = 0.0330 A, below ΔI / 2 = 0.0557 A: discontinuous. With
  // a = Vin − Vs = 6.9 and b = Vout + Vd − Vin = 4.5: D = √(2 L f I b) / a
  // = √(2 × 24.44 × 0.02 × 4.5) / 6.9 = 2.097427 / 6.9 = 0.303975; Ipk = a D / (L f)
  // = 0.0858204 A; D2 = a D / b = 0.466095; the diode averages Ipk D2 / 2 = 0.02 A.
  EXPECT_EQ(c.mode, conduction_mode::discontinuous);
  expect_close(c.duty, 0.303975, "D");
  expect_close(c.switch_current.peak, 0.0858204, "peak");
  expect_close(c.diode_duty, 0.466095, "D2");
  expect_close(c.outputs[0].diode.average, 0.02, "diode average");
}

TEST(BoostOperatingPoint, NoLoadDoesNotSwitch) {
  // An operating point without load draws nothing, and nothing is divided by zero.
  const built_design d = boost_35_12_to_30v();
  for (double vin : {3.5, 12.0}) {
    const corner_point c = corner_at(d, 30, vin, {0.0});
    EXPECT_TRUE(c.regulates);
    EXPECT_EQ(c.mode, conduction_mode::discontinuous);
    EXPECT_EQ(c.duty, 0);
    EXPECT_EQ(c.switch_current.peak, 0);
    EXPECT_EQ(c.outputs[0].ripple, 0);
  }
}

TEST(BoostOperatingPoint, NoGuaranteedMinimumLoadIsATenthOfFullLoad) {
  // Ilmin = 0 guarantees no load: the light corners take a tenth of the 0.1 A, as the circuit
  // simulation's do.
  operating_point op = compute_operating_point(boost_35_12_to_30v());
  for (std::size_t i : {lowest_minimum, highest_minimum}) {
    const corner_point& c = op.corners[i];
    EXPECT_TRUE(c.regulates);
    EXPECT_DOUBLE_EQ(c.outputs[0].load_current, 0.01);
    EXPECT_GT(c.switch_current.peak, 0);
    // The diode carries the load on average.
    EXPECT_NEAR(c.outputs[0].diode.average, 0.01, 1e-12);
  }
}

// Buck-boost 5-10 V to -12 V, 0.15 A; L = 39 uH, so L f = 2.028; Cout a stand-in of 453.63 uF
// taken at its 88.633 mOhm ESR ceiling.
TEST(BuckBoostOperatingPoint, TheChosenInductorRunsDiscontinuous) {
  operating_point op = compute_operating_point(buckboost_5_10_to_minus_12v());
  const corner_point& c = op.corners[lowest_full];
  // Continuous would need D = (|Vout| + Vd) / (Vin − Vs + |Vout| + Vd) = 12.5 / 16.4 = 0.762195,
  // IL = 0.15 / 0.237805 = 0.630769 A, but ΔI / 2 = 3.9 × 0.762195 / 2.028 / 2 = 0.733 A:
  // discontinuous. With a = Vin − Vs = 3.9, b = 12.5: D = √(2 L f I b) / a = √7.605 / 3.9
  // = 0.707107; Ipk = a D / (L f) = 1.359821 A; D2 = a D / b = 0.220617.
  EXPECT_EQ(c.mode, conduction_mode::discontinuous);
  expect_close(c.duty, 0.707107, "D");
  expect_close(c.diode_duty, 0.220617, "D2");
  expect_close(c.switch_current.peak, 1.359821, "peak");
  // Switch average Ipk D / 2 = 0.480769, rms Ipk √(D / 3) = 0.660182. Diode rms
  // Ipk √(D2 / 3) = 0.368757; Cout √(0.135982 − 0.0225) = 0.336871 A, peaking at Ipk − I
  // = 1.209821 A when the diode starts.
  expect_close(c.switch_current.average, 0.480769, "switch average");
  expect_close(c.switch_current.rms, 0.660182, "switch rms");
  expect_close(c.outputs[0].diode.rms, 0.368757, "diode rms");
  expect_close(c.outputs[0].capacitor.rms, 0.336871, "Cout rms");
  expect_close(c.outputs[0].capacitor.peak, 1.209821, "Cout peak");
  // Ripple: ESR step 1.359821 × 0.088633 = 0.120525 V; the charge the diode delivers above the
  // load, D2 T (Ipk − I)² / (2 Ipk) = 4.24263e-6 × 1.463667 / 2.719641 = 2.28329e-6 C, over
  // 453.634 uF is 0.00503339 V: 0.125559 V.
  expect_close(c.outputs[0].ripple, 0.125559, "ripple");
  // Switch Vin + |Vout| + Vd = 17.5 V; diode Vin − Vs + |Vout| = 15.9 V.
  expect_close(c.switch_voltage, 17.5, "switch voltage");
  expect_close(c.outputs[0].diode_reverse_voltage, 15.9, "diode voltage");
  // Discontinuous, the peak does not depend on the input: 1.359821 A at 10 V as well.
  expect_close(op.corners[highest_full].switch_current.peak, 1.359821, "peak at 10 V");
  // The output as the design states it: below ground.
  EXPECT_EQ(op.regulated_voltage, -12);
  EXPECT_EQ(c.outputs[0].voltage, -12);
  EXPECT_EQ(op.divider_error, 0);
}

// Flyback 10-15 V to 24 V 0.2 A (fast diode) and 5 V 0.5 A; N1 = 1.2, N2 = 0.266129,
// Lp = 497.749 uH, so Lp f = 25.88296; R1 37.4 K, R2 2 K.
TEST(FlybackOperatingPoint, TwoOutputsAtTheLowestInputFullLoad) {
  operating_point op = compute_operating_point(flyback_24v_and_5v());
  // Output 1 from the divider: 1.235 × (1 + 18.7) = 24.3295 V, +1.3729 %. Output 2 with the
  // same volts per turn: (24.3295 + 0.8) × 0.266129 / 1.2 − 0.5 = 5.073075 V.
  expect_close(op.regulated_voltage, 24.3295, "Vout1");
  expect_close(op.divider_error, 0.0137292, "error");
  const corner_point& c = op.corners[lowest_full];
  expect_close(c.outputs[0].voltage, 24.3295, "output 1");
  expect_close(c.outputs[1].voltage, 5.073075, "output 2");
  // Referred to the primary: Vr = 25.1295 / 1.2 = 20.94125 V, D = Vr / (Vin − Vs + Vr)
  // = 20.94125 / 30.14125 = 0.694770; referred load 0.2 × 1.2 + 0.5 × 0.266129 = 0.373065 A,
  // Im = 0.373065 / 0.305230 = 1.222242 A, ΔIm = 9.2 × 0.694770 / 25.88296 = 0.246954 A:
  // continuous.
  EXPECT_EQ(c.mode, conduction_mode::continuous);
  expect_close(c.duty, 0.694770, "D");
  expect_close(c.inductor_ripple, 0.246954, "ripple");
  // Primary (switch) peak 1.222242 + 0.123477 = 1.345719 A, average D × Im = 0.849178 A,
  // rms √(D (Im² + ΔIm² / 12)) = 1.020506 A; Cin √(1.041433 − 0.721099) = 0.565976 A.
  expect_close(c.switch_current.peak, 1.345719, "switch peak");
  expect_close(c.inductor.peak, 1.345719, "primary peak");
  expect_close(c.switch_current.average, 0.849178, "switch average");
  expect_close(c.switch_current.rms, 1.020506, "switch rms");
  expect_close(c.input_capacitor.rms, 0.565976, "Cin rms");
  // Each secondary takes its load's share of the referred current over its turns ratio:
  // output 1 0.24 / 0.373065 / 1.2 = 0.536100, output 2 0.133065 / 0.373065 / 0.266129
  // = 1.340251. Secondary 1: peak 0.721440 A, rms 0.362622 A, average 0.2 A; secondary 2: peak
  // 1.803601 A, rms 0.906555 A, average 0.5 A.
  expect_close(c.outputs[0].diode.peak, 0.721440, "secondary 1 peak");
  expect_close(c.outputs[0].diode.rms, 0.362622, "secondary 1 rms");
  expect_close(c.outputs[0].diode.average, 0.2, "secondary 1 average");
  expect_close(c.outputs[1].diode.peak, 1.803601, "secondary 2 peak");
  expect_close(c.outputs[1].diode.rms, 0.906555, "secondary 2 rms");
  expect_close(c.outputs[1].diode.average, 0.5, "secondary 2 average");
  // Cout1 √(0.362622² − 0.04) = 0.302481 A; Cout2 √(0.906555² − 0.25) = 0.756202 A.
  expect_close(c.outputs[0].capacitor.rms, 0.302481, "Cout1 rms");
  expect_close(c.outputs[1].capacitor.rms, 0.756202, "Cout2 rms");
  // Cout2's peak 1.803601 − 0.5 = 1.303601 A.
  expect_close(c.outputs[1].capacitor.peak, 1.303601, "Cout2 peak");
  // Ripple 1: 0.721440 × 0.056 + 0.2 × 0.694770 / (f × 220 uF) = 0.0404007 + 0.0121463
  // = 0.0525470 V (the secondary's valley 0.589 A stays above the load).
  expect_close(c.outputs[0].ripple, 0.0525470, "ripple 1");
  // Reverse voltages Vout_i + (Vin − Vs) N_i: 24.3295 + 11.04 = 35.3695 V and
  // 5.073075 + 2.448387 = 7.521462 V; the switch Vin + Vr = 30.94125 V.
  expect_close(c.outputs[0].diode_reverse_voltage, 35.3695, "diode 1 voltage");
  expect_close(c.outputs[1].diode_reverse_voltage, 7.521462, "diode 2 voltage");
  expect_close(c.switch_voltage, 30.94125, "switch voltage");
  // The continuous transformer check's limit.
  EXPECT_EQ(op.switch_current_limit, 3.1);
}

TEST(FlybackOperatingPoint, DiscontinuousDesignKeepsTheWarmOrColdLimit) {
  built_design d = flyback_12v_discontinuous();
  EXPECT_EQ(compute_operating_point(d).switch_current_limit, 3.5);
  d.tamin = -10;
  EXPECT_EQ(compute_operating_point(d).switch_current_limit, 3.0);
}

TEST(OperatingPoint, StressesFollowTheComponentColumn) {
  auto parts = [](const built_design& d) {
    std::vector<std::string> names;
    for (const part_stress& s : compute_operating_point(d).stresses)
      if (names.empty() || names.back() != s.part) names.push_back(s.part);
    return names;
  };
  EXPECT_EQ(parts(buck_25_40_to_5v()), (std::vector<std::string>{"Cout", "Cin", "L", "D1", "U1"}));
  EXPECT_EQ(parts(flyback_24v_and_5v()),
            (std::vector<std::string>{"Cout1", "Diode1", "Cout2", "Diode2", "Cin", "Cin2", "U1"}));
}

TEST(OperatingPoint, AnOutputTheInputCannotReachIsNoOperatingPoint) {
  // A buck whose lowest input is below Vout + Vs: no duty cycle makes the output there.
  built_design d = buck_25_40_to_5v();
  d.vinmin = 6;
  operating_point op = compute_operating_point(d);
  EXPECT_FALSE(op.corners[lowest_full].regulates);
  EXPECT_EQ(op.corners[lowest_full].switch_current.peak, 0);
  EXPECT_TRUE(op.corners[highest_full].regulates);
  // The stresses come from the corners that regulate.
  EXPECT_EQ(stress_of(op, "L", stress_kind::peak_current).corner, highest_full);
}

TEST(OperatingPoint, LoadsAtFullAndMinimumLoad) {
  EXPECT_EQ(load_currents(buck_25_40_to_5v(), load_level::minimum), (std::vector<double>{0.09}));
  EXPECT_EQ(load_currents(boost_8_10_to_12v(), load_level::minimum), (std::vector<double>{0.05}));
  // Output 2 guarantees no minimum load (Ilmin 0): a tenth of its 0.5 A.
  EXPECT_EQ(load_currents(flyback_24v_and_5v(), load_level::minimum),
            (std::vector<double>{0.02, 0.05}));
  EXPECT_EQ(load_currents(flyback_24v_and_5v(), load_level::full), (std::vector<double>{0.2, 0.5}));
}

TEST(OperatingPoint, ObstaclesInsteadOfDivisionByZero) {
  built_design d = buck_25_40_to_5v();
  EXPECT_EQ(review_obstacle(d), "");
  d.inductor.inductance = 0;
  EXPECT_EQ(review_obstacle(d), "L has no inductance");
  d = buck_25_40_to_5v();
  d.outputs[0].output_capacitor.capacitance = std::nan("");
  EXPECT_EQ(review_obstacle(d), "Cout has no capacitance");
  d = buckboost_5_10_to_minus_12v();
  d.outputs[0].vout = 12;
  EXPECT_EQ(review_obstacle(d), "the regulated output has the wrong sign for the converter");
  d = flyback_24v_and_5v();
  d.outputs[1].turns_ratio = 0;
  EXPECT_EQ(review_obstacle(d), "output 2 has no turns ratio");
  d = flyback_24v_and_5v();
  d.divider.r2 = 0;
  EXPECT_EQ(review_obstacle(d), "the feedback divider has no resistance");
  d.outputs.clear();
  EXPECT_EQ(review_obstacle(d), "the number of outputs does not fit the converter");
}

}  // namespace
}  // namespace qx::review
