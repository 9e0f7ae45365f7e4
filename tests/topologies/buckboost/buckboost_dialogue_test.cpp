// The buck-boost dialogue from the create question through the limit column and the design
// file, driven headless from key scripts.

#include <gtest/gtest.h>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

// A new buck-boost design: the create and topology questions, then the inputs in the column's
// order Vinmin, Vinmax, Tamax, Tamin, Vout, Ilmax, Diode.
std::string new_buckboost(const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 4\n" + column_keys(inputs);
}

const std::vector<std::string> kValid = {"12", "20", "25", "0", "-5", ".5", "S"};

// The limit column (columns 29 to 53 of rows 5 on) of a screen.
std::vector<std::string> limit_column(const std::string& screen, int rows) {
  return screen_column(screen, 5, 4 + rows, 29, 53);
}

// The lines of a design file, without their CR LF.
std::vector<std::string> file_lines(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < file.size();) {
    std::size_t end = file.find("\r\n", pos);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The screen at the key wait after the first one whose row 1 starts with `prefix`.
std::string screen_after(const program_run& run, std::string_view prefix) {
  auto screens = run.screens();
  for (std::size_t i = 0; i + 1 < screens.size(); ++i)
    if (screen_row(screens[i], 1).starts_with(prefix)) return screens[i + 1];
  return {};
}

// After the components: no edits, no thermal check, no modification; then the save question.
constexpr std::string_view kToSave = "n n n";
// After the save: no schematic, no printouts, no other circuit.
constexpr std::string_view kFinish = "<End> n n n";

struct check_case {
  std::vector<std::string> inputs;
  std::vector<std::string> expected;
};

TEST(BuckBoostInputs, EachCheckAloneTheBoundariesAndSeveralInOrder) {
  const check_case cases[] = {
      {kValid, {}},
      {{"3.9", "20", "25", "0", "-5", ".5", "S"}, {"Vinmin must be >= 4V"}},
      {{"4", "10", "25", "0", "-5", ".1", "S"}, {}},
      {{"12", "20", "25", "0", "-1.2", ".1", "S"}, {"Vout must be <= -1.235V"}},
      {{"12", "20", "25", "0", "-1.235", ".1", "S"}, {}},
      {{"12", "35.01", "25", "0", "-5", ".1", "S"}, {"Vinmax + abs(Vout) must be <= 40V"}},
      {{"12", "35", "25", "0", "-5", ".1", "S"}, {}},
      {{"4", "10", "25", "0", "-2.99", ".1", "S"}, {"Vinmin + abs(Vout) must be >= 7V"}},
      {{"4", "10", "25", "0", "-3", ".1", "S"}, {}},
      {{"12", "20", "25", "0", "-5", "", "S"}, {"Ilmax must be > 0"}},
      // There is no upper limit on the load among the inputs: 5 A passes the checks and fails
      // the switch current.
      {{"12", "20", "25", "0", "-5", "5", "S"}, {"Maximum switch current of 1.3A exceeded"}},
      {{"3", "40", "25", "0", "-1", ".5", "S"},
       {"Vinmin must be >= 4V", "Vout must be <= -1.235V", "Vinmax + abs(Vout) must be <= 40V",
        "Vinmin + abs(Vout) must be >= 7V"}},
      {{"", "", "", "", "", "", ""},
       {"Vinmin must be < Vinmax", "Vinmin must be >= 4V", "Vout must be <= -1.235V",
        "Vinmin + abs(Vout) must be >= 7V", "Ilmax must be > 0"}},
      {{"20", "12", "20", "30", "-5", ".5", "S"},
       {"Vinmin must be < Vinmax", "Tamin must be <= Tamax"}},
      {{"12", "20", "150", "-55", "-5", ".5", "S"},
       {"Note that the Military temp range part is required"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // After the messages the input column is edited again; the script ends there.
    program_run run = run_headless(dir.path(), new_buckboost(c.inputs) + "x x x x x x n");
    EXPECT_EQ(messages(run), c.expected) << describe(run);
    bool passed = c.expected.empty() || c.expected[0].starts_with("Note");
    EXPECT_EQ(prompt_count(run, "Change any component values?") > 0, passed) << describe(run);
    // The inductor is chosen without a question.
    EXPECT_EQ(prompt_count(run, "Use standard inductor?"), 0);
  }
}

TEST(BuckBoostInputs, PositiveOutputVoltageCannotBeEntered) {
  TempDir dir;
  // 5 at Vout is refused and the cursor stays on Vout; x takes the message away and, no key of
  // a number, leaves the cell as it is; -5 is typed into it.
  program_run run =
      run_headless(dir.path(), std::string(past_titles) +
                                   "n 4\n12<Enter>20<Enter>25<Enter>0<Enter>5<Enter> x -5<Enter>"
                                   ".5<Enter><End> n");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"This value must be < 0"})) << describe(run);
  std::string refused = screen_at_prompt(run, "This value must be < 0");
  EXPECT_EQ(screen_column(refused, 9, 9, 3, 27)[0], "Vout =  5");
  std::string after = screen_after(run, "This value must be < 0");
  EXPECT_EQ(screen_column(after, 9, 9, 3, 27)[0], "Vout =    0.00 V") << describe(run);
  std::string done = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(done.empty()) << describe(run);
  EXPECT_EQ(screen_column(done, 9, 9, 3, 27)[0], "Vout =   -5.00 V");
}

TEST(BuckBoostLimits, ContinuousColumn) {
  TempDir dir;
  program_run run = run_headless(dir.path(), new_buckboost(kValid) + "n");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // Worked out by hand (see the equation tests): L 100 uH as a floor, ESR window 20.31 to
  // 38.37 mOhm, Cout 1.921 mF, Vripple 1.103783 A × ESRmax = 42.35 mV, Cin 100 uF.
  EXPECT_EQ(limit_column(screen, 7),
            (std::vector<std::string>{"L >  100.00 uH", "ESRmax <   38.37 mOhm",
                                      "ESRmin >   20.31 mOhm", "Cout >    1.92 mF",
                                      "Vripple =   42.35 mV", "Cin >  100.00 uF", ""}));
}

TEST(BuckBoostLimits, DiscontinuousColumn) {
  TempDir dir;
  program_run run =
      run_headless(dir.path(), new_buckboost({"12", "20", "25", "0", "-5", ".1", "S"}) + "n");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // L 100 uH as a ceiling, ESR window 28.16 to 53.18 mOhm, Cout 746.08 uF, Vripple 23.32 mV.
  EXPECT_EQ(limit_column(screen, 7),
            (std::vector<std::string>{"L <  100.00 uH", "ESRmax <   53.18 mOhm",
                                      "ESRmin >   28.16 mOhm", "Cout >  746.08 uF",
                                      "Vripple =   23.32 mV", "Cin >  100.00 uF", ""}));
}

TEST(BuckBoostInputs, SwitchCurrentFailureSendsTheDesignBack) {
  TempDir dir;
  // -9 V at 0.5 A with the fast diode: the peak is 0.5 / (1 - D) + 9 × (1 - D) / (2 × 100u ×
  // 52000) = 1.405 A. Then 0.4 A: 1.215 A passes.
  program_run run =
      run_headless(dir.path(), new_buckboost({"12", "20", "25", "0", "-9", ".5", "F"}) + "x" +
                                   column_keys({"", "", "", "", "", ".4"}) + "n");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Maximum switch current of 1.3A exceeded"}))
      << describe(run);
  // Back in the input column with the inputs as typed and a fresh, empty limit column.
  std::string back = screen_after(run, "Maximum switch current of 1.3A exceeded");
  EXPECT_EQ(screen_column(back, 10, 10, 3, 27)[0], "Ilmax =    0.50 A") << describe(run);
  EXPECT_EQ(screen_column(back, 5, 5, 29, 79)[0], "");
  EXPECT_EQ(prompt_count(run, "Change any component values?"), 1);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  EXPECT_EQ(limit_column(screen, 1)[0], "L >  100.00 uH");
}

// Saves a design made from `inputs` as `name` and returns the file.
std::string saved_design(const TempDir& dir, const std::vector<std::string>& inputs,
                         const std::string& name) {
  std::string keys;
  for (char ch : name)
    keys += std::string(1, ch) + " ";
  program_run run = run_headless(dir.path(), new_buckboost(inputs) + std::string(kToSave) + "y " +
                                                 keys + "<Enter>" + std::string(kFinish));
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  return read_file(dir / name);
}

TEST(BuckBoostFile, OptionTextsAndTheRegulatorAfterSelection) {
  struct option_case {
    const char* vout;
    const char* current;
    const char* option;
    const char* regulator;  // the U1 record's value and part number
    const char* part;       // the last record of the file
  };
  const option_case cases[] = {
      {"-5", ".5", "5.0",
       "U1\r\nReal\r\n 5.0000000000E+00\r\nV\r\naf_false\r\n=\r\n"
       "Regulated output voltage of the switching regulator\r\n\r\n"
       "QVX\r\nQX4401T-5.0\r\n\r\n",
       "QX4401T-5.0"},
      {"-12", ".3", "12.0", "U1\r\nReal\r\n 1.2000000000E+01\r\n", "QX4401T-12.0"},
      {"-15", ".2", "15.0", "U1\r\nReal\r\n 1.5000000000E+01\r\n", "QX4401T-15.0"},
      {"-3.3", ".3", "ADJ", "U1\r\nReal\r\n 3.3000000000E+00\r\n", "QX4401T-ADJ"},
  };
  for (const auto& t : cases) {
    TempDir dir;
    std::string file = saved_design(dir, {"12", "20", "25", "0", t.vout, t.current, "S"}, "o.dsn");
    auto lines = file_lines(file);
    ASSERT_GT(lines.size(), 30u) << file;
    EXPECT_EQ(lines[0], "BUCKBOOST");
    EXPECT_EQ(lines[4], t.option);
    EXPECT_NE(file.find(t.regulator), std::string::npos) << file;
    EXPECT_TRUE(file.ends_with("\r\nQVX\r\n" + std::string(t.part) + "\r\n\r\n")) << file;
  }
}

TEST(BuckBoostFile, FieldBlockOfFixedAndAdjustableOptions) {
  TempDir dir;
  // -12 V (the 12 V part): no divider lines; the diode drop follows the flags.
  auto fixed = file_lines(saved_design(dir, {"12", "20", "25", "0", "-12", ".3", "S"}, "f.dsn"));
  ASSERT_GT(fixed.size(), 30u);
  EXPECT_EQ(fixed[3], "schottky");
  EXPECT_EQ(fixed[7], "-1.2000000000E+01");   // Vout, negative as stored
  EXPECT_EQ(fixed[10], " 1.0000000000E-04");  // inductance
  EXPECT_EQ(fixed[11], " 0.0000000000E+00");  // reserved
  EXPECT_EQ(fixed[12], " 1.8358845701E-03");  // Cout minimum directly, no R1 and R2 before it
  EXPECT_EQ(fixed[15], " 0.0000000000E+00");  // reserved
  EXPECT_EQ(fixed[16], " 0.0000000000E+00");  // reserved
  EXPECT_EQ(fixed[17], " 1.1815120424E+00");  // peak current
  EXPECT_EQ(fixed[18], " 1.2039068485E+00");  // capacitor ripple current
  EXPECT_EQ(fixed[19], " 7.4000000000E+01");  // K
  EXPECT_EQ(fixed[20], " 1.3000000000E+00");  // switch limit
  EXPECT_EQ(fixed[21], " 0.0000000000E+00");  // reserved
  EXPECT_EQ(fixed[23], "FALSE");              // reserved flag
  EXPECT_EQ(fixed[24], "TRUE");               // continuous
  EXPECT_EQ(fixed[25], " 5.0000000000E-01");  // diode drop
  EXPECT_EQ(fixed[26], "Vinmin");             // the input column follows
  // -9 V (adjustable) with the fast diode: R1 and R2 after the reserved value.
  auto adjustable =
      file_lines(saved_design(dir, {"12", "20", "25", "0", "-9", ".4", "F"}, "a.dsn"));
  EXPECT_EQ(adjustable[3], "fast");
  EXPECT_EQ(adjustable[4], "ADJ");
  EXPECT_EQ(adjustable[12], " 1.2574898785E+04");
  EXPECT_EQ(adjustable[13], " 2.0000000000E+03");
  EXPECT_EQ(adjustable[14], " 1.4667769918E-03");
  EXPECT_EQ(adjustable[27], " 8.0000000000E-01");
  EXPECT_EQ(adjustable[28], "Vinmin");
}

TEST(BuckBoostLimits, RippleLimitMayBeSetInDiscontinuousConductionOnly) {
  TempDir dir;
  const std::string ripple = "Vripple\r\nReal\r\n";
  const std::string esr_min = "ESRmin\r\nReal\r\n";
  auto check_after = [](const std::string& file, const std::string& name) {
    auto pos = file.find(name, file.find("\r\nL\r\nReal\r\n"));
    if (pos == std::string::npos) return std::string();
    auto lines = file_lines(file.substr(pos));
    return lines.size() > 4 ? lines[4] : std::string();
  };
  std::string continuous = saved_design(dir, kValid, "c.dsn");
  EXPECT_EQ(check_after(continuous, ripple), "af_false");
  EXPECT_EQ(check_after(continuous, esr_min), "af_false");
  std::string discontinuous = saved_design(dir, {"12", "20", "25", "0", "-5", ".1", "S"}, "d.dsn");
  EXPECT_EQ(check_after(discontinuous, ripple), "af_pos");
  EXPECT_EQ(check_after(discontinuous, esr_min), "af_false");
}

TEST(BuckBoostFile, RecalledThenSavedIsIdenticalByteForByte) {
  TempDir dir;
  std::string original = saved_design(dir, {"12", "20", "30", "-10", "-9", ".4", "F"}, "orig.dsn");
  // Recall, change it without changing anything, save under another name.
  program_run second =
      run_headless(dir.path(), std::string(past_titles) +
                                   "o orig.dsn <Enter> y n n n n y c o p y . d s n <Enter>" +
                                   std::string(kFinish));
  ASSERT_EQ(second.exit_code, 0) << describe(second);
  EXPECT_EQ(read_file(dir / "copy.dsn"), original);
}

TEST(BuckBoostFile, RecallMakesABuckBoostDesign) {
  TempDir dir;
  saved_design(dir, kValid, "r.dsn");
  program_run run =
      run_headless(dir.path(), std::string(past_titles) + "o r.dsn <Enter> n" + "<End> n n n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  std::string screen = screen_at_prompt(run, "Change this design?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(screen_column(screen, 9, 9, 3, 27)[0], "Vout =   -5.00 V");
  EXPECT_EQ(limit_column(screen, 2),
            (std::vector<std::string>{"L >  100.00 uH", "ESRmax <   38.37 mOhm"}));
}

}  // namespace
}  // namespace qx::test
