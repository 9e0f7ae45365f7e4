// The review screen in the dialogue: F2 at a yes/no question once the parts are chosen or after
// a recall, its pages, and the way back to the screen it was opened from. A run with F2 gives the
// same files, printout and dialogue screens as the same run without it.

#include <gtest/gtest.h>

#include "report/report_designs.hpp"
#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

constexpr std::string_view kReviewPrompt =
    "Review: A alternatives, B Bode, E efficiency, S simulate, W waves, N net, End";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The dialogue's screens with those of the review left out and the key names dropped from the
// log headings, which number the keys.
std::vector<std::string> dialogue_screens(const program_run& run) {
  std::vector<std::string> out;
  for (const std::string& screen : run.screens()) {
    if (screen_row(screen, 1).starts_with(kReviewPrompt)) continue;
    auto body = screen.find('\n');
    std::string rows = screen.substr(body + 1);
    if (out.empty() || out.back() != rows) out.push_back(rows);
  }
  return out;
}

struct RunPair {
  program_run without, with;
  std::string file_without, file_with;
};

RunPair run_both(const dialogue_design& d, const std::string& keys_with_review,
                 const char* saved_file) {
  RunPair pair;
  TempDir a, b;
  copy_catalogue(d, a.path());
  copy_catalogue(d, b.path());
  pair.without = run_headless(a.path(), d.keys);
  pair.with = run_headless(b.path(), keys_with_review);
  pair.file_without = read_file(a / saved_file);
  pair.file_with = read_file(b / saved_file);
  return pair;
}

void expect_same_dialogue(const RunPair& pair) {
  ASSERT_EQ(pair.without.exit_code, 0) << describe(pair.without);
  ASSERT_EQ(pair.with.exit_code, 0) << describe(pair.with);
  EXPECT_FALSE(pair.file_with.empty());
  EXPECT_EQ(pair.file_with, pair.file_without);
  EXPECT_EQ(pair.with.printer_bytes, pair.without.printer_bytes);
  EXPECT_EQ(dialogue_screens(pair.with), dialogue_screens(pair.without));
}

TEST(ReviewScreen, F2WhenThePartsAreChosenAndAfterTheStabilityBoxLeavesTheDialogueAsItWas) {
  const dialogue_design& d = complete_buck();
  // F2 at "Change any component values?", paged through, and again at "Perform thermal check?"
  // with the stability box on the screen.
  std::string keys = replaced(d.keys, "y\ny x", "y\n<F2><PgDn><Down><Up><PgUp><Home><End>y x");
  keys = replaced(keys, "y t n", "<F2><End>y t n");
  RunPair pair = run_both(d, keys, "buck1.dsn");
  expect_same_dialogue(pair);

  const std::string first = screen_at_prompt(pair.with, std::string(kReviewPrompt));
  EXPECT_EQ(screen_row(first, 2), "DESIGN REVIEW: BUCK CONVERTER");
  std::string page;
  for (int y = 2; y <= 25; ++y)
    page += screen_row(first, y) + "\n";
  for (const char* heading : {"FINDINGS", "OPERATING POINT (the parts as chosen)", "Duty cycle",
                              "Switch peak", "Output voltage"})
    EXPECT_NE(page.find(heading), std::string::npos) << heading << "\n" << page;
  // PgDn shows the later lines: the stress against the ratings and the losses.
  std::string later;
  bool past_first = false;
  for (const std::string& screen : pair.with.screens()) {
    if (!screen_row(screen, 1).starts_with(kReviewPrompt)) continue;
    if (past_first)
      for (int y = 2; y <= 25; ++y)
        later += screen_row(screen, y) + "\n";
    past_first = true;
  }
  // The output's ripple beside the Vripple it is to meet, so that the one is not read for the
  // other.
  for (const char* heading : {"STRESS AGAINST RATINGS", "LOSS ESTIMATE AT FULL LOAD",
                              "Switch conduction", "Output ripple at worst", "against the Vripple"})
    EXPECT_NE(later.find(heading), std::string::npos) << heading;
  EXPECT_EQ(prompt_count(pair.with, kReviewPrompt), 2);
}

// E on the review draws the efficiency over load, and --efficiency-png writes every one drawn.
TEST(ReviewScreen, EDrawsTheEfficiencyOverLoad) {
  const dialogue_design& d = complete_buck();
  TempDir dir;
  copy_catalogue(d, dir.path());
  const std::string keys = replaced(d.keys, "y\ny x", "y\n<F2>E x<End>y x");
  program_run run =
      run_headless(dir.path(), keys, {"--efficiency-png", (dir / "e%d.png").string()});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(read_file(dir / "e1.png").substr(1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(dir / "e2.png"));
  // The review comes back after the picture, and End leaves it.
  EXPECT_EQ(prompt_count(run, kReviewPrompt), 1);
}

TEST(ReviewScreen, F2AfterARecallReviewsTheRecalledDesign) {
  const dialogue_design& d = complete_buckboost();
  // F2 at "Change this design?" after bb1.dsn is recalled.
  std::string keys =
      replaced(d.keys, "<Enter> y n n n n y b b 2", "<Enter> <F2><End>y n n n n y b b 2");
  RunPair pair = run_both(d, keys, "bb2.dsn");
  expect_same_dialogue(pair);
  const std::string review = screen_at_prompt(pair.with, std::string(kReviewPrompt));
  EXPECT_EQ(screen_row(review, 2), "DESIGN REVIEW: BUCK BOOST CONVERTER") << review;
  // R1 and R2 were typed before the design was saved: no stand-ins.
  EXPECT_EQ(review.find("is no catalogue part"), std::string::npos) << review;
}

TEST(ReviewScreen, F2BeforeThePartsAreChosenIsIgnored) {
  const dialogue_design& d = complete_boost();
  // At "Use standard inductor?" the parts are not chosen yet.
  std::string keys = replaced(d.keys, "<End>\ny\n", "<End>\n<F2>y\n");
  RunPair pair = run_both(d, keys, "boost1.dsn");
  expect_same_dialogue(pair);
  EXPECT_EQ(prompt_count(pair.with, kReviewPrompt), 0);
}

TEST(ReviewScreen, EscapeLeavesTheReviewNotTheProgram) {
  const dialogue_design& d = complete_flyback_two();
  std::string keys = replaced(d.keys, "n\nn\ny t n", "n\n<F2><Esc>n\ny t n");
  RunPair pair = run_both(d, keys, "fly2.dsn");
  expect_same_dialogue(pair);
  EXPECT_EQ(prompt_count(pair.with, kReviewPrompt), 1);
}

}  // namespace
}  // namespace qx::test
