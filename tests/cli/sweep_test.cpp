// The sweep's lines and the design reports, written straight from the designs, against an
// independent serialisation: each parsed by the JSON library and written again by it gives the
// same bytes, over designs of every converter, finished and stopped, with every alternative. A
// design's report takes the loop as its rules settled it: the same as the loop analysed again.
// A sweep on several jobs writes the same bytes as on one; the first combination refused is the
// one a check of every combination in turn finds; a sweep stopped by a signal leaves whole lines
// and ends by that signal.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/design_outcome.hpp"
#include "cli/sweep.hpp"
#include "converters/registry.hpp"
#include "report/report_json.hpp"
#include "shell/app.hpp"
#include "support/program_run.hpp"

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

std::string sweep_text(const swept& s, const cli::sweep_options& options,
                       const catalogue_files& files) {
  std::ostringstream out;
  cli::run_sweep(s.c, axes_of(s), options, files, out);
  return out.str();
}

// With alternatives the designs with findings carry the sets of other parts that clear them:
// searched on whichever job makes the design, and still the same lines.
TEST(SweepJobs, OneFourAndEightJobsWriteTheSameBytes) {
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string(), catalogue_reading::once);
  std::size_t with_part_alternatives = 0;
  for (const swept& s : grids())
    for (int kind = 0; kind < 3; ++kind) {
      cli::sweep_options options;
      options.alternatives = kind > 0;
      options.best = kind == 2;
      const std::string one = sweep_text(s, options, files);
      ASSERT_FALSE(one.empty());
      if (kind > 0 && one.find("\"part_alternatives\":[{") != std::string::npos)
        ++with_part_alternatives;
      for (std::size_t jobs : {4u, 8u}) {
        options.jobs = jobs;
        ASSERT_EQ(sweep_text(s, options, files), one) << jobs << " jobs, kind " << kind;
      }
    }
  // Every converter's grid has designs with findings that other parts clear.
  EXPECT_GE(with_part_alternatives, 2 * 4u);
}

TEST(SweepJobs, TheCommandWritesTheSameBytesOnOneJobAndOnFour) {
  TempDir dir;
  copy_data_files(dir.path());
  for (const swept& s : grids()) {
    std::vector<std::string> args = {"sweep", std::string(identity_of(s.c).name)};
    for (const auto& [name, list] : s.sets)
      args.insert(args.end(), {"--set", name + "=" + list});
    for (const char* flag : {"", "--alternatives", "--best"}) {
      std::vector<std::string> with = args;
      if (*flag != 0) with.push_back(flag);
      std::vector<std::string> one = with;
      one.insert(one.end(), {"--jobs", "1"});
      std::vector<std::string> four = with;
      four.insert(four.end(), {"--jobs", "4"});
      const command_run a = run_in_folder(dir.path(), one);
      const command_run b = run_in_folder(dir.path(), four);
      EXPECT_EQ(a.exit_code, b.exit_code);
      EXPECT_EQ(a.stderr_text, b.stderr_text);
      ASSERT_EQ(a.stdout_text, b.stdout_text) << identity_of(s.c).name << " " << flag;
      EXPECT_FALSE(a.stdout_text.empty());
    }
  }
}

// A sweep's alternatives rank by their efficiency at the worse input, not the better: a
// one-output flyback of 20 to 24 V to 5 V at 0.2 A whose Schottky rectifier with a continuous
// transformer is the more efficient at its worse input and the less at its better than the fast
// rectifier with a discontinuous one. Every pair of alternatives alike in failures and cautions
// is in the order of its worst-case efficiency (to the ranking's tenth of a per cent), and at
// least one pair would be the other way round by the best case.
TEST(SweepRanking, AlternativesRankByTheEfficiencyAtTheWorseInput) {
  TempDir dir;
  copy_data_files(dir.path());
  const command_run run = run_in_folder(
      dir.path(), {"sweep", "flyback", "--set", "outputs=1", "--set", "Vinmin=20", "--set",
                   "Vinmax=24", "--set", "Vout1=5", "--set", "Ilmax1=.2", "--set", "Ilmin1=.02",
                   "--set", "Tamax=40", "--set", "Tamin=0", "--alternatives"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const ordered line = ordered::parse(run.stdout_text);
  struct ranked {
    int fails = 0, cautions = 0;
    double worst = 1, best = 0;
  };
  std::vector<ranked> order;
  for (const ordered& a : line.at("alternatives")) {
    ASSERT_TRUE(a.at("designed").get<bool>());
    const ordered& review = a.at("design").at("review");
    ranked r;
    for (const ordered& f : review.at("findings")) {
      r.fails += f.at("severity") == "fail";
      r.cautions += f.at("severity") == "caution";
    }
    for (const ordered& e : review.at("losses").at("estimates")) {
      r.worst = std::min(r.worst, e.at("efficiency").get<double>());
      r.best = std::max(r.best, e.at("efficiency").get<double>());
    }
    order.push_back(r);
  }
  ASSERT_EQ(order.size(), 8u);  // two rectifiers, two transformers, two packages
  auto tenths = [](double e) { return std::lround(e * 1000); };
  int against_best_case = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const ranked &a = order[i], &b = order[j];
      if (a.fails != b.fails || a.cautions != b.cautions) continue;
      EXPECT_GE(tenths(a.worst), tenths(b.worst)) << i << " before " << j;
      if (tenths(a.worst) > tenths(b.worst) && tenths(a.best) < tenths(b.best)) ++against_best_case;
    }
  EXPECT_GT(against_best_case, 0);
}

TEST(SweepJobs, AStopBetweenLinesLeavesTheLinesBeforeItWhole) {
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string(), catalogue_reading::once);
  const swept& buck = grids().front();
  const std::string whole = sweep_text(buck, {}, files);
  for (std::size_t jobs : {1u, 4u}) {
    std::size_t asked = 0;
    cli::sweep_options options;
    options.jobs = jobs;
    // Asked once before each line on one job, and between lines on several.
    options.stop_requested = [&] { return ++asked > 30; };
    std::ostringstream out;
    const cli::sweep_summary summary = cli::run_sweep(buck.c, axes_of(buck), options, files, out);
    EXPECT_TRUE(summary.stopped);
    const std::vector<std::string> lines = lines_of(out.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), lines_of(whole).size());
    EXPECT_EQ(out.str(), whole.substr(0, out.str().size())) << jobs << " jobs";
    EXPECT_EQ(out.str().back(), '\n');
  }
}

// The first combination refused, found the slow way: every combination in turn, as a sweep
// checked them before.
std::string first_refusal(converter_kind c, const std::vector<cli::sweep_axis>& axes,
                          bool alternatives, const catalogue_files& files) {
  std::vector<std::size_t> at(axes.size(), 0);
  for (std::size_t n = 1;; ++n) {
    cli::given_values values;
    std::string described;
    for (std::size_t a = 0; a < axes.size(); ++a) {
      values.emplace_back(axes[a].name, axes[a].values[at[a]]);
      described += (a == 0 ? "" : ", ") + axes[a].name + "=" + axes[a].values[at[a]].text;
    }
    try {
      if (alternatives) {
        std::vector<cli::given_values> all(1);
        for (const auto& [name, choices] : cli::open_choices(c, values, files)) {
          std::vector<cli::given_values> next;
          for (const auto& partial : all)
            for (const auto& choice : choices) {
              next.push_back(partial);
              next.back().emplace_back(name, cli::given_text(choice));
            }
          all = std::move(next);
        }
        for (const auto& choices : all) {
          cli::given_values with = values;
          with.insert(with.end(), choices.begin(), choices.end());
          cli::make_request(c, with);
        }
      } else {
        cli::make_request(c, values);
      }
    } catch (const cli::usage_error& e) {
      return "combination " + std::to_string(n) + " (" + described + "): " + e.what();
    }
    std::size_t a = axes.size();
    while (a > 0 && ++at[a - 1] == axes[a - 1].values.size())
      at[--a] = 0;
    if (a == 0) return "";
  }
}

TEST(SweepCheck, TheFirstCombinationRefusedIsTheOneACheckOfEveryCombinationFinds) {
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string(), catalogue_reading::once);
  const std::vector<swept> refused = {
      // A value refused on the last axis, on the first, on both; the earliest wins.
      {converter_kind::buck,
       {{"Vinmin", "12"},
        {"Vinmax", "15"},
        {"Tamax", "30"},
        {"Tamin", "0"},
        {"Vout", "5,6,7"},
        {"Ilmax", "1,2,x"}}},
      {converter_kind::buck,
       {{"Vinmin", "12,-1,14"},
        {"Vinmax", "15"},
        {"Tamax", "30"},
        {"Tamin", "0"},
        {"Vout", "5,6V"},
        {"Ilmax", "1,2,-2"}}},
      {converter_kind::buck,
       {{"Vinmin", "12,13"},
        {"Vinmax", "15"},
        {"Tamax", "30"},
        {"Tamin", "0"},
        {"Vout", "5,6,7,8V"},
        {"Ilmax", "1,-2"}}},
      // The first combination refused itself.
      {converter_kind::buck,
       {{"Vinmin", "0,12"},
        {"Vinmax", "15"},
        {"Tamax", "30"},
        {"Tamin", "0"},
        {"Vout", "5"},
        {"Ilmax", "1,q"}}},
      // Choices: an inductor choice whose value is missing, a package that is not one.
      {converter_kind::buck,
       {{"Vinmin", "12"},
        {"Vinmax", "15"},
        {"Tamax", "30"},
        {"Tamin", "0"},
        {"Vout", "5"},
        {"Ilmax", "1"},
        {"inductor", "standard,L"},
        {"package", "T,K,X"}}},
      {converter_kind::boost,
       {{"Vinmin", "5"},
        {"Vinmax", "9"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout", "12,15"},
        {"Ilmax", "0.5"},
        {"Ilmin", "0.01,-0.01"},
        {"Vripple", "0.1,0"}}},
      // A flyback's count of outputs against the outputs named, and the transformers.
      {converter_kind::flyback,
       {{"Vinmin", "10"},
        {"Vinmax", "15"},
        {"Tamax", "25"},
        {"Tamin", "0"},
        {"outputs", "2,3,1"},
        {"Vout1", "5"},
        {"Ilmax1", ".2"},
        {"Ilmin1", ".02"},
        {"Vout2", "-12,12"},
        {"Ilmax2", ".1"},
        {"Ilmin2", ".01"},
        {"transformer", "continuous,custom,standard"}}},
      {converter_kind::flyback,
       {{"Vinmin", "10"},
        {"Vinmax", "15"},
        {"Tamax", "25"},
        {"Tamin", "0"},
        {"Vout1", "5,x"},
        {"Ilmax1", ".2"},
        {"Ilmin1", ".02"},
        {"Lp", "100u,-1"},
        {"N1", "1"}}},
      {converter_kind::buckboost,
       {{"Vinmin", "10"},
        {"Vinmax", "14"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout", "-5,-12"},
        {"Ilmax", ".2,.5"},
        {"heatsink", "5,0"},
        {"package", "K,T"}}},
  };
  for (const swept& s : refused)
    for (bool alternatives : {false, true}) {
      const std::string expected = first_refusal(s.c, axes_of(s), alternatives, files);
      ASSERT_FALSE(expected.empty());
      cli::sweep_options options;
      options.alternatives = alternatives;
      std::ostringstream out;
      try {
        cli::run_sweep(s.c, axes_of(s), options, files, out);
        ADD_FAILURE() << "no combination refused: " << expected;
      } catch (const cli::usage_error& e) {
        EXPECT_EQ(std::string(e.what()), expected);
      }
      EXPECT_TRUE(out.str().empty());
    }
}

// The program in a child process, its sweep written to `output`; the child is the one the
// signal is sent to.
pid_t start_sweep(const std::filesystem::path& dir, const std::filesystem::path& output,
                  const std::string& jobs) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::alarm(120);  // a sweep that does not stop is ended and fails the test
  if (std::freopen(output.c_str(), "w", stdout) == nullptr ||
      std::freopen("/dev/null", "w", stderr) == nullptr)
    ::_exit(100);
  std::vector<std::string> args = {"qxdesign",
                                   "-C",
                                   dir.string(),
                                   "sweep",
                                   "buck",
                                   "--set",
                                   "Vinmin=20",
                                   "--set",
                                   "Vinmax=30",
                                   "--set",
                                   "Tamax=50",
                                   "--set",
                                   "Tamin=0",
                                   "--set",
                                   "Vout=3:12.99:0.01",
                                   "--set",
                                   "Ilmax=0.001:1:0.001",
                                   "--jobs",
                                   jobs};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const int code = run_program(static_cast<int>(args.size()), argv.data());
  std::fflush(nullptr);
  ::_exit(code);
}

TEST(SweepSignal, InterruptedItLeavesOnlyWholeLinesAndEndsByTheSignal) {
  TempDir dir;
  copy_data_files(dir.path());
  for (const auto& [jobs, signal_number] :
       {std::pair{"1", SIGINT}, std::pair{"4", SIGINT}, std::pair{"4", SIGTERM}}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs + ", signal " + std::to_string(signal_number));
    const std::filesystem::path output = dir / "sweep.out";
    const pid_t child = start_sweep(dir.path(), output, jobs);
    ASSERT_GT(child, 0);
    // A million designs take far longer than it takes to see the first lines (some ten
    // kilobytes each).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto written = [&] {
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(output, error);
      return error ? 0 : size;
    };
    while (std::chrono::steady_clock::now() < deadline && written() < 200000)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(::kill(child, signal_number), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    const std::string text = read_file(output);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_GE(text.size(), 200000u);
    const std::vector<std::string> lines = lines_of(text);
    EXPECT_LT(lines.size(), 1000000u);
    // Every line in order; the last, where a cut would be, whole.
    for (std::size_t i = 0; i < lines.size(); ++i)
      ASSERT_TRUE(lines[i].starts_with("{\"combination\":" + std::to_string(i + 1) + ",")) << i;
    EXPECT_EQ(ordered::parse(lines.back())["combination"], lines.size());
  }
}

}  // namespace
}  // namespace qx::test
