// What every command does as command-line programs are expected to: an output that cannot be
// written ends with exit status 1 and says so; a mistake is told in one line and a pointer to
// the help; every missing input is named at once; numbers may carry their unit; a sweep says how
// large it is before it starts and refuses one beyond its limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/cli_support.hpp"
#include "shell/app.hpp"

namespace qx::test {
namespace {

using json = nlohmann::ordered_json;

std::vector<std::string> with_sets(std::vector<std::string> args,
                                   const std::vector<std::string>& sets) {
  for (const std::string& s : sets) {
    args.push_back("--set");
    args.push_back(s);
  }
  return args;
}

const std::vector<std::string> kBuck = {"Vinmin=12", "Vinmax=15", "Tamax=30",
                                        "Tamin=-10", "Vout=5.5",  "Ilmax=.8"};

// The program run in a child process whose standard output is `output` (closed when empty), so
// that a full device or a closed output is the program's own and not the test's.
struct output_run {
  int exit_code = -1;
  std::string stderr_text;
};
output_run run_with_output(const std::filesystem::path& dir, std::vector<std::string> args,
                           const std::string& output) {
  args.insert(args.begin(), {"-C", dir.string()});
  child_options options;
  options.output = output.empty() ? "-" : output;
  const command_run run = run_command_in_child(args, options);
  return {run.exit_code, run.stderr_text};
}

struct output_case {
  std::string name;
  std::vector<std::string> args;  // "@x" is the file x of the working folder
  int exit_code_when_written;
};
void PrintTo(const output_case& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> in_folder(const std::filesystem::path& dir,
                                   const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args)
    out.push_back(a.starts_with("@") ? (dir / a.substr(1)).string() : a);
  return out;
}

class UnwritableOutput : public ::testing::TestWithParam<output_case> {
 protected:
  void SetUp() override {
    copy_data_files(dir_.path());
    command_run saved = run_in(
        dir_.path(), with_sets({"design", "buck", "--save", (dir_ / "buck.dsn").string()}, kBuck));
    ASSERT_EQ(saved.exit_code, 0) << saved.stderr_text;
  }
  TempDir dir_;
};

// Each command's output to a full device and to a closed output ends with exit status 1 and a
// message; written to where it can be, the same command succeeds (or ends as it does for its
// design).
TEST_P(UnwritableOutput, EndsWithOneAndSaysSo) {
  const output_case& c = GetParam();
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::vector<std::string> args = in_folder(dir_.path(), c.args);
  output_run written = run_with_output(dir_.path(), args, "/dev/null");
  EXPECT_EQ(written.exit_code, c.exit_code_when_written) << written.stderr_text;
  EXPECT_EQ(written.stderr_text.find("standard output"), std::string::npos) << written.stderr_text;
  output_run full = run_with_output(dir_.path(), args, "/dev/full");
  EXPECT_EQ(full.exit_code, 1) << full.stderr_text;
  EXPECT_NE(full.stderr_text.find(
                "qxdesign: standard output cannot be written: No space left on device\n"),
            std::string::npos)
      << full.stderr_text;
  output_run closed = run_with_output(dir_.path(), args, "");
  EXPECT_EQ(closed.exit_code, 1) << closed.stderr_text;
  EXPECT_NE(closed.stderr_text.find("qxdesign: standard output cannot be written"),
            std::string::npos)
      << closed.stderr_text;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UnwritableOutput,
    ::testing::Values(
        output_case{"design", with_sets({"design", "buck"}, kBuck), 0},
        output_case{"design_that_breaks_a_rule",
                    with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30",
                                                   "Tamin=-10", "Vout=50", "Ilmax=.8"}),
                    4},
        output_case{"report", {"report", "@buck.dsn"}, 0},
        output_case{"sweep",
                    with_sets({"sweep", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10",
                                                  "Vout=3:9:1", "Ilmax=.8"}),
                    0},
        output_case{"help", {"--help"}, 0}, output_case{"version", {"--version"}, 0},
        output_case{"check_catalogues", {"--check-catalogues"}, 0}),
    [](const auto& info) { return info.param.name; });

// A sweep that cannot write its lines stops at the first one that fails instead of designing on.
TEST(UnwritableOutput, StopsASweepAtTheFirstLineThatCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  copy_data_files(dir.path());
  output_run full = run_with_output(
      dir.path(),
      with_sets({"sweep", "buck"},
                {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10", "Vout=3:9:0.001", "Ilmax=.8"}),
      "/dev/full");
  EXPECT_EQ(full.exit_code, 1) << full.stderr_text;
  // The count comes before the first design; the failure once, and nothing after it.
  EXPECT_EQ(full.stderr_text,
            "qxdesign: sweep: 6001 designs of 6001 combinations\n"
            "qxdesign: standard output cannot be written: No space left on device\n");
}

struct mistake_case {
  std::string name;
  std::vector<std::string> args;
  std::string reason;
};
void PrintTo(const mistake_case& c, std::ostream* out) {
  *out << c.name;
}

class CommandLineMistake : public ::testing::TestWithParam<mistake_case> {};

// A mistake is its reason and one line that points to the help, not the whole usage.
TEST_P(CommandLineMistake, IsItsReasonAndAPointerToTheHelp) {
  const mistake_case& c = GetParam();
  command_run run = run_command(c.args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.stderr_text,
            "qxdesign: " + c.reason + "\nqxdesign --help lists the options and the commands\n");
  EXPECT_EQ(run.stdout_text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineMistake,
    ::testing::Values(mistake_case{"unknown_option", {"--colour"}, "unknown option '--colour'"},
                      mistake_case{"no_value", {"--rows"}, "option --rows needs a value"},
                      mistake_case{"bad_number",
                                   {"--rows", "x"},
                                   "option --rows needs a number from 8 to 200, not 'x'"},
                      mistake_case{"command_without_converter",
                                   {"design"},
                                   "design needs the converter: buck, boost, buckboost or flyback"},
                      mistake_case{"bad_design_limit",
                                   {"sweep", "buck", "--max-designs", "0"},
                                   "option --max-designs needs a whole number of designs above 0, "
                                   "not '0'"},
                      mistake_case{"long_option_cut",
                                   {"--" + std::string(1000, 'x')},
                                   "unknown option '--" + std::string(58, 'x') + "...'"}),
    [](const auto& info) { return info.param.name; });

// Every input the design needs and lacks, in one message.
TEST(MissingInputs, AreNamedAllAtOnce) {
  TempDir dir;
  copy_data_files(dir.path());
  command_run buck = run_in(dir.path(), with_sets({"design", "buck"}, {"Vinmin=12", "Tamin=0"}));
  EXPECT_EQ(buck.exit_code, 2);
  EXPECT_EQ(buck.stderr_text,
            "qxdesign: missing for a buck design: 'Vinmax' (Maximum input voltage for this "
            "supply); 'Tamax' (Maximum ambient temperature for operating environment); 'Vout' "
            "(Nominal output voltage); 'Ilmax' (Maximum load current)\n");
  // The answers the dialogue asks a value for are missing with the requirements.
  command_run flyback = run_in(
      dir.path(), with_sets({"design", "flyback"}, {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0",
                                                    "Vout1=5", "transformer=custom"}));
  EXPECT_EQ(flyback.exit_code, 2);
  for (const char* name : {"'Ilmax1'", "'Ilmin1'", "'Lp'", "'N1'"})
    EXPECT_NE(flyback.stderr_text.find(name), std::string::npos) << name << flyback.stderr_text;
  command_run no_transformer =
      run_in(dir.path(), with_sets({"design", "flyback"}, {"Vinmin=10", "Vinmax=14", "Tamax=40"}));
  for (const char* name : {"'Tamin'", "'Vout1'", "'transformer'"})
    EXPECT_NE(no_transformer.stderr_text.find(name), std::string::npos)
        << name << no_transformer.stderr_text;
  // One missing name is said as it always was.
  command_run one = run_in(
      dir.path(),
      with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=0", "Ilmax=1"}));
  EXPECT_EQ(one.stderr_text,
            "qxdesign: missing 'Vout' for a buck design: Nominal output voltage\n");
}

// Numbers with their units give the same design as without; a value's unit is read as the
// dialogue reads what is typed after a scale letter.
TEST(NumbersWithUnits, GiveTheSameDesign) {
  TempDir dir;
  copy_data_files(dir.path());
  command_run plain = run_in(
      dir.path(), with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10",
                                                 "Vout=5.5", "Ilmax=.8", "L=220u"}));
  ASSERT_EQ(plain.exit_code, 0) << plain.stderr_text;
  command_run units =
      run_in(dir.path(),
             with_sets({"design", "buck"}, {"Vinmin=12V", "Vinmax=15V", "Tamax=30C", "Tamin=-10C",
                                            "Vout=5.5V", "Ilmax=800mA", "L=220uH"}));
  ASSERT_EQ(units.exit_code, 0) << units.stderr_text;
  EXPECT_EQ(units.stdout_text, plain.stdout_text);
  EXPECT_DOUBLE_EQ(json::parse(plain.stdout_text)["parts"][2]["value"].get<double>(), 220e-6)
      << plain.stdout_text;
}

// A sweep says how many designs it makes before the first; a sweep beyond the limit is refused
// before any design, unless the limit is raised.
TEST(SweepSize, IsSaidBeforeTheFirstDesignAndLimited) {
  TempDir dir;
  copy_data_files(dir.path());
  const std::vector<std::string> sets = {"Vinmin=12", "Vinmax=15",  "Tamax=30",
                                         "Tamin=-10", "Vout=3:9:1", "Ilmax=.8,.4"};
  command_run plain = run_in(dir.path(), with_sets({"sweep", "buck"}, sets));
  EXPECT_EQ(plain.exit_code, 0) << plain.stderr_text;
  EXPECT_EQ(plain.stderr_text, "qxdesign: sweep: 14 designs of 14 combinations\n");
  EXPECT_EQ(std::count(plain.stdout_text.begin(), plain.stdout_text.end(), '\n'), 14);
  // With alternatives, every choice left open is a design of its own: the diode, the inductor,
  // the package (K or T): 2 x 1 x 2 = 4 for each combination.
  command_run alternatives =
      run_in(dir.path(), with_sets({"sweep", "buck", "--alternatives"}, sets));
  EXPECT_EQ(alternatives.stderr_text, "qxdesign: sweep: 56 designs of 14 combinations\n");
  command_run limited = run_in(
      dir.path(), with_sets({"sweep", "buck", "--alternatives", "--max-designs", "55"}, sets));
  EXPECT_EQ(limited.exit_code, 2);
  EXPECT_EQ(limited.stdout_text, "");
  EXPECT_EQ(limited.stderr_text,
            "qxdesign: the sweep would make more than 55 designs, more than the 55 designs a "
            "sweep makes unless --max-designs allows more\n");
  command_run allowed = run_in(
      dir.path(), with_sets({"sweep", "buck", "--alternatives", "--max-designs", "56"}, sets));
  EXPECT_EQ(allowed.exit_code, 0) << allowed.stderr_text;
  // A thousand million combinations are refused at once, before any is checked.
  command_run huge = run_in(
      dir.path(), with_sets({"sweep", "buck"}, {"Vinmin=1:1000:1", "Vinmax=1:1000:1",
                                                "Tamax=1:1000:1", "Tamin=0", "Vout=5", "Ilmax=1"}));
  EXPECT_EQ(huge.exit_code, 2);
  EXPECT_EQ(huge.stderr_text,
            "qxdesign: the sweep would make 1000000000 designs or more, more than the 1000000 "
            "designs a sweep makes unless --max-designs allows more\n");
}

}  // namespace
}  // namespace qx::test
