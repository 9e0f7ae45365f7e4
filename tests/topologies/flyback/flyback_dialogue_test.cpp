// The flyback dialogue from the outputs question through the limit column, driven headless from
// key scripts.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

// A new flyback design with `outputs` outputs: the inputs in the column's order Vinmin, Vinmax,
// Tamax, Tamin, then per output Vout, Ilmax, Ilmin, Diode, Vripple.
std::string new_flyback(int outputs, const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 2 " + std::to_string(outputs) + "\n" + column_keys(inputs);
}

std::vector<std::string> one_output(const std::vector<std::string>& common,
                                    const std::vector<std::string>& output) {
  std::vector<std::string> all = common;
  all.insert(all.end(), output.begin(), output.end());
  return all;
}

std::vector<std::string> outputs_of(const std::vector<std::string>& common,
                                    const std::vector<std::vector<std::string>>& outputs) {
  std::vector<std::string> all = common;
  for (const auto& o : outputs)
    all.insert(all.end(), o.begin(), o.end());
  return all;
}

const std::vector<std::string> kTenToFifteen = {"10", "15", "25", "0"};

// A transformer catalogue with one part for each symmetric supply of the tests.
constexpr std::string_view kTransformers =
    "# test transformers: Vin Vout Iout Lp N\r\n"
    " 15 12 0.5 150E-6 0.8 MAKERT\\TR-12-15\r\n"
    " 15 15 0.5 180E-6 1.0 MAKERT\\TR-15-15\r\n";

void with_test_transformers(const TempDir& dir) {
  copy_data_files(dir.path());
  write_file(dir / "trans.cmp", kTransformers);
}

// The limit column (columns 29 to 53) of a screen, rows 5 on.
std::vector<std::string> limit_column(const std::string& screen, int rows) {
  return screen_column(screen, 5, 4 + rows, 29, 53);
}
std::vector<std::string> input_column(const std::string& screen, int rows) {
  return screen_column(screen, 5, 4 + rows, 2, 27);
}
std::vector<std::string> component_column(const std::string& screen, int rows) {
  return screen_column(screen, 5, 4 + rows, 55, 79);
}

TEST(FlybackOutputs, OnlyOneToThreeAreTaken) {
  TempDir dir;
  program_run run = run_headless(dir.path(), std::string(past_titles) + "n 2 0 x 4 x a x <Up> x 2");
  const std::string refusal = "Only 1, 2, or three outputs are allowed.";
  EXPECT_EQ(messages(run), (std::vector<std::string>(4, refusal))) << describe(run);
  EXPECT_EQ(prompt_count(run, "How many outputs will the power supply have (1 to 3)?"), 5);
  // The two-output input column: the four common inputs, then five per output.
  std::string screen = screen_at_prompt(run, "Move with arrow keys.");
  EXPECT_EQ(
      input_column(screen, 15),
      (std::vector<std::string>{"Vinmin =    0.00 V", "Vinmax =    0.00 V", "Tamax =    0.00 C",
                                "Tamin =    0.00 C", "Vout1 =    0.00 V", "Ilmax1 =    0.00 A",
                                "Ilmin1 =    0.00 A", "Diode1 = Schottky", "Vripple1 =    0.00 V",
                                "Vout2 =    0.00 V", "Ilmax2 =    0.00 A", "Ilmin2 =    0.00 A",
                                "Diode2 = Schottky", "Vripple2 =    0.00 V", ""}))
      << describe(run);
}

struct check_case {
  int outputs;
  std::vector<std::string> inputs;
  std::vector<std::string> expected;
};

TEST(FlybackInputs, EachCheckAloneAndSeveralInOrder) {
  const std::vector<std::string> ok = {"5", "1", "0.1", "S", ""};
  const check_case cases[] = {
      {1, one_output(kTenToFifteen, ok), {}},
      // The untouched column: Ilmax1 is 0, which is not "negative".
      {1,
       {},
       {"Vinmin must be < Vinmax", "Vinmin must be >= 3.5V", "Vout1 must be >= 1.235V",
        "Ilmax1 must be > 0", "Vout1 must be > 0 in absolute value"}},
      {1,
       one_output({"3.4", "41", "25", "0"}, ok),
       {"Vinmin must be >= 3.5V", "Vinmax must be <= 40V"}},
      {1, one_output({"20", "15", "25", "0"}, ok), {"Vinmin must be < Vinmax"}},
      {1, one_output(kTenToFifteen, {"1.2", "1", "0.1", "S", ""}), {"Vout1 must be >= 1.235V"}},
      {1, one_output(kTenToFifteen, {"-5", "1", "0.1", "S", ""}), {"Vout1 must be >= 1.235V"}},
      {1, one_output(kTenToFifteen, {"5", "1", "2", "S", ""}), {"Ilmax1 must be >= ilmin1"}},
      {1, one_output(kTenToFifteen, {"10", "1", "0.1", "S", "0.05"}), {}},
      {1,
       one_output(kTenToFifteen, {"10", "1", "0.1", "S", "0.048"}),
       {"Vripple1 must be >= 0.5% of Vout1"}},
      {2,
       outputs_of(kTenToFifteen, {ok, {"-5", "1", "0.1", "S", "0.01"}}),
       {"Vripple2 must be >= 0.5% of Vout2"}},
      {2,
       outputs_of(kTenToFifteen, {ok, {"", "", "", "S", ""}}),
       {"Ilmax2 must be > 0", "Vout2 must be > 0 in absolute value"}},
      {3,
       outputs_of(kTenToFifteen, {ok, ok, {"5", "0.2", "0.3", "F", ""}}),
       {"Ilmax3 must be >= ilmin3"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // After the messages the input column is edited again; the script ends there.
    program_run run = run_headless(dir.path(), new_flyback(c.outputs, c.inputs) + "x x x x x x");
    EXPECT_EQ(messages(run), c.expected) << describe(run);
    EXPECT_EQ(prompt_count(run, "Design full custom transformer?") > 0, c.expected.empty())
        << describe(run);
  }
}

TEST(FlybackInputs, ZeroRippleBecomesOnePercentOfTheOutput) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_flyback(2, outputs_of(kTenToFifteen, {{"5", "1", "0.1", "S", "0"},
                                                            {"-12", "0.2", "0.02", "F", "0"}})));
  std::string screen = screen_at_prompt(run, "Design full custom transformer?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = input_column(screen, 14);
  EXPECT_EQ(column[8], "Vripple1 =   50.00 mV");
  EXPECT_EQ(column[13], "Vripple2 =    0.12 V");  // 1 % of |-12 V|
  EXPECT_EQ(column[12], "Diode2 = Fast");
}

// The limit column after the continuous design of a one-output supply of `vout` volts.
std::vector<std::string> continuous_limits(const std::string& vout, int rows) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_flyback(1, one_output(kTenToFifteen, {vout, "0.2", "0.1", "S", ""})) + "n c");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  EXPECT_FALSE(screen.empty()) << describe(run);
  return limit_column(screen, rows);
}

TEST(FlybackInputs, OptionFollowsVoutOne) {
  // 12 V takes the fixed 12 V part: no divider in the limit column.
  auto fixed = continuous_limits("12", 3);
  EXPECT_EQ(fixed[0].substr(0, 4), "Rc <");
  EXPECT_EQ(fixed[1].substr(0, 4), "Cc >");
  EXPECT_EQ(fixed[2].substr(0, 7), "Cout1 >");
  // 12.0000001 V is 1e-7 off: the adjustable part with R2 = 2 K and R1 = (Vout1 / 1.235 − 1) R2.
  auto adjustable = continuous_limits("12.0000001", 4);
  EXPECT_EQ(adjustable[2], "R2 =    2.00 KOhm");
  EXPECT_EQ(adjustable[3], "R1 =   17.43 KOhm");
  // The flyback has no 5 V part: 5 V is adjustable.
  auto five = continuous_limits("5", 4);
  EXPECT_EQ(five[2], "R2 =    2.00 KOhm");
  EXPECT_EQ(five[3], "R1 =    6.10 KOhm");
}

TEST(FlybackTransformer, ContinuousDesignOfFiveVoltOneAmp) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_flyback(1, one_output(kTenToFifteen, {"5", "1", "0.1", "S", ""})) + "n c");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 12);
  // N1 = 0.3 from a = 0.256; Lp = 630.68 uH as the floor of continuous conduction; the switch
  // at 5.5 / 0.3 + 15 = 33.3 V needs the snubber.
  EXPECT_EQ(column[8], "Lp >  630.68 uH");
  EXPECT_EQ(column[9], "N1 =    0.30");
  EXPECT_EQ(column[10].substr(0, 4), "Rs =");
  EXPECT_EQ(column[11].substr(0, 4), "Cs >");
  EXPECT_EQ(messages(run), std::vector<std::string>{}) << describe(run);
}

TEST(FlybackTransformer, DiscontinuousDesignOfFiveVoltOneAmp) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_flyback(1, one_output(kTenToFifteen, {"5", "1", "0.5", "S", ""})) + "n d");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 11);
  // N1 = 0.5; Lp = (0.511 × 10)² / (1.7 × 5 × 52000) = 59.08 uH as a ceiling.
  EXPECT_EQ(column[8], "Lp <   59.08 uH");
  EXPECT_EQ(column[9], "N1 =    0.50");
  EXPECT_EQ(messages(run), std::vector<std::string>{}) << describe(run);
}

TEST(FlybackTransformer, DiscontinuousFallsBackToContinuous) {
  TempDir dir;
  // 12 V at 0.8 A from 10 to 15 V: the discontinuous primary (34.7 uH) cannot store 1.2 × 9.6 W
  // at 3.5 A; the continuous design (N1 0.6, 386.28 uH, 2.09 A peak) can.
  program_run run = run_headless(
      dir.path(),
      new_flyback(1, one_output(kTenToFifteen, {"12", "0.8", "0.2", "S", ""})) + "n d x");
  EXPECT_EQ(messages(run),
            (std::vector<std::string>{"Discontinuous not feasible; trying continuous..."}))
      << describe(run);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 8);
  EXPECT_EQ(column[6], "Lp >  386.28 uH");
  EXPECT_EQ(column[7], "N1 =    0.60");
}

TEST(FlybackTransformer, FullCustomAsksUntilPositive) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), new_flyback(1, one_output(kTenToFifteen, {"5", "0.5", "0.1", "S", ""})) +
                      "y 0 <Enter> x 1 0 0 u <Enter> - 1 <Enter> x 1 <Enter>");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Lp must be > 0", "N1 must be > 0"}))
      << describe(run);
  auto texts = row1_texts(run);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Input Lp in Henrys..."), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Input N1..."), 2);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 10);
  // D = 5.5 / (9.2 + 5.5) = 0.374; the critical inductance (3.74)² / (1.7 × 2.5 × 52000)
  // = 63.3 uH is below the typed 100 uH: continuous. The switch sees 5.5 + 15 = 20.5 V and Lp is
  // below 200 uH: no snubber.
  EXPECT_EQ(column[8], "Lp >  100.00 uH");
  EXPECT_EQ(column[9], "N1 =    1.00");
  std::vector<std::string> names;
  for (const auto& cell : component_column(screen, 9))
    names.push_back(cell.substr(0, cell.find(' ')));
  EXPECT_EQ(names, (std::vector<std::string>{"Cout1", "Diode1", "Cin", "Cin2", "Cc", "R1", "R2",
                                             "Rc", ""}))
      << describe(run);
  EXPECT_EQ(limit_column(screen, 11)[10], "");
}

// As at the inductance prompts: the key after "Please enter a valid number:" or a refusal is the
// first of the primary inductance or the turns ratio typed again.
TEST(FlybackTransformer, TheKeyAfterAMessageBeginsLpAndN1) {
  struct message_case {
    const char* keys;
    const char* lp;
    const char* n1;
    std::vector<std::string> messages;
  };
  const message_case cases[] = {
      {"<Enter> 3 3 0 u <Enter> <Enter> 1 <Enter>", "Lp >  330.00 uH", "N1 =    1.00", {}},
      {"0 <Enter> 1 5 0 u <Enter> 0 <Enter> 1 . 2 <Enter>",
       "Lp >  150.00 uH",
       "N1 =    1.20",
       {"Lp must be > 0", "N1 must be > 0"}},
      {"<Enter> <Enter> 1 5 0 u <Enter> - <Enter> <Enter> 1 <Enter>",
       "Lp >  150.00 uH",
       "N1 =    1.00",
       {"N1 must be > 0"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    program_run run = run_headless(
        dir.path(),
        new_flyback(1, one_output(kTenToFifteen, {"5", "0.5", "0.1", "S", ""})) + "y " + c.keys);
    EXPECT_EQ(messages(run), c.messages) << c.keys << describe(run);
    std::string screen = screen_at_prompt(run, "Change any component values?");
    ASSERT_FALSE(screen.empty()) << c.keys << describe(run);
    auto column = limit_column(screen, 10);
    EXPECT_EQ(column[8], c.lp) << c.keys;
    EXPECT_EQ(column[9], c.n1) << c.keys;
  }
}

TEST(FlybackTransformer, DiscontinuousSwitchLimitFollowsTamin) {
  // 12 V at 0.5 A (6 W) on a typed 25 uH, N1 = 1: critical inductance 62.6 uH, so discontinuous.
  // At Tamin 0 the 3.5 A limit stores 7.96 W >= 7.2 W; at Tamin −10, 3.0 A stores only 5.85 W.
  for (const char* tamin : {"0", "-10"}) {
    TempDir dir;
    program_run run = run_headless(
        dir.path(),
        new_flyback(1, one_output({"10", "15", "25", tamin}, {"12", "0.5", "0.2", "S", ""})) +
            "y 2 5 u <Enter> 1 <Enter> x x x");
    if (std::string(tamin) == "0") {
      EXPECT_EQ(messages(run), std::vector<std::string>{}) << describe(run);
      EXPECT_EQ(prompt_count(run, "Change any component values?"), 1) << describe(run);
    } else {
      EXPECT_EQ(messages(run),
                (std::vector<std::string>{"Maximum switch current of 3.0A exceeded"}))
          << describe(run);
      EXPECT_EQ(prompt_count(run, "Change any component values?"), 0);
    }
  }
}

TEST(FlybackTransformer, ContinuousCheckMessages) {
  TempDir dir;
  // 5 V at 5 A on a typed 1 mH and N1 = 0.05: D = 5.5 / (0.46 + 5.5) = 0.923 (the critical
  // inductance 38.5 uH is below 1 mH, so the continuous check); peak 0.25 / (0.9 × 0.077) + 0.18
  // = 3.79 A; 15 + 100 V on the switch. All three failures, then the input column again.
  program_run run = run_headless(
      dir.path(), new_flyback(1, one_output(kTenToFifteen, {"5", "5", "0.1", "S", ""})) +
                      "y 1 m <Enter> . 0 5 <Enter> x x x");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Maximum switch current of 3.1A exceeded",
                                                     "Maximum duty cycle exceeded",
                                                     "Maximum switch voltage exceeded"}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Design full custom transformer?"), 1);
}

TEST(FlybackTransformer, StandardTransformerOnlyForSymmetricPairs) {
  struct lookup_case {
    int outputs;
    std::vector<std::vector<std::string>> per_output;
    bool offered;
  };
  const std::vector<std::string> plus12 = {"12", "0.3", "0.1", "S", ""};
  const std::vector<std::string> minus12 = {"-12", "0.3", "0.1", "S", ""};
  const std::vector<std::string> plus15 = {"15", "0.3", "0.1", "S", ""};
  const std::vector<std::string> minus15 = {"-15", "0.3", "0.1", "S", ""};
  const std::vector<std::string> plus5 = {"5", "0.2", "0.1", "S", ""};
  const lookup_case cases[] = {
      {2, {plus12, minus12}, true},         {2, {plus15, minus15}, true},
      {2, {plus12, minus15}, false},        {2, {plus12, plus12}, false},
      {3, {plus12, minus12, plus5}, false}, {1, {plus12}, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    with_test_transformers(dir);
    program_run run = run_headless(
        dir.path(), new_flyback(c.outputs, outputs_of(kTenToFifteen, c.per_output)) + "y");
    EXPECT_EQ(prompt_count(run, "A standard transformer is available.  Design custom anyway?"),
              c.offered ? 1 : 0)
        << describe(run);
    // Offered and declined with "y", or never offered: the custom design is asked for.
    EXPECT_EQ(prompt_count(run, "Design full custom transformer?"), 1) << describe(run);
  }
}

TEST(FlybackTransformer, TakingTheStandardTransformer) {
  TempDir dir;
  with_test_transformers(dir);
  program_run run = run_headless(
      dir.path(), new_flyback(2, outputs_of(kTenToFifteen, {{"15", "0.3", "0.1", "S", ""},
                                                            {"-15", "0.3", "0.1", "S", ""}})) +
                      "n");
  EXPECT_EQ(prompt_count(run, "Design full custom transformer?"), 0);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // The catalogue's 180 uH and N = 1 for both windings; no custom design has set continuous
  // conduction, so the primary inductance is marked as a ceiling.
  auto column = limit_column(screen, 12);
  EXPECT_EQ(column[8], "Lp <  180.00 uH");
  EXPECT_EQ(column[9], "N1 =    1.00");
  EXPECT_EQ(column[10], "N2 =    1.00");
}

TEST(FlybackTransformer, DecliningTheStandardTransformerDesignsOne) {
  TempDir dir;
  with_test_transformers(dir);
  program_run run = run_headless(
      dir.path(), new_flyback(2, outputs_of(kTenToFifteen, {{"12", "0.3", "0.1", "S", ""},
                                                            {"-12", "0.3", "0.1", "S", ""}})) +
                      "y n c");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 11);
  // The continuous design: N1 = 0.6 (a = 12.5 × 3/7 / 9.2 = 0.582), N2 the same.
  EXPECT_EQ(column[9], "N1 =    0.60");
  EXPECT_EQ(column[10], "N2 =    0.60");
}

TEST(FlybackNotes, BurstModeNoteAndTheModifyQuestion) {
  // With no minimum load the burst-mode note always comes.
  const auto inputs = one_output(kTenToFifteen, {"5", "1", "0", "S", ""});
  {
    TempDir dir;
    program_run run = run_headless(dir.path(), new_flyback(1, inputs) + "n c x y x");
    EXPECT_EQ(messages(run),
              (std::vector<std::string>{"Note: Converter may operate in burst mode"}))
        << describe(run);
    // Yes: back to the input column and through the transformer step again.
    EXPECT_EQ(prompt_count(run, "Modify the input parameters?"), 1);
    EXPECT_EQ(prompt_count(run, "Design full custom transformer?"), 1);
    EXPECT_EQ(prompt_count(run, "Change any component values?"), 0);
  }
  {
    TempDir dir;
    program_run run = run_headless(dir.path(), new_flyback(1, inputs) + "n c x n");
    EXPECT_EQ(prompt_count(run, "Change any component values?"), 1) << describe(run);
  }
}

TEST(FlybackNotes, ShortCircuitRunawayNote) {
  TempDir dir;
  // 12 V from 5 to 15 V: N1 = 1.3, and (15 − 1) × 0.8 us = 11.2 us >= 0.7 / (1.3 × 52000)
  // = 10.4 us. The minimum load of 1.2 W keeps the burst note away.
  program_run run = run_headless(
      dir.path(),
      new_flyback(1, one_output({"5", "15", "25", "0"}, {"12", "0.2", "0.1", "S", ""})) +
          "n c x n");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Note: possible short circuit runaway"}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Modify the input parameters?"), 1);
  EXPECT_EQ(prompt_count(run, "Change any component values?"), 1);
}

TEST(FlybackLimits, StabilityEsrLimitGivesOneRcAndOneCc) {
  TempDir dir;
  // +12 V and −15 V at 0.5 A with 0.2 V ripple from 10 to 15 V, continuous: the loop asks for
  // ESRmax1 = 100.26 mOhm instead of 105.98 mOhm; ESRmax2 falls by the same factor to 104.26.
  // Rc and Cc follow the lower limits: Rc = 1735.42 Ohm (1641.85 from the ripple limits).
  program_run run = run_headless(
      dir.path(), new_flyback(2, outputs_of(kTenToFifteen, {{"12", "0.5", "0.2", "S", "0.2"},
                                                            {"-15", "0.5", "0.2", "S", "0.2"}})) +
                      "n c");
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  auto column = limit_column(screen, 13);
  EXPECT_EQ(column[0], "Rc <    1.74 KOhm");
  EXPECT_EQ(column[1].substr(0, 4), "Cc >");
  EXPECT_EQ(column[4], "ESRmax1 <    0.10 Ohm");
  EXPECT_EQ(column[5], "ESRmax2 <    0.10 Ohm");
  EXPECT_EQ(std::count_if(column.begin(), column.end(),
                          [](const std::string& s) { return s.starts_with("Rc "); }),
            1);
  EXPECT_EQ(std::count_if(column.begin(), column.end(),
                          [](const std::string& s) { return s.starts_with("Cc "); }),
            1);
}

TEST(FlybackComponents, EditingR2SetsR1) {
  TempDir dir;
  // 24 V (adjustable): R1, R2 in the component column after Cc. Editing R2 to 10 K makes R1
  // (24 / 1.235 − 1) × 10000 = 184.33 K.
  program_run run = run_headless(
      dir.path(),
      new_flyback(1, one_output({"10", "15", "25", "0"}, {"24", "0.2", "0.1", "S", ""})) +
          "n c y x <Down><Down><Down><Down><Down><Down> 1 0 K <Enter> <End> n");
  std::string screen = screen_at_prompt(run, "Perform thermal check?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  // Columns 58 on: the stability box ends at column 57.
  auto column = screen_column(screen, 10, 11, 58, 79);
  EXPECT_EQ(column[0], "R1 =  184.33 KOhm");
  EXPECT_EQ(column[1], "R2 =   10.00 KOhm");
}

}  // namespace
}  // namespace qx::test
