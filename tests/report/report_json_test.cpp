// The report written with --report at the end of a dialogue: valid JSON with every field tools
// rely on, and the same inputs, limits, parts, loop and thermal results as the screens showed.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "model/notation.hpp"
#include "report_designs.hpp"
#include "support/dialogue.hpp"
#include "support/report_check.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

using nlohmann::json;

struct complete_case {
  const dialogue_design& (*design)();
  int least_compared;  // entries of the last list screen that must be found in the report
};

// The complete designs end with a recall of the saved file; the report is then of the recalled
// design. Most checks here are of the design as the dialogue made it: the run stops at "Do
// another circuit?".
std::string without_recall(const std::string& keys) {
  return keys.substr(0, keys.rfind("y o ")) + "n\n";
}

class CompleteDesignReport : public ::testing::TestWithParam<complete_case> {
 protected:
  void SetUp() override {
    const dialogue_design& d = GetParam().design();
    copy_catalogue(d, dir_.path());
    run_ = run_headless(dir_.path(), without_recall(d.keys),
                        {"--report", (dir_ / "design.json").string()});
    ASSERT_EQ(run_.exit_code, 0) << describe(run_);
    report_ = json::parse(read_file(dir_ / "design.json"));
  }
  TempDir dir_;
  program_run run_;
  json report_;
};

TEST_P(CompleteDesignReport, ListsEqualTheScreensAlsoAfterTheRecall) {
  auto comparison = compare_report_with_screen(last_list_screen(run_.screens()), report_);
  ASSERT_TRUE(comparison.screen_found);
  EXPECT_GE(comparison.compared, GetParam().least_compared);
  EXPECT_TRUE(comparison.mismatches.empty()) << ::testing::PrintToString(comparison.mismatches);

  TempDir dir;
  copy_catalogue(GetParam().design(), dir.path());
  program_run recalled = run_headless(dir.path(), GetParam().design().keys,
                                      {"--report", (dir / "design.json").string()});
  ASSERT_EQ(recalled.exit_code, 0) << describe(recalled);
  const json report = json::parse(read_file(dir / "design.json"));
  comparison = compare_report_with_screen(last_list_screen(recalled.screens()), report);
  EXPECT_GE(comparison.compared, GetParam().least_compared);
  EXPECT_TRUE(comparison.mismatches.empty()) << ::testing::PrintToString(comparison.mismatches);
  // What the file keeps of the parts: their values, ratings and sources; what was typed is no
  // stand-in.
  for (const json& part : report.at("parts")) {
    const json* before = nullptr;
    for (const json& p : report_.at("parts"))
      if (p.at("name") == part.at("name")) before = &p;
    ASSERT_NE(before, nullptr) << part;
    // The file keeps eleven significant digits.
    const double value = part.at("value"), value_before = before->at("value");
    EXPECT_NEAR(value, value_before, std::fabs(value_before) * 1e-10) << part;
    // A source without a maker is written as "none" (an empty line would end the section)
    // and read back so.
    json sources_before = before->at("sources");
    for (json& source : sources_before)
      if (source.at("maker") == "") source["maker"] = "none";
    EXPECT_EQ(part.at("sources"), sources_before) << part;
    EXPECT_EQ(part.at("stand_in"), before->at("stand_in")) << part;
  }
}

TEST_P(CompleteDesignReport, HasEveryFieldWithItsType) {
  const json& r = report_;
  EXPECT_EQ(r.at("format"), "qxdesign report");
  EXPECT_EQ(r.at("version"), 1);
  EXPECT_EQ(r.at("converter"), GetParam().design().converter);
  for (const char* list : {"requirements", "limits"}) {
    ASSERT_FALSE(r.at(list).empty()) << list;
    for (const json& e : r.at(list)) {
      EXPECT_TRUE(e.at("name").is_string());
      EXPECT_TRUE(e.at("value").is_number() || e.at("value").is_string()) << e;
      EXPECT_TRUE(e.at("relation").is_string());
    }
  }
  ASSERT_FALSE(r.at("parts").empty());
  for (const json& p : r.at("parts")) {
    EXPECT_TRUE(p.at("value").is_number()) << p;
    EXPECT_TRUE(p.at("unit").is_string());
    EXPECT_TRUE(p.at("stand_in").is_boolean());
    EXPECT_TRUE(p.at("origin").is_string());
    for (const json& rating : p.at("ratings"))
      EXPECT_TRUE(rating.at("value").is_number()) << p;
    for (const json& source : p.at("sources"))
      EXPECT_FALSE(source.at("part_number").get<std::string>().empty()) << p;
  }
  // The operating point at both input extremes, at full and at the least load.
  const json& review = r.at("review");
  ASSERT_TRUE(review.at("reviewed").get<bool>());
  const json& corners = review.at("operating_point").at("corners");
  ASSERT_EQ(corners.size(), 4u);
  double vinmin = 0, vinmax = 0;
  for (const json& e : r.at("requirements")) {
    if (e.at("name") == "Vinmin") vinmin = e.at("value");
    if (e.at("name") == "Vinmax") vinmax = e.at("value");
  }
  EXPECT_EQ(corners[0].at("vin"), vinmin);
  EXPECT_EQ(corners[0].at("load"), "full");
  EXPECT_EQ(corners[1].at("load"), "minimum");
  EXPECT_EQ(corners[2].at("vin"), vinmax);
  for (const json& c : corners) {
    EXPECT_TRUE(c.at("duty").is_number());
    EXPECT_TRUE(c.at("mode") == "continuous" || c.at("mode") == "discontinuous") << c;
    EXPECT_GT(c.at("switch").at("peak").get<double>(), 0);
    EXPECT_FALSE(c.at("outputs").empty());
  }
  EXPECT_FALSE(review.at("losses").empty());
  for (const json& f : review.at("findings")) {
    const std::string severity = f.at("severity");
    EXPECT_TRUE(severity == "fail" || severity == "caution" || severity == "note") << f;
    EXPECT_FALSE(f.at("code").get<std::string>().empty());
    EXPECT_FALSE(f.at("text").get<std::string>().empty());
  }
}

// The number a box shows after its label, as the screen writes it.
std::string box_value(const program_run& run, const std::string& label) {
  std::string value;
  for (const std::string& screen : run.screens())
    for (int y = 2; y <= 25; ++y) {
      std::string row = screen_row(screen, y);
      auto at = row.find(label);
      if (at == std::string::npos) continue;
      std::string rest = row.substr(at + label.size());
      auto end = rest.find("\u2551");
      rest = rest.substr(0, end);
      rest.erase(0, rest.find_first_not_of(' '));
      rest.erase(rest.find_last_not_of(' ') + 1);
      value = rest;
    }
  return value;
}

std::string shown(double value, const char* unit) {
  std::string text = put_number_text(value) + unit;
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

TEST_P(CompleteDesignReport, LoopAndThermalEqualTheBoxes) {
  const json& loop = report_.at("loop");
  ASSERT_TRUE(loop.at("analysed").get<bool>());
  EXPECT_EQ(box_value(run_, "Cross-over"), shown(loop.at("crossover_hz"), "Hz"));
  EXPECT_EQ(box_value(run_, "Phase margin"), shown(loop.at("phase_margin_deg"), "Deg"));
  const json& thermal = report_.at("thermal");
  ASSERT_TRUE(thermal.at("checked").get<bool>());
  EXPECT_EQ(box_value(run_, "Junction Temp"), shown(thermal.at("junction_temp"), "C"));
  EXPECT_EQ(box_value(run_, "Junction to ambient thermal resistance"),
            shown(thermal.at("theta_ja"), "C/W"));
}

// The plotted loop gain is the one the stability step found its crossover on: 0 dB there, and
// the phase there 180 degrees above the margin.
TEST_P(CompleteDesignReport, TheGainCrossesZeroDecibelsAtTheCrossover) {
  const json& loop = report_.at("loop");
  const json& gain = loop.at("gain");
  ASSERT_GT(gain.size(), 20u);
  const double fc = loop.at("crossover_hz");
  for (std::size_t i = 1; i < gain.size(); ++i) {
    const double f0 = gain[i - 1].at("frequency_hz"), f1 = gain[i].at("frequency_hz");
    ASSERT_GT(f1, f0);
    if (!(f0 <= fc && fc <= f1)) continue;
    const double t = std::log(fc / f0) / std::log(f1 / f0);
    auto at = [&](const char* field) {
      return gain[i - 1].at(field).get<double>() * (1 - t) + gain[i].at(field).get<double>() * t;
    };
    EXPECT_NEAR(at("magnitude_db"), 0, 0.3);
    double margin = std::fmod(at("phase_deg") + 180 + 720, 360.0);
    EXPECT_NEAR(margin, loop.at("phase_margin_deg").get<double>(), 1.0);
    return;
  }
  ADD_FAILURE() << "the crossover " << fc << " Hz is outside the plotted frequencies";
}

INSTANTIATE_TEST_SUITE_P(CompleteDesigns, CompleteDesignReport,
                         ::testing::Values(complete_case{complete_buck, 18},
                                           complete_case{complete_boost, 18},
                                           complete_case{complete_buckboost, 16},
                                           complete_case{complete_flyback_two, 20},
                                           complete_case{complete_flyback_three, 20}),
                         [](const auto& info) { return std::string(info.param.design().name); });

TEST(Report, NoDesignReachedWritesNoReport) {
  TempDir dir;
  auto run = run_headless(dir.path(), std::string(past_titles) + "<Esc>y",
                          {"--report", (dir / "design.json").string()});
  EXPECT_FALSE(std::filesystem::exists(dir / "design.json")) << describe(run);
}

}  // namespace
}  // namespace qx::test
