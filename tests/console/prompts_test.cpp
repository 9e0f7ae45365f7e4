#include <gtest/gtest.h>

#include "console/console.hpp"
#include "platform/program_exit.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

TEST(AskYesNo, AcceptsOnlyYAndNInEitherCase) {
  ScriptedConsole c("<Enter> x 5 y");
  EXPECT_TRUE(ask_yes_no("Continue?"));
  EXPECT_EQ(c.row(1), "Continue? (Y/N)");
  EXPECT_EQ(c.terminal().keys_read(), 4u);
  ScriptedConsole d("n");
  EXPECT_FALSE(ask_yes_no("Again?"));
}

TEST(ReadKey, EscapeAnsweredNoReturnsToThePrompt) {
  ScriptedConsole c("<Esc> n Y");
  EXPECT_TRUE(ask_yes_no("Save?"));
  EXPECT_EQ(c.terminal().keys_read(), 3u);
}

TEST(ReadKey, EscapeAnsweredYesEndsWithCodeZero) {
  ScriptedConsole c("<Esc> y");
  try {
    ask_yes_no("Save?");
    FAIL() << "no exit";
  } catch (const program_exit& e) {
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_EQ(c.row(1), "Are you sure you want to exit? (Y/N)");
}

TEST(ReadKey, ScriptRunningOutEndsWithCodeThree) {
  ScriptedConsole c("");
  try {
    read_key();
    FAIL() << "no exit";
  } catch (const program_exit& e) {
    EXPECT_EQ(e.code(), 3);
  }
}

TEST(AskChoice, ShowsTheListTextAndReturnsUpperCase) {
  ScriptedConsole c("5 x 3");
  EXPECT_EQ(ask_choice("Design it?", "1234"), '3');
  EXPECT_EQ(c.row(1), "Design it?(1/2/3/4)");
  ScriptedConsole d("x t");
  EXPECT_EQ(ask_choice("Package? ", "KT"), 'T');
}

TEST(AskSaveName, FiltersToPathCharacters) {
  ScriptedConsole c("a <Space> - _ b . 1 / c : <Bksp> \\ <Enter>");
  EXPECT_EQ(ask_save_name("Name: "), "ab.1/c\\");
}

TEST(AskLoadName, TakesEveryKeyFromBlankUp) {
  ScriptedConsole c("a <Space> - _ <Up> <Bksp> b <Enter>");
  EXPECT_EQ(ask_load_name("Name: "), "a -_b");
}

struct number_case {
  const char* keys;
  double value;
};

TEST(AskNumber, TypingRules) {
  const number_case cases[] = {
      {"2 2 0 u F <Enter>", 0.00022},
      {"- 5 <Enter>", -5},
      {"5 - 1 <Enter>", 51},
      {". . 5 <Enter>", 0.5},
      {"4 . 7 k <Bksp> <Bksp> <Enter>", 4},
      {"1 0 K O h m <Enter>", 10000},
      {"1 <Left> 2 <Enter>", 12},
      {"3 <Bksp> 4 <Enter>", 4},
      {"- <Enter>", 0},
      // Enter on nothing typed ends nothing: the next key begins the number.
      {"x <Enter> 7 <Enter>", 7},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.keys);
    EXPECT_DOUBLE_EQ(ask_number("Value? "), c.value) << c.keys;
    EXPECT_EQ(con.row(1), "") << c.keys;
  }
}

TEST(AskNumber, EmptyTextShowsWhatIsWantedUntilTheNextKey) {
  ScriptedConsole c("<Bksp>");
  EXPECT_THROW(ask_number("Value? "), program_exit);
  EXPECT_EQ(c.row(1), "Please enter a valid number:");
  ScriptedConsole d("<Bksp> 5 <Enter>");
  EXPECT_DOUBLE_EQ(ask_number("Value? "), 5);
  // Enter the same: the message stays until the next key, which is the number's first.
  ScriptedConsole e("<Enter>");
  EXPECT_THROW(ask_number("Value? "), program_exit);
  EXPECT_EQ(e.row(1), "Please enter a valid number:");
  ScriptedConsole f("<Enter> 5 <Enter>");
  EXPECT_DOUBLE_EQ(ask_number("Value? "), 5);
  EXPECT_EQ(f.row(1), "");
}

TEST(AskPositiveNumber, TheKeyThatTakesARefusalAwayBeginsTheNumber) {
  const number_case cases[] = {
      {"0 <Enter> 3 . 3 m <Enter>", 3.3e-3},
      {"- 2 <Enter> 2 <Enter>", 2},
      {"<Enter> 0 <Enter> <Enter> 4 <Enter>", 4},
      // A key no number takes is refused by the prompt too, with the bell.
      {"0 <Enter> x 6 <Enter>", 6},
      // ESC answered "no" is no key of a number, nor a second exit question.
      {"0 <Enter> <Esc> n 8 <Enter>", 8},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.keys);
    EXPECT_DOUBLE_EQ(ask_positive_number("Value? ", "Value must be > 0"), c.value) << c.keys;
    EXPECT_TRUE(con.terminal().script_exhausted()) << c.keys;
  }
  ScriptedConsole shown("0 <Enter>");
  EXPECT_THROW(ask_positive_number("Value? ", "Value must be > 0"), program_exit);
  EXPECT_EQ(shown.row(1), "Value must be > 0...  Press any key to continue");
}

TEST(DrawBox, DoubleLineFrameOnItsBorder) {
  ScriptedConsole c;
  set_colours(15, 6);
  draw_box(15, 8, 20, 11);
  EXPECT_EQ(c.row(8), std::string(14, ' ') + "╔════╗");
  EXPECT_EQ(c.row(9), std::string(14, ' ') + "║    ║");
  EXPECT_EQ(c.row(11), std::string(14, ' ') + "╚════╝");
  EXPECT_EQ(c.cell(17, 9).bg, 6);
  EXPECT_EQ(c.cell(14, 9).bg, 0);
}

TEST(ShowMessage, AppendsTheKeyRequestAndRings) {
  ScriptedConsole c("x");
  show_message("Vinmin must be < Vinmax");
  EXPECT_EQ(c.row(1), "Vinmin must be < Vinmax...  Press any key to continue");
  EXPECT_EQ(c.terminal().bells(), 1);
}

TEST(PrinterReady, WritesAnEmptyLineOrSaysItCannot) {
  ScriptedConsole c("x");
  EXPECT_TRUE(printer_ready());
  EXPECT_EQ(c.printer().bytes(), "\r\n");
  c.printer().fail_after(0);
  EXPECT_FALSE(printer_ready());
  EXPECT_EQ(c.row(1), "Unable to access printer...  Press any key to continue");
}

}  // namespace
}  // namespace qx
