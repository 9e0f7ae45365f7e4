// The sweep's lines and the design reports, written straight from the designs, against an
// independent serialisation: each parsed by the JSON library and written again by it gives the
// same bytes, over designs of every converter, finished and stopped, with every alternative. A
// design's report takes the loop as its rules settled it: the same as the loop analysed again.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/design_outcome.hpp"
#include "cli/sweep.hpp"
#include "converters/registry.hpp"
#include "report/report_json.hpp"
#include "support/console_fixture.hpp"

namespace qx::test {
namespace {

using ordered = nlohmann::ordered_json;

struct swept {
  converter_kind c;
  std::vector<std::pair<std::string, std::string>> sets;  // name, list
};

// Grids that reach every stage: finished designs with and without the thermal check, stopped
// ones (a switch current too high, a requirement broken), stand-in parts, the military range,
// every flyback transformer and one to three outputs.
const std::vector<swept>& grids() {
  static const std::vector<swept> table = {
      {converter_kind::buck,
       {{"Vinmin", "5,12,30"},
        {"Vinmax", "15,40"},
        {"Tamax", "30,130"},
        {"Tamin", "-10"},
        {"Vout", "3.3,5,12"},
        {"Ilmax", "0.1,1,3"}}},
      {converter_kind::boost,
       {{"Vinmin", "4,9"},
        {"Vinmax", "6,12"},
        {"Tamax", "40,100"},
        {"Tamin", "0"},
        {"Vout", "12,24,60"},
        {"Ilmax", "0.05,0.5"},
        {"Ilmin", "0,0.01"}}},
      {converter_kind::buckboost,
       {{"Vinmin", "5,10"},
        {"Vinmax", "14,30"},
        {"Tamax", "40,125"},
        {"Tamin", "0"},
        {"Vout", "-5,-12,-40"},
        {"Ilmax", "0.1,0.5,2"}}},
      {converter_kind::flyback,
       {{"Vinmin", "10,20"},
        {"Vinmax", "15,30"},
        {"Tamax", "25,85"},
        {"Tamin", "0"},
        {"Vout1", "5,12"},
        {"Ilmax1", "0.2,1"},
        {"Ilmin1", "0.02"},
        {"Vout2", "-12"},
        {"Ilmax2", "0.1"},
        {"Ilmin2", "0.01"},
        {"transformer", "custom,standard,discontinuous"},
        {"Lp", "200u"},
        {"N1", "0.5"}}},
      {converter_kind::flyback,
       {{"Vinmin", "10"},
        {"Vinmax", "15"},
        {"Tamax", "25"},
        {"Tamin", "0"},
        {"Vout1", "5"},
        {"Ilmax1", "0.5"},
        {"Ilmin1", "0.05"},
        {"Vout2", "-12,12"},
        {"Ilmax2", "0.1"},
        {"Ilmin2", "0.01"},
        {"Vout3", "3.3,24"},
        {"Ilmax3", "0.1"},
        {"Ilmin3", "0.01"},
        {"transformer", "continuous,discontinuous"},
        {"package", "K,T"}}},
  };
  return table;
}

command_run run_in_folder(const std::filesystem::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", dir.string()});
  return run_command(args);
}

std::vector<cli::sweep_axis> axes_of(const swept& s) {
  std::vector<cli::sweep_axis> axes;
  for (const auto& [name, list] : s.sets)
    axes.push_back({name, cli::sweep_values(name, list)});
  return axes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(SweepLines, AreWhatTheJsonLibraryWritesOfThem) {
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string(), catalogue_reading::once);
  std::size_t checked = 0;
  for (const swept& s : grids()) {
    for (bool alternatives : {false, true}) {
      std::ostringstream out;
      cli::sweep_options options;
      options.alternatives = alternatives;
      cli::run_sweep(s.c, axes_of(s), options, files, out);
      for (const std::string& line : lines_of(out.str())) {
        const ordered parsed = ordered::parse(line);
        ASSERT_EQ(parsed.dump(), line);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 300u);
}

TEST(DesignReports, AreWhatTheJsonLibraryWritesOfThemIndented) {
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string(), catalogue_reading::once);
  std::size_t finished = 0;
  std::size_t stopped = 0;
  for (const swept& s : grids()) {
    const std::vector<cli::sweep_axis> axes = axes_of(s);
    // Every combination of the grid by hand, the first axis slowest.
    std::vector<std::size_t> at(axes.size(), 0);
    for (;;) {
      cli::given_values values;
      for (std::size_t a = 0; a < axes.size(); ++a)
        values.emplace_back(axes[a].name, axes[a].values[at[a]]);
      const cli::design_outcome outcome = cli::run_request(cli::make_request(s.c, values), files);
      std::string text;
      if (outcome.run.designed()) {
        const design_report report = cli::report_of_outcome(outcome);
        text = cli::outcome_json_text(outcome, &report);
        EXPECT_EQ(text, report_json_text(report));
        // The loop the rules settled is the loop analysed again from the parts.
        ASSERT_TRUE(outcome.run.loop);
        const design_report analysed_again =
            descriptor_of(outcome.model).report(outcome.model, nullptr);
        ASSERT_EQ(report_json_text(analysed_again), text);
        ++finished;
      } else {
        text = cli::outcome_json_text(outcome, nullptr);
        ++stopped;
      }
      ASSERT_EQ(ordered::parse(text).dump(2) + "\n", text);
      std::size_t a = axes.size();
      while (a > 0 && ++at[a - 1] == axes[a - 1].values.size())
        at[--a] = 0;
      if (a == 0) break;
    }
  }
  EXPECT_GT(finished, 100u);
  EXPECT_GT(stopped, 10u);
}

// A maker's name in a catalogue written in the screen's character set (0xEA, an omega there, is
// no UTF-8): the design command and the sweep still write valid JSON, the byte replaced.
TEST(DesignReports, ATextThatIsNotUtf8IsWrittenWithTheReplacementCharacter) {
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "res.cmp", " 6.98E3 1 Maker\xEA\\R-6K98\r\n 2E3 1 Maker\\R-2K\r\n");
  const std::vector<std::string> sets = {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10",
                                         "Vout=5.5",  "Ilmax=.8",  "Diode=F"};
  std::vector<std::string> design = {"design", "buck"};
  std::vector<std::string> sweep = {"sweep", "buck"};
  for (const std::string& s : sets) {
    design.insert(design.end(), {"--set", s});
    sweep.insert(sweep.end(), {"--set", s});
  }
  for (const auto& args : {design, sweep}) {
    const command_run run = run_in_folder(dir.path(), args);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const ordered report = ordered::parse(run.stdout_text);
    const ordered& parts = args[0] == "design" ? report["parts"] : report["design"]["parts"];
    std::vector<std::string> makers;
    for (const ordered& part : parts)
      for (const ordered& source : part["sources"])
        makers.push_back(source["maker"]);
    EXPECT_NE(std::find(makers.begin(), makers.end(), "Maker\xEF\xBF\xBD"), makers.end())
        << run.stdout_text.substr(0, 2000);
  }
}

}  // namespace
}  // namespace qx::test
