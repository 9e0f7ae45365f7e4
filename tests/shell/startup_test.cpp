#include <gtest/gtest.h>

#include "platform/program_exit.hpp"
#include "shell/startup_screens.hpp"
#include "support/console_fixture.hpp"
#include "support/dialogue.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

struct mode_case {
  int mode;
  colour_pair prompt;
  colour_pair message;
};

TEST(DisplayCheck, ModesChooseTheScheme) {
  const mode_case cases[] = {
      {2, {15, 0}, {9, 7}},   {7, {15, 0}, {9, 7}}, {3, {0, 7}, {15, 4}},
      {256, {0, 7}, {15, 4}}, {5, {0, 0}, {0, 0}},  {4, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    ScriptedConsole con("", 25, c.mode);
    console().scheme = colour_scheme{};
    display_check();
    EXPECT_EQ(colours().prompt.fg, c.prompt.fg) << c.mode;
    EXPECT_EQ(colours().prompt.bg, c.prompt.bg) << c.mode;
    EXPECT_EQ(colours().message.fg, c.message.fg) << c.mode;
    EXPECT_EQ(colours().message.bg, c.message.bg) << c.mode;
    EXPECT_TRUE(con.terminal().screen().cursor_visible());
  }
}

TEST(DisplayCheck, FortyColumnModesEndTheProgram) {
  for (int mode : {0, 1}) {
    test::TempDir dir;
    test::program_run run =
        test::run_headless(dir.path(), "x", {"--display-mode", std::to_string(mode)});
    EXPECT_EQ(run.exit_code, 0);
    std::string screen = run.last_screen();
    EXPECT_EQ(test::screen_row(screen, 1),
              "This program will not run with a 40 column display adapter.");
    EXPECT_EQ(test::screen_row(screen, 2), "Try again with an eighty column adapter.  Goodbye...");
  }
}

TEST(TitleScreens, PictureTextsAndTheNotice) {
  test::TempDir dir;
  test::program_run run = test::run_headless(dir.path(), "a b");
  auto screens = run.screens();
  ASSERT_GE(screens.size(), 3u);
  const std::string& first = screens[0];
  EXPECT_EQ(test::screen_row(first, 25 - 4).substr(26), "PRESS ANY KEY TO CONTINUE");
  EXPECT_NE(test::screen_row(first, 3).find("q x d e s i g n"), std::string::npos);
  // The picture: 16 rows of blocks from the top left.
  for (int row = 0; row < 16; ++row) {
    std::string text = title_picture_row(row);
    EXPECT_EQ(text.size(), 40u);
    for (char c : text) {
      unsigned char u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u == ' ' || u == 219 || u == 220 || u == 223);
    }
  }
  const std::string& second = screens[1];
  EXPECT_EQ(test::screen_row(second, 2).substr(0, 13), "     qxdesign");
  EXPECT_EQ(test::screen_row(second, 25).substr(26), "PRESS ANY KEY TO CONTINUE");
}

TEST(TopologyHelp, ExactTextAndRows) {
  ScriptedConsole c;
  show_topology_help();
  EXPECT_EQ(c.row(1), "");
  EXPECT_EQ(c.row(2), "");
  EXPECT_EQ(c.row(3), "       This program supports four types of power supplies.");
  EXPECT_EQ(c.row(5), "Boost:");
  EXPECT_EQ(c.row(15), "            Vin = 20V, Vout = 100V");
  EXPECT_EQ(c.row(22), "       without isolation, e.g. Vin = 5V, Vout = -5V");
  EXPECT_EQ(c.row(24), "               To view the helpfile, PRESS <F1> NOW.");
  EXPECT_EQ(c.row(25), "               To exit the program at any time, press <ESC>");
  EXPECT_EQ(c.cell(1, 10).bg, 1);
}

TEST(ExitConfirmation, AtTheFirstQuestion) {
  test::TempDir dir;
  test::program_run no = test::run_headless(dir.path(), std::string(test::past_titles) + "<Esc> n");
  EXPECT_EQ(no.exit_code, 3);
  EXPECT_EQ(test::screen_row(no.last_screen(), 1), "Create new or recall old design? (N/O)");
  test::program_run yes =
      test::run_headless(dir.path(), std::string(test::past_titles) + "<Esc> y");
  EXPECT_EQ(yes.exit_code, 0);
  test::program_run at_title = test::run_headless(dir.path(), "<Esc> <Esc> y");
  EXPECT_EQ(at_title.exit_code, 0);
}

}  // namespace
}  // namespace qx
