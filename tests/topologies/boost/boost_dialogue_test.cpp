// The boost dialogue from the topology question through the limit column, driven headless from
// key scripts.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

// A new boost design: the create and topology questions, then the inputs in the column's order
// Vinmin, Vinmax, Tamax, Tamin, Vout, Ilmax, Ilmin, Diode, Vripple.
std::string new_boost(const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 1\n" + column_keys(inputs);
}

const std::vector<std::string> kValid = {"5", "6", "25", "0", "12", ".5", ".05", "S", ""};

struct check_case {
  std::vector<std::string> inputs;
  std::vector<std::string> expected;
};

TEST(BoostInputs, EachCheckAloneAndSeveralInOrder) {
  const check_case cases[] = {
      {kValid, {}},
      {{"3.4", "6", "25", "0", "12", ".5", ".05", "S", ""}, {"Vinmin must be >= 3.5V"}},
      {{"3.5", "6", "25", "0", "12", ".5", ".05", "S", ""}, {}},
      {{"30", "40.1", "25", "0", "45", ".5", ".05", "S", ""}, {"Vinmax must be <= 40V"}},
      {{"30", "40", "25", "0", "45", ".5", ".05", "S", ""}, {}},
      // Test 3 accepts Vout = 10 × Vinmin although its message says "<".
      {{"4", "5", "25", "0", "40", ".05", ".01", "S", ""}, {}},
      {{"4", "5", "25", "0", "40.1", ".05", ".01", "S", ""}, {"Vout must be < 10 * Vinmin"}},
      {{"10", "12", "25", "0", "60", ".1", ".05", "S", ""}, {}},
      {{"10", "12", "25", "0", "60.1", ".1", ".05", "S", ""}, {"Vout must be <= 60V"}},
      // Vout = 0 fails the lower bound and the input bound.
      {{"5", "6", "25", "0", "", ".5", ".05", "S", ""},
       {"Vout must be greater than 1.235V", "Vout must be >= Vinmax"}},
      {{"5", "12.5", "25", "0", "12", ".5", ".05", "S", ""}, {"Vout must be >= Vinmax"}},
      {{"5", "12", "25", "0", "12", ".5", ".5", "S", ""}, {}},
      {{"5", "6", "25", "0", "12", ".5", ".6", "S", ""}, {"Ilmax must be >= ilmin"}},
      {{"5", "6", "25", "0", "12", "", "", "S", ""}, {"Ilmax must be > 0"}},
      // Test 9 compares with 0.49 % of Vout: 0.0588 V passes at 12 V, 0.0587 V does not.
      {{"5", "6", "25", "0", "12", ".5", ".05", "S", ".0588"}, {}},
      {{"5", "6", "25", "0", "12", ".5", ".05", "S", ".0587"}, {"Vripple must be >= 0.5% of Vout"}},
      {{"", "", "", "", "", "", "", "", ""},
       {"Vinmin must be < Vinmax", "Vinmin must be >= 3.5V", "Vout must be greater than 1.235V",
        "Ilmax must be > 0"}},
      {{"3", "5", "25", "0", "4", ".5", "1", "S", ".01"},
       {"Vinmin must be >= 3.5V", "Vout must be >= Vinmax", "Ilmax must be >= ilmin",
        "Vripple must be >= 0.5% of Vout"}},
      {{"6", "5", "25", "30", "4", "", "0", "F", ""},
       {"Vinmin must be < Vinmax", "Tamin must be <= Tamax", "Vout must be >= Vinmax",
        "Ilmax must be > 0"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // After the messages the input column is edited again; the script ends there.
    program_run run = run_headless(dir.path(), new_boost(c.inputs) + "x x x x x x");
    EXPECT_EQ(messages(run), c.expected) << describe(run);
    bool passed = c.expected.empty();
    EXPECT_EQ(prompt_count(run, "Use standard inductor?") > 0, passed) << describe(run);
  }
}

TEST(BoostInputs, RippleDefaultShowsInTheInputColumn) {
  TempDir dir;
  program_run run = run_headless(dir.path(), new_boost(kValid));
  std::string screen = screen_at_prompt(run, "Use standard inductor?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(
      screen_column(screen, 5, 13, 3, 27),
      (std::vector<std::string>{"Vinmin =    5.00 V", "Vinmax =    6.00 V", "Tamax =   25.00 C",
                                "Tamin =    0.00 C", "Vout =   12.00 V", "Ilmax =    0.50 A",
                                "Ilmin =   50.00 mA", "Diode = Schottky", "Vripple =    0.12 V"}));
}

// The limit column (columns 29 to 53 of rows 5 on) of a screen.
std::vector<std::string> limit_column(const std::string& screen, int rows) {
  return screen_column(screen, 5, 4 + rows, 29, 53);
}

TEST(BoostLimits, StandardInductorColumn) {
  TempDir dir;
  program_run run = run_headless(dir.path(), new_boost(kValid) + "y");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // Worked out by hand in the equation tests.
  EXPECT_EQ(
      limit_column(screen, 9),
      (std::vector<std::string>{"L >  173.61 uH", "E*T =   62.50 uV*S", "Cout >    1.37 mF",
                                "Iripple =    1.68 A", "ESRmax <   71.40 mOhm", "Rc <    2.18 KOhm",
                                "Cc >  486.32 nF", "Cin >  100.00 nF", ""}));
}

TEST(BoostLimits, TypedInductanceAdjustableColumn) {
  TempDir dir;
  program_run run =
      run_headless(dir.path(), new_boost({"10", "12", "25", "0", "24", ".5", ".05", "F", ""}) +
                                   "n l 1 0 0 u <Enter>");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // No E*T after a typed inductance; R2 and R1 stand before Cout.
  EXPECT_EQ(
      limit_column(screen, 10),
      (std::vector<std::string>{"L >  100.00 uH", "R2 =    2.00 KOhm", "R1 =   36.87 KOhm",
                                "Cout >  258.42 uF", "Iripple =    1.93 A", "ESRmax <    0.12 Ohm",
                                "Rc <    2.50 KOhm", "Cc >  220.00 nF", "Cin >  100.00 nF", ""}));
}

TEST(BoostLimits, TypedRippleColumnWithRcAtItsCeiling) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_boost({"4", "5", "25", "0", "15", ".3", ".05", "S", ""}) + "n i . 2 <Enter>");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(
      limit_column(screen, 9),
      (std::vector<std::string>{"L >  100.96 uH", "E*T =   67.31 uV*S", "Cout >  477.98 uF",
                                "Iripple =    1.59 A", "ESRmax <   94.36 mOhm", "Rc <    3.00 KOhm",
                                "Cc >  220.00 nF", "Cin >  100.00 nF", ""}));
}

TEST(BoostInductor, ZeroOrNegativeValuesAreAskedAgain) {
  TempDir dir;
  program_run run =
      run_headless(dir.path(), new_boost(kValid) + "n l 0 <Enter> x - 1 <Enter> x 2 2 0 u <Enter>");
  EXPECT_EQ(messages(run),
            (std::vector<std::string>{"Inductance must be > 0", "Inductance must be > 0"}))
      << describe(run);
  auto texts = row1_texts(run);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Input inductance in Henrys..."), 3);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  EXPECT_EQ(limit_column(screen, 1)[0], "L >  220.00 uH") << describe(run);

  TempDir other;
  run = run_headless(other.path(), new_boost(kValid) + "n i 0 <Enter> x . 3 6 <Enter>");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Ripple current must be > 0"}))
      << describe(run);
  texts = row1_texts(run);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Input ripple current in Amps..."), 2);
}

TEST(BoostInductor, SwitchCurrentFailureAsksAgainFromTheInputs) {
  TempDir dir;
  // 2 A from 5 V to 12 V: Iin alone is 2 / (1 - D) = 5.85 A.
  program_run run =
      run_headless(dir.path(), new_boost({"5", "6", "25", "0", "12", "2", ".05", "S", ""}) + "y x" +
                                   column_keys({"", "", "", "", "", ".5"}) + "y");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Maximum switch current of 3.1A exceeded"}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Use standard inductor?"), 2);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(limit_column(screen, 1)[0], "L >  173.61 uH");
}

TEST(BoostNotes, SubharmonicNoteStartsTheInputsAgain) {
  TempDir dir;
  // 20 uH from 5 V to 15 V is below (15 - 10) / 220000 = 22.7 uH.
  program_run run =
      run_headless(dir.path(), new_boost({"4", "5", "25", "0", "15", ".1", ".1", "S", ""}) +
                                   "n l 2 0 u <Enter> x <End> n l 3 0 u <Enter>");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Note: possible subharmonic oscillation"}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Modify the input parameters?"), 0);
  EXPECT_EQ(prompt_count(run, "Use standard inductor?"), 2);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(limit_column(screen, 1)[0], "L >   30.00 uH");
}

TEST(BoostNotes, BurstModeNoteAndItsQuestion) {
  TempDir dir;
  // Ilmin = 0 always brings the note. "Yes" goes back to the inputs, "no" goes on.
  program_run run = run_headless(
      dir.path(), new_boost({"5", "6", "25", "0", "12", ".5", "", "S", ""}) + "y x y <End> y x n");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Note: Converter may operate in burst mode",
                                                     "Note: Converter may operate in burst mode"}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Modify the input parameters?"), 2);
  EXPECT_EQ(prompt_count(run, "Use standard inductor?"), 2);
  EXPECT_FALSE(screen_at_prompt(run, "Change any component values?").empty()) << describe(run);
}

TEST(BoostNotes, BurstModeWhenTheInputNearlyReachesTheOutput) {
  TempDir dir;
  // Dmin = (12.5 - 11.7) / 11.4 = 0.070: the note comes however large Ilmin is.
  program_run run = run_headless(
      dir.path(), new_boost({"10", "11.7", "25", "0", "12", ".5", ".5", "S", ""}) + "y x n");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Note: Converter may operate in burst mode"}))
      << describe(run);
  EXPECT_FALSE(screen_at_prompt(run, "Change any component values?").empty()) << describe(run);
}

}  // namespace
}  // namespace qx::test
