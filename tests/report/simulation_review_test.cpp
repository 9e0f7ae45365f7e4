// The circuit simulation reached from the review: S simulates the design with a progress bar and
// ESC stops it; the review and the report carry the results for as long as the parts are those
// it ran on; the dialogue is the same with or without it. And the design as the simulation takes
// it, from the review's built design.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"
#include "plots/efficiency_plot.hpp"
#include "report/simulation_input.hpp"
#include "report_designs.hpp"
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

// The complete buck up to "Change any component values?", then `review` there, then to the end
// without changes.
std::string buck_keys(const std::string& review, const std::string& rest = kFinishWithoutChanges) {
  return std::string(past_titles) +
         "n 3\n12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>\ny\n" +
         review + rest;
}

struct simulated_run {
  program_run run;
  json report;
};

simulated_run run_buck(const std::string& keys) {
  TempDir dir;
  copy_catalogue(complete_buck(), dir.path());
  simulated_run r;
  r.run = run_headless(dir.path(), keys, {"--report", (dir / "r.json").string()});
  r.report = json::parse(read_file(dir / "r.json"));
  return r;
}

TEST(SimulationReview, SimulatesTheSoundBuckAndLeavesTheDialogueAsItWas) {
  SKIP_WITHOUT_SIMULATOR();
  simulated_run with = run_buck(buck_keys("<F2>S<PgDn><End>"));
  ASSERT_EQ(with.run.exit_code, 0) << describe(with.run);
  const json& s = with.report.at("simulation");
  ASSERT_EQ(s.at("status"), "completed") << s;
  ASSERT_EQ(s.at("corners").size(), 4u);
  // R1 = 6.98 K over 2 K sets 1.235 × 4.49 = 5.545 V; every corner regulates within 1 % of it.
  for (const json& c : s.at("corners")) {
    EXPECT_EQ(c.at("status"), "measured") << c;
    EXPECT_TRUE(c.at("in_regulation").get<bool>()) << c;
    EXPECT_NEAR(c.at("outputs")[0].at("mean_voltage").get<double>(), 5.545, 0.055) << c;
  }
  EXPECT_TRUE(s.at("loop").at("measured").get<bool>()) << s.at("loop");
  EXPECT_TRUE(s.at("findings").empty()) << s.at("findings");
  // The review shows the simulation at once, from its heading (the screen the page key was
  // typed at); the page after it, the loop.
  const std::string& log = with.run.screen_log;
  const std::size_t page_key = log.find(": <PgDn>");
  ASSERT_NE(page_key, std::string::npos) << describe(with.run);
  const std::string first = log.substr(page_key, log.find("=== key", page_key) - page_key);
  EXPECT_NE(first.find("CIRCUIT SIMULATION"), std::string::npos) << first;
  EXPECT_NE(first.find("completed in"), std::string::npos) << first;
  const std::string next = last_screen_at_prompt(with.run, "Review:");
  EXPECT_NE(next.find("Loop gain at Vin 15.00 V, full load"), std::string::npos) << next;
  EXPECT_NE(next.find("phase margin"), std::string::npos) << next;

  // Without the review the run is the same, and has no simulation.
  simulated_run without = run_buck(buck_keys(""));
  EXPECT_EQ(without.run.printer_bytes, with.run.printer_bytes);
  EXPECT_TRUE(without.report.at("simulation").is_null());
  EXPECT_EQ(without.report.at("parts"), with.report.at("parts"));
  auto rows = [](const std::string& screen) { return screen.substr(screen.find('\n') + 1); };
  EXPECT_EQ(rows(screen_at_prompt(without.run, "Perform thermal check?")),
            rows(screen_at_prompt(with.run, "Perform thermal check?")));
}

// E after S draws the simulated corners on the efficiency over load as marks, at the output
// power and efficiency each corner measured (a ring at 12 V, a square at 15 V).
TEST(SimulationReview, TheEfficiencyOverLoadCarriesTheSimulatedCorners) {
  SKIP_WITHOUT_SIMULATOR();
  TempDir dir;
  copy_catalogue(complete_buck(), dir.path());
  program_run run = run_headless(
      dir.path(), buck_keys("<F2>S E x<End>"),
      {"--report", (dir / "r.json").string(), "--efficiency-png", (dir / "e%d.png").string()});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const json report = json::parse(read_file(dir / "r.json"));
  ASSERT_EQ(report.at("simulation").at("status"), "completed");
  std::string error;
  std::optional<ink_picture> picture =
      read_png((dir / "e1.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(picture) << error;
  efficiency_data data;
  data.title = "BUCK CONVERTER efficiency over load";
  for (bool alone : {false, true})
    for (const json& c : report.at("review").at("losses").at("curves")) {
      efficiency_series series;
      series.label = c.at("vin").get<double>() == 12 ? "Vin 12 V" : "Vin 15 V";
      series.power_stage_alone = alone;
      for (const json& p : c.at("points"))
        series.points.push_back(
            {p.at("output_power"), p.at(alone ? "power_stage_efficiency" : "efficiency")});
      data.curves.push_back(series);
    }
  for (const json& c : report.at("simulation").at("corners"))
    data.simulated.push_back(
        {c.at("vin").get<double>() == 15, {c.at("output_power"), c.at("efficiency")}});
  FramebufferGraphics screen(nullptr, 640, 480);
  draw_efficiency_plot(screen, data);
  expect_screen_picture_without_key_prompt(*picture, screen.framebuffer(), "e1.png");
}

TEST(SimulationReview, EscapeStopsTheSimulationAndTheReviewGoesOn) {
  SKIP_WITHOUT_SIMULATOR();
  // ESC typed while the simulation runs (ahead, as a key the progress loop sees), a key for the
  // message, End.
  simulated_run r = run_buck(buck_keys("<F2>S<Ahead><Esc> x <End>"));
  ASSERT_EQ(r.run.exit_code, 0) << describe(r.run);
  EXPECT_EQ(r.report.at("simulation").at("status"), "cancelled");
  auto shown = messages(r.run);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "The simulation was stopped"), shown.end())
      << ::testing::PrintToString(shown);
  // The keys after ESC still reach the dialogue: it ran to its end.
  EXPECT_FALSE(last_screen_at_prompt(r.run, "Do another circuit?").empty());
}

TEST(SimulationReview, ASimulationOfOtherPartsIsNotReported) {
  SKIP_WITHOUT_SIMULATOR();
  // Simulated, then R2 changed to 10 K (R1 follows): the report has no simulation.
  simulated_run r = run_buck(buck_keys(
      "<F2>S<End>", "y x <Down><Down><Down><Down> 1 0 K <Enter> <End> n n n <End> n n n\n"));
  ASSERT_EQ(r.run.exit_code, 0) << describe(r.run);
  EXPECT_TRUE(r.report.at("simulation").is_null());
}

TEST(SimulationReview, WaveformsAndNetlistNeedWhatTheyShow) {
  // W before any simulation says so; N writes the netlist of the design as it stands and says
  // where, in full.
  TempDir dir;
  copy_catalogue(complete_buck(), dir.path());
  program_run run = run_headless(dir.path(), buck_keys("<F2>W x N n e t . c i r <Enter> <End>"));
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  auto shown = messages(run);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "No simulation yet: S simulates the design"),
            shown.end())
      << ::testing::PrintToString(shown);
  // The review says so on its top row until the next key, which it takes as ever.
  const auto rows = row1_texts(run);
  const auto written = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.starts_with("Netlist written to ");
  });
  ASSERT_NE(written, rows.end()) << ::testing::PrintToString(rows);
  EXPECT_NE(written->find("net.cir"), std::string::npos) << *written;
  const std::string netlist = read_file(dir / "net.cir");
  EXPECT_NE(netlist.find(".end"), std::string::npos) << netlist;
  EXPECT_NE(netlist.find("Output capacitor Cout1 470 uF, ESR 100 mOhm"), std::string::npos)
      << netlist;  // the chosen Cout
}

// The design as the simulation takes it: the parts as the review reads them, the chip's figures
// and the expectation.
TEST(SimulationInput, TheBuiltDesignsPartsAndTheChipsFigures) {
  review::built_design b;
  b.kind = converter_kind::flyback;
  b.vinmin = 10;
  b.vinmax = 15;
  b.tamin = -5;
  review::output_design o1;
  o1.vout = 12;
  o1.ilmax = 0.3;
  o1.ilmin = 0;  // no guaranteed minimum load
  o1.ripple_requirement = 0.12;
  o1.turns_ratio = 1.5;
  o1.diode = {part_origin::catalogue, rectifier_kind::schottky, 0.5, 40, 1};
  o1.output_capacitor = {part_origin::stand_in, 330e-6,       0.2,
                         std::nullopt,          std::nullopt, review::esr_window{0.1, 0.2}};
  review::output_design o2 = o1;
  o2.vout = -12;
  o2.ilmin = 0.1;
  o2.diode.forward_drop = 0.8;
  b.outputs = {o1, o2};
  b.transformer.primary_inductance = 150e-6;
  b.input_capacitors = {{part_origin::catalogue, 47e-6, 0, 20, std::nullopt, std::nullopt},
                        {part_origin::catalogue, 1e-6, 0, 20, std::nullopt, std::nullopt}};
  b.assumed_mode = conduction_mode::discontinuous;
  b.loop = {review::loop_outcome::analysed, 1100, 60};
  // The controller as the flyback's rules take it (the chip's ramp half their slope ratio's
  // 480000 A/s), and its clamp.
  b.controller = {0.8, 0, 2.2e3, 100e-9, 240000, 1e-6};
  b.snubber = {470, 2.2e-9};

  simulation_input in = simulation_input_of(b);
  const simulation::converter_circuit& c = in.circuit;
  EXPECT_EQ(c.kind, converter_kind::flyback);
  EXPECT_EQ(c.vin_min, 10);
  EXPECT_EQ(c.chip.switch_drop, 0.8);
  EXPECT_EQ(c.step_up.compensation_resistor, 2.2e3);
  EXPECT_EQ(c.step_up.compensation_capacitor, 100e-9);
  EXPECT_EQ(c.step_up.slope_compensation, 240000);
  EXPECT_EQ(c.step_up.minimum_on_time, 1e-6);
  EXPECT_EQ(c.snubber.resistance, 470);
  EXPECT_EQ(c.snubber.capacitance, 2.2e-9);
  EXPECT_EQ(in.problem, "");
  // Discontinuous below 0 C: the 3.0 A limit of the cold transformer check.
  EXPECT_EQ(c.chip.switch_current_limit, 3.0);
  ASSERT_EQ(c.outputs.size(), 2u);
  EXPECT_FALSE(c.outputs[0].minimum_load_current);
  EXPECT_EQ(c.outputs[1].minimum_load_current, 0.1);
  EXPECT_EQ(c.outputs[1].diode_drop, 0.8);
  EXPECT_EQ(c.outputs[0].turns_ratio, 1.5);
  EXPECT_EQ(c.outputs[0].capacitor.esr, 0.2);
  EXPECT_EQ(c.transformer.primary_inductance, 150e-6);
  ASSERT_EQ(c.input_capacitors.size(), 2u);
  // The fixed 12 V part: its own divider.
  EXPECT_TRUE(c.divider.internal);
  EXPECT_NEAR(1.235 * (1 + c.divider.r1 / c.divider.r2), 12, 1e-9);
  EXPECT_EQ(in.expected.mode, conduction_mode::discontinuous);
  EXPECT_EQ(in.expected.crossover_hz, 1100);
  EXPECT_EQ(in.expected.phase_margin_deg, 60);
  EXPECT_EQ(in.expected.switch_current_limit, 3.0);
  ASSERT_EQ(in.expected.outputs.size(), 2u);
  EXPECT_EQ(in.expected.outputs[1].nominal_voltage, -12);
  EXPECT_EQ(in.expected.outputs[1].ripple_limit, 0.12);

  // A buck's adjustable divider is the chosen R1 and R2; the chip is the step-down one.
  b.kind = converter_kind::buck;
  b.outputs = {o1};
  b.divider = {true, 37400, 2000, part_origin::catalogue, part_origin::catalogue};
  b.controller = {1.1, 51, 0, 0, 0, 0};
  b.snubber = {};
  simulation_input buck = simulation_input_of(b);
  EXPECT_EQ(buck.circuit.chip.switch_drop, 1.1);
  EXPECT_EQ(buck.circuit.step_down.amplifier_gain, 51);
  EXPECT_FALSE(buck.circuit.snubber.present());
  EXPECT_EQ(buck.circuit.chip.switch_current_limit, 1.3);
  EXPECT_FALSE(buck.circuit.divider.internal);
  EXPECT_EQ(buck.circuit.divider.r1, 37400);
}

}  // namespace
}  // namespace qx::test
