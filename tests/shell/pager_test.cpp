#include <gtest/gtest.h>

#include <filesystem>

#include "platform/program_exit.hpp"
#include "shell/startup_screens.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;
using test::TempDir;

// Runs the pager in a directory holding `readme` with the keys given; the script ends inside
// the pager unless it ends with <End>, so the page on screen is the one the keys led to.
class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(saved_); }

  static std::string numbered_lines(int count, const char* line_end = "\r\n") {
    std::string text;
    for (int i = 1; i <= count; ++i)
      text += "line " + std::to_string(i) + line_end;
    return text;
  }

  // Runs the pager; true when it returned (End), false when the script ran out inside it.
  bool page(ScriptedConsole&) {
    try {
      show_readme();
      return true;
    } catch (const program_exit& e) {
      EXPECT_EQ(e.code(), 3);
      return false;
    }
  }

  TempDir dir_;
  std::filesystem::path saved_;
};

TEST_F(PagerTest, FirstPageShowsRowsMinusOneLines) {
  test::write_file("readme.doc", numbered_lines(100));
  ScriptedConsole c("");
  EXPECT_FALSE(page(c));
  EXPECT_EQ(c.row(1), "        Use the <Page Up> and <Page Down> keys to move.  <END> to exit");
  EXPECT_EQ(c.row(2), "line 1");
  EXPECT_EQ(c.row(25), "line 24");
  EXPECT_FALSE(c.terminal().screen().cursor_visible());
}

TEST_F(PagerTest, PageDownMovesByRowsMinusThreeAndPageUpComesBack) {
  test::write_file("readme.doc", numbered_lines(100));
  ScriptedConsole down("<PgDn>");
  EXPECT_FALSE(page(down));
  EXPECT_EQ(down.row(2), "line 23");  // two rows of the old page stay visible
  EXPECT_EQ(down.row(25), "line 46");

  ScriptedConsole other_keys("<Down> x <Enter>");
  EXPECT_FALSE(page(other_keys));
  EXPECT_EQ(other_keys.row(2), "line 67");

  ScriptedConsole back("<PgDn> <PgDn> <PgUp>");
  EXPECT_FALSE(page(back));
  EXPECT_EQ(back.row(2), "line 23");

  ScriptedConsole first("<PgUp> <Up>");
  EXPECT_FALSE(page(first));
  EXPECT_EQ(first.row(2), "line 1");
}

TEST_F(PagerTest, PageDownNearTheEndStopsAtTheLastCharacter) {
  test::write_file("readme.doc", numbered_lines(30, "\r\n") + "tail");
  ScriptedConsole c("<PgDn>");
  EXPECT_FALSE(page(c));
  EXPECT_EQ(c.row(2), "line 23");
  EXPECT_EQ(c.row(10), "tail");
  EXPECT_EQ(c.row(11), "");
  // Fewer than 22 line feeds follow: the page starts at the text's last character.
  ScriptedConsole end("<PgDn> <PgDn>");
  EXPECT_FALSE(page(end));
  EXPECT_EQ(end.row(2), "l");
  EXPECT_EQ(end.row(3), "");
}

TEST_F(PagerTest, LineFeedsAloneEndLinesAndPageBackCorrectly) {
  test::write_file("readme.doc", numbered_lines(100, "\n"));
  ScriptedConsole c("<PgDn> <PgDn> <PgUp>");
  EXPECT_FALSE(page(c));
  EXPECT_EQ(c.row(2), "line 23");
  EXPECT_EQ(c.row(3), "line 24");
}

TEST_F(PagerTest, TextWithoutLineFeedsWrapsAndPageDownGoesToItsEnd) {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "abcdefghij";
  test::write_file("readme.doc", text);
  ScriptedConsole c("");
  EXPECT_FALSE(page(c));
  EXPECT_EQ(c.row(2), text.substr(0, 80));
  EXPECT_EQ(c.row(5), text.substr(240, 60));
  ScriptedConsole down("<PgDn>");
  EXPECT_FALSE(page(down));
  EXPECT_EQ(down.row(2), "j");
}

TEST_F(PagerTest, LongFileIsCutAndNeverScrollsTheScreen) {
  std::string text(70000, 'x');
  test::write_file("readme.doc", text);
  ScriptedConsole c("<PgDn>");
  EXPECT_FALSE(page(c));
  EXPECT_EQ(c.row(2), "x");  // the last of the 64000 characters kept
  EXPECT_EQ(c.row(1).substr(0, 20), "        Use the <Pag");
}

TEST_F(PagerTest, EndLeavesAtOnceAndShowsTheCursorAgain) {
  test::write_file("readme.doc", numbered_lines(5));
  ScriptedConsole c("<End>");
  EXPECT_TRUE(page(c));
  EXPECT_EQ(c.terminal().keys_read(), 1u);
  EXPECT_TRUE(c.terminal().screen().cursor_visible());
}

TEST_F(PagerTest, FiftyRowsShowFortyNineAndMoveByFortySeven) {
  test::write_file("readme.doc", numbered_lines(200));
  ScriptedConsole c("<PgDn>", 50);
  EXPECT_FALSE(page(c));
  EXPECT_EQ(c.row(2), "line 48");
  EXPECT_EQ(c.row(50), "line 96");
}

TEST_F(PagerTest, MissingHelpFile) {
  ScriptedConsole c("x");
  EXPECT_TRUE(page(c));
  EXPECT_EQ(c.row(1), "\"readme.doc\" file does not exist...  Press any key to continue");
}

}  // namespace
}  // namespace qx
