// The design command's --alternatives N: the design's JSON as without it, and beside it the
// search, the best N alternatives in rank order, each with the parts it takes in and its own
// design, and what a part would need where nothing clears a finding. On the catalogue of the
// alternatives' tests, where the larger output capacitor clears the low phase margin of the
// most common step-down design.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli_support.hpp"

namespace qx::test {
namespace {

using nlohmann::json;

std::vector<std::string> design_args(std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"design", "buck"};
  for (const char* s :
       {"Vinmin=10", "Vinmax=14", "Tamax=50", "Tamin=0", "Vout=5", "Ilmax=1", "Diode=S"}) {
    args.push_back("--set");
    args.push_back(s);
  }
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

class AlternativesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The step-down fixture's catalogues, with the output capacitors and inductors that give the
    // search more than one set to rank.
    for (const char* folder : {"tests/topologies/buck/catalogue", "tests/alternatives/catalogue"})
      for (const auto& entry : std::filesystem::directory_iterator(source_dir() / folder))
        std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
  }
  TempDir dir;
};

TEST_F(AlternativesCommand, TheBestInRankEachWithItsPartsAndItsDesign) {
  command_run plain = run_in(dir.path(), design_args());
  ASSERT_EQ(plain.exit_code, 0) << plain.stderr_text;
  command_run run = run_in(dir.path(), design_args({"--alternatives", "2"}));
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  json with = json::parse(run.stdout_text);
  const json alternatives = with.at("alternatives");
  // The design itself is written as without the option.
  with.erase("alternatives");
  EXPECT_EQ(with, json::parse(plain.stdout_text));
  const json& rank = alternatives.at("design_rank");
  // The low phase margin, under the 30 degrees a loop needs to settle, is the design's one fail.
  EXPECT_EQ(rank.at("fails").get<int>(), 1);
  EXPECT_TRUE(alternatives.at("every_set_reviewed").get<bool>());
  const json& ranked = alternatives.at("ranked");
  ASSERT_EQ(ranked.size(), 2u);
  const json& best = ranked[0];
  EXPECT_EQ(best.at("rank"), 1);
  EXPECT_TRUE(best.at("before_design").get<bool>());
  ASSERT_EQ(best.at("parts").size(), 1u) << best.dump(1);
  const json& cout = best.at("parts")[0];
  EXPECT_EQ(cout.at("name"), "Cout");
  EXPECT_EQ(cout.at("value"), 2200e-6);
  ASSERT_EQ(cout.at("sources").size(), 2u);
  EXPECT_EQ(cout.at("sources")[1].at("part_number"), "CAPC-2200");
  EXPECT_EQ(best.at("clears"), json::array({"low_phase_margin"}));
  // Its design is the report of the design with that part: the same part in its parts list, and
  // no such finding in its review.
  const json& design = best.at("design");
  bool listed = false;
  for (const json& p : design.at("parts"))
    listed = listed || p == cout;
  EXPECT_TRUE(listed) << design.at("parts").dump(1);
  for (const json& f : design.at("review").at("findings"))
    EXPECT_NE(f.at("code"), "low_phase_margin");
  EXPECT_NE(best.at("summary").get<std::string>().find("clears low_phase_margin"),
            std::string::npos);
  // Ranked: the second comes after the first.
  EXPECT_EQ(ranked[1].at("rank"), 2);
  EXPECT_LE(best.at("cautions").get<int>(), ranked[1].at("cautions").get<int>());
  EXPECT_TRUE(alternatives.at("remedies").empty());
}

TEST_F(AlternativesCommand, WithoutTheLargerPartTheRemedySaysWhatACapacitorWouldNeed) {
  write_file(dir / "esrcap.cmp", " 16 330E-6 1.5 0.063 MAKERA\\CAPA-330\r\n");
  command_run run = run_in(dir.path(), design_args({"--alternatives", "1"}));
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json remedies = json::parse(run.stdout_text).at("alternatives").at("remedies");
  ASSERT_FALSE(remedies.empty());
  EXPECT_EQ(remedies[0].at("code"), "low_phase_margin");
  bool capacitance = false;
  for (const json& need : remedies[0].at("needs"))
    if (need.at("part") == "Cout" && need.at("quantity") == "capacitance") {
      capacitance = true;
      EXPECT_GT(need.at("least").get<double>(), 330e-6);
      EXPECT_TRUE(need.at("most").is_null());  // no bound above
      EXPECT_EQ(need.at("unit"), "F");
    }
  EXPECT_TRUE(capacitance) << remedies.dump(1);
}

TEST_F(AlternativesCommand, TheCountIsAWholeNumberFromOne) {
  for (const char* bad : {"0", "x", "-1", "2.5", "1001"}) {
    command_run run = run_in(dir.path(), design_args({"--alternatives", bad}));
    EXPECT_EQ(run.exit_code, 2) << bad;
    EXPECT_NE(run.stderr_text.find("option --alternatives needs a whole number of alternatives "
                                   "from 1 to 1000"),
              std::string::npos)
        << run.stderr_text;
  }
}

}  // namespace
}  // namespace qx::test
