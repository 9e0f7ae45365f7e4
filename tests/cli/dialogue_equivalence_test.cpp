// A design made by the design command equals the dialogue's for the same inputs and answers: the
// JSON report, the design file, the schematic picture and the printed part list byte for byte;
// the saved file recalls in the dialogue to the same screens, and the report command on it gives
// the dialogue's report of the recalled design. A sweep's designs equal the design command's.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "cli/cli_support.hpp"
#include "cli/pdf_report.hpp"
#include "report/design_report.hpp"
#include "report/part_list.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

using json = nlohmann::ordered_json;

const std::vector<cli_case>& cases() {
  static const std::vector<cli_case> table = {
      // 12-15 V to 5.5 V (adjustable) at 0.8 A, fast diode; T package in free air.
      {"buck_adjustable_t_package",
       "buck",
       1,
       {{"Vinmin", "12"},
        {"Vinmax", "15"},
        {"Tamax", "30"},
        {"Tamin", "-10"},
        {"Vout", "5.5"},
        {"Ilmax", ".8"},
        {"Diode", "F"}},
       {{"package", "T"}}},
      // 30-40 V to 5 V at 1 A at 100 C: the T package exceeds its Tjmax and needs a heat sink.
      {"buck_hot_needs_heat_sink",
       "buck",
       1,
       {{"Vinmin", "30"},
        {"Vinmax", "40"},
        {"Tamax", "100"},
        {"Tamin", "0"},
        {"Vout", "5"},
        {"Ilmax", "1"},
        {"Diode", "F"}},
       {{"package", "T"}}},
      // A typed inductance and the K package with a heat sink.
      {"buck_typed_inductance_heat_sink",
       "buck",
       1,
       {{"Vinmin", "20"},
        {"Vinmax", "30"},
        {"Tamax", "50"},
        {"Tamin", "0"},
        {"Vout", "5"},
        {"Ilmax", "1"},
        {"Diode", ""}},
       {{"L", "220u"}, {"package", "K"}, {"heatsink", "5"}}},
      // The military range (Tamax 130 C) with a typed ripple current: the K package is forced.
      {"buck_military_ripple_current",
       "buck",
       1,
       {{"Vinmin", "15"},
        {"Vinmax", "25"},
        {"Tamax", "130"},
        {"Tamin", "-10"},
        {"Vout", "12"},
        {"Ilmax", ".4"},
        {"Diode", ""}},
       {{"I", "0.1"}, {"package", "T"}}},
      // 5-9 V to 12 V at 0.5 A, the ripple left to its 1 % default.
      {"boost_standard",
       "boost",
       1,
       {{"Vinmin", "5"},
        {"Vinmax", "9"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout", "12"},
        {"Ilmax", ".5"},
        {"Ilmin", ".05"},
        {"Diode", ""},
        {"Vripple", ""}},
       {}},
      // No least load: the burst-mode note, answered "no" to modifying the inputs.
      {"boost_burst_mode_note",
       "boost",
       1,
       {{"Vinmin", "5"},
        {"Vinmax", "9"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout", "12"},
        {"Ilmax", ".5"},
        {"Ilmin", "0"},
        {"Diode", ""},
        {"Vripple", ""}},
       {{"package", "T"}}},
      {"boost_typed_inductance_heat_sink",
       "boost",
       1,
       {{"Vinmin", "4"},
        {"Vinmax", "6"},
        {"Tamax", "50"},
        {"Tamin", "-20"},
        {"Vout", "15"},
        {"Ilmax", ".2"},
        {"Ilmin", ".01"},
        {"Diode", "F"},
        {"Vripple", ".1"}},
       {{"L", "100u"}, {"package", "T"}, {"heatsink", "10"}}},
      {"boost_ripple_current",
       "boost",
       1,
       {{"Vinmin", "4"},
        {"Vinmax", "6"},
        {"Tamax", "50"},
        {"Tamin", "-20"},
        {"Vout", "15"},
        {"Ilmax", ".2"},
        {"Ilmin", ".01"},
        {"Diode", ""},
        {"Vripple", ""}},
       {{"I", ".2"}}},
      {"buckboost_k_heat_sink",
       "buckboost",
       1,
       {{"Vinmin", "10"},
        {"Vinmax", "14"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout", "-12"},
        {"Ilmax", ".3"},
        {"Diode", ""}},
       {{"package", "K"}, {"heatsink", "5"}}},
      {"buckboost_fast_diode",
       "buckboost",
       1,
       {{"Vinmin", "5"},
        {"Vinmax", "10"},
        {"Tamax", "60"},
        {"Tamin", "-30"},
        {"Vout", "-5"},
        {"Ilmax", ".15"},
        {"Diode", "F"}},
       {{"package", "T"}}},
      {"flyback_one_output_continuous",
       "flyback",
       1,
       {{"Vinmin", "10"},
        {"Vinmax", "14"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout1", "5"},
        {"Ilmax1", ".3"},
        {"Ilmin1", ".03"},
        {"Diode1", ""},
        {"Vripple1", ""}},
       {{"transformer", "continuous"}}},
      {"flyback_one_output_discontinuous_burst_note",
       "flyback",
       1,
       {{"Vinmin", "10"},
        {"Vinmax", "14"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout1", "5"},
        {"Ilmax1", ".2"},
        {"Ilmin1", "0"},
        {"Diode1", ""},
        {"Vripple1", ""}},
       {{"transformer", "discontinuous"}, {"package", "K"}}},
      {"flyback_custom_transformer",
       "flyback",
       1,
       {{"Vinmin", "10"},
        {"Vinmax", "14"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout1", "5"},
        {"Ilmax1", ".3"},
        {"Ilmin1", ".03"},
        {"Diode1", ""},
        {"Vripple1", ""}},
       {{"transformer", "custom"}, {"Lp", "100u"}, {"N1", "0.5"}}},
      {"flyback_three_outputs",
       "flyback",
       3,
       {{"Vinmin", "12"},
        {"Vinmax", "24"},
        {"Tamax", "40"},
        {"Tamin", "0"},
        {"Vout1", "5"},
        {"Ilmax1", "1"},
        {"Ilmin1", ".1"},
        {"Diode1", ""},
        {"Vripple1", ""},
        {"Vout2", "12"},
        {"Ilmax2", ".2"},
        {"Ilmin2", ".02"},
        {"Diode2", "F"},
        {"Vripple2", ""},
        {"Vout3", "-12"},
        {"Ilmax3", ".2"},
        {"Ilmin3", ".02"},
        {"Diode3", ""},
        {"Vripple3", ".5"}},
       {{"transformer", "continuous"}, {"package", "K"}}},
      // +-12 V at 0.3 A: the test catalogue's standard transformer, taken.
      {"flyback_standard_transformer",
       "flyback",
       2,
       {{"Vinmin", "10"},
        {"Vinmax", "15"},
        {"Tamax", "25"},
        {"Tamin", "0"},
        {"Vout1", "12"},
        {"Ilmax1", ".3"},
        {"Ilmin1", ".1"},
        {"Diode1", ""},
        {"Vripple1", ""},
        {"Vout2", "-12"},
        {"Ilmax2", ".3"},
        {"Ilmin2", ".1"},
        {"Diode2", "F"},
        {"Vripple2", ""}},
       {{"transformer", "standard"}, {"package", "T"}},
       true,
       true},
      // The same declined for a discontinuous design of its own.
      {"flyback_standard_declined",
       "flyback",
       2,
       {{"Vinmin", "10"},
        {"Vinmax", "15"},
        {"Tamax", "25"},
        {"Tamin", "0"},
        {"Vout1", "12"},
        {"Ilmax1", ".3"},
        {"Ilmin1", ".1"},
        {"Diode1", ""},
        {"Vripple1", ""},
        {"Vout2", "-12"},
        {"Ilmax2", ".3"},
        {"Ilmin2", ".1"},
        {"Diode2", "F"},
        {"Vripple2", ""}},
       {{"transformer", "discontinuous"}},
       true,
       true},
  };
  return table;
}

// The operating-mode notes after which the dialogue asks whether to modify the inputs.
bool asks_modify(const json& report) {
  for (const auto& f : report["requirement_findings"])
    if (f["code"] == "burst_mode" || f["code"] == "short_circuit_runaway" ||
        f["code"] == "subharmonic_oscillation")
      return true;
  return false;
}

// The same JSON, every number within `relative` of the other (of 1 near zero).
bool nearly_same(const json& a, const json& b, double relative) {
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>(), y = b.get<double>();
    return std::fabs(x - y) <= relative * (std::max(std::fabs(x), std::fabs(y)) + 1);
  }
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto item = a.begin(); item != a.end(); ++item)
      if (!b.contains(item.key()) || !nearly_same(item.value(), b[item.key()], relative))
        return false;
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!nearly_same(a[i], b[i], relative)) return false;
    return true;
  }
  return a == b;
}

// The input, limit and component columns of a screen.
std::vector<std::string> columns(const std::string& screen) {
  return screen_column(screen, 5, 23, 2, 79);
}

class DialogueEquivalence : public ::testing::TestWithParam<cli_case> {};

TEST_P(DialogueEquivalence, DesignEqualsTheDialogue) {
  const cli_case& c = GetParam();
  TempDir dir;
  prepare_directory(c, dir.path());

  std::vector<std::string> args = {"design", c.converter};
  for (const std::string& option : set_options(c))
    args.push_back(option);
  for (const std::string& option : {std::string("--save"), (dir / "cli.dsn").string(),
                                    std::string("--schematic-png"), (dir / "cli.png").string()})
    args.push_back(option);
  command_run design = run_in(dir.path(), args);
  ASSERT_EQ(design.exit_code, 0) << design.stderr_text << design.stdout_text;
  const json report = json::parse(design.stdout_text);

  program_run dialogue =
      run_headless(dir.path(), dialogue_keys(c, asks_modify(report), "dialogue.dsn"),
                   {"--report", (dir / "dialogue.json").string(), "--schematic-png",
                    (dir / "dialogue%d.png").string()});
  ASSERT_EQ(dialogue.exit_code, 0) << describe(dialogue);
  EXPECT_EQ(read_file(dir / "dialogue.json"), design.stdout_text) << describe(dialogue);
  EXPECT_EQ(read_file(dir / "dialogue.dsn"), read_file(dir / "cli.dsn"));
  EXPECT_EQ(read_file(dir / "dialogue1.png"), read_file(dir / "cli.png"));

  // The part list of the report is the printout's, line for line.
  design_report parts;
  parts.title = report["title"];
  std::string printed;
  const std::vector<std::string> lines = part_list_lines(part_list_of([&] {
    // The lines come from the report made from the design's own model.
    design_report r;
    r.converter = *converter_named(report["converter"].get<std::string>());
    r.title = report["title"];
    for (const auto& q : report["requirements"]) {
      value_record v;
      v.name = q["name"];
      if (q.contains("choice")) {
        v.value_kind = value_record::kind::choice;
        v.choice = q["choice"].get<std::string>()[0];
        v.choice_keys = "SF";
        v.first_name = "Schottky";
        v.second_name = "Fast";
      } else {
        v.value = q["value"];
        v.unit = q["unit"];
      }
      r.requirements.push_back(v);
    }
    for (const auto& p : report["circuit_parameters"])
      r.circuit_parameters.push_back({p["name"], p["value"], p["unit"]});
    for (const auto& p : report["parts"]) {
      reported_part rp;
      rp.name = p["name"];
      rp.value = p["value"];
      rp.unit = p["unit"];
      for (const auto& g : p["ratings"])
        rp.ratings.push_back({g["name"], g["value"], g["unit"]});
      for (const auto& s : p["sources"])
        rp.sources.push_back({s["maker"], s["part_number"]});
      r.parts.push_back(rp);
    }
    return r;
  }()));
  for (const std::string& line : lines)
    printed += line + "\r\n";
  EXPECT_NE(dialogue.printer_bytes.find(printed), std::string::npos)
      << "the part list\n"
      << printed << "\nis not in the printout\n"
      << dialogue.printer_bytes.substr(
             dialogue.printer_bytes.size() > 4000 ? dialogue.printer_bytes.size() - 4000 : 0);

  // The saved file recalls to the screens the design showed; its report is the dialogue's of
  // the recalled design.
  program_run recall =
      run_headless(dir.path(), std::string(past_titles) + "o cli.dsn <Enter> n <End> n n n\n",
                   {"--report", (dir / "recalled.json").string()});
  ASSERT_EQ(recall.exit_code, 0) << describe(recall);
  EXPECT_EQ(columns(screen_at_prompt(recall, "Change this design?")),
            columns(screen_at_prompt(dialogue, "Print circuit on an Epson compatible printer?")));
  command_run recalled = run_in(dir.path(), {"report", (dir / "cli.dsn").string()});
  ASSERT_EQ(recalled.exit_code, 0) << recalled.stderr_text;
  EXPECT_EQ(recalled.stdout_text, read_file(dir / "recalled.json"));
  // What the file keeps of the design is the design's, to the 11 significant digits in which a
  // design file writes its numbers (the loop analysed again from them).
  const json from_file = json::parse(recalled.stdout_text);
  json kept = report;
  // A design file writes a source without a maker (the snubber's 1N4148) as maker "none".
  for (auto& part : kept["parts"])
    for (auto& source : part["sources"])
      if (source["maker"] == "") source["maker"] = "none";
  for (const char* key : {"converter", "outputs", "requirements", "limits", "parts", "loop"})
    EXPECT_TRUE(nearly_same(from_file[key], kept[key], 1e-9)) << key << "\n"
                                                              << from_file[key].dump() << "\n"
                                                              << kept[key].dump();
}

INSTANTIATE_TEST_SUITE_P(Table, DialogueEquivalence, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Every line of a sweep is the design command's design for its combination.
TEST(SweepEquivalence, EachLineIsTheDesignOfItsCombination) {
  struct sweep_case {
    std::string converter;
    std::vector<std::string> fixed;
    std::string name;
    std::vector<std::string> values;
    std::string list;
  };
  const sweep_case sweeps[] = {
      {"buck",
       {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10", "Vout=5.5", "Diode=F", "package=T"},
       "Ilmax",
       {"0.2", "0.5", "0.8"},
       "0.2:0.8:0.3"},
      {"boost",
       {"Vinmin=5", "Vinmax=9", "Tamax=40", "Tamin=0", "Ilmax=.5", "Ilmin=.05"},
       "Vout",
       {"12", "15"},
       "12,15"},
      {"buckboost",
       {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0", "Ilmax=.3", "package=K", "heatsink=5"},
       "Vout",
       {"-5", "-12"},
       "-5,-12"},
      {"flyback",
       {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0", "Vout1=5", "Ilmin1=.03",
        "transformer=continuous"},
       "Ilmax1",
       {"0.1", "0.2", "0.3"},
       "100m:300m:100m"},
  };
  TempDir dir;
  copy_data_files(dir.path());
  for (const sweep_case& s : sweeps) {
    std::vector<std::string> args = {"sweep", s.converter};
    for (const std::string& f : s.fixed) {
      args.push_back("--set");
      args.push_back(f);
    }
    args.push_back("--set");
    args.push_back(s.name + "=" + s.list);
    command_run sweep = run_in(dir.path(), args);
    ASSERT_EQ(sweep.exit_code, 0) << sweep.stderr_text;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = sweep.stdout_text.find('\n', at)) != std::string::npos;
         at = end + 1)
      lines.push_back(sweep.stdout_text.substr(at, end - at));
    ASSERT_EQ(lines.size(), s.values.size()) << sweep.stdout_text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::vector<std::string> design_args = {"design", s.converter};
      for (const std::string& f : s.fixed) {
        design_args.push_back("--set");
        design_args.push_back(f);
      }
      design_args.push_back("--set");
      design_args.push_back(s.name + "=" + s.values[i]);
      command_run design = run_in(dir.path(), design_args);
      ASSERT_EQ(design.exit_code, 0) << design.stderr_text;
      const json line = json::parse(lines[i]);
      EXPECT_EQ(line["combination"], i + 1);
      EXPECT_EQ(line["set"][s.name], std::stod(s.values[i])) << lines[i];
      EXPECT_TRUE(line["designed"]);
      EXPECT_EQ(line["design"].dump(2) + "\n", design.stdout_text) << s.converter << " " << i;
    }
  }
}

}  // namespace
}  // namespace qx::test
