// Design files that are malformed somewhere, recalled through the whole program: every kind of
// damage, on the golden file of every converter, is refused as a whole. The run ends with exit
// code 1 and "qxdesign: FILE:LINE: what is wrong" on standard error, the terminal is given back
// (the screen log ends), and no file in the folder changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\r\n";
  return text;
}

// The 1-based number of the first line equal to `text` at or after `from`.
int line_of(const std::vector<std::string>& lines, const std::string& text, int from = 1) {
  for (std::size_t i = static_cast<std::size_t>(from - 1); i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<int>(i) + 1;
  return 0;
}

std::map<std::filesystem::path, std::string> snapshot(const std::filesystem::path& dir) {
  std::map<std::filesystem::path, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[entry.path()] = read_file(entry.path());
  return files;
}

struct refusal {
  int line = 0;  // 0: any line
  std::string what;
};

// Recalls `contents` as bad.dsn and checks that the program refused it as a whole.
void expect_refused(const std::string& contents, const refusal& expected,
                    const std::string& label) {
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "bad.dsn", contents);
  auto before = snapshot(dir.path());
  program_run run = run_headless(dir.path(), std::string(past_titles) + "o bad.dsn <Enter> x x x");
  EXPECT_EQ(run.exit_code, 1) << label << "\n" << describe(run);
  std::smatch match;
  std::regex report("^qxdesign: (.*)bad\\.dsn:([0-9]+): (.+)\n$");
  ASSERT_TRUE(std::regex_match(run.stderr_text, match, report)) << label << "\n" << run.stderr_text;
  if (expected.line > 0) {
    EXPECT_EQ(std::stoi(match[2]), expected.line) << label << "\n" << run.stderr_text;
  }
  if (!expected.what.empty()) {
    EXPECT_NE(run.stderr_text.find(expected.what), std::string::npos) << label << "\n"
                                                                      << run.stderr_text;
  }
  // The terminal was given back: the log ends with the exit code.
  EXPECT_NE(run.screen_log.find("=== end 1"), std::string::npos) << label;
  // Nothing was half-loaded into a file: no file was written or changed.
  EXPECT_EQ(snapshot(dir.path()), before) << label;
  // No message of the refusal names an internal function.
  EXPECT_EQ(run.screen_log.find("string_to_suffix"), std::string::npos) << label;
  EXPECT_EQ(run.screen_log.find("name_to_af"), std::string::npos) << label;
}

struct golden_design {
  const char* file;
  const char* output;  // the output voltage entry, the value of which has copies
};

const golden_design kDesigns[] = {{"buck.dsn", "Vout"},
                                  {"boost.dsn", "Vout"},
                                  {"buckboost.dsn", "Vout"},
                                  {"flyback2.dsn", "Vout1"},
                                  {"flyback3.dsn", "Vout1"}};

class BadFiles : public ::testing::TestWithParam<golden_design> {
 protected:
  void SetUp() override {
    text_ = read_file(source_dir() / "tests/files/golden" / GetParam().file);
    lines_ = lines_of(text_);
  }
  // The file with line `line` (1-based) replaced.
  std::string with_line(int line, const std::string& replacement) const {
    std::vector<std::string> changed = lines_;
    changed[static_cast<std::size_t>(line - 1)] = replacement;
    return joined(changed);
  }
  std::string text_;
  std::vector<std::string> lines_;
};

TEST_P(BadFiles, EachKindOfDamage) {
  const std::string label = GetParam().file;
  const bool flyback = lines_[0] == "FLYBACK";
  const int first_field = flyback ? 3 : 2;
  // A bad number in the field block.
  expect_refused(with_line(first_field, "12,5"), {first_field, "invalid numeric format"},
                 label + " bad number");
  // An unknown check name in the input column.
  int check = line_of(lines_, "af_pos");
  expect_refused(with_line(check, "af_posh"), {check, "unknown check name"}, label + " check");
  // An unknown output option.
  int option = 0;
  for (const char* text : {"5.0", "12.0", "15.0", "ADJ"})
    if (!option) option = line_of(lines_, text);
  expect_refused(with_line(option, "9.0"), {option, "unknown output option"}, label + " option");
  // The output voltage's record missing from the input column: its seven lines gone.
  const int record = line_of(lines_, GetParam().output);
  std::vector<std::string> without = lines_;
  without.erase(without.begin() + (record - 1), without.begin() + (record - 1 + 7));
  expect_refused(joined(without), {record, "belongs"}, label + " record missing");
  // The regulator's record missing at the end: the file stops after the components.
  const int u1 = line_of(lines_, "U1");
  std::vector<std::string> no_regulator(lines_.begin(), lines_.begin() + (u1 - 1));
  expect_refused(joined(no_regulator), {u1, "ends here"}, label + " no regulator");
  // Copies of one value that disagree: the input record's output voltage differs from the
  // field block's; the report names the second one, the record's value line.
  const std::string value = lines_[static_cast<std::size_t>(record + 1)];
  const std::string other =
      value == " 1.0000000000E+00" ? " 2.0000000000E+00" : " 1.0000000000E+00";
  expect_refused(with_line(record + 2, other), {record + 2, "on line"}, label + " copies");
  // Text after the end of the design.
  expect_refused(text_ + "MORE\r\n", {static_cast<int>(lines_.size()) + 1, "after the end"},
                 label + " trailing text");
}

TEST_P(BadFiles, CutAtEveryLineAndInsideANumber) {
  const std::string label = GetParam().file;
  // Cut after every line but the last: the design is incomplete wherever it stops.
  std::string cut;
  for (std::size_t i = 0; i + 1 < lines_.size(); ++i) {
    cut += lines_[i] + "\r\n";
    if (i == 0 && lines_[0] == "FLYBACK") continue;  // the outputs line follows the keyword
    if (i == 0) continue;                            // the keyword alone is a file of nothing
    expect_refused(cut, {}, label + " cut after line " + std::to_string(i + 1));
    if (HasFailure()) return;
  }
  // Cut in the middle of a number: the last line has no line end.
  const int first_field = lines_[0] == "FLYBACK" ? 3 : 2;
  std::string middle = joined({lines_.begin(), lines_.begin() + (first_field - 1)}) +
                       lines_[static_cast<std::size_t>(first_field - 1)].substr(0, 7);
  expect_refused(middle, {first_field, "no line end"}, label + " cut inside a number");
  // Cut between the CR and the LF of the very last line.
  expect_refused(text_.substr(0, text_.size() - 1), {static_cast<int>(lines_.size()), ""},
                 label + " cut before the last line feed");
}

// Every number line damaged inside its number (a blank, a tab, a carriage return in the middle,
// as an editor or a careless copy leaves it) or given a second token, and every flag line that is
// neither TRUE nor FALSE: the file is refused at that line, never read as the number's first part
// or as FALSE. The damages take turns over the number lines, so that each kind meets every part
// of the file.
TEST_P(BadFiles, DamagedNumberAndFlagLines) {
  const std::string label = GetParam().file;
  const std::regex number_line("^[ -][0-9]\\.[0-9]{10}E[+-][0-9]{2,3}$");
  struct damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
  };
  const damage number_damages[] = {
      {"blank inside", [](const std::string& n) { return n.substr(0, 7) + " " + n.substr(7); }},
      {"tab inside", [](const std::string& n) { return n.substr(0, 5) + "\t" + n.substr(5); }},
      {"carriage return inside",
       [](const std::string& n) { return n.substr(0, 9) + "\r" + n.substr(9); }},
      {"a second token", [](const std::string& n) { return n + " 1.0000000000E+00"; }},
  };
  int numbers = 0;
  int flags = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string& text = lines_[i];
    if (std::regex_match(text, number_line)) {
      const damage& d =
          number_damages[static_cast<std::size_t>(numbers++) % std::size(number_damages)];
      expect_refused(with_line(line, d.apply(text)),
                     {line, "a number line holds one number and nothing else"},
                     label + " line " + std::to_string(line) + ": " + d.name);
    } else if (text == "TRUE" || text == "FALSE") {
      for (const char* bad : {"TRUX", "true", "TRUE ", "FALSE\t", "", "1"})
        expect_refused(with_line(line, bad), {line, "a flag line is TRUE or FALSE"},
                       label + " flag line " + std::to_string(line) + " as '" + bad + "'");
      ++flags;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(numbers, 40) << label;
  EXPECT_GT(flags, 0) << label;
}

// Exponents no double can hold, written with as many digits as a line takes: too large is
// refused, too small is zero (and then refused here as a copy that disagrees), and nothing
// overflows on the way.
TEST_P(BadFiles, ExponentsBeyondEveryLimit) {
  const std::string label = GetParam().file;
  const int first_field = lines_[0] == "FLYBACK" ? 3 : 2;
  for (const char* huge : {" 3.3E+9223372036854775807", " 3.3E+99999999999999999999999999999",
                           "-1.0E+400", " 1.7976931350E+308"})
    expect_refused(with_line(first_field, huge), {first_field, "invalid numeric format"},
                   label + " " + huge);
}

INSTANTIATE_TEST_SUITE_P(Designs, BadFiles, ::testing::ValuesIn(kDesigns), [](const auto& info) {
  std::string name = info.param.file;
  return name.substr(0, name.find('.'));
});

// The example: the output voltage line of a buck file changed from 5.5 to 9 V alone. The
// input column and the schematic would show two different outputs; the file is refused instead,
// at the input record that copies the field.
TEST(BadFiles, OutputVoltageChangedInTheFieldBlockOnly) {
  std::vector<std::string> lines =
      lines_of(read_file(source_dir() / "tests/files/golden/buck.dsn"));
  lines[7] = " 9.0000000000E+00";  // line 8: Vout
  const int record = line_of(lines, "Vout");
  expect_refused(joined(lines), {record + 2, "on line 8"}, "buck Vout 9 V");
}

}  // namespace
}  // namespace qx::test
