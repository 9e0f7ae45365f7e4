// The circuit simulation without the dialogue and at the end of a dialogue run: --simulate puts
// it in the JSON, --netlist and --waveform-png write the netlist and the waveform picture. The
// designs the review found unbuildable raise their simulation findings; sound designs none.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include <cmath>

#include <nlohmann/json.hpp>

#include "cli/design_outcome.hpp"
#include "cli/requests.hpp"
#include "cli_support.hpp"
#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"
#include "plots/efficiency_plot.hpp"
#include "simulation/averaged_model.hpp"
#include "simulation/ngspice_engine.hpp"
#include "support/dialogue.hpp"
#include "support/picture_files.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

using nlohmann::json;

#define SKIP_WITHOUT_SIMULATOR()                                                         \
  do {                                                                                   \
    std::string why;                                                                     \
    if (!simulation::simulator_available(&why)) GTEST_SKIP() << "no simulator: " << why; \
  } while (false)

struct simulated_case {
  const char* name;
  std::vector<std::string> args;   // the command and its requirements
  std::vector<std::string> codes;  // "code:severity" of the simulation's findings, in order
  const char* catalogue = "";      // a fixture folder instead of the shipped catalogues
};

void PrintTo(const simulated_case& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> with_sets(std::vector<std::string> command,
                                   std::initializer_list<const char*> sets) {
  for (const char* s : sets) {
    command.push_back("--set");
    command.push_back(s);
  }
  for (const char* s : {"Tamax=40", "Tamin=0", "Diode=S"}) {
    command.push_back("--set");
    command.push_back(s);
  }
  return command;
}

class SimulatedDesigns : public ::testing::TestWithParam<simulated_case> {};

TEST_P(SimulatedDesigns, RaiseTheirSimulationFindings) {
  SKIP_WITHOUT_SIMULATOR();
  const simulated_case& c = GetParam();
  TempDir dir;
  if (*c.catalogue != '\0') {
    for (const auto& entry : std::filesystem::directory_iterator(source_dir() / c.catalogue))
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
  } else {
    copy_data_files(dir.path());
  }
  std::vector<std::string> args = c.args;
  args.push_back("--simulate");
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json simulation = json::parse(run.stdout_text).at("simulation");
  ASSERT_EQ(simulation.at("status"), "completed") << simulation.at("message");
  std::vector<std::string> codes;
  for (const json& f : simulation.at("findings"))
    codes.push_back(f.at("code").get<std::string>() + ":" + f.at("severity").get<std::string>());
  EXPECT_EQ(codes, c.codes) << simulation.at("findings").dump(2);
  // Every finding is said on standard error too.
  for (const json& f : simulation.at("findings"))
    EXPECT_NE(run.stderr_text.find(f.at("text").get<std::string>()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ReviewDesigns, SimulatedDesigns,
    ::testing::Values(
        // The buck and the boost that drop out at the lowest input: the switch runs its longest
        // on-time and the output sags.
        simulated_case{
            "BuckThatDropsOut",
            with_sets({"design", "buck"}, {"Vinmin=28", "Vinmax=40", "Vout=24", "Ilmax=1"}),
            {"sim_no_regulation:fail"}},
        simulated_case{"BoostThatDropsOut",
                       with_sets({"design", "boost"},
                                 {"Vinmin=3.5", "Vinmax=12", "Vout=30", "Ilmax=.1", "Ilmin=.01"}),
                       // Where it regulates, its switched loop (measured and checked) has the
                       // margin the analysis gives: no margin finding.
                       {"sim_no_regulation:fail"}},
        // The buck-boost whose smaller chosen inductor takes the switch to the chip's limit (its
        // output capacitor, a bank of three 220 uF parts, holds the ripple).
        simulated_case{
            "BuckBoostAtTheSwitchLimit",
            with_sets({"design", "buckboost"}, {"Vinmin=5", "Vinmax=10", "Vout=-12", "Ilmax=.15"}),
            {"sim_peak_over_limit:fail"}},
        // The two-output flyback with a continuous transformer: on the start-up, at the chip's
        // current limit, its leakage drives the switch past 50 V, which its rules do not see.
        // Its switched loop, with the windings coupled at 0.99, measures 54 degrees where its
        // averaged model gives 62 and the analysis 64: ten degrees short, a caution.
        simulated_case{
            "FlybackOverItsSwitchLimit",
            {"design", "flyback",   "--set", "Vinmin=10.8", "--set", "Vinmax=13.2",
             "--set",  "Tamax=40",  "--set", "Tamin=0",     "--set", "outputs=2",
             "--set",  "Vout1=5",   "--set", "Ilmax1=1",    "--set", "Ilmin1=.1",
             "--set",  "Vout2=-12", "--set", "Ilmax2=.2",   "--set", "Ilmin2=.02",
             "--set",  "Diode1=S",  "--set", "Diode2=S",    "--set", "transformer=continuous"},
            {"sim_switch_voltage_over_limit:fail", "sim_margin_lower:caution"}},
        simulated_case{
            "SoundBuck",
            with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Vout=5.5", "Ilmax=.8"}),
            {},
            "tests/topologies/buck/catalogue"},
        simulated_case{
            "SoundBuckAtLightLoad",
            with_sets({"design", "buck"}, {"Vinmin=10", "Vinmax=14", "Vout=5", "Ilmax=.3"}),
            {}},
        simulated_case{
            "SoundBuckAtHalfAnAmpere",
            with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Vout=5", "Ilmax=.5"}),
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The review's estimate of the power stage against the simulation of the same circuit, at each
// corner the simulation measured: within 3 points of efficiency. The simulated switch turns on
// and off at once and its chip draws no supply, so the estimate set beside it is the power stage
// alone; the whole estimate adds the switch's transitions and the regulator's own supply.
struct efficiency_case {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const efficiency_case& c, std::ostream* out) {
  *out << c.name;
}

// How near the rules' loop and the averaged circuit's are at one input, as they are at the rules'
// own corner: 2 degrees of margin (1.7 for the boost there), and 30 % of the crossover frequency
// (the boost's rules cross over some 20 % above the averaged circuit at their own corner: their
// gain is the averaged model's less closely than their phase).
constexpr double kMarginAgreement = 2;
constexpr double kCrossoverAgreement = 0.3;

class EstimatedEfficiency : public ::testing::TestWithParam<efficiency_case> {};

// A flyback's requirements: ambient 0 to 40 C, the Schottky rectifiers given per output.
std::vector<std::string> flyback_sets(std::initializer_list<const char*> sets) {
  std::vector<std::string> command = {"design", "flyback"};
  for (const char* s : sets) {
    command.push_back("--set");
    command.push_back(s);
  }
  for (const char* s : {"Tamax=40", "Tamin=0"}) {
    command.push_back("--set");
    command.push_back(s);
  }
  return command;
}

TEST_P(EstimatedEfficiency, WithinThreePointsOfTheSimulationAtEveryCorner) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = GetParam().args;
  args.push_back("--simulate");
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json report = json::parse(run.stdout_text);
  const json& simulated = report.at("simulation").at("corners");
  const json& curves = report.at("review").at("losses").at("curves");
  ASSERT_EQ(simulated.size(), 4u);
  ASSERT_EQ(curves.size(), 2u);
  int compared = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const json& c = simulated[i];
    if (i % 2 == 0) {
      EXPECT_EQ(c.at("status"), "measured") << c.at("label");
    }
    if (c.at("status") != "measured") continue;
    // The corners: the lowest input at full and at the least load, then the highest input; each
    // curve runs from the least load to full load.
    const json& points = curves[i / 2].at("points");
    const json& estimate = i % 2 == 0 ? points.back() : points.front();
    EXPECT_DOUBLE_EQ(estimate.at("vin").get<double>(), c.at("vin").get<double>());
    EXPECT_NEAR(estimate.at("loads")[0].get<double>(),
                c.at("outputs")[0].at("load_current").get<double>(),
                0.02 * estimate.at("loads")[0].get<double>());
    const double stage = estimate.at("power_stage_efficiency").get<double>();
    const double truth = c.at("efficiency").get<double>();
    EXPECT_NEAR(stage, truth, 0.03) << c.at("label");
    // The whole estimate is the power stage less the transitions and the chip's own.
    EXPECT_LT(estimate.at("efficiency").get<double>(), stage);
    ++compared;
  }
  // A light corner in burst mode may never come to rest; both full-load corners do.
  EXPECT_GE(compared, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Converters, EstimatedEfficiency,
    ::testing::Values(
        // The boost whose estimate was 8 points above its circuit: its switch drops the 1.1 V the
        // duty cycle is made with at 1.18 A.
        efficiency_case{"Boost4V5to5V5To12V500mA",
                        with_sets({"design", "boost"}, {"Vinmin=4.5", "Vinmax=5.5", "Vout=12",
                                                        "Ilmax=.5", "Ilmin=.05", "Vripple=.1"})},
        efficiency_case{
            "Buck15to30To12V200mA",
            with_sets({"design", "buck"}, {"Vinmin=15", "Vinmax=30", "Vout=12", "Ilmax=.2"})},
        efficiency_case{
            "BuckBoost10to14ToMinus5V500mA",
            with_sets({"design", "buckboost"}, {"Vinmin=10", "Vinmax=14", "Vout=-5", "Ilmax=.5"})},
        // The flyback's snubber takes the primary's leakage energy, and more.
        efficiency_case{
            "FlybackWithASnubber",
            flyback_sets({"outputs=1", "Vinmin=20", "Vinmax=30", "Vout1=12", "Ilmax1=.5",
                          "Ilmin1=.05", "Vripple1=.15", "transformer=discontinuous"})},
        // Two outputs, one below ground, from a continuous transformer that runs dry at the
        // least load.
        efficiency_case{
            "FlybackOfTwoOutputsOneNegative",
            flyback_sets({"outputs=2", "Vinmin=10.8", "Vinmax=13.2", "Vout1=5", "Ilmax1=1",
                          "Ilmin1=.1", "Vout2=-12", "Ilmax2=.2", "Ilmin2=.02", "Diode1=S",
                          "Diode2=S", "transformer=continuous"})}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop the review analyses at the input extreme the loop rules do not take, against the
// averaged model of the same circuit at that input (the circuit simulation's small-signal
// analysis: every part, the chip's modulator and amplifier, nothing of the rules' algebra): its
// crossover and margin agree as the rules' own corner agrees with the averaged model there, so
// a margin lower at the other input is a margin the circuit has.
struct other_input_case {
  const char* name;
  converter_kind kind;
  std::vector<std::pair<const char*, const char*>> values;
};

void PrintTo(const other_input_case& c, std::ostream* out) {
  *out << c.name;
}

class LoopAtTheOtherInput : public ::testing::TestWithParam<other_input_case> {};

TEST_P(LoopAtTheOtherInput, AgreesWithTheAveragedCircuitThere) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string());
  cli::given_values values;
  for (const auto& [name, value] : GetParam().values)
    values.emplace_back(name, cli::given_text(value));
  for (const char* s : {"Tamax", "Tamin"})
    values.emplace_back(s, cli::given_text(std::string(s) == "Tamax" ? "40" : "0"));
  const cli::design_outcome outcome =
      cli::run_request(cli::make_request(GetParam().kind, values), files);
  ASSERT_TRUE(outcome.run.designed());
  const design_report report = cli::report_of_outcome(outcome);
  ASSERT_TRUE(report.built.loop_at_other_input.has_value());
  ASSERT_TRUE(report.simulation_in.problem.empty()) << report.simulation_in.problem;
  const review::input_loop& other = *report.built.loop_at_other_input;
  const simulation::converter_circuit& circuit = report.simulation_in.circuit;
  const std::vector<simulation::operating_corner> corners = simulation::standard_corners(circuit);
  // The full-load corners: the lowest input first, then the highest.
  const bool other_is_lowest = other.vin == report.built.vinmin;
  const simulation::operating_corner& there = corners[other_is_lowest ? 0 : 2];
  const simulation::operating_corner& rules = corners[other_is_lowest ? 2 : 0];
  ASSERT_EQ(there.vin, other.vin);
  const simulation::averaged_loop at_other = simulation::averaged_loop_gain(circuit, there);
  const simulation::averaged_loop at_rules = simulation::averaged_loop_gain(circuit, rules);
  ASSERT_TRUE(at_other.computed && at_other.phase_margin_deg) << at_other.message;
  ASSERT_TRUE(at_rules.computed && at_rules.phase_margin_deg) << at_rules.message;
  ASSERT_EQ(other.loop.outcome, review::loop_outcome::analysed);
  EXPECT_NEAR(other.loop.phase_margin, *at_other.phase_margin_deg, kMarginAgreement);
  EXPECT_NEAR(other.loop.crossover_frequency / *at_other.crossover_hz, 1, kCrossoverAgreement);
  EXPECT_NEAR(report.built.loop.phase_margin, *at_rules.phase_margin_deg, kMarginAgreement);
  EXPECT_NEAR(report.built.loop.crossover_frequency / *at_rules.crossover_hz, 1,
              kCrossoverAgreement);
}

INSTANTIATE_TEST_SUITE_P(
    Converters, LoopAtTheOtherInput,
    ::testing::Values(
        other_input_case{
            "Buck15to30To12V200mA",
            converter_kind::buck,
            {{"Vinmin", "15"}, {"Vinmax", "30"}, {"Vout", "12"}, {"Ilmax", ".2"}, {"Diode", "S"}}},
        other_input_case{"Boost4V5to5V5To12V500mA",
                         converter_kind::boost,
                         {{"Vinmin", "4.5"},
                          {"Vinmax", "5.5"},
                          {"Vout", "12"},
                          {"Ilmax", ".5"},
                          {"Ilmin", ".05"},
                          {"Diode", "S"}}},
        other_input_case{
            "BuckBoost10to14ToMinus5V500mA",
            converter_kind::buckboost,
            {{"Vinmin", "10"}, {"Vinmax", "14"}, {"Vout", "-5"}, {"Ilmax", ".5"}, {"Diode", "S"}}},
        other_input_case{"FlybackContinuous18to36To5V1A",
                         converter_kind::flyback,
                         {{"outputs", "1"},
                          {"Vinmin", "18"},
                          {"Vinmax", "36"},
                          {"Vout1", "5"},
                          {"Ilmax1", "1"},
                          {"Ilmin1", ".1"},
                          {"transformer", "continuous"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A discontinuous flyback's loop rules hold where its primary just runs dry, at the lowest input:
// at the highest they give 68.8 degrees at 1.24 kHz where the averaged circuit has 60.2 degrees
// at 692 Hz, so the review gives no loop there.
TEST(LoopAtTheOtherInput, NoneForADiscontinuousFlyback) {
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string());
  cli::given_values values;
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, const char*>>{{"outputs", "1"},
                                                        {"Vinmin", "20"},
                                                        {"Vinmax", "30"},
                                                        {"Tamax", "40"},
                                                        {"Tamin", "0"},
                                                        {"Vout1", "12"},
                                                        {"Ilmax1", ".5"},
                                                        {"Ilmin1", ".05"},
                                                        {"transformer", "discontinuous"}})
    values.emplace_back(name, cli::given_text(value));
  const cli::design_outcome outcome =
      cli::run_request(cli::make_request(converter_kind::flyback, values), files);
  ASSERT_TRUE(outcome.run.designed());
  EXPECT_FALSE(cli::report_of_outcome(outcome).built.loop_at_other_input.has_value());
}

// The JSON's units and indices: efficiencies as fractions, the divider's error as a fraction of
// the nominal output, every stress at the corner its index names, the simulated ripple in volts
// beside the review's estimate of it.
TEST(SimulationCommand, TheReportsUnitsAndIndices) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = with_sets(
      {"design", "buck"}, {"Vinmin=12", "Vinmax=20", "Vout=6", "Ilmax=1", "inductor=standard"});
  for (const std::string& a :
       {std::string("--simulate"), std::string("--efficiency-png"), (dir / "e%d.png").string()})
    args.push_back(a);
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json report = json::parse(run.stdout_text);
  const json& review = report.at("review");
  const json& op = review.at("operating_point");
  for (const json& e : review.at("losses").at("estimates")) {
    const double p = e.at("output_power").get<double>();
    const double total = e.at("total").get<double>();
    EXPECT_NEAR(e.at("efficiency").get<double>(), p / (p + total), 1e-12);
    EXPECT_GT(e.at("efficiency").get<double>(), 0.5);
    EXPECT_LT(e.at("efficiency").get<double>(), 1);
  }
  // 6 V from an adjustable part: R1 / R2 set 1.235 (1 + R1 / R2); the error is its fraction.
  const double set = op.at("regulated_voltage").get<double>();
  EXPECT_NEAR(op.at("divider_error").get<double>(), (set - 6) / 6, 1e-12);
  EXPECT_LT(std::fabs(op.at("divider_error").get<double>()), 0.05);
  // Each stress is the worst of its quantity over the corners, at the corner it names.
  const json& corners = op.at("corners");
  int checked = 0;
  for (const json& s : op.at("stresses")) {
    const std::size_t k = s.at("corner").get<std::size_t>();
    ASSERT_LT(k, corners.size());
    const json& c = corners[k];
    double at_corner = -1;
    double worst = 0;
    auto take = [&](auto quantity) {
      at_corner = quantity(c);
      for (const json& other : corners)
        if (other.at("regulates").get<bool>()) worst = std::max(worst, quantity(other));
    };
    const std::string part = s.at("part"), what = s.at("quantity");
    if (part == "U1" && what == "peak current")
      take([](const json& x) { return x.at("switch").at("peak").get<double>(); });
    else if (part == "L1" || part == "L")
      take([](const json& x) { return x.at("inductor").at("peak").get<double>(); });
    else if (part == "Cin" && what == "rms current")
      take([](const json& x) { return x.at("input_capacitor").at("rms").get<double>(); });
    else if (part == "D1" && what == "average current")
      take(
          [](const json& x) { return x.at("outputs")[0].at("diode").at("average").get<double>(); });
    else
      continue;
    EXPECT_DOUBLE_EQ(s.at("value").get<double>(), at_corner) << part << " " << what;
    EXPECT_DOUBLE_EQ(s.at("value").get<double>(), worst) << part << " " << what;
    ++checked;
  }
  EXPECT_EQ(checked, 4);
  // The simulated ripple is in volts: of the size of the review's estimate, an upper bound.
  const json& simulated = report.at("simulation").at("corners");
  for (std::size_t i = 0; i < 4; ++i) {
    const double sim = simulated[i].at("outputs")[0].at("ripple").get<double>();
    const double estimate = corners[i].at("outputs")[0].at("ripple").get<double>();
    EXPECT_GT(sim, 0.1 * estimate) << i;
    EXPECT_LT(sim, 2 * estimate) << i;
  }
  const json& curve_point = review.at("losses").at("curves")[0].at("points")[0];
  EXPECT_GT(curve_point.at("power_stage_efficiency").get<double>(), 0.5);
  EXPECT_LT(curve_point.at("power_stage_efficiency").get<double>(), 1);

  // The simulation measured this loop and its checks passed: its figure leads the review's
  // judgement of the loop, not the analysis beside it.
  const json& measured = report.at("simulation").at("loop");
  ASSERT_TRUE(measured.at("measured").get<bool>()) << measured.at("message");
  const json& judged = review.at("loop");
  EXPECT_EQ(judged.at("judged_by"), "simulated");
  EXPECT_EQ(judged.at("corner"), measured.at("corner"));
  EXPECT_DOUBLE_EQ(judged.at("phase_margin_deg").get<double>(),
                   measured.at("phase_margin_deg").get<double>());
  EXPECT_DOUBLE_EQ(judged.at("crossover_hz").get<double>(),
                   measured.at("crossover_hz").get<double>());
  EXPECT_NE(judged.at("phase_margin_deg").get<double>(),
            report.at("loop").at("phase_margin_deg").get<double>());

  // The efficiency picture carries the simulated corners as marks: a ring at the lowest input,
  // a square at the highest, at the output power and efficiency each corner measured.
  std::string error;
  std::optional<ink_picture> picture =
      read_png((dir / "e1.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(picture) << error;
  efficiency_data data;
  data.title = "BUCK CONVERTER efficiency over load";
  for (bool alone : {false, true})
    for (const json& c : review.at("losses").at("curves")) {
      efficiency_series series;
      series.label = c.at("vin").get<double>() == 12 ? "Vin 12 V" : "Vin 20 V";
      series.power_stage_alone = alone;
      for (const json& p : c.at("points"))
        series.points.push_back(
            {p.at("output_power"), p.at(alone ? "power_stage_efficiency" : "efficiency")});
      data.curves.push_back(series);
    }
  for (const json& c : simulated)
    data.simulated.push_back(
        {c.at("vin").get<double>() == 20, {c.at("output_power"), c.at("efficiency")}});
  ASSERT_EQ(data.simulated.size(), 4u);
  FramebufferGraphics screen(nullptr, 640, 480);
  draw_efficiency_plot(screen, data);
  expect_screen_picture_without_key_prompt(*picture, screen.framebuffer(), "e1.png");
}

// A stand-in output capacitor is simulated at the ceiling of its ESR window, the end worse for
// ripple, and the netlist says so.
TEST(SimulationCommand, AStandInIsSimulatedAtTheCeilingOfItsWindow) {
  TempDir dir;
  copy_data_files(dir.path());
  // No capacitor of the catalogue fits a 15 V, 50 mA buck's ESR window.
  write_file(dir / "esrcap.cmp", "# nothing fits\r\n");
  std::vector<std::string> args =
      with_sets({"design", "buck"}, {"Vinmin=20", "Vinmax=30", "Vout=15", "Ilmax=.5"});
  args.push_back("--netlist");
  args.push_back((dir / "n.cir").string());
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json report = json::parse(run.stdout_text);
  double esr_min = 0, esr_max = 0;
  for (const json& l : report.at("limits")) {
    if (l.at("name") == "ESRmin") esr_min = l.at("value");
    if (l.at("name") == "ESRmax") esr_max = l.at("value");
  }
  ASSERT_GT(esr_max, esr_min);
  const std::string netlist = read_file(dir / "n.cir");
  EXPECT_NE(netlist.find("RCout1_esr cout1_esr 0 "), std::string::npos) << netlist;
  EXPECT_NE(netlist.find("the ceiling of the window"), std::string::npos) << netlist;
  // The review judges the loop at both ends, and the ripple at the worse.
  const json& loop = report.at("review").at("loop");
  ASSERT_EQ(loop.at("esr_ends").size(), 2u);
  EXPECT_DOUBLE_EQ(loop.at("esr_ends")[0].at("esr").get<double>(), esr_min);
  EXPECT_DOUBLE_EQ(loop.at("esr_ends")[1].at("esr").get<double>(), esr_max);
  EXPECT_EQ(report.at("review")
                .at("operating_point")
                .at("corners")[0]
                .at("outputs")[0]
                .at("ripple_esr_end"),
            "ceiling");
  // The loop judged is the end with the lower margin, named, with its ESR, at the input extreme
  // where it is the lower (the rules' own, or the other, also analysed at both ends).
  const json& other = loop.at("at_other_input");
  ASSERT_EQ(other.at("esr_ends").size(), 2u);
  const bool at_other = !loop.at("other_input_vin").is_null();
  const json& ends = at_other ? other.at("esr_ends") : loop.at("esr_ends");
  if (at_other) {
    EXPECT_EQ(loop.at("other_input_vin"), other.at("vin"));
  }
  const double at_floor = ends[0].at("phase_margin_deg").get<double>();
  const double at_ceiling = ends[1].at("phase_margin_deg").get<double>();
  EXPECT_NE(at_floor, at_ceiling);
  EXPECT_EQ(loop.at("judged_by"), at_floor < at_ceiling ? "esr_floor" : "esr_ceiling");
  EXPECT_DOUBLE_EQ(loop.at("phase_margin_deg").get<double>(), std::min(at_floor, at_ceiling));
  EXPECT_DOUBLE_EQ(loop.at("esr").get<double>(), at_floor < at_ceiling ? esr_min : esr_max);
  double least = 1e9;
  for (const json* list : {&loop.at("esr_ends"), &other.at("esr_ends")})
    for (const json& e : *list)
      least = std::min(least, e.at("phase_margin_deg").get<double>());
  EXPECT_DOUBLE_EQ(loop.at("phase_margin_deg").get<double>(), least);
}

TEST(SimulationCommand, NetlistAndWaveformPicture) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args =
      with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Vout=5", "Ilmax=.5"});
  for (const std::string& a :
       {std::string("--simulate"), std::string("--netlist"), (dir / "b.cir").string(),
        std::string("--waveform-png"), (dir / "w%d.png").string()})
    args.push_back(a);
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::string netlist = read_file(dir / "b.cir");
  EXPECT_NE(netlist.find(".tran"), std::string::npos) << netlist;
  EXPECT_NE(netlist.find(".end"), std::string::npos) << netlist;
  EXPECT_EQ(read_file(dir / "w1.png").substr(1, 3), "PNG");
  expect_png_bottom_line_blank((dir / "w1.png").string());
}

TEST(SimulationCommand, WhatTheOptionsNeed) {
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args =
      with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Vout=5", "Ilmax=.5"});
  args.push_back("--waveform-png");
  args.push_back((dir / "w.png").string());
  command_run run = run_in(dir.path(), args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.stderr_text.find("--waveform-png needs --simulate"), std::string::npos)
      << run.stderr_text;
  command_run sweep = run_in(dir.path(), {"sweep", "buck", "--simulate", "--set", "Vout=5"});
  EXPECT_EQ(sweep.exit_code, 2);
  EXPECT_NE(sweep.stderr_text.find("--simulate is not for the sweep command"), std::string::npos)
      << sweep.stderr_text;
}

// At the end of a dialogue run: the last design simulated for the report, its netlist and its
// waveforms written.
TEST(SimulationCommand, TheDialoguesLastDesign) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/buck/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
  const std::string keys =
      std::string(past_titles) +
      "n 3\n12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>\ny\n"
      "n n n n <End> n n n\n";
  program_run run =
      run_headless(dir.path(), keys,
                   {"--simulate", "--report", (dir / "r.json").string(), "--netlist",
                    (dir / "last.cir").string(), "--waveform-png", (dir / "w%d.png").string()});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const json report = json::parse(read_file(dir / "r.json"));
  EXPECT_EQ(report.at("simulation").at("status"), "completed");
  EXPECT_EQ(report.at("simulation").at("corners").size(), 4u);
  EXPECT_NE(read_file(dir / "last.cir").find("Output capacitor Cout1 470 uF"), std::string::npos);
  EXPECT_EQ(read_file(dir / "w1.png").substr(1, 3), "PNG");
  expect_png_bottom_line_blank((dir / "w1.png").string());
}

// A recalled design whose output capacitor was typed to nothing cannot be simulated: --simulate
// says so and the run ends normally; a netlist asked for is not written, and the run says it
// failed.
TEST(SimulationCommand, ADesignThatCannotBeSimulated) {
  TempDir dir;
  copy_data_files(dir.path());
  std::string file = read_file(source_dir() / "tests/files/golden/buck.dsn");
  // The component column's Cout (the second record of that name; the first is the limit).
  const std::string record = "Cout\r\nReal\r\n";
  const std::size_t limit = file.find(record);
  const std::size_t part = file.find(record, limit + 1);
  ASSERT_NE(part, std::string::npos);
  const std::size_t value = part + record.size();
  file.replace(value, file.find("\r\n", value) - value, " 0.0000000000E+00");
  write_file(dir / "zero.dsn", file);
  const std::string keys = std::string(past_titles) + "o zero.dsn<Enter>\nn <End> n n n\n";

  program_run simulate = run_headless(dir.path(), keys, {"--simulate"});
  EXPECT_EQ(simulate.exit_code, 0) << describe(simulate);
  EXPECT_NE(simulate.stderr_text.find("the last design cannot be simulated: output 1 has no output "
                                      "capacitor"),
            std::string::npos)
      << simulate.stderr_text;

  program_run netlist = run_headless(dir.path(), keys, {"--netlist", (dir / "n.cir").string()});
  EXPECT_EQ(netlist.exit_code, 1) << describe(netlist);
  EXPECT_FALSE(std::filesystem::exists(dir / "n.cir"));

  command_run report = run_in(
      dir.path(), {"report", (dir / "zero.dsn").string(), "--netlist", (dir / "m.cir").string()});
  EXPECT_EQ(report.exit_code, 1);
  EXPECT_NE(report.stderr_text.find("no netlist written to"), std::string::npos)
      << report.stderr_text;
  EXPECT_FALSE(std::filesystem::exists(dir / "m.cir"));
}

// The program itself in a process of its own (the simulator is started once a process), with
// TMPDIR naming a folder that does not exist: the simulator starts in a folder made where one can
// be, and the design is simulated.
TEST(SimulationStart, PassesOverATemporaryFolderThatDoesNotExist) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  copy_data_files(dir.path());
  const std::string out = (dir / "out.json").string();
  const std::string command =
      "TMPDIR=/nonexistent/qxdesign-tmp '" + std::string(QX_PROGRAM) + "' -C '" +
      dir.path().string() +
      "' design buck --set Vinmin=12 --set Vinmax=15 --set Tamax=30 --set Tamin=0 --set Vout=5 "
      "--set Ilmax=.5 --simulate >'" +
      out + "' 2>'" + (dir / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir / "err.txt");
  const json report = json::parse(read_file(out));
  EXPECT_EQ(report["simulation"]["status"], "completed") << report["simulation"].dump(2);
}

}  // namespace
}  // namespace qx::test
