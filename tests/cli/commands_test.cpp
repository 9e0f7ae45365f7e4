// The commands without the dialogue on bad input and broken rules: the exit status and a message
// that names the problem; a broken rule's messages are the dialogue's. Requirements from a JSON
// file, numbers in engineering notation, lists and ranges, the ranking of alternatives.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/cli_support.hpp"
#include "cli/requests.hpp"
#include "cli/sweep.hpp"
#include "shell/command_line.hpp"
#include "support/dialogue.hpp"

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

TEST(EngineeringNumbers, AsTheDialogueTakesThemAndNothingElse) {
  using cli::number_reading;
  struct row {
    std::string text;
    number_reading reading;
    double value;
  };
  const number_reading number = number_reading::number;
  const number_reading not_a_number = number_reading::not_a_number;
  const number_reading out_of_range = number_reading::out_of_range;
  const std::string long_number = "10." + std::string(85, '0');
  const row rows[] = {
      {"4.7", number, 4.7},
      {"-10", number, -10},
      {".8", number, 0.8},
      {"1E-3", number, 1e-3},
      {"4.7u", number, 4.7e-6},
      {"1.5K", number, 1500},
      {"1.5k", number, 1500},
      {"2M", number, 2e6},
      {"3m", number, 3e-3},
      {"22n", number, 22e-9},
      {"10p", number, 10e-12},
      // A unit after the number, as the dialogue's entry takes letters after the scale letter
      // and passes over the rest: the scale letter, when it begins the unit, scales.
      {"220uF", number, 220e-6},
      {"12V", number, 12},
      {"800mA", number, 0.8},
      {"1.5MHz", number, 1.5e6},
      {"4.7uF", number, 4.7e-6},
      {"1e3V", number, 1000},
      // The scale letter of a long number: 10.000...0 (85 zeros) then u is 10 micro.
      {long_number + "u", number, 10e-6},
      {"5V2", not_a_number, 0},
      {"abc", not_a_number, 0},
      {"", not_a_number, 0},
      {"u", not_a_number, 0},
      {"1..2", not_a_number, 0},
      {"5 K", not_a_number, 0},
      {"inf", not_a_number, 0},
      {"nan", not_a_number, 0},
      // An exponent without its digits is no unit.
      {"1e", not_a_number, 0},
      {"2E", not_a_number, 0},
      {"1e+", not_a_number, 0},
      // The dialogue's parser takes exponents below 64 in magnitude; a double none beyond its
      // range.
      {"1e999", out_of_range, 0},
      {"1e308", out_of_range, 0},
      {"1e-64", out_of_range, 0},
      {"1e64", out_of_range, 0},
      {"-1e64V", out_of_range, 0},
      {"1e63", number, 1e63},
      {"1e-63", number, 1e-63},
      {"1" + std::string(400, '0'), out_of_range, 0},
  };
  for (const row& r : rows) {
    const cli::engineering_number read = cli::read_engineering_text(r.text);
    EXPECT_EQ(read.reading, r.reading) << r.text;
    if (r.reading == number) {
      EXPECT_DOUBLE_EQ(read.value, r.value) << r.text;
    }
    EXPECT_EQ(cli::read_engineering_number(r.text).has_value(), r.reading == number) << r.text;
  }
  // The scaled value is the program's own parser's: 4.7 × 1e-6 as the dialogue's entry takes it.
  EXPECT_EQ(*cli::read_engineering_number("4.7u"), 4.7 * 1e-6);
}

TEST(SweepValues, ListsAndRangesRoundedToWhatWasMeant) {
  auto numbers = [](const std::vector<cli::given_value>& values) {
    std::vector<double> out;
    for (const auto& v : values)
      out.push_back(v.number.value_or(std::nan("")));
    return out;
  };
  EXPECT_EQ(numbers(cli::sweep_values("Vout", "3.3,5,12")), (std::vector<double>{3.3, 5, 12}));
  // 0.2 + 2 × 0.2 is 0.6000000000000001 in doubles: the range gives 0.6, as typed.
  EXPECT_EQ(numbers(cli::sweep_values("Ilmax", "0.2:1.2:0.2")),
            (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1.0, 1.2}));
  EXPECT_EQ(numbers(cli::sweep_values("L", "10u:30u:10u,47u")),
            (std::vector<double>{10e-6, 20e-6, 30e-6, 47e-6}));
  EXPECT_EQ(numbers(cli::sweep_values("Vout", "-5:-15:-5")), (std::vector<double>{-5, -10, -15}));
  EXPECT_EQ(cli::sweep_values("Diode", "S,F")[1].text, "F");
  for (const char* bad : {"1:2", "1:2:0", "5:1:1", "1:x:1", "1,,2", "1:2:3:4"})
    EXPECT_THROW(cli::sweep_values("Vout", bad), cli::usage_error) << bad;
  EXPECT_THROW(cli::sweep_values("Vout", "0:1:1e-7"), cli::usage_error);  // ten million values
}

TEST(Ranking, FinishedFirstThenFewestFailuresThenCautionsThenEfficiencyThenParts) {
  auto key = [](bool designed, int fails, int cautions, double efficiency, int parts) {
    return cli::rank_key{designed, {fails, cautions, efficiency, parts, 0}};
  };
  const cli::rank_key efficient = key(true, 0, 0, 0.9, 9);
  const cli::rank_key sound = key(true, 0, 0, 0.85, 7);
  const cli::rank_key sound_more_parts = key(true, 0, 0, 0.85, 8);
  const cli::rank_key one_caution = key(true, 0, 1, 0.95, 6);
  const cli::rank_key failing = key(true, 1, 0, 0.99, 6);
  const cli::rank_key stopped = key(false, 0, 0, 0.99, 6);
  const cli::rank_key order[] = {efficient, sound, sound_more_parts, one_caution, failing, stopped};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    EXPECT_TRUE(cli::ranks_before(order[i - 1], order[i])) << i;
    EXPECT_FALSE(cli::ranks_before(order[i], order[i - 1])) << i;
  }
  EXPECT_FALSE(cli::ranks_before(sound, sound));
}

// Alternatives are ranked by the efficiency at their worse input: a design that is the better at
// one input and the worse at the other ranks by the worse.
TEST(Ranking, ByTheEfficiencyAtTheWorseInput) {
  cli::design_outcome outcome;
  outcome.run.reached = design_stage::designed;
  auto report_with = [](double at_lowest, double at_highest) {
    design_report r;
    review::loss_estimate low, high;
    low.efficiency = at_lowest;
    high.efficiency = at_highest;
    r.review.losses.estimates = {low, high};
    return r;
  };
  const design_report peaky = report_with(0.80, 0.95);  // better at its best input
  const design_report even = report_with(0.85, 0.86);   // better at its worse input
  const cli::rank_key a = cli::rank_of(outcome, &peaky);
  const cli::rank_key b = cli::rank_of(outcome, &even);
  EXPECT_EQ(a.review.worst_efficiency, 0.80);
  EXPECT_EQ(b.review.worst_efficiency, 0.85);
  EXPECT_TRUE(cli::ranks_before(b, a));
  EXPECT_FALSE(cli::ranks_before(a, b));
}

// A junction over the package's limit: the thermal check's own result entry is taken to Tjmax,
// as the dialogue shows it; the review reports the temperature the model computes (about 0.94 W
// on the T package's 60 C/W from 85 C: 141 C) and fails it, with the heat sink that would bring
// it 10 C under the limit.
TEST(Review, AJunctionOverItsLimitIsReportedAsComputed) {
  TempDir dir;
  copy_data_files(dir.path());
  command_run run =
      run_in(dir.path(),
             {"design", "buck", "--set", "Vinmin=10", "--set", "Vinmax=14", "--set", "Tamax=85",
              "--set", "Tamin=0", "--set", "Vout=5", "--set", "Ilmax=1", "--set", "package=T"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json report = json::parse(run.stdout_text);
  EXPECT_EQ(report.at("thermal").at("junction_temp").get<double>(), 125);
  const json& thermal = report.at("review").at("thermal");
  const double tj = thermal.at("junction_temperature").get<double>();
  EXPECT_GT(tj, 135);
  EXPECT_LT(tj, 150);
  EXPECT_EQ(thermal.at("tj_max").get<double>(), 125);
  EXPECT_TRUE(thermal.at("heat_sink").is_null());
  // The sink that holds 115 C with the dissipation that heats the junction to tj:
  // θJA = 30 / P, P = (tj − 85) / 60.
  const double theta = 30 / ((tj - 85) / 60);
  const double sink = thermal.at("heat_sink_for_margin").get<double>();
  EXPECT_NEAR(sink, 1 / (1 / (theta - 2) - 1 / 116.0) - 1.5, 1e-9);
  bool found = false;
  for (const json& f : report.at("review").at("findings"))
    if (f.at("code") == "junction_over_limit") {
      found = true;
      EXPECT_EQ(f.at("severity"), "fail");
      EXPECT_NE(f.at("text").get<std::string>().find("above the package's 125 \u00B0C limit"),
                std::string::npos)
          << f.at("text");
    }
  EXPECT_TRUE(found) << report.at("review").at("findings").dump(2);
}

// A broken rule: exit status 4, every broken rule's message on standard error and in the JSON,
// and every message the dialogue shows for the same inputs, in its order.
struct broken_case {
  std::string name;
  std::string converter;
  std::vector<std::string> sets;
  std::string dialogue_keys;  // to the point the dialogue goes back to the inputs
  std::vector<std::string> broken;
  std::string stopped_at;
};

void PrintTo(const broken_case& c, std::ostream* out) {
  *out << c.name;
}

class BrokenRules : public ::testing::TestWithParam<broken_case> {};

TEST_P(BrokenRules, ExitFourWithTheDialoguesMessages) {
  const broken_case& c = GetParam();
  TempDir dir;
  copy_data_files(dir.path());
  command_run run = run_in(dir.path(), with_sets({"design", c.converter}, c.sets));
  EXPECT_EQ(run.exit_code, 4) << run.stderr_text;
  const json j = json::parse(run.stdout_text);
  EXPECT_EQ(j["status"], "rule_broken");
  EXPECT_EQ(j["stopped_at"], c.stopped_at);
  std::vector<std::string> broken, shown;
  for (const auto& f : j["broken_rules"])
    broken.push_back(f["text"]);
  for (const auto& f : j["findings"])
    shown.push_back(f["text"]);
  EXPECT_EQ(broken, c.broken);
  for (const std::string& text : c.broken)
    EXPECT_NE(run.stderr_text.find("qxdesign: rule broken: " + text + "\n"), std::string::npos)
        << run.stderr_text;
  // The dialogue shows the same messages, then takes the inputs again; ESC ends it there.
  program_run dialogue =
      run_headless(dir.path(), std::string(past_titles) + c.dialogue_keys + " x x x x <Esc> y");
  EXPECT_EQ(dialogue.exit_code, 0) << describe(dialogue);
  EXPECT_EQ(messages(dialogue), shown) << describe(dialogue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRules,
    ::testing::Values(
        broken_case{"buck_requirements",
                    "buck",
                    {"Vinmin=5", "Vinmax=15", "Tamax=30", "Tamin=-10", "Vout=5.5", "Ilmax=.8"},
                    "n 3\n5<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter><End>",
                    {"Vinmin must be >= 7V", "Vout must be <= Vinmin - 2V"},
                    "requirements"},
        broken_case{"buck_switch_current",
                    "buck",
                    {"Vinmin=30", "Vinmax=40", "Tamax=100", "Tamin=0", "Vout=5", "Ilmax=1.2"},
                    "n 3\n30<Enter>40<Enter>100<Enter>0<Enter>5<Enter>1.2<Enter><End> y",
                    {"Maximum switch current of 1.3A exceeded"},
                    "switch_current"},
        broken_case{
            "boost_requirements_with_the_military_note",
            "boost",
            {"Vinmin=5", "Vinmax=9", "Tamax=140", "Tamin=0", "Vout=8", "Ilmax=.5", "Ilmin=.6"},
            "n 1\n5<Enter>9<Enter>140<Enter>0<Enter>8<Enter>.5<Enter>.6<Enter><End>",
            {"Vout must be >= Vinmax", "Ilmax must be >= ilmin"},
            "requirements"},
        broken_case{
            "boost_switch_current",
            "boost",
            {"Vinmin=5", "Vinmax=9", "Tamax=40", "Tamin=0", "Vout=40", "Ilmax=1.5", "Ilmin=.1"},
            "n 1\n5<Enter>9<Enter>40<Enter>0<Enter>40<Enter>1.5<Enter>.1<Enter><End> y",
            {"Maximum switch current of 3.1A exceeded"},
            "switch_current"},
        broken_case{"buckboost_requirements",
                    "buckboost",
                    {"Vinmin=3", "Vinmax=10", "Tamax=40", "Tamin=0", "Vout=-40", "Ilmax=.1"},
                    "n 4\n3<Enter>10<Enter>40<Enter>0<Enter>-40<Enter>.1<Enter><End>",
                    {"Vinmin must be >= 4V", "Vinmax + abs(Vout) must be <= 40V"},
                    "requirements"},
        broken_case{
            "flyback_requirements",
            "flyback",
            {"Vinmin=3", "Vinmax=10", "Tamax=40", "Tamin=0", "Vout1=1", "Ilmax1=.1", "Ilmin1=.2",
             "transformer=continuous"},
            "n 2 1\n3<Enter>10<Enter>40<Enter>0<Enter>1<Enter>.1<Enter>.2<Enter><End>",
            {"Vinmin must be >= 3.5V", "Vout1 must be >= 1.235V", "Ilmax1 must be >= ilmin1"},
            "requirements"},
        broken_case{"flyback_switch_voltage",
                    "flyback",
                    {"Vinmin=4", "Vinmax=10", "Tamax=40", "Tamin=0", "Vout1=24", "Ilmax1=.05",
                     "Ilmin1=.01", "transformer=custom", "Lp=10u", "N1=0.1"},
                    "n 2 1\n4<Enter>10<Enter>40<Enter>0<Enter>24<Enter>.05<Enter>.01<Enter>"
                    "<End> y 10u<Enter>0.1<Enter>",
                    {"Maximum switch voltage exceeded"},
                    "magnetics"}),
    [](const auto& info) { return info.param.name; });

TEST(RuleBroken, ADiscontinuousDutyCycleTooHighIsNamedThoughTheDialogueSaysNothing) {
  // 3.5-5.25 V to 5 V at 20 mA on a 2 uH primary with N1 = 0.2 runs discontinuous with a duty
  // cycle of 0.8 or more: the dialogue's check fails without a message and takes the inputs
  // again; the command names it.
  TempDir dir;
  copy_data_files(dir.path());
  const std::vector<std::string> sets = {
      "Vinmin=3.5", "Vinmax=5.25", "Tamax=40",           "Tamin=0", "Vout1=5",
      "Ilmax1=.02", "Ilmin1=.002", "transformer=custom", "Lp=2u",   "N1=0.2"};
  command_run run = run_in(dir.path(), with_sets({"design", "flyback"}, sets));
  EXPECT_EQ(run.exit_code, 4);
  const json j = json::parse(run.stdout_text);
  ASSERT_EQ(j["broken_rules"].size(), 1u);
  EXPECT_EQ(j["broken_rules"][0]["code"], "duty_cycle_exceeded");
  EXPECT_EQ(j["broken_rules"][0]["text"], "Maximum duty cycle exceeded");
  program_run dialogue = run_headless(
      dir.path(), std::string(past_titles) +
                      "n 2 1\n3.5<Enter>5.25<Enter>40<Enter>0<Enter>5<Enter>.02<Enter>.002<Enter>"
                      "<End> y 2u<Enter>0.2<Enter> <Esc> y");
  EXPECT_TRUE(messages(dialogue).empty()) << describe(dialogue);
  EXPECT_EQ(prompt_count(dialogue, "Move with arrow keys."), 2) << describe(dialogue);
}

TEST(RuleBroken, AStandardTransformerWhereTheCatalogueHasNone) {
  TempDir dir;
  copy_data_files(dir.path());
  command_run run = run_in(
      dir.path(),
      with_sets({"design", "flyback"}, {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0", "Vout1=5",
                                        "Ilmax1=.3", "Ilmin1=.03", "transformer=standard"}));
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_NE(run.stderr_text.find("No standard transformer is available for this design"),
            std::string::npos);
}

struct usage_case {
  std::string name;
  std::vector<std::string> args;
  int exit_code;
  std::string message;
};

void PrintTo(const usage_case& c, std::ostream* out) {
  *out << c.name;
}

class BadInput : public ::testing::TestWithParam<usage_case> {};

TEST_P(BadInput, ExitStatusAndAMessageThatNamesTheProblem) {
  const usage_case& c = GetParam();
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "broken.json", "{\"Vinmin\": 12,");
  write_file(dir / "list.json", "[1, 2]");
  write_file(dir / "bad.dsn", "BUCK\r\n 1.2000000000E+01\r\nnot a number\r\n");
  std::vector<std::string> args;
  for (const std::string& a : c.args)
    args.push_back(a.starts_with("@") ? (dir / a.substr(1)).string() : a);
  command_run run = run_in(dir.path(), args);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.stderr_text << run.stdout_text;
  EXPECT_NE(run.stderr_text.find(c.message), std::string::npos) << run.stderr_text;
  if (c.exit_code == 2) {
    EXPECT_TRUE(run.stdout_text.empty()) << run.stdout_text;
  }
}

std::vector<std::string> buck_with(std::vector<std::string> sets) {
  std::vector<std::string> all = kBuck;
  all.insert(all.end(), sets.begin(), sets.end());
  return with_sets({"design", "buck"}, all);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        usage_case{"unknown_converter",
                   {"design", "bucky"},
                   2,
                   "unknown converter 'bucky': the converters are buck, boost, buckboost and "
                   "flyback"},
        usage_case{"no_converter", {"design"}, 2, "design needs the converter"},
        usage_case{"unknown_name", buck_with({"Vimin=12"}), 2, "unknown name 'Vimin' for a buck"},
        usage_case{"name_of_another_converter", buck_with({"Ilmin=0"}), 2,
                   "unknown name 'Ilmin' for a buck"},
        usage_case{"missing_name",
                   with_sets({"design", "buck"},
                             {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=0", "Ilmax=1"}),
                   2, "missing 'Vout' for a buck design: Nominal output voltage"},
        usage_case{"malformed_number",
                   with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=0",
                                                  "Vout=5V2", "Ilmax=1"}),
                   2, "'Vout' is not a number: '5V2'"},
        usage_case{"value_the_dialogue_refuses",
                   with_sets({"design", "buck"}, {"Vinmin=-12", "Vinmax=15", "Tamax=30", "Tamin=0",
                                                  "Vout=5", "Ilmax=1"}),
                   2, "'Vinmin' = -12: This value must be > 0"},
        usage_case{"given_twice", buck_with({"vout=6"}), 2, "'vout' is given twice"},
        usage_case{"unknown_choice", buck_with({"Diode=X"}), 2,
                   "'Diode' must be Schottky (S), Fast (F), not 'X'"},
        usage_case{"inductance_not_above_zero", buck_with({"L=0"}), 2,
                   "'L' = 0: Inductance must be > 0"},
        usage_case{"heat_sink_without_package", buck_with({"heatsink=5"}), 2,
                   "'heatsink' needs 'package'"},
        usage_case{
            "flyback_without_transformer",
            with_sets({"design", "flyback"}, {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0",
                                              "Vout1=5", "Ilmax1=.3", "Ilmin1=0"}),
            2, "missing 'transformer' for a flyback design"},
        usage_case{"flyback_output_beyond_its_count",
                   with_sets({"design", "flyback"}, {"outputs=1", "Vout2=5"}), 2,
                   "unknown name 'Vout2' for a flyback"},
        usage_case{"set_without_value",
                   {"design", "buck", "--set", "Vout"},
                   2,
                   "--set takes NAME=VALUE, not 'Vout'"},
        usage_case{"requirements_not_json",
                   {"design", "buck", "--requirements", "@broken.json"},
                   2,
                   "broken.json is not JSON: "},
        usage_case{"requirements_not_an_object",
                   {"design", "buck", "--requirements", "@list.json"},
                   2,
                   "must hold one JSON object of names and values"},
        usage_case{"requirements_missing",
                   {"design", "buck", "--requirements", "@none.json"},
                   2,
                   "cannot read the requirements file"},
        usage_case{"bad_paper",
                   {"design", "buck", "--paper", "legal"},
                   2,
                   "option --paper needs a4 or letter, not 'legal'"},
        usage_case{"dialogue_option",
                   {"design", "buck", "--keys", "k"},
                   2,
                   "option --keys is for the dialogue, not for the design command"},
        usage_case{"report_of_no_file", {"report", "@none.dsn"}, 2, "no design file"},
        usage_case{"report_of_a_malformed_file", {"report", "@bad.dsn"}, 1, "bad.dsn:3: "},
        usage_case{"sweep_no_jobs",
                   {"sweep", "buck", "--jobs", "0"},
                   2,
                   "option --jobs needs a number from 1 to 256, not '0'"},
        usage_case{"sweep_jobs_not_a_number",
                   {"sweep", "buck", "--jobs", "all"},
                   2,
                   "option --jobs needs a number from 1 to 256, not 'all'"},
        usage_case{"sweep_bad_range", with_sets({"sweep", "buck"}, {"Vout=5:1:1"}), 2,
                   "'Vout': the step of '5:1:1' does not lead from FROM to TO"},
        usage_case{"sweep_names_the_combination",
                   with_sets({"sweep", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=0",
                                                 "Vout=5,5V2", "Ilmax=1"}),
                   2,
                   "combination 2 (Vinmin=12, Vinmax=15, Tamax=30, Tamin=0, Vout=5V2, Ilmax=1): "
                   "'Vout' is not a number"}),
    [](const auto& info) { return info.param.name; });

TEST(BadInput, AnOutputThatCannotBeWrittenEndsWithOne) {
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = with_sets({"design", "buck"}, kBuck);
  args.push_back("--save");
  args.push_back((dir / "no/such/folder/x.dsn").string());
  command_run run = run_in(dir.path(), args);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.stderr_text.find("Error opening file"), std::string::npos) << run.stderr_text;
  // The design itself went out before.
  EXPECT_EQ(json::parse(run.stdout_text)["converter"], "buck");
}

TEST(RequirementsFile, NumbersTextsAndChoicesByNameAsTheOptionsGiveThem) {
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "buck.json",
             R"({"Vinmin": 12, "vinmax": "15", "Tamax": 30, "Tamin": -10, "Vout": "5.5",
                 "Ilmax": "800m", "Diode": "Fast", "L": "330u", "package": "T", "heatsink": 9})");
  command_run from_file =
      run_in(dir.path(), {"design", "buck", "--requirements", (dir / "buck.json").string()});
  ASSERT_EQ(from_file.exit_code, 0) << from_file.stderr_text;
  command_run from_options = run_in(
      dir.path(), with_sets({"design", "buck"}, {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10",
                                                 "Vout=5.5", "Ilmax=.8", "Diode=F", "inductor=L",
                                                 "L=330u", "package=T", "heatsink=9"}));
  ASSERT_EQ(from_options.exit_code, 0) << from_options.stderr_text;
  EXPECT_EQ(from_file.stdout_text, from_options.stdout_text);
  // An option wins over the file.
  command_run overridden = run_in(dir.path(), {"design", "buck", "--requirements",
                                               (dir / "buck.json").string(), "--set", "Vout=5"});
  ASSERT_EQ(overridden.exit_code, 0);
  EXPECT_EQ(json::parse(overridden.stdout_text)["requirements"][4]["value"], 5.0);
  // A sweep takes lists from the file.
  write_file(dir / "sweep.json",
             R"({"Vinmin": 12, "Vinmax": 15, "Tamax": 30, "Tamin": -10, "Vout": [5, "5.5,6"],
                 "Ilmax": "0.4:0.8:0.4"})");
  command_run sweep =
      run_in(dir.path(), {"sweep", "buck", "--requirements", (dir / "sweep.json").string()});
  EXPECT_EQ(sweep.exit_code, 0) << sweep.stderr_text;
  EXPECT_EQ(std::count(sweep.stdout_text.begin(), sweep.stdout_text.end(), '\n'), 6);
}

TEST(Alternatives, EveryChoiceTheDialogueOffersRankedAndTheBest) {
  TempDir dir;
  copy_data_files(dir.path());
  // 30-40 V to 5 V at 1 A at 100 C: the T package exceeds its junction limit, the K one not.
  const std::vector<std::string> sets = {"Vinmin=30", "Vinmax=40", "Tamax=100",
                                         "Tamin=0",   "Vout=5",    "Ilmax=1"};
  command_run all = run_in(dir.path(), with_sets({"sweep", "buck", "--alternatives"}, sets));
  ASSERT_EQ(all.exit_code, 0) << all.stderr_text;
  const json line = json::parse(all.stdout_text);
  const json& alternatives = line["alternatives"];
  // The rectifier (S, F) and the package (K, T); the inductor only as standard, as no
  // inductance or ripple current is given.
  ASSERT_EQ(alternatives.size(), 4u) << line.dump(1);
  std::vector<cli::rank_key> keys;
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    const json& a = alternatives[i];
    EXPECT_EQ(a["rank"], i + 1);
    EXPECT_EQ(a["choices"].size(), 3u);
    // Each alternative is the design command's design with its choices.
    std::vector<std::string> chosen = sets;
    for (auto c = a["choices"].begin(); c != a["choices"].end(); ++c)
      chosen.push_back(c.key() + "=" + c.value().get<std::string>());
    command_run design = run_in(dir.path(), with_sets({"design", "buck"}, chosen));
    EXPECT_EQ(a["design"].dump(2) + "\n", design.stdout_text) << a["choices"].dump();
    // The rank from the design's JSON: its findings, efficiency and parts.
    const json& d = a["design"];
    cli::rank_key key;
    key.designed = a["designed"];
    for (const json* list : {&d["requirement_findings"], &d["review"]["findings"]})
      for (const json& f : *list) {
        key.review.fails += f["severity"] == "fail";
        key.review.cautions += f["severity"] == "caution";
      }
    key.review.worst_efficiency =
        std::min(d["review"]["losses"]["estimates"][0]["efficiency"].get<double>(),
                 d["review"]["losses"]["estimates"][1]["efficiency"].get<double>());
    key.review.parts = static_cast<int>(d["parts"].size());
    keys.push_back(key);
    // Its sets of other catalogue parts, each ranking before it, in rank order.
    const json& sets = a["part_alternatives"];
    EXPECT_LE(sets.size(), cli::part_alternatives_per_design);
    for (std::size_t k = 0; k < sets.size(); ++k) {
      EXPECT_EQ(sets[k]["rank"], k + 1);
      EXPECT_FALSE(sets[k]["parts"].empty());
      alternatives::rank_key set{sets[k]["fails"], sets[k]["cautions"], sets[k]["worst_efficiency"],
                                 sets[k]["part_count"], 0};
      alternatives::rank_key own = key.review;
      own.parts = set.parts;  // counted alike: banks count each capacitor
      EXPECT_FALSE(alternatives::ranks_before(own, set)) << sets[k].dump(1);
    }
  }
  for (std::size_t i = 1; i < keys.size(); ++i)
    EXPECT_FALSE(cli::ranks_before(keys[i], keys[i - 1])) << i;
  // The best is the first.
  command_run best = run_in(dir.path(), with_sets({"sweep", "buck", "--best"}, sets));
  ASSERT_EQ(best.exit_code, 0);
  const json first = json::parse(best.stdout_text);
  EXPECT_EQ(first["alternatives_considered"], 4);
  EXPECT_EQ(first["rank"], 1);
  EXPECT_EQ(first["design"], alternatives[0]["design"]);
  // The military range offers only the K package.
  std::vector<std::string> military = sets;
  military[2] = "Tamax=130";
  command_run k_only = run_in(dir.path(), with_sets({"sweep", "buck", "--alternatives"}, military));
  EXPECT_EQ(json::parse(k_only.stdout_text)["alternatives"].size(), 2u);
}

TEST(Alternatives, TheStandardTransformerOnlyWhereTheCatalogueHasOne) {
  TempDir dir;
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/flyback/catalogue"))
    std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  const std::vector<std::string> sets = {"Vinmin=10", "Vinmax=15", "Tamax=25",  "Tamin=0",
                                         "Vout1=12",  "Ilmax1=.3", "Ilmin1=.1", "Vout2=-12",
                                         "Ilmax2=.3", "Ilmin2=.1", "Diode1=S",  "Diode2=F",
                                         "package=T", "Lp=150u",   "N1=0.8"};
  command_run run = run_in(dir.path(), with_sets({"sweep", "flyback", "--alternatives"}, sets));
  const json line = json::parse(run.stdout_text);
  std::vector<std::string> transformers;
  for (const auto& a : line["alternatives"])
    transformers.push_back(a["choices"]["transformer"]);
  std::sort(transformers.begin(), transformers.end());
  EXPECT_EQ(transformers,
            (std::vector<std::string>{"continuous", "custom", "discontinuous", "standard"}));
  std::vector<std::string> asymmetric = sets;
  asymmetric[7] = "Vout2=-15";
  run = run_in(dir.path(), with_sets({"sweep", "flyback", "--alternatives"}, asymmetric));
  EXPECT_EQ(json::parse(run.stdout_text)["alternatives"].size(), 3u);
}

TEST(Sweep, ExitFourWhenSomeCombinationBreaksARule) {
  TempDir dir;
  copy_data_files(dir.path());
  command_run run =
      run_in(dir.path(), with_sets({"sweep", "buck"}, {"Vinmin=6,12", "Vinmax=15", "Tamax=30",
                                                       "Tamin=-10", "Vout=5.5", "Ilmax=.8"}));
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_NE(run.stderr_text.find("sweep: 1 of 2 combinations break a rule"), std::string::npos);
  const json first = json::parse(run.stdout_text.substr(0, run.stdout_text.find('\n')));
  EXPECT_FALSE(first["designed"]);
  EXPECT_EQ(first["design"]["broken_rules"][0]["text"], "Vinmin must be >= 7V");
}

TEST(CommandLine, TheCommandsAndTheirOptions) {
  std::string error;
  auto cl = parse_command_line({"design", "buck", "--set", "Vout=5", "--set", "Ilmax=1", "-C",
                                "data", "--pdf", "r.pdf", "--paper", "letter", "--save", "d.dsn"},
                               error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->command, command_kind::design);
  EXPECT_EQ(cl->design.converter, "buck");
  EXPECT_EQ(cl->design.assignments, (std::vector<std::string>{"Vout=5", "Ilmax=1"}));
  EXPECT_EQ(cl->directory, "data");
  EXPECT_EQ(cl->design.outputs.paper, paper_size::letter);
  EXPECT_EQ(cl->design.outputs.design_file, "d.dsn");
  cl = parse_command_line({"sweep", "flyback", "--best", "--set", "Vout1=5,12"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->sweep.best);
  EXPECT_EQ(cl->command, command_kind::sweep);
  EXPECT_FALSE(parse_command_line({"report"}, error));
  EXPECT_EQ(error, "report needs the design file");
  EXPECT_FALSE(parse_command_line({"report", "a.dsn", "b.dsn"}, error));
  EXPECT_EQ(error, "unknown option 'b.dsn'");
  EXPECT_FALSE(parse_command_line({"report", "a.dsn", "--save", "x.dsn"}, error));
  // The dialogue's options as they always were; a negative graphics error code is a value.
  cl = parse_command_line({"--graphics-error", "-3", "--rows", "30", "--rows", "40"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->graphics_error, "-3");
  EXPECT_EQ(cl->rows, 40);
  EXPECT_EQ(cl->command, command_kind::dialogue);
  test::command_run help = test::run_command({"--help"});
  for (const char* text : {"usage: qxdesign [options]\n", "design CONVERTER", "sweep CONVERTER",
                           "--bom FILE.csv", "4 a design that breaks a rule"})
    EXPECT_NE(help.stdout_text.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace qx::test
