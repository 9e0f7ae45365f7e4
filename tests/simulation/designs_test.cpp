// The simulation of designs the program makes, against numbers worked out by hand, the findings
// of the review's failing designs and of sound ones, and the simulation's life on a thread of its
// own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "simulation/designs.hpp"
#include "simulation/findings.hpp"
#include "simulation/ngspice_engine.hpp"
#include "simulation/simulation.hpp"

namespace qx::simulation {
namespace {

using ::testing::HasSubstr;

#define SKIP_WITHOUT_SIMULATOR()                                             \
  do {                                                                       \
    std::string why;                                                         \
    if (!simulator_available(&why)) GTEST_SKIP() << "no simulator: " << why; \
  } while (false)

constexpr double frequency = 52000;

// The corners only: no start-up, no loop.
simulation_options corners_only() {
  simulation_options o;
  o.measure_loop = false;
  o.measure_start_up = false;
  return o;
}

// Everything the findings use: the corners and the loop (start-up overshoot has no finding).
simulation_options for_findings(const test::design_fixture& f) {
  simulation_options o;
  o.measure_start_up = false;
  o.analysed_crossover_hz = f.expected.crossover_hz;
  return o;
}

std::vector<std::string> codes(const qx::findings& list) {
  std::vector<std::string> out;
  for (const finding& f : list)
    out.push_back(f.code);
  return out;
}

std::string describe(const qx::findings& list) {
  std::string text;
  for (const finding& f : list)
    text += f.code + ": " + f.text + "\n";
  return text;
}

// The 12-15 V to 5 V buck, simulated once for the tests that read its corners.
class BuckCorners : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!simulator_available(&why)) return;
    result_ = new simulation_result(simulate(test::buck_12_15_to_5().circuit, corners_only()));
  }
  static void TearDownTestSuite() {
    delete result_;
    result_ = nullptr;
  }
  void SetUp() override {
    if (!result_) GTEST_SKIP() << "no simulator";
    ASSERT_EQ(result_->status, simulation_status::completed) << result_->message;
  }
  static simulation_result* result_;
};
simulation_result* BuckCorners::result_ = nullptr;

TEST_F(BuckCorners, ContinuousOutputWithinOnePercentOfNominal) {
  for (const corner_result& r : result_->corners) {
    EXPECT_EQ(r.status, corner_status::measured) << r.label;
    EXPECT_NEAR(r.outputs[0].mean_voltage, 5.0, 0.05) << r.label;
    EXPECT_TRUE(r.in_regulation) << r.label;
  }
}

TEST_F(BuckCorners, RippleWithinAQuarterOfTheRippleFormula) {
  // Ripple = ΔI × √(ESR² + (1 / (8 f C))²), ΔI = (Vin − 1.1 − Vout) × D / (L f) and
  // D = (Vout + Vd) / (Vin − 1.1 + Vd). 1 / (8 × 52000 × 330e-6) = 7.284 mOhm beside the 0.16 Ohm
  // ESR: √(0.0256 + 5.3e-5) = 0.16017 Ohm.
  //   12 V: D = 5.5 / 11.4 = 0.48246, ΔI = 5.9 × 0.48246 / 24.44 = 0.11647 A → 18.65 mV.
  //   15 V: D = 5.5 / 14.4 = 0.38194, ΔI = 8.9 × 0.38194 / 24.44 = 0.13909 A → 22.28 mV.
  const double expected[] = {18.65e-3, 22.28e-3};
  const corner_result* full[] = {&result_->corners[0], &result_->corners[2]};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(full[i]->mode, conduction_mode::continuous) << full[i]->label;
    EXPECT_NEAR(full[i]->outputs[0].ripple, expected[i], 0.25 * expected[i]) << full[i]->label;
  }
}

TEST_F(BuckCorners, ConductionModeOnEitherSideOfTheBoundary) {
  // At 12 V the inductor's current runs dry below half its ripple, ΔI / 2 = 0.0582 A: continuous
  // at the 0.5 A full load, discontinuous at the 0.05 A minimum load.
  EXPECT_EQ(result_->corners[0].mode, conduction_mode::continuous);
  EXPECT_EQ(result_->corners[1].mode, conduction_mode::discontinuous);
  // The same at 15 V, where the boundary is 0.0695 A.
  EXPECT_EQ(result_->corners[2].mode, conduction_mode::continuous);
  EXPECT_EQ(result_->corners[3].mode, conduction_mode::discontinuous);
}

TEST_F(BuckCorners, PeaksEfficiencyAndDutyCycle) {
  const corner_result& r = result_->corners[2];
  // Peak: the load plus half the ripple, 0.5 + 0.0695 = 0.5695 A, in switch, inductor and diode.
  EXPECT_NEAR(r.switch_peak_current, 0.5695, 0.02);
  EXPECT_NEAR(r.inductor_peak_current, 0.5695, 0.02);
  EXPECT_NEAR(r.outputs[0].diode_peak_current, 0.5695, 0.02);
  EXPECT_NEAR(r.duty_cycle, 0.382, 0.01);
  // Losses: the 1.1 V switch drop for D of the load current, the 0.5 V diode for the rest:
  // 2.5 W / (2.5 + 1.1 × 0.5 × 0.382 + 0.5 × 0.5 × 0.618) = 2.5 / 2.865 = 0.873.
  EXPECT_NEAR(r.efficiency, 0.873, 0.01);
  EXPECT_FALSE(r.current_limited);
}

TEST_F(BuckCorners, AFewCyclesForTheWaveformPicture) {
  for (const corner_result& r : result_->corners) {
    const corner_waveform& w = r.waveform;
    ASSERT_EQ(w.time_s.size(), 401u) << r.label;
    ASSERT_EQ(w.inductor_current.size(), 401u);
    ASSERT_EQ(w.switch_voltage.size(), 401u);
    ASSERT_EQ(w.output_voltage.size(), 401u);
    EXPECT_NEAR(w.time_s.back(), 4 / frequency, 1e-9);  // four switching cycles
    double highest = *std::max_element(w.switch_voltage.begin(), w.switch_voltage.end());
    double lowest = *std::min_element(w.switch_voltage.begin(), w.switch_voltage.end());
    // The switch node swings from the input less the switch drop down to the diode's drop.
    EXPECT_NEAR(highest, r.corner.vin - 1.1, 0.2) << r.label;
    EXPECT_NEAR(lowest, -0.5, 0.15) << r.label;
  }
}

TEST(Simulation, BoostSwitchPeakWithinTenPercentOfTheFormula) {
  SKIP_WITHOUT_SIMULATOR();
  // 5 V → 12 V at 0.3 A, 364.22 uH: D = (12 + 0.5 − 5) / (12 + 0.5 − 1.1) = 0.65789;
  // Iin = 0.3 / (1 − D) = 0.87692 A; ΔI = (5 − 1.1) × D / (L × 52000) = 0.13546 A;
  // peak Iin + ΔI / 2 = 0.94465 A.
  simulation_result r = simulate(test::boost_5_9_to_12().circuit, corners_only());
  ASSERT_EQ(r.status, simulation_status::completed) << r.message;
  EXPECT_NEAR(r.corners[0].switch_peak_current, 0.94465, 0.094465);
  EXPECT_EQ(r.corners[0].mode, conduction_mode::continuous);
  EXPECT_NEAR(r.corners[0].outputs[0].mean_voltage, 12, 0.12);
}

TEST(Simulation, FlybackClampVoltageAsTheLeakageEnergyGivesIt) {
  SKIP_WITHOUT_SIMULATOR();
  // The clamp at rest, worked out from the simulated switch peak Ipk and output Vo: the leakage
  // Llk = Lp (1 − k²) = 630.68 uH × (1 − 0.99²) = 12.55 uH keeps Ipk as the switch opens and
  // falls at (Vc − Vr) / Llk into Cs while the secondary takes over (Vr = (Vo + 0.5 V) / 0.3
  // reflected), so the clamp takes E = ½ Llk Ipk² × Vc / (Vc − Vr) a cycle, Vc its voltage then;
  // between the pulses Rs empties Cs by e^(−T / (Rs Cs)), T = 19.23 us, Rs Cs = 61.71 us. At
  // rest Vp² (1 − e^(−2T / (Rs Cs))) = 2 E / Cs, Vp the clamp's peak; the pulse lifts it from
  // Vp e^(−T / (Rs Cs)) to Vp, so Vc is about their mean. The switch holds off Vin + Vp and the
  // clamp diode's drop (its model: 2.5 nA, n = 1.75, 1.75 × 25.85 mV × ln(Ipk / 2.5 nA)).
  // E.g. at 10 V and full load the simulation gives Ipk 1.126 A and Vr 18.52 V: ½ Llk Ipk² =
  // 7.96 uJ, e^(−T / (Rs Cs)) = 0.7323; Vp = 44.67 V gives Vc = 38.69 V, E = 7.96 uJ × 38.69 /
  // 20.17 = 15.27 uJ and back Vp² = 2 × 15.27 uJ / (33 nF × 0.4637) = (44.67 V)²; the diode
  // 0.90 V: the switch 10 + 44.67 + 0.90 = 55.57 V (the simulation: 54.30 V). Within 5 %: Vc
  // moves while the pulse lasts, and the diode's drop is taken at the peak current.
  test::design_fixture f = test::flyback_10_15_to_5();
  simulation_result r = simulate(f.circuit, corners_only());
  ASSERT_EQ(r.status, simulation_status::completed) << r.message;
  const double lp = f.circuit.transformer.primary_inductance, k = f.circuit.transformer.coupling;
  const double leakage = lp * (1 - k * k);
  const double rs = f.circuit.snubber.resistance, cs = f.circuit.snubber.capacitance;
  const double decay = std::exp(-1 / (frequency * rs * cs));
  int checked = 0;
  for (const corner_result& c : r.corners) {
    if (c.status != corner_status::measured || c.corner.load != load_level::full) continue;
    const double ipk = c.switch_peak_current;
    const double reflected = (c.outputs[0].mean_voltage + 0.5) / 0.3;
    double peak = 2 * reflected;
    for (int i = 0; i < 50; ++i) {
      const double during = peak * (1 + decay) / 2;
      const double energy = 0.5 * leakage * ipk * ipk * during / (during - reflected);
      peak = std::sqrt(2 * energy / (cs * (1 - decay * decay)));
    }
    const double diode = 1.75 * 0.025852 * std::log(ipk / 2.5e-9);
    EXPECT_NEAR(c.switch_peak_voltage, c.corner.vin + peak + diode,
                0.05 * (c.corner.vin + peak + diode))
        << c.label << ": Ipk " << ipk << " A, Vr " << reflected << " V, Vp " << peak << " V";
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

struct failing_case {
  test::design_fixture (*design)();
  const char* code;
};

class FailingDesign : public ::testing::TestWithParam<failing_case> {};

TEST_P(FailingDesign, RaisesItsFinding) {
  SKIP_WITHOUT_SIMULATOR();
  test::design_fixture f = GetParam().design();
  // Their findings come from the corners; the loop is not needed for them.
  simulation_result r = simulate(f.circuit, corners_only());
  ASSERT_NE(r.status, simulation_status::timed_out);
  qx::findings found = compare_with_design(r, f.expected);
  std::vector<std::string> c = codes(found);
  EXPECT_NE(std::find(c.begin(), c.end(), GetParam().code), c.end()) << describe(found);
}

INSTANTIATE_TEST_SUITE_P(
    OfTheReview, FailingDesign,
    ::testing::Values(
        // 28 V needs a duty cycle of 0.906 against the chip's 0.9: the output drops out.
        failing_case{test::buck_28_40_to_24, "sim_no_regulation"},
        // 3.5 V needs 0.918.
        failing_case{test::boost_3v5_12_to_30, "sim_no_regulation"},
        // 33 uH against a 43.5 uH limit: the switch would peak at 1.48 A against 1.3 A.
        failing_case{test::buckboost_5_10_to_minus_12, "sim_peak_over_limit"}),
    [](const auto& info) {
      return std::string(info.index == 0 ? "Buck" : info.index == 1 ? "Boost" : "BuckBoost");
    });

TEST(Simulation, TheFailingBuckDropsOutOnlyAtTheLowestInput) {
  SKIP_WITHOUT_SIMULATOR();
  test::design_fixture f = test::buck_28_40_to_24();
  simulation_result r = simulate(f.circuit, corners_only());
  EXPECT_FALSE(r.corners[0].in_regulation);
  EXPECT_TRUE(r.corners[0].duty_at_maximum);
  EXPECT_NEAR(r.corners[0].duty_cycle, 0.9, 0.005);
  EXPECT_TRUE(r.corners[2].in_regulation);
  EXPECT_TRUE(r.corners[3].in_regulation);
  // Regulating, the output sits where the divider puts it: 24.33 V.
  EXPECT_NEAR(r.corners[2].outputs[0].mean_voltage, 24.3295, 0.03);
  qx::findings found = compare_with_design(r, f.expected);
  ASSERT_FALSE(found.empty());
  EXPECT_THAT(found[0].text, HasSubstr("a duty cycle of 0.90"));
}

class SoundDesign : public ::testing::TestWithParam<test::design_fixture (*)()> {};

TEST_P(SoundDesign, RaisesNoFinding) {
  SKIP_WITHOUT_SIMULATOR();
  test::design_fixture f = GetParam()();
  simulation_result r = simulate(f.circuit, for_findings(f));
  ASSERT_EQ(r.status, simulation_status::completed) << r.message;
  ASSERT_TRUE(r.loop.crossover_hz) << r.loop.message;
  qx::findings found = compare_with_design(r, f.expected);
  EXPECT_TRUE(found.empty()) << describe(found);
  // The voltage-mode loop as simulated agrees with the analysis to within a few degrees.
  EXPECT_NEAR(*r.loop.phase_margin_deg, *f.expected.phase_margin_deg, 5) << f.name;
  EXPECT_NEAR(*r.loop.crossover_hz, *f.expected.crossover_hz, 0.2 * *f.expected.crossover_hz);
}

INSTANTIATE_TEST_SUITE_P(Bucks, SoundDesign,
                         ::testing::Values(test::buck_12_15_to_5, test::buck_15_24_to_5,
                                           test::buck_10_14_to_5),
                         [](const auto& info) { return "Design" + std::to_string(info.index); });

TEST(Simulation, StartUpOnlyWhereItIsWorstRisesToTheSettledLevelAndReportsItsPeaks) {
  SKIP_WITHOUT_SIMULATOR();
  simulation_options o = corners_only();
  o.measure_start_up = true;
  simulation_result r = simulate(test::buck_12_15_to_5().circuit, o);
  ASSERT_EQ(r.status, simulation_status::completed) << r.message;
  // The highest input at the least load: the fastest rise into the least load, the most the
  // switch holds off.
  ASSERT_EQ(r.start_up_corner, 3u);
  for (std::size_t i = 0; i < r.corners.size(); ++i) {
    const corner_result& c = r.corners[i];
    if (i != r.start_up_corner) {
      EXPECT_FALSE(c.start_up_measured) << c.label;
      continue;
    }
    ASSERT_TRUE(c.start_up_measured) << c.label << ": " << c.start_up_note;
    EXPECT_GE(c.start_up_peak, c.outputs[0].mean_voltage) << c.label;
    EXPECT_NEAR(c.start_up_overshoot, c.start_up_peak - c.outputs[0].mean_voltage, 1e-9);
    EXPECT_LT(c.start_up_overshoot, 0.5) << c.label;
    // The open switch holds off the 15 V input and the diode's drop (about 0.5 V at the light
    // load's small current, less), plus what the output overshoots into the switch node's swing.
    EXPECT_GT(c.start_up_switch_peak_voltage, 15.2) << c.label;
    EXPECT_LT(c.start_up_switch_peak_voltage, 16.0) << c.label;
  }
}

// The golden netlists (tests/simulation/golden) as an engineer would run them.
class GoldenDeck : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenDeck, RunsInNgspice) {
  SKIP_WITHOUT_SIMULATOR();
  const char* root = std::getenv("QX_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(root ? root : ".") / "tests/simulation/golden" /
                   GetParam());
  ASSERT_TRUE(in) << GetParam();
  std::stringstream deck;
  deck << in.rdbuf();
  run_outcome r = run_netlist(deck.str(), {"time", "vswitch#branch"}, nullptr, {});
  ASSERT_EQ(r.status, run_status::finished) << r.message;
  // 200 switching cycles, and the switch switched.
  EXPECT_NEAR(r.vectors["time"].back(), 200 / frequency, 1e-9);
  const std::vector<double>& i = r.vectors["vswitch#branch"];
  EXPECT_GT(*std::max_element(i.begin(), i.end()), 0.1);
}

INSTANTIATE_TEST_SUITE_P(OnePerConverter, GoldenDeck,
                         ::testing::Values("buck.cir", "boost.cir", "buckboost.cir", "flyback.cir"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(Simulation, ACircuitThatCannotBeSimulatedFailsAtOnce) {
  converter_circuit c = test::buck_12_15_to_5().circuit;
  c.inductance = 0;
  simulation_result r = simulate(c, {});
  EXPECT_EQ(r.status, simulation_status::failed);
  EXPECT_EQ(r.message, "the circuit cannot be simulated: the inductor has no inductance");
  EXPECT_TRUE(r.corners.empty());
}

TEST(Job, ReportsProgressOffTheCallersThreadAndFinishes) {
  SKIP_WITHOUT_SIMULATOR();
  test::design_fixture f = test::buck_12_15_to_5();
  simulation_job job(f.circuit, for_findings(f));
  double last = 0;
  int polls = 0;
  while (!job.finished()) {
    double p = job.progress();
    EXPECT_GE(p, last);
    last = p;
    ++polls;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(polls, 3);
  EXPECT_DOUBLE_EQ(job.progress(), 1);
  EXPECT_EQ(job.result().status, simulation_status::completed);
  EXPECT_TRUE(job.result().loop.crossover_hz);
}

TEST(Job, CancellingEndsItPromptly) {
  SKIP_WITHOUT_SIMULATOR();
  test::design_fixture f = test::flyback_10_15_to_5();
  simulation_options o;
  o.analysed_crossover_hz = f.expected.crossover_hz;
  simulation_job job(f.circuit, o);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto begin = std::chrono::steady_clock::now();
  job.cancel();
  const simulation_result& r = job.wait();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
  EXPECT_EQ(r.status, simulation_status::cancelled);
  // Corners the simulation did not reach are there, unmeasured.
  ASSERT_EQ(r.corners.size(), 4u);
  EXPECT_EQ(r.corners.back().status, corner_status::not_run);
}

TEST(Job, ATimeOutEndsItAndSaysSo) {
  SKIP_WITHOUT_SIMULATOR();
  simulation_options o;
  o.timeout = std::chrono::milliseconds(300);
  simulation_result r = simulate(test::flyback_10_15_to_5().circuit, o);
  EXPECT_EQ(r.status, simulation_status::timed_out);
  EXPECT_LT(r.elapsed_seconds, 3);
  EXPECT_EQ(r.message, "it ran past its time limit of 0.3 s");
}

TEST(Job, DestroyingARunningJobCancelsIt) {
  SKIP_WITHOUT_SIMULATOR();
  auto begin = std::chrono::steady_clock::now();
  {
    simulation_job job(test::flyback_10_15_to_5().circuit, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
}

}  // namespace
}  // namespace qx::simulation
