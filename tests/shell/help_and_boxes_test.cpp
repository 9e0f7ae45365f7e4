// The help file from the converter choice, the help file's width, and the result boxes as they
// stand over the three columns in a whole dialogue.

#include <gtest/gtest.h>

#include <sstream>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

constexpr std::string_view kConverterChoice =
    "Design boost(1), flyback(2), buck(3) or buckboost(4) converter?(1/2/3/4)";
constexpr std::string_view kPagerLine =
    "        Use the <Page Up> and <Page Down> keys to move.  <END> to exit";

TEST(ConverterChoice, F1ShowsTheHelpFileAndAsksAgain) {
  TempDir dir;
  copy_data_files(dir.path());
  program_run run = run_headless(dir.path(), std::string(past_titles) + "n <F1> <PgDn> <End> 3");
  ASSERT_EQ(run.exit_code, 3) << describe(run);
  std::vector<std::string> screens = run.screens();
  // The screens at the keys: F1 at the choice, then the pager's first page at PgDn, its second
  // at End, then the choice again with the topology help under it.
  std::size_t f1 = 0;
  while (f1 < screens.size() && screens[f1].find("=== key 4: <F1>") != 0)
    ++f1;
  ASSERT_LT(f1 + 3, screens.size()) << describe(run);
  EXPECT_EQ(screen_row(screens[f1], 1), kConverterChoice);
  EXPECT_EQ(screen_row(screens[f1 + 1], 1), kPagerLine);
  EXPECT_EQ(screen_row(screens[f1 + 1], 2), "                              qxdesign help file");
  EXPECT_EQ(screen_row(screens[f1 + 2], 1), kPagerLine);
  const std::string& again = screens[f1 + 3];
  EXPECT_EQ(again.substr(0, again.find('\n')), "=== key 7: 3");
  EXPECT_EQ(screen_row(again, 1), kConverterChoice);
  EXPECT_EQ(screen_row(again, 3), "       This program supports four types of power supplies.");
  EXPECT_EQ(screen_row(again, 24), "               To view the helpfile, PRESS <F1> NOW.");
  // 3 was taken: the buck's input column follows.
  EXPECT_NE(screen_row(run.last_screen(), 5).find("Vinmin"), std::string::npos)
      << run.last_screen();
}

TEST(ConverterChoice, F1WithoutTheHelpFileSaysSoAndAsksAgain) {
  TempDir dir;
  program_run run = run_headless(dir.path(), std::string(past_titles) + "n <F1> x 1");
  ASSERT_EQ(run.exit_code, 3) << describe(run);
  EXPECT_EQ(messages(run), (std::vector<std::string>{"\"readme.doc\" file does not exist"}));
  EXPECT_EQ(prompt_count(run, "Design boost(1)"), 2);
}

// The help file is one of the files of this system: its lines fit the screen and end in CR LF.
TEST(HelpFile, EveryLineFitsTheScreenAndEndsInCarriageReturnLineFeed) {
  const std::string whole = read_file(source_dir() / "data/readme.doc");
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.substr(whole.size() - 2), "\r\n");
  std::istringstream text(whole);
  std::string line;
  int number = 0;
  while (std::getline(text, line)) {
    ++number;
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "readme.doc:" << number << ": " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 80u) << "readme.doc:" << number << ": " << line;
  }
  EXPECT_GT(number, 100);
}

// A buck from its own small catalogue (D1 = 20.00 V, R2 = 2.00 KOhm), 12 to 15 V in, 5.5 V at
// 0.8 A, then the thermal check with the T package and no heat sink.
std::string buck_with_thermal_check(const char* tamax) {
  return std::string(past_titles) + "n 3 12<Enter>15<Enter>" + tamax +
         "<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End> y n y t n";
}

void copy_buck_catalogue(const std::filesystem::path& dir) {
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/buck/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
}

TEST(ResultBoxesOnScreen, ThermalBoxLeavesNoFragmentOfTheCellsItCuts) {
  TempDir dir;
  copy_buck_catalogue(dir.path());
  program_run run = run_headless(dir.path(), buck_with_thermal_check("30") + " n n");
  std::string stability = screen_at_prompt(run, "Perform thermal check?");
  std::string thermal = screen_at_prompt(run, "Modify this design?");
  ASSERT_FALSE(thermal.empty()) << describe(run);
  // The stability box (columns 23 to 57, rows 10 to 13) leaves "D1 =   20.00 V" whole: it
  // covers only the blanks before the name.
  EXPECT_EQ(screen_column(stability, 10, 10, 58, 79), (std::vector<std::string>{"D1 =   20.00 V"}));
  // The thermal box (columns 12 to 67) covers "D1 =   2": without the blanking, "0.00 V" would
  // stand beside it, and "   Ilmax " before it.
  EXPECT_NE(screen_row(thermal, 11).find("Junction Temp"), std::string::npos);
  for (int row = 10; row <= 13; ++row) {
    EXPECT_EQ(screen_column(thermal, row, row, 2, 11), (std::vector<std::string>{""})) << thermal;
    EXPECT_EQ(screen_column(thermal, row, row, 68, 79), (std::vector<std::string>{""})) << thermal;
  }
  // The rows above the box keep their cells.
  EXPECT_EQ(screen_column(thermal, 9, 9, 55, 79), (std::vector<std::string>{"R2 =    2.00 KOhm"}));
  EXPECT_EQ(screen_column(thermal, 9, 9, 2, 27), (std::vector<std::string>{"Vout =    5.50 V"}));
}

TEST(ResultBoxesOnScreen, HeatSinkBoxLeavesNoFragmentOfTheThermalBox) {
  TempDir dir;
  copy_buck_catalogue(dir.path());
  // At 100 C the T package without a heat sink exceeds its 125 C.
  program_run run = run_headless(dir.path(), buck_with_thermal_check("100"));
  std::string screen = screen_at_prompt(run, "Tjmax (125) exceeded");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_NE(screen_row(screen, 11).find("To ensure that the switching regulator does not"),
            std::string::npos);
  for (int row = 10; row <= 15; ++row) {
    EXPECT_EQ(screen_column(screen, row, row, 2, 13), (std::vector<std::string>{""})) << screen;
    EXPECT_EQ(screen_column(screen, row, row, 66, 79), (std::vector<std::string>{""})) << screen;
  }
}

}  // namespace
}  // namespace qx::test
