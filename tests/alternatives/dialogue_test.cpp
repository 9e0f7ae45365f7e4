// The alternatives in the dialogue, one design per converter: its output capacitor has too
// little voltage margin (a caution), the review's A lists the set with the higher-rated part
// that clears it, 1 takes it into the design, and the design is saved; recalled, its review no
// longer has the finding and its part is the catalogue's, with both makers.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

using nlohmann::json;

struct converter_case {
  const char* name;
  const char* fixture;       // the converter's test catalogue, under tests/topologies
  const char* capacitors;    // the output capacitors' file, written over the fixture's
  const char* records;       // its lines
  std::string requirements;  // from the create question to "Change any component values?"
  const char* keyword;       // the design file's first line
  const char* rated_part;    // the part number of the part the alternative takes
};

void PrintTo(const converter_case& c, std::ostream* out) {
  *out << c.name;
}

// The first record is rated within 10 % of the output voltage; the second, the same part rated
// for 16 V or more from two makers, comes after it in the file's order (ascending voltage).
// Hand check of the margins: buck 5.55 V from the divider on a 6 V part, (6 - 5.55) / 6 = 7.5 %;
// boost 24.3 V on 25 V, 2.7 %; buck-boost 9.0 V on 9.5 V, 5 %; flyback 12 V on 12.5 V, 4 %.
const converter_case kCases[] = {
    {"buck", "buck", "esrcap.cmp",
     "# fixture: Vmax capacitance Iripple ESR\r\n"
     " 6 470E-6 1.5 0.1 MAKERA\\CAPA-470-6\r\n"
     " 16 470E-6 1.5 0.1 MAKERB\\CAPB-470-16\r\n"
     " 16 470E-6 1.5 0.1 MAKERC\\CAPC-470-16\r\n",
     "n 3\n12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>\ny\n", "BUCK",
     "CAPB-470-16"},
    {"boost", "boost", "cap.cmp",
     "# fixture: Vmax capacitance Iripple ESR\r\n"
     " 25 1000E-6 1.8 0.08 MAKERA\\CAPA-1000-25\r\n"
     " 35 1000E-6 1.8 0.08 MAKERC\\CAPC-1000-35\r\n"
     " 35 1000E-6 1.8 0.08 MAKERD\\CAPD-1000-35\r\n",
     "n 1\n10<Enter>14<Enter>40<Enter>-10<Enter>24<Enter>.5<Enter>.05<Enter>S<Enter><Enter><End>"
     "\ny\n",
     "BOOST", "CAPC-1000-35"},
    {"buckboost", "buckboost", "esrcap.cmp",
     "# fixture: Vmax capacitance Iripple ESR\r\n"
     " 9.5 1500E-6 1.5 0.04 MAKERA\\CAPA-1500-9\r\n"
     " 16 1500E-6 1.5 0.04 MAKERB\\CAPB-1500-16\r\n"
     " 16 1500E-6 1.5 0.04 MAKERC\\CAPC-1500-16\r\n",
     "n 4\n12<Enter>20<Enter>30<Enter>-10<Enter>-9<Enter>.4<Enter>F<Enter><End>\n", "BUCKBOOST",
     "CAPB-1500-16"},
    {"flyback", "flyback", "cap.cmp",
     "# fixture: Vmax capacitance Iripple ESR\r\n"
     " 12.5 330E-6 2 0.05 MAKERA\\CAPA-330-12\r\n"
     " 25 330E-6 2 0.05 MAKERB\\CAPB-330-25\r\n"
     " 25 330E-6 2 0.05 MAKERC\\CAPC-330-25\r\n",
     "n 2 2\n10<Enter>15<Enter>25<Enter>0<Enter>12<Enter>.3<Enter>.1<Enter>S<Enter><Enter>"
     "-12<Enter>.3<Enter>.1<Enter>F<Enter><Enter><End>\nn\n",
     "FLYBACK", "CAPB-330-25"},
};

constexpr std::string_view kAlternativesPrompt = "Alternatives: 1 to 5";

std::vector<std::string> codes_of(const json& report) {
  std::vector<std::string> codes;
  for (const json& f : report.at("review").at("findings"))
    codes.push_back(f.at("code").get<std::string>());
  return codes;
}

bool has(const std::vector<std::string>& list, const std::string& code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

class AlternativeInTheDialogue : public ::testing::TestWithParam<converter_case> {
 protected:
  void SetUp() override {
    const converter_case& c = GetParam();
    for (const auto& entry : std::filesystem::directory_iterator(source_dir() / "tests/topologies" /
                                                                 c.fixture / "catalogue"))
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
    write_file(dir / c.capacitors, c.records);
  }
  TempDir dir;
};

TEST_P(AlternativeInTheDialogue, ClearsTheCautionAndIsSavedRecalledAndReviewedWithoutIt) {
  const converter_case& c = GetParam();
  // At "Change any component values?": the review, its alternatives, the first taken (a key for
  // its message), back to the question; then no edits, no thermal check, no modification, the
  // design saved, the schematic shown, nothing printed, no other circuit.
  const std::string keys = std::string(past_titles) + c.requirements +
                           "<F2> A 1 x <End>\n"
                           "n n n y alt.dsn<Enter>\n"
                           "x x n n n\n";
  program_run run = run_headless(dir.path(), keys);
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  // Before: the review shows the caution on the capacitor rated too close to its voltage.
  const std::string review = screen_at_prompt(run, "Review: A alternatives");
  EXPECT_NE(review.find("a margin of"), std::string::npos) << review;
  // The alternatives: the first takes the higher-rated part and clears the caution.
  const std::string listed = screen_at_prompt(run, kAlternativesPrompt);
  ASSERT_FALSE(listed.empty()) << describe(run);
  const std::size_t first = listed.find("\n1. ");
  ASSERT_NE(first, std::string::npos) << listed;
  // The entry as one text: its lines joined, the blanks of the screen squeezed.
  std::string entry;
  for (char ch : listed.substr(first, listed.find("\n2. ") - first))
    if (!std::isspace(static_cast<unsigned char>(ch)) || (!entry.empty() && entry.back() != ' '))
      entry += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
  EXPECT_NE(entry.find(c.rated_part), std::string::npos) << listed;
  EXPECT_NE(entry.find("clears part_overstressed"), std::string::npos) << listed;
  EXPECT_NE(std::find(messages(run).begin(), messages(run).end(),
                      "Alternative 1 is taken into the design"),
            messages(run).end())
      << describe(run);
  // Taken: the review once it is back, and the design at the end, have no such caution.
  const std::string again = screen_at_prompt(
      run, "Review: A alternatives", 1 + [&] {
        const auto screens = run.screens();
        for (std::size_t i = 0; i < screens.size(); ++i)
          if (screen_row(screens[i], 1).starts_with(kAlternativesPrompt)) return i;
        return screens.size();
      }());
  EXPECT_EQ(again.find("a margin of"), std::string::npos) << again;
  const json taken = json::parse(run.report_text);
  EXPECT_FALSE(has(codes_of(taken), "part_overstressed")) << taken.at("review").dump(1);

  // The saved file holds the part with its catalogue data and both makers.
  const std::string file = read_file(dir / "alt.dsn");
  EXPECT_TRUE(file.starts_with(c.keyword)) << file;
  EXPECT_NE(file.find(c.rated_part), std::string::npos) << file;

  // Recalled and reviewed: still without the caution, the part as the catalogue has it.
  program_run recalled = run_headless(
      dir.path(), std::string(past_titles) + "o alt.dsn<Enter> <F2> <End> n x x n n n\n");
  ASSERT_EQ(recalled.exit_code, 0) << describe(recalled);
  const std::string recalled_review = screen_at_prompt(recalled, "Review: A alternatives");
  ASSERT_FALSE(recalled_review.empty()) << describe(recalled);
  EXPECT_EQ(recalled_review.find("a margin of"), std::string::npos) << recalled_review;
  const json report = json::parse(recalled.report_text);
  EXPECT_FALSE(has(codes_of(report), "part_overstressed"));
  bool found = false;
  for (const json& p : report.at("parts"))
    if (p.at("name").get<std::string>().starts_with("Cout")) {
      ASSERT_EQ(p.at("sources").size(), 2u) << p.dump(1);
      EXPECT_EQ(p.at("sources")[0].at("part_number"), c.rated_part);
      EXPECT_EQ(p.at("origin"), "catalogue");
      found = true;
    }
  EXPECT_TRUE(found);
}

// The most common step-down design, 10-14 V to 5 V at 1 A, 0 to 50 C, on the shipped catalogues:
// its output capacitor is a real part, its loop has less than the 45 degrees it is designed to
// (a caution), and the first alternative the review lists is a larger capacitor that clears it.
// Taken, saved and recalled, the design keeps that part and has no such finding; the part is the
// one the design command's --alternatives ranks first, with the same margin.
TEST(MostCommonBuck, TheAlternativeAbove45DegreesIsTakenSavedAndRecalled) {
  TempDir dir;  // the shipped catalogues (run_headless copies them)
  const std::string requirements =
      "n 3\n10<Enter>14<Enter>50<Enter>0<Enter>5<Enter>1<Enter>S<Enter><End>\ny\n";
  program_run run = run_headless(dir.path(), std::string(past_titles) + requirements +
                                                 "<F2> A 1 x <End>\n"
                                                 "n n n y common.dsn<Enter>\n"
                                                 "x x n n n\n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const std::string review = screen_at_prompt(run, "Review: A alternatives");
  EXPECT_NE(review.find("caution The phase margin is"), std::string::npos) << review;
  const std::string listed = screen_at_prompt(run, kAlternativesPrompt);
  const std::size_t first = listed.find("\n1. Cout ");
  ASSERT_NE(first, std::string::npos) << listed;
  // Its margin in degrees, as the review writes an angle, and what it clears.
  EXPECT_NE(listed.find("\u00B0, clears", first), std::string::npos) << listed;
  EXPECT_LT(listed.find("low_phase_margin", first), listed.find("\n2. ")) << listed;

  // The command's ranking of the same design on the same catalogues.
  command_run command = run_command({"-C",
                                     dir.path().string(),
                                     "design",
                                     "buck",
                                     "--set",
                                     "Vinmin=10",
                                     "--set",
                                     "Vinmax=14",
                                     "--set",
                                     "Tamax=50",
                                     "--set",
                                     "Tamin=0",
                                     "--set",
                                     "Vout=5",
                                     "--set",
                                     "Ilmax=1",
                                     "--set",
                                     "Diode=S",
                                     "--alternatives",
                                     "1"});
  ASSERT_EQ(command.exit_code, 0) << command.stderr_text;
  const json designed = json::parse(command.stdout_text);
  const json& before = designed.at("parts").at(0);
  ASSERT_EQ(before.at("name"), "Cout");
  EXPECT_EQ(before.at("origin"), "catalogue");
  EXPECT_FALSE(before.at("sources").empty());
  EXPECT_LT(designed.at("loop").at("phase_margin_deg").get<double>(), 45.0);
  EXPECT_TRUE(has(codes_of(designed), "low_phase_margin"));
  const json& best = designed.at("alternatives").at("ranked").at(0);
  ASSERT_EQ(best.at("parts").size(), 1u) << best.dump(1);
  const json& larger = best.at("parts")[0];
  ASSERT_EQ(larger.at("name"), "Cout");
  EXPECT_GT(larger.at("value").get<double>(), before.at("value").get<double>());
  const double best_margin = best.at("design").at("loop").at("phase_margin_deg").get<double>();
  EXPECT_GT(best_margin, 45.0);
  EXPECT_NE(listed.find(larger.at("sources")[0].at("part_number").get<std::string>(), first),
            std::string::npos)
      << listed;

  // Taken in the dialogue: the design at the end and the one recalled from its file.
  program_run recalled = run_headless(
      dir.path(), std::string(past_titles) + "o common.dsn<Enter> <F2> <End> n x x n n n\n");
  ASSERT_EQ(recalled.exit_code, 0) << describe(recalled);
  const std::string recalled_review = screen_at_prompt(recalled, "Review: A alternatives");
  ASSERT_FALSE(recalled_review.empty()) << describe(recalled);
  EXPECT_EQ(recalled_review.find("The phase margin is"), std::string::npos) << recalled_review;
  for (const program_run* r : {&run, &recalled}) {
    const json report = json::parse(r->report_text);
    EXPECT_FALSE(has(codes_of(report), "low_phase_margin")) << report.at("review").dump(1);
    // The same loop as the command reviewed for that set; the tolerance is rounding only.
    EXPECT_NEAR(report.at("loop").at("phase_margin_deg").get<double>(), best_margin, 1e-9);
    const json& cout = report.at("parts").at(0);
    EXPECT_EQ(cout.at("value"), larger.at("value"));
    EXPECT_EQ(cout.at("sources"), larger.at("sources"));
    EXPECT_EQ(cout.at("origin"), "catalogue");
  }
}

INSTANTIATE_TEST_SUITE_P(OnePerConverter, AlternativeInTheDialogue, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
