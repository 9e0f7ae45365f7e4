// The buck dialogue from the create question through the limit column, driven headless from key
// scripts.

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

// A new buck design: the create and topology questions, then the inputs in the column's order
// Vinmin, Vinmax, Tamax, Tamin, Vout, Ilmax, Diode.
std::string new_buck(const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 3\n" + column_keys(inputs);
}

const std::vector<std::string> kValid = {"12", "15", "25", "0", "5", "1", "S"};

struct check_case {
  std::vector<std::string> inputs;
  std::vector<std::string> expected;
};

TEST(BuckInputs, EachCheckAloneAndSeveralInOrder) {
  const check_case cases[] = {
      {kValid, {}},
      {{"6", "15", "25", "0", "4", "1", "S"}, {"Vinmin must be >= 7V"}},
      {{"12", "41", "25", "0", "5", "1", "S"}, {"Vinmax must be <= 40V"}},
      {{"12", "15", "25", "0", "5", "1.3", "S"}, {"Ilmax must be <= 1.2A"}},
      {{"12", "15", "25", "0", "5", "", "S"}, {"Ilmax must be > 0"}},
      {{"12", "15", "25", "0", "10.01", "1", "S"}, {"Vout must be <= Vinmin - 2V"}},
      {{"12", "40", "25", "0", "2", "1", "S"}, {"Vinmax - 1 MUST BE <= 11*(Vout + Vd)"}},
      {{"12", "15", "25", "0", "1.2", "1", "S"}, {"Vout must be >= 1.235v"}},
      // With the fast diode (Vd 0.8) the same requirement passes test 6: 39 <= 11 × 3.6.
      {{"12", "40", "25", "0", "2.8", "1", "F"}, {}},
      {{"12", "40", "25", "0", "2.8", "1", "S"}, {"Vinmax - 1 MUST BE <= 11*(Vout + Vd)"}},
      // The boundaries pass: Vinmin 7, Vout = Vinmin - 2, Ilmax 1.2, Vinmax - 1 = 11 (Vout + Vd).
      {{"7", "60.5", "25", "0", "5", "1.2", "S"}, {"Vinmax must be <= 40V"}},
      {{"7", "23", "25", "0", "1.5", "0.5", "S"}, {}},
      {{"7", "15", "25", "0", "1.235", "0.5", "S"}, {}},
      {{"8", "15", "25", "0", "6", "1", "S"}, {}},
      {{"8", "15", "25", "0", "6.01", "1", "S"}, {"Vout must be <= Vinmin - 2V"}},
      {{"", "", "", "", "", "", ""},
       {"Vinmin must be < Vinmax", "Vinmin must be >= 7V", "Ilmax must be > 0",
        "Vout must be <= Vinmin - 2V", "Vout must be >= 1.235v"}},
      {{"15", "12", "20", "30", "5", "1", "S"},
       {"Vinmin must be < Vinmax", "Tamin must be <= Tamax"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // After the messages the input column is edited again; the script ends there.
    program_run run = run_headless(dir.path(), new_buck(c.inputs) + "x x x x x x");
    EXPECT_EQ(messages(run), c.expected) << describe(run);
    bool passed = c.expected.empty();
    EXPECT_EQ(prompt_count(run, "Use standard inductor?") > 0, passed) << describe(run);
  }
}

TEST(BuckInputs, MilitaryRangeNote) {
  const std::string note = "Note that the Military temp range part is required";
  const check_case cases[] = {
      {{"12", "15", "150", "-55", "5", "1", "S"}, {note}},
      {{"12", "15", "25", "-41", "5", "1", "S"}, {note}},
      {{"12", "15", "126", "0", "5", "1", "S"}, {note}},
      {{"12", "15", "125", "-40", "5", "1", "S"}, {}},
      {{"12", "15", "25", "-60", "5", "1", "S"}, {"Tamin must be > -55C"}},
      {{"12", "15", "151", "0", "5", "1", "S"}, {"Tamax must be < 150 C"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    program_run run = run_headless(dir.path(), new_buck(c.inputs) + "x x x");
    EXPECT_EQ(messages(run), c.expected) << describe(run);
  }
}

// The limit column (columns 29 to 53 of rows 5 on) of the last screen at a prompt.
std::vector<std::string> limit_column(const std::string& screen, int rows = 8) {
  return screen_column(screen, 5, 4 + rows, 29, 53);
}

TEST(BuckLimits, StandardInductorContinuousColumn) {
  TempDir dir;
  program_run run = run_headless(dir.path(), new_buck(kValid) + "y");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // Worked out by hand (see the equation tests): L = 213.675 uH, Cout at the 330 uF floor,
  // ESRmax 0.127067, ESRmin 63.53 m, Vripple 0.9 A × ESRmax = 114.4 mV, Cin 47 uF.
  EXPECT_EQ(limit_column(screen, 7),
            (std::vector<std::string>{"L >  213.68 uH", "Cout >  330.00 uF", "ESRmax <    0.13 Ohm",
                                      "ESRmin >   63.53 mOhm", "Vripple =    0.11 V",
                                      "Cin >   47.00 uF", ""}));
}

TEST(BuckLimits, TypedRippleDiscontinuousColumnHasNoEsrMin) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_buck({"12", "15", "25", "0", "5", ".2", "S"}) + "n i .5 <Enter>");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // L = 102.564 uH as a ceiling, Cout 670.085 uF, ESRmax 31.6685 m, Vripple 21.682 mV.
  EXPECT_EQ(
      limit_column(screen, 6),
      (std::vector<std::string>{"L <  102.56 uH", "Cout >  670.09 uF", "ESRmax <   31.67 mOhm",
                                "Vripple =   21.68 mV", "Cin >   47.00 uF", ""}));
}

TEST(BuckLimits, TypedInductanceAndTheAdjustableDivider) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_buck({"12", "15", "25", "0", "5.5", "1", "S"}) + "n l 1 5 0 u <Enter>");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 8);
  EXPECT_EQ(column[0], "L >  150.00 uH");
  // R2 = 2000 and R1 = (5.5 / 1.235 - 1) × 2000 = 6906.88, after Vripple and before Cin.
  EXPECT_EQ(column[5], "R2 =    2.00 KOhm");
  EXPECT_EQ(column[6], "R1 =    6.91 KOhm");
  EXPECT_EQ(column[7], "Cin >   47.00 uF");
}

TEST(BuckInductor, ZeroOrNegativeValuesAreAskedAgain) {
  TempDir dir;
  program_run run = run_headless(dir.path(), new_buck(kValid) +
                                                 "n l 0 <Enter> x - 1 <Enter> x 2 2 0 u <Enter>"
                                                 "n i 0 <Enter>");
  EXPECT_EQ(messages(run),
            (std::vector<std::string>{"Inductance must be > 0", "Inductance must be > 0"}))
      << describe(run);
  auto texts = row1_texts(run);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Input inductance in Henrys..."), 3);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  EXPECT_EQ(limit_column(screen, 1)[0], "L >  220.00 uH") << describe(run);
}

// A message at the inductance prompt ("Please enter a valid number:" after Enter on nothing,
// "Inductance must be > 0" after a refused value) stays until the next key, and that key is the
// first of the number: someone who types on at once loses none of it.
TEST(BuckInductor, TheKeyAfterAMessageBeginsTheNumber) {
  struct message_case {
    const char* keys;
    const char* limit;
    std::vector<std::string> messages;
  };
  const message_case cases[] = {
      {"<Enter> 3 . 3 m <Enter>", "L >    3.30 mH", {}},
      {"<Enter> 1 . 5 m <Enter>", "L >    1.50 mH", {}},
      {"<Bksp> 4 7 0 u <Enter>", "L >  470.00 uH", {}},
      {"<Enter> <Enter> 2 2 0 u <Enter>", "L >  220.00 uH", {}},
      {"0 <Enter> 3 . 3 m <Enter>", "L >    3.30 mH", {"Inductance must be > 0"}},
      {"- 1 <Enter> 1 . 5 m <Enter>", "L >    1.50 mH", {"Inductance must be > 0"}},
      // Enter on the refusal is Enter on nothing typed: the prompt asks for a number.
      {"- <Enter> <Enter> 1 5 0 u <Enter>", "L >  150.00 uH", {"Inductance must be > 0"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    program_run run = run_headless(dir.path(), new_buck(kValid) + "n l " + c.keys);
    EXPECT_EQ(messages(run), c.messages) << c.keys << describe(run);
    std::string screen = screen_at_prompt(run, "Change any component values?");
    ASSERT_FALSE(screen.empty()) << c.keys << describe(run);
    EXPECT_EQ(limit_column(screen, 1)[0], c.limit) << c.keys;
  }
}

// The same as the report states it, from the keys of a person who pressed Enter too soon.
TEST(BuckInductor, AnInductanceTypedAfterAnEmptyEnterIsStoredAsTyped) {
  TempDir dir;
  program_run run = run_headless(dir.path(),
                                 "<Space><Space>N3 10<Enter>14<Enter>40<Enter>"
                                 "0<Enter>5<Enter>1<Enter> <End> N L <Enter> "
                                 "3.3m<Enter>");
  nlohmann::json report = nlohmann::json::parse(run.report_text, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << describe(run);
  double inductance = 0;
  for (const auto& limit : report["limits"])
    if (limit["name"] == "L") inductance = limit["value"].get<double>();
  // 3.3 times the milli of the scale letter; the tolerance is the last digits of a double.
  EXPECT_NEAR(inductance, 3.3e-3, 1e-15) << describe(run);
}

TEST(BuckInductor, SwitchCurrentFailureAsksAgainFromTheInputs) {
  TempDir dir;
  // 20 uH at 1.2 A: the peak current is 2.77 A.
  program_run run = run_headless(dir.path(), new_buck({"12", "15", "25", "0", "5", "1.2", "S"}) +
                                                 "n l 2 0 u <Enter> x" +
                                                 column_keys({"", "", "", "", "", "1"}) + "y");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Maximum switch current of 1.3A exceeded"}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Use standard inductor?"), 2);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(limit_column(screen, 1)[0], "L >  213.68 uH");
}

TEST(CreateRecall, KeysAtTheFirstQuestion) {
  TempDir dir;
  write_file(dir / "readme.doc", "help text\r\n");
  // Digits and other letters are ignored, F1 shows the pager, lower case n creates.
  program_run run = run_headless(dir.path(), std::string(past_titles) + "5 x <F1> <End> n");
  auto texts = row1_texts(run);
  ASSERT_GE(texts.size(), 4u) << describe(run);
  EXPECT_EQ(texts[texts.size() - 4], "Create new or recall old design? (N/O)");
  EXPECT_EQ(texts[texts.size() - 3],
            "        Use the <Page Up> and <Page Down> keys to move.  <END> to exit");
  EXPECT_EQ(texts[texts.size() - 2], "Create new or recall old design? (N/O)");
  EXPECT_EQ(texts.back(),
            "Design boost(1), flyback(2), buck(3) or buckboost(4) converter?(1/2/3/4)");
  std::string after_help = last_screen_at_prompt(run, "Create new or recall old design?");
  EXPECT_EQ(screen_row(after_help, 3),
            "       This program supports four types of power supplies.");
}

TEST(MainLoop, ModifyLoopSaveQuestionAndAnotherCircuit) {
  TempDir dir;
  program_run run =
      run_headless(dir.path(), new_buck(kValid) +
                                   "y n n"  // standard L; no edits; no thermal
                                   "y y" +
                                   column_keys({"", "", "", "", "4.5"}) +
                                   "y n n"      // modify: new Vout
                                   "y n n n"    // modify, keep inputs, no edits, no thermal
                                   "n n"        // no more changes; no save
                                   "<End> n n"  // no schematic, no printouts
                                   "n");        // no other circuit
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(prompt_count(run, "Use standard inductor?"), 2);
  EXPECT_EQ(prompt_count(run, "Modify this design?"), 3);
  std::string screen = last_screen_at_prompt(run, "Would you like to save this design?");
  EXPECT_EQ(screen_column(screen, 9, 9, 3, 27)[0], "Vout =    4.50 V");
  EXPECT_EQ(prompt_count(run, "Do another circuit?"), 1);
}

}  // namespace
}  // namespace qx::test
