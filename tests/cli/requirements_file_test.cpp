// The requirements file taken defensively: a number out of range, nesting of any depth, a name
// given twice in any case, a file without end or without writer, a file too large, a file of a
// hundred thousand names, a value of megabytes: each is refused with a message that says why and
// stays short, and nothing waits or aborts. Texts that are not UTF-8 in the catalogues reach the
// reports as replacement characters, and the catalogue check names their line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "cli/cli_support.hpp"
#include "cli/requirements_file.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

using json = nlohmann::ordered_json;

const std::string kBuckNames =
    R"("Vinmin": 12, "Vinmax": 15, "Tamax": 30, "Tamin": -10, "Ilmax": 0.8)";

struct file_case {
  std::string name;
  std::string command;   // design or sweep
  std::string contents;  // the file's bytes
  std::string message;   // what the refusal says (after "qxdesign: ")
};
void PrintTo(const file_case& c, std::ostream* out) {
  *out << c.name;
}

std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

class RequirementsFile : public ::testing::TestWithParam<file_case> {};

TEST_P(RequirementsFile, IsRefusedWithItsReason) {
  const file_case& c = GetParam();
  TempDir dir;
  copy_data_files(dir.path());
  const std::filesystem::path file = dir / "r.json";
  write_file(file, c.contents);
  command_run run = run_in(dir.path(), {c.command, "buck", "--requirements", file.string()});
  EXPECT_EQ(run.exit_code, 2) << run.stderr_text;
  std::string message = c.message;
  for (std::size_t at; (at = message.find("FILE")) != std::string::npos;)
    message.replace(at, 4, file.string());
  EXPECT_EQ(run.stderr_text, "qxdesign: " + message + "\n");
  EXPECT_EQ(run.stdout_text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequirementsFile,
    ::testing::Values(
        file_case{"number_beyond_a_double", "design", "{" + kBuckNames + R"(, "Vout": 1e400})",
                  "'Vout' in FILE is out of range: '1e400' (the exponent of a number is below 64 "
                  "in magnitude)"},
        file_case{"exponent_the_notation_does_not_take", "design",
                  "{" + kBuckNames + R"(, "Vout": 1e308})",
                  "'Vout' in FILE is out of range: '1e308' (the exponent of a number is below 64 "
                  "in magnitude)"},
        file_case{"number_too_small", "design", "{" + kBuckNames + R"(, "Vout": 1e-64})",
                  "'Vout' in FILE is out of range: '1e-64' (the exponent of a number is below 64 "
                  "in magnitude)"},
        file_case{"out_of_range_in_a_list", "sweep", "{" + kBuckNames + R"(, "Vout": [5, -2e99]})",
                  "'Vout' in FILE is out of range: '-2e99' (the exponent of a number is below 64 "
                  "in magnitude)"},
        file_case{"text_out_of_range", "design", "{" + kBuckNames + R"(, "Vout": "1e70"})",
                  "'Vout' is out of range: '1e70' (the exponent of a number is below 64 in "
                  "magnitude)"},
        file_case{"deep_nesting_in_a_value", "sweep", R"({"Vout": )" + nested(60000) + "}",
                  "'Vout' in FILE must be a list of numbers and texts, not one that holds a list"},
        file_case{"deep_nesting_outside", "design", nested(60000),
                  "the requirements file FILE must hold one JSON object of names and values"},
        file_case{"object_as_a_value", "design", R"({"Vout": {"volts": 5}})",
                  "'Vout' in FILE must be a number or a text, not an object"},
        file_case{"flag_as_a_value", "design", R"({"Vout": true})",
                  "'Vout' in FILE must be a number or a text, not true"},
        file_case{"list_in_a_design", "design", R"({"Vout": [5, 6]})",
                  "'Vout' in FILE is a list: lists are for sweep"},
        file_case{"name_given_twice", "design", R"({"Vout": 5, "Vout": 6})",
                  "'Vout' is given twice in FILE"},
        file_case{"name_given_twice_in_another_case", "sweep", R"({"Vout": 5, "VOUT": [6]})",
                  "'VOUT' is given twice in FILE"},
        file_case{"not_json", "design", "{\"Vout\": 5,",
                  "the requirements file FILE is not JSON: parse error at line 1, column 12: "
                  "syntax error while parsing object key - unexpected end of input; expected "
                  "string literal"},
        file_case{"long_name", "design", "{\"" + std::string(10'000'000, 'V') + "\": 5}",
                  "unknown name '" + std::string(60, 'V') +
                      "...' for a buck design (its names: Vinmin, Vinmax, Tamax, Tamin, Vout, "
                      "Ilmax, Diode, inductor, L, I, package, heatsink)"},
        file_case{"long_value", "design",
                  "{" + kBuckNames + R"(, "Vout": ")" + std::string(10'000'000, '5') + "V\"}",
                  "'Vout' is out of range: '" + std::string(60, '5') +
                      "...' (the exponent of a number is below 64 in magnitude)"}),
    [](const auto& info) { return info.param.name; });

// A hundred thousand names are read in one pass: the first the converter does not know is
// named.
TEST(RequirementsFile, OfAHundredThousandNamesIsReadInOnePass) {
  TempDir dir;
  copy_data_files(dir.path());
  std::string contents = "{";
  for (int i = 0; i < 100000; ++i)
    contents += (i == 0 ? "\"" : ", \"") + std::string("name") + std::to_string(i) + "\": 1";
  contents += "}";
  write_file(dir / "many.json", contents);
  const std::vector<cli::file_requirement> read =
      cli::read_requirements_file((dir / "many.json").string());
  ASSERT_EQ(read.size(), 100000u);
  EXPECT_EQ(read.back().name, "name99999");
  command_run run =
      run_in(dir.path(), {"design", "buck", "--requirements", (dir / "many.json").string()});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.stderr_text.find("unknown name 'name0' for a buck design"), std::string::npos)
      << run.stderr_text;
}

// The program run in a child that an alarm ends after ten seconds: a read that would wait for
// ever fails the test instead of hanging it.
command_run run_with_alarm(const std::filesystem::path& dir, std::vector<std::string> args) {
  args.push_back("-C");
  args.push_back(dir.string());
  child_options options;
  options.seconds = 10;
  return run_command_in_child(std::move(args), options);
}

// Files that are not files: a device without end, a named pipe with nobody writing, one larger
// than a file of requirements can be. None is read for ever, none fills the memory.
TEST(RequirementsFile, ThatNeverEndsOrNeverComesIsRefusedAtOnce) {
  TempDir dir;
  copy_data_files(dir.path());
  struct row {
    std::string path;
    std::string message;
  };
  const std::filesystem::path pipe = dir / "pipe.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path large = dir / "large.json";
  write_file(large, "{}");
  std::filesystem::resize_file(large, cli::requirements_file_limit + 1);
  const std::filesystem::path just_fits = dir / "fits.json";
  write_file(just_fits, "{\"Vout\": 5}");
  std::filesystem::resize_file(just_fits, cli::requirements_file_limit);
  std::vector<row> rows = {
      {"/dev/zero",
       "the requirements file /dev/zero is larger than 16 MiB: a file of "
       "requirements is far smaller"},
      {large.string(), "the requirements file " + large.string() +
                           " is larger than 16 MiB: a file of requirements is far smaller"},
      // A file of the largest size is read whole (and its padding of zero bytes is no JSON).
      {just_fits.string(), "the requirements file " + just_fits.string() +
                               " is not JSON: it holds a zero byte (at byte 12)"},
      {pipe.string(), "the requirements file " + pipe.string() +
                          " is not JSON: parse error at line 1, column 1: syntax error while "
                          "parsing value - unexpected end of input; expected '[', '{', or a "
                          "literal"},
      {(dir / "none.json").string(),
       "cannot read the requirements file " + (dir / "none.json").string()},
      {dir.path().string(), "cannot read the requirements file " + dir.path().string()},
  };
  for (const row& r : rows) {
    command_run run = run_with_alarm(dir.path(), {"design", "buck", "--requirements", r.path});
    EXPECT_EQ(run.exit_code, 2) << r.path;
    EXPECT_EQ(run.stderr_text, "qxdesign: " + r.message + "\n") << r.path;
  }
}

// A maker's name saved in an old code page (W\xFCrth) is shown with the replacement character in
// every report, and the catalogue check names its line.
TEST(NonUtf8Catalogue, ReachesTheReportsAsReplacementCharacters) {
  TempDir dir;
  copy_data_files(dir.path());
  // Every maker of the inductor catalogue becomes W\xFCrth.
  const std::string inductors = read_file(dir / "ind.cmp");
  std::string out;
  int line_number = 0;
  int first_changed = 0;
  for (std::size_t start = 0; start < inductors.size();) {
    const std::size_t end = inductors.find('\n', start);
    std::string line = inductors.substr(start, end - start + 1);
    ++line_number;
    const std::size_t backslash = line.find('\\');
    if (!line.starts_with("#") && backslash != std::string::npos) {
      const std::size_t maker = line.rfind(' ', backslash) + 1;
      line.replace(maker, backslash - maker, "W\xFCrth");
      if (first_changed == 0) first_changed = line_number;
    }
    out += line;
    start = end + 1;
  }
  ASSERT_GT(first_changed, 0);
  write_file(dir / "ind.cmp", out);
  const std::vector<std::string> sets = {"--set", "Vinmin=12", "--set", "Vinmax=15",
                                         "--set", "Tamax=30",  "--set", "Tamin=0",
                                         "--set", "Vout=5",    "--set", "Ilmax=1"};
  auto command = [&](std::vector<std::string> args) {
    args.insert(args.end(), sets.begin(), sets.end());
    return args;
  };
  const std::string replaced = "W\xEF\xBF\xBDrth";
  command_run design =
      run_in(dir.path(), command({"design", "buck", "--save", (dir / "w.dsn").string()}));
  ASSERT_EQ(design.exit_code, 0) << design.stderr_text;
  const json report = json::parse(design.stdout_text);
  bool found = false;
  for (const json& part : report["parts"])
    for (const json& source : part["sources"])
      found = found || source["maker"] == replaced;
  EXPECT_TRUE(found) << design.stdout_text;
  // The design file keeps the bytes as they were; its report shows them replaced too.
  EXPECT_NE(read_file(dir / "w.dsn").find("W\xFCrth"), std::string::npos);
  command_run recalled = run_in(dir.path(), {"report", (dir / "w.dsn").string()});
  ASSERT_EQ(recalled.exit_code, 0) << recalled.stderr_text;
  EXPECT_NE(recalled.stdout_text.find(replaced), std::string::npos);
  EXPECT_TRUE(json::accept(recalled.stdout_text));
  for (const char* flag : {"--alternatives", "--best"}) {
    command_run sweep = run_in(dir.path(), command({"sweep", "buck", flag}));
    ASSERT_EQ(sweep.exit_code, 0) << flag << sweep.stderr_text;
    EXPECT_NE(sweep.stdout_text.find(replaced), std::string::npos) << flag;
    EXPECT_TRUE(json::accept(sweep.stdout_text)) << flag;
  }
  command_run check = run_in(dir.path(), {"--check-catalogues"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.stdout_text.find("ind.cmp:" + std::to_string(first_changed) +
                                   ": the text is not UTF-8 (the reports show the bytes that are "
                                   "not as U+FFFD): \"" +
                                   replaced + "\\"),
            std::string::npos)
      << check.stdout_text;
  // The dialogue's report of the recalled design, too.
  program_run dialogue =
      run_headless(dir.path(), std::string(past_titles) + "o w.dsn<Enter><Esc>y");
  EXPECT_NE(dialogue.report_text.find(replaced), std::string::npos) << describe(dialogue);
  EXPECT_TRUE(json::accept(dialogue.report_text)) << dialogue.report_text;
}

}  // namespace
}  // namespace qx::test
