// Typed numbers with exponents in both number editors (the prompt line and a table cell), and
// the bell for a key that a number cannot take where it is typed.

#include <gtest/gtest.h>

#include "console/cells/value.hpp"
#include "console/console.hpp"
#include "platform/program_exit.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

struct typed_case {
  const char* keys;  // the whole entry, Enter included
  double value;
  int bells;  // keys the number could not take
};

// The same texts in both editors: the cell editor is started by the first key, as the table
// starts it, and the rest follows.
const typed_case kTypedNumbers[] = {
    {"1 e - 3 <Enter>", 1e-3, 0},
    {"1 0 0 e - 6 <Enter>", 100e-6, 0},
    {"1 0 0 E - 6 <Enter>", 100e-6, 0},
    {"2 . 2 e + 3 <Enter>", 2200, 0},
    {"4 . 7 E 3 <Enter>", 4700, 0},
    {". 5 e 1 <Enter>", 5, 0},
    {"- 1 . 5 e - 2 <Enter>", -0.015, 0},
    {"1 e 6 3 <Enter>", 1e63, 0},
    // A scale letter after the exponent scales it as it does a plain number: 4.7e3 K.
    {"4 . 7 e 3 k <Enter>", 4.7e6, 0},
    {"3 3 e - 1 2 u F <Enter>", 33e-18, 0},
    // 1e64 is out of range: its 4 is refused, so the number is not cut to a shorter one.
    {"1 e 6 4 <Enter>", 1e6, 1},
    {"2 e 9 9 <Enter>", 2e9, 1},
    // A second exponent, a point in the exponent, a second sign: refused.
    {"1 e e 2 <Enter>", 100, 1},
    {"1 e 2 . <Enter>", 100, 1},
    {"1 e - - 2 <Enter>", 0.01, 1},
    {"1 e 2 - <Enter>", 100, 1},
    // No scale letter before the exponent has a digit.
    {"1 e k 3 <Enter>", 1000, 1},
    // Backspace takes the exponent back off.
    {"1 e - <Bksp> <Bksp> 5 <Enter>", 15, 0},
    // An exponent left without digits is no exponent.
    {"7 e - <Enter>", 7, 0},
    // The rules without an exponent are as they were, each refused key now ringing.
    {"2 2 0 u F <Enter>", 220e-6, 0},
    {"5 - 1 <Enter>", 51, 1},
    {"5 x <Right> . . 2 <Enter>", 5.2, 3},
    {"1 0 K O h m <Enter>", 10000, 0},
};

TEST(NumberTyping, PromptLineTakesExponents) {
  for (const auto& c : kTypedNumbers) {
    ScriptedConsole con(c.keys);
    EXPECT_DOUBLE_EQ(ask_number("Value? "), c.value) << c.keys;
    EXPECT_EQ(con.terminal().bells(), c.bells) << c.keys;
  }
}

TEST(NumberTyping, TableCellTakesExponents) {
  for (const auto& c : kTypedNumbers) {
    auto keys = test::keys(c.keys);
    ASSERT_FALSE(keys.empty());
    // The rest of the script after the first key.
    std::string script = c.keys;
    script = script.substr(script.find(' ') + 1);
    ScriptedConsole con(script);
    real_value v(1.5, "F", appfunction::af_true);
    int key = keys[0].code;
    EXPECT_TRUE(v.edit(key, 40, 10, 15)) << c.keys;
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.keys;
    EXPECT_EQ(key, key_enter) << c.keys;
    EXPECT_EQ(con.terminal().bells(), c.bells) << c.keys;
  }
}

TEST(NumberTyping, TheTypedExponentShowsInTheCell) {
  ScriptedConsole con("0 0 e - 6 <Up>");
  real_value v(1.5, "F", appfunction::af_pos);
  int key = '1';
  EXPECT_TRUE(v.edit(key, 40, 10, 15));
  EXPECT_DOUBLE_EQ(v.value, 100e-6);
  EXPECT_EQ(key, key_up);
  // Each screen in the log is drawn before a key is read: the last one shows the whole text.
  ScriptedConsole shown("0 0 e - 6");
  real_value w(1.5, "F", appfunction::af_pos);
  key = '1';
  EXPECT_THROW(w.edit(key, 40, 10, 15), program_exit);
  EXPECT_EQ(shown.row(10), std::string(40, ' ') + "100e-6");
}

TEST(NumberTyping, EscapeAnsweredNoDoesNotRing) {
  ScriptedConsole con("<Esc> n 2 <Enter>");
  EXPECT_DOUBLE_EQ(ask_number("Value? "), 2);
  EXPECT_EQ(con.terminal().bells(), 0);
}

TEST(NumberTyping, KeysThatEndOrDeleteDoNotRing) {
  ScriptedConsole con("2 <Left> <Bksp> 3 <Down>");
  real_value v(1.5, "F", appfunction::af_pos);
  int key = '1';
  EXPECT_TRUE(v.edit(key, 40, 10, 15));
  EXPECT_DOUBLE_EQ(v.value, 3);
  EXPECT_EQ(con.terminal().bells(), 0);
}

}  // namespace
}  // namespace qx
