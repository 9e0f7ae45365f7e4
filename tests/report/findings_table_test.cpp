// The review's findings for requirement sets typed into the dialogue and designed with the
// shipped catalogues (unless a row brings its own parts): each code is raised by the designs
// that must raise it, the sound designs raise none. The designs that could not be built as the
// program showed them are among the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "report_designs.hpp"
#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

using nlohmann::json;

struct findings_case {
  const char* name;
  std::string keys;
  std::vector<std::string> codes;  // "code:severity", in the order the review lists them
  const char* text = "";           // a part of one finding's sentence, with its numbers
  // Parts that replace the shipped ones: a catalogue file and its lines.
  const char* catalogue_file = "";
  const char* catalogue_lines = "";
  const char* catalogue_folder = "";
};

std::string requirements(const char* converter, const std::string& values) {
  return std::string(past_titles) + "n " + converter + "\n" + values + "<End>\n";
}

// The requirements typed field by field: the inputs, ambient 40 to 0 C, then each output's.
std::string buck(const char* vin_min, const char* vin_max, const char* vout, const char* load) {
  return requirements("3", std::string(vin_min) + "<Enter>" + vin_max + "<Enter>40<Enter>0<Enter>" +
                               vout + "<Enter>" + load + "<Enter>S<Enter>") +
         "y " + kFinishWithoutChanges;  // the standard inductor
}

std::string boost(const char* vin_min, const char* vin_max, const char* vout, const char* load,
                  const char* least_load) {
  return requirements("1", std::string(vin_min) + "<Enter>" + vin_max + "<Enter>40<Enter>0<Enter>" +
                               vout + "<Enter>" + load + "<Enter>" + least_load +
                               "<Enter>S<Enter><Enter>") +
         "y " + kFinishWithoutChanges;
}

std::string buckboost(const char* vin_min, const char* vin_max, const char* vout,
                      const char* load) {
  return requirements("4", std::string(vin_min) + "<Enter>" + vin_max + "<Enter>40<Enter>0<Enter>" +
                               vout + "<Enter>" + load + "<Enter>S<Enter>") +
         kFinishWithoutChanges;
}

// One output; mode is the answer to "Continuous or Discontinuous?" for a custom transformer.
std::string flyback(const char* vin_min, const char* vin_max, const char* vout, const char* load,
                    const char* least_load, const char* mode) {
  return requirements("2 1", std::string(vin_min) + "<Enter>" + vin_max +
                                 "<Enter>40<Enter>0<Enter>" + vout + "<Enter>" + load + "<Enter>" +
                                 least_load + "<Enter>S<Enter><Enter>") +
         "n " + mode + " " + kFinishWithoutChanges;
}

const findings_case kCases[] = {
    // Designs the program showed as finished that do not work.
    {"BuckThatDropsOut",
     buck("28", "40", "24", "1"),
     {"duty_near_max:fail", "low_phase_margin:fail", "divider_error:caution", "stand_in_part:note"},
     "At 28 V input and full load the duty cycle is 0.906"},
    {"BoostThatDropsOut",
     boost("3.5", "12", "30", ".1", ".01"),
     {"duty_near_max:fail", "divider_error:caution", "stand_in_part:note"},
     "set the output to 30.6 V, +1.89 % against the nominal 30 V"},
    {"BuckBoostWhoseSwitchPeaksOverTheLimit",
     buckboost("5", "10", "-12", ".15"),
     {"switch_peak_over_limit:fail"},
     "With L = 39 \u00B5H the switch current peaks at 1.36 A at 5 V input and full load"},
    {"TheSameWithAnInductorRatedForTheLimitInductance",
     buckboost("5", "10", "-12", ".15"),
     {"switch_peak_over_limit:fail", "part_overstressed:fail"},
     "L peaks at 1.36 A (5 V input and full load), above its 1.3 A rating.",
     "discind.cmp",
     "# a 39 uH choke rated for the peak at the limit inductance\n 39E-6 1.3 MAKERL\\IND-390\n"},
    {"BoostWithA25VoltCapacitorOnItsOutput",
     boost("9", "12", "24", ".1", ".01"),
     {"part_overstressed:caution", "divider_error:caution"},
     "Cout sees 24.3 V (9 V input and full load) against its 25 V rating"},
    {"BuckNearItsLargestDuty",
     buck("15", "20", "12", ".1"),
     {"duty_near_max:caution", "low_phase_margin:caution"},
     "At 15 V input and full load the duty cycle is 0.868, above 0.85"},
    {"BuckCrossingOverFast",
     buck("8", "20", "3.3", "1"),
     {"low_phase_margin:fail", "high_crossover:caution", "divider_error:caution"},
     "above a fifth of the 52 kHz switching frequency"},
    {"BuckBoostRunningDiscontinuous",
     buckboost("5", "24", "-5", ".15"),
     {"low_phase_margin:caution", "mode_differs:note"},
     "The design assumes continuous conduction"},
    {"DiscontinuousFlybackThatRunsContinuous",
     flyback("10", "15", "5", ".5", ".167", "d"),
     {"divider_error:caution", "mode_differs:note"},
     "The design assumes discontinuous conduction"},
    // Sound designs.
    // A buck's loop reaches the 45 degrees it is designed to only at light load.
    {"SoundBuck", buck("8", "12", "5", ".2"), {}},
    {"SoundBoost", boost("3.5", "5", "12", ".1", ".01"), {}},
    {"SoundBuckBoost", buckboost("8", "15", "-12", ".15"), {}},
    {"SoundContinuousFlyback", flyback("10", "15", "12", ".3", ".1", "c"), {}},
};

class FindingsTable : public ::testing::TestWithParam<findings_case> {};

TEST_P(FindingsTable, RaisesExactlyTheseCodes) {
  const findings_case& c = GetParam();
  TempDir dir;
  if (*c.catalogue_folder != '\0') {
    for (const auto& entry : std::filesystem::directory_iterator(source_dir() / c.catalogue_folder))
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  } else if (*c.catalogue_file != '\0') {
    copy_data_files(dir.path());
    write_file(dir.path() / c.catalogue_file, c.catalogue_lines);
  }
  program_run run = run_headless(dir.path(), c.keys, {"--report", (dir / "r.json").string()});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  ASSERT_EQ(last_screen_at_prompt(run, "Do another circuit?").empty(), false) << describe(run);
  const json report = json::parse(read_file(dir / "r.json"));
  std::vector<std::string> codes;
  std::string texts;
  for (const json& f : report.at("review").at("findings")) {
    std::string code = f.at("code").get<std::string>() + ":" + f.at("severity").get<std::string>();
    // A code raised for several parts or corners is listed once here.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    texts += f.at("text").get<std::string>() + "\n";
  }
  EXPECT_EQ(codes, c.codes) << texts;
  EXPECT_NE(texts.find(c.text), std::string::npos) << texts;
}

INSTANTIATE_TEST_SUITE_P(RequirementSets, FindingsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
