// The loop measurement where the answer is known: a linear loop whose gain is worked out by hand,
// measured by the same code that measures a converter's; the switched measurement of each
// converter against its averaged model; the averaged model of the voltage-mode buck against the
// loop analysis, which models it the same way; and the same design simulated twice alike.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "simulation/averaged_model.hpp"
#include "simulation/designs.hpp"
#include "simulation/findings.hpp"
#include "simulation/netlist.hpp"
#include "simulation/ngspice_engine.hpp"
#include "simulation/simulation.hpp"
#include "simulation/tone_measurement.hpp"

namespace qx::simulation {
namespace {

#define SKIP_WITHOUT_SIMULATOR()                                             \
  do {                                                                       \
    std::string why;                                                         \
    if (!simulator_available(&why)) GTEST_SKIP() << "no simulator: " << why; \
  } while (false)

constexpr double pi = 3.14159265358979323846;
constexpr double period = 1 / 52000.0;

// A transconductance of 10 mS into 10 kOhm || 159.155 nF (a gain of 100 with a pole at 100 Hz),
// buffered into 1 kOhm and 79.577 nF (a pole at 2 kHz), buffered to the low-impedance output;
// the loop closed from the output through the injection to the amplifier's input against a
// 1 V reference. Its loop gain, −y / x with x the amplifier's side of the injection:
//   T(f) = 100 / ((1 + j f / 100) (1 + j f / 2000)).
// |T| = 1 where f² (1 + f² / 100²)(1 + f² / 2000²) / f² ... solved: (1 + u / 1e4)(1 + u / 4e6)
// = 1e4 with u = f², u = 1.8085e7, f = 4252.6 Hz (checked: (1 + 1808.5)(1 + 4.5213) = 9993 ≈
// 1e4 to the rounding of u); the phase there −atan(42.526) − atan(2.1263) = −88.653 − 64.813
// = −153.466 degrees: a margin of 26.53 degrees.
std::complex<double> linear_gain(double f) {
  const std::complex<double> j(0, 1);
  return 100.0 / ((1.0 + j * f / 100.0) * (1.0 + j * f / 2000.0));
}

std::string linear_deck(const loop_injection& injection) {
  return "* a linear loop of known gain\n"
         "Vreference reference 0 DC 1\n" +
         injection_source("sense", "out", injection) +
         "\n"
         "Gamplifier 0 first reference sense 0.01\n"
         "Rfirst first 0 10k\n"
         "Cfirst first 0 159.155n ic=0.990099\n"
         "Ebuffer buffered 0 first 0 1\n"
         "Rsecond buffered second 1k\n"
         "Csecond second 0 79.5775n ic=0.990099\n"
         "Eoutput out 0 second 0 1\n"
         ".tran 3.846154e-07 0.2 0 3.846154e-07 uic\n"
         ".end\n";
}

TEST(LinearLoop, MeasuredWithinHalfADecibelAndTwoDegreesOfItsKnownGain) {
  SKIP_WITHOUT_SIMULATOR();
  // The converters' eight tones around the 4.25 kHz crossover, in the converters' two runs: the
  // base's period 40 of the 52 kHz periods (the least that keeps the highest tone at a quarter
  // of 52 kHz), its odd multiples 1, 3, 5, 7, 9 and twice its 1, 3, 5, each run's tones in it at
  // once and fitted over windows of two periods of the base.
  struct group {
    int base_cycles;
    std::vector<int> harmonics;
  };
  std::vector<loop_point> measured;
  for (const group& g : {group{40, {1, 3, 5, 7, 9}}, group{20, {1, 3, 5}}}) {
    loop_injection injection;
    injection.ramp_time = 3 / (2 * pi * 4252.6);
    std::vector<double> frequencies;
    for (int h : g.harmonics) {
      double f = h / (g.base_cycles * period);
      frequencies.push_back(f);
      injection.tones.push_back({f, 0.01, 0.7 * h});
    }
    tone_reading r = measure_tones(linear_deck(injection), {"sense", "out", "", {}}, frequencies,
                                   period, 80, injection.ramp_time, 1, period / 50, {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.settled);
    ASSERT_EQ(r.gains.size(), frequencies.size());
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
      double f = frequencies[k];
      std::complex<double> expected = linear_gain(f);
      EXPECT_NEAR(20 * std::log10(std::abs(r.gains[k])), 20 * std::log10(std::abs(expected)), 0.5)
          << f;
      EXPECT_NEAR(std::arg(r.gains[k] / expected) * 180 / pi, 0, 2) << f;
      measured.push_back(
          {f, 20 * std::log10(std::abs(r.gains[k])), std::arg(r.gains[k]) * 180 / pi});
    }
  }
  std::sort(measured.begin(), measured.end(),
            [](const loop_point& a, const loop_point& b) { return a.frequency < b.frequency; });
  std::optional<crossover_point> x = find_crossover(measured);
  ASSERT_TRUE(x);
  // Read between the tones at 3.9 and 6.5 kHz.
  EXPECT_NEAR(x->frequency, 4252.6, 0.05 * 4252.6);
  EXPECT_NEAR(x->phase_margin, 26.53, 2);
}

struct agreement_case {
  test::design_fixture (*design)();
  const char* name;
};

class AveragedModel : public ::testing::TestWithParam<agreement_case> {};

// The switched loop, measured and checked, crosses over with a margin within 5 degrees of the
// averaged (PWM-switch) model's, which the small-signal analysis gives directly.
TEST_P(AveragedModel, AgreesWithTheSwitchedMeasurementWithinFiveDegrees) {
  SKIP_WITHOUT_SIMULATOR();
  test::design_fixture f = GetParam().design();
  simulation_options o;
  o.measure_start_up = false;
  o.analysed_crossover_hz = f.expected.crossover_hz;
  simulation_result r = simulate(f.circuit, o);
  ASSERT_EQ(r.status, simulation_status::completed) << r.message;
  const loop_result& loop = r.loop;
  ASSERT_TRUE(loop.averaged.computed) << loop.averaged.message;
  ASSERT_TRUE(loop.averaged.phase_margin_deg);
  ASSERT_TRUE(loop.measured) << loop.message;
  ASSERT_TRUE(loop.phase_margin_deg) << loop.message;
  EXPECT_NEAR(*loop.phase_margin_deg, *loop.averaged.phase_margin_deg, 5) << f.name;
  EXPECT_NEAR(*loop.crossover_hz, *loop.averaged.crossover_hz, 0.2 * *loop.averaged.crossover_hz);
  // At least 8 tones over a decade around the crossover, every one checked at two amplitudes.
  ASSERT_GE(loop.tones.size(), 8u);
  EXPECT_GE(loop.tones.back().gain.frequency / loop.tones.front().gain.frequency, 9.0);
  EXPECT_LT(loop.tones.front().gain.frequency, *loop.crossover_hz);
  EXPECT_GT(loop.tones.back().gain.frequency, *loop.crossover_hz);
  for (const tone_measurement& t : loop.tones) {
    EXPECT_TRUE(t.settled) << t.gain.frequency;
    EXPECT_NEAR(t.gain.magnitude_db, t.second.magnitude_db, 1) << t.gain.frequency;
  }
}

INSTANTIATE_TEST_SUITE_P(EachConverter, AveragedModel,
                         ::testing::Values(agreement_case{test::buck_12_15_to_5, "Buck"},
                                           agreement_case{test::boost_5_9_to_12, "Boost"},
                                           agreement_case{test::buckboost_10_20_to_minus_12,
                                                          "DiscontinuousBuckBoost"},
                                           agreement_case{test::flyback_10_15_to_5, "Flyback"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AveragedModel, OfTheVoltageModeBuckMatchesTheLoopAnalysis) {
  SKIP_WITHOUT_SIMULATOR();
  // The buck's loop analysis takes the same amplifier (K with its 15 kHz pole), the modulator
  // gain Vin F / 0.8 and the LC filter with its ESR zero: its averaged model must give the same
  // margin (to a degree: the analysis has no integrator, no winding or diode resistance).
  for (test::design_fixture (*design)() : {test::buck_12_15_to_5, test::buck_15_24_to_5,
                                           test::buck_10_14_to_5, test::buck_28_40_to_24}) {
    test::design_fixture f = design();
    averaged_loop a = averaged_loop_gain(
        f.circuit, standard_corners(f.circuit)[loop_corner_index(f.circuit.kind)]);
    ASSERT_TRUE(a.computed) << f.name << ": " << a.message;
    ASSERT_TRUE(a.phase_margin_deg) << f.name;
    EXPECT_NEAR(*a.phase_margin_deg, *f.expected.phase_margin_deg, 1) << f.name;
    EXPECT_NEAR(*a.crossover_hz, *f.expected.crossover_hz, 0.05 * *f.expected.crossover_hz)
        << f.name;
  }
}

TEST(AveragedModel, OfTheCurrentModeConvertersMatchesTheLoopAnalysis) {
  // The step-up chip's rules take the current loop as a pole at 2 fs / (a D′) and the output's
  // pole and gain with m + 1 = 2 + a D′³ / k; the averaged model's peak-current modulator (the
  // chip's ramp Se, the sensed current climbing at Vin / L) has both with a = 1 + 2 Se / Sn. The
  // boost of 5-9 V at Vinmax: Sn = 9 / 364.2 uH = 24711 A/s, Se = 247000 A/s, a = 20.99; the
  // rules' 494000 × 364.2 uH / 9 + 1 is the same 20.99. With the ramp taken at the rules' whole
  // constant instead, the current loop's pole sits at half the frequency and the margin comes
  // out 10 degrees low. The margins agree to 2 degrees; the crossovers to 15 %, because the
  // rules scale the gain by Vin / Vout where the averaged model's operating point has D′ with
  // the switch's and the rectifier's drops (8 % for the 30 V boost at 12 V).
  for (test::design_fixture (*design)() :
       {test::boost_5_9_to_12, test::boost_3v5_12_to_30, test::flyback_10_15_to_5}) {
    test::design_fixture f = design();
    averaged_loop a = averaged_loop_gain(
        f.circuit, standard_corners(f.circuit)[loop_corner_index(f.circuit.kind)]);
    ASSERT_TRUE(a.computed) << f.name << ": " << a.message;
    ASSERT_TRUE(a.phase_margin_deg) << f.name;
    EXPECT_NEAR(*a.phase_margin_deg, *f.expected.phase_margin_deg, 2) << f.name;
    EXPECT_NEAR(*a.crossover_hz, *f.expected.crossover_hz, 0.15 * *f.expected.crossover_hz)
        << f.name;
  }
}

TEST(LoopMeasurement, ANonLinearLoopIsNotMeasuredAndRaisesNoMargin) {
  SKIP_WITHOUT_SIMULATOR();
  // The continuous buck-boost's output ripple (its ESR under the rectifier's current pulses)
  // reaches the modulator through the amplifier's gain of 51: the loop answers a larger tone
  // otherwise than a small one, and its tones are no loop gain to read a margin from.
  test::design_fixture f = test::buckboost_10_15_to_minus_5();
  simulation_options o;
  o.measure_start_up = false;
  simulation_result r = simulate(f.circuit, o);
  ASSERT_EQ(r.status, simulation_status::completed) << r.message;
  EXPECT_FALSE(r.loop.measured);
  EXPECT_FALSE(r.loop.phase_margin_deg);
  EXPECT_NE(r.loop.message.find("not reliable"), std::string::npos) << r.loop.message;
  design_expectation e = f.expected;
  e.phase_margin_deg = 60;  // whatever the analysis said, no margin finding
  for (const finding& x : compare_with_design(r, e))
    EXPECT_NE(x.code, "sim_margin_lower");
}

TEST(Simulation, TheSameDesignSimulatesAlikeEveryTime) {
  SKIP_WITHOUT_SIMULATOR();
  // The boost whose start-up peak once came out differently on two runs: the corners, the
  // start-up and the loop, number for number.
  test::design_fixture f = test::buck_12_15_to_5();
  simulation_options o;
  o.analysed_crossover_hz = f.expected.crossover_hz;
  simulation_result a = simulate(f.circuit, o);
  simulation_result b = simulate(f.circuit, o);
  ASSERT_EQ(a.status, simulation_status::completed) << a.message;
  ASSERT_EQ(a.corners.size(), b.corners.size());
  for (std::size_t i = 0; i < a.corners.size(); ++i) {
    const corner_result& x = a.corners[i];
    const corner_result& y = b.corners[i];
    EXPECT_EQ(x.outputs[0].mean_voltage, y.outputs[0].mean_voltage) << x.label;
    EXPECT_EQ(x.outputs[0].ripple, y.outputs[0].ripple) << x.label;
    EXPECT_EQ(x.switch_peak_current, y.switch_peak_current) << x.label;
    EXPECT_EQ(x.efficiency, y.efficiency) << x.label;
    EXPECT_EQ(x.start_up_peak, y.start_up_peak) << x.label;
    EXPECT_EQ(x.start_up_switch_peak_voltage, y.start_up_switch_peak_voltage) << x.label;
  }
  EXPECT_TRUE(a.corners[a.start_up_corner].start_up_measured);
  EXPECT_EQ(a.loop.phase_margin_deg, b.loop.phase_margin_deg);
  EXPECT_EQ(a.loop.crossover_hz, b.loop.crossover_hz);
}

}  // namespace
}  // namespace qx::simulation
