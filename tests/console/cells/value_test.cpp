#include "console/cells/value.hpp"

#include <gtest/gtest.h>

#include "platform/program_exit.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

struct edit_case {
  const char* first_key;  // the key the table hands to the editor
  const char* keys;       // what follows
  appfunction check;
  bool changed;
  double value;  // afterwards (the value starts at 1.5)
  int ending_key;
};

TEST(RealValueEdit, TypingRules) {
  const edit_case cases[] = {
      {"4", ". 7 u <Enter>", appfunction::af_pos, true, 0.0000047, key_enter},
      {".", ". 5 <Down>", appfunction::af_pos, true, 0.5, key_down},
      {"5", "- 1 <Enter>", appfunction::af_true, true, 51, key_enter},
      {"5", "<Bksp> <Enter>", appfunction::af_true, false, 1.5, '5'},
      {"5", "<Left> <Left>", appfunction::af_true, false, 1.5, '5'},
      // A refused number leaves the cell under the cursor: no key moves it.
      {"5", "<Bksp> <Up> x", appfunction::af_pos, false, 1.5, 0},
      {"5", "<Bksp> <Up>", appfunction::af_true, true, 0, key_up},
      {"5", "<Bksp> <Down>", appfunction::af_ge_zero, true, 0, key_down},
      {"-", "<Enter>", appfunction::af_true, true, 0, key_enter},
      {"-", "2 <Enter>", appfunction::af_neg, true, -2, key_enter},
      {"2", "2 K O h m <Enter>", appfunction::af_pos, true, 22000, key_enter},
      {"1", "0 m <Bksp> <Bksp> <Enter>", appfunction::af_pos, true, 1, key_enter},
      {"3", "k x y <Enter>", appfunction::af_pos, true, 3000, key_enter},
      {"7", "<Right> <Esc> n <Enter>", appfunction::af_pos, true, 7, key_enter},
      {"3", "<Enter> x", appfunction::af_false, false, 1.5, 0},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.keys);
    real_value v(1.5, "F", c.check);
    int key = test::keys(c.first_key)[0].code;
    EXPECT_EQ(v.edit(key, 40, 10, 15), c.changed) << c.first_key << " " << c.keys;
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.first_key << " " << c.keys;
    EXPECT_EQ(key, c.ending_key) << c.first_key << " " << c.keys;
  }
}

TEST(RealValueEdit, KeysThatAreNotNumbersAreNoEdit) {
  ScriptedConsole con;
  real_value v(1.5, "V", appfunction::af_pos);
  for (int key : {key_enter, key_up, int{'x'}, key_end, int{'u'}}) {
    int k = key;
    EXPECT_FALSE(v.edit(k, 40, 10, 15));
    EXPECT_EQ(k, key);
  }
  EXPECT_EQ(con.row(10), "");
}

TEST(RealValueEdit, RejectionShowsTheChecksMessage) {
  ScriptedConsole con("<Bksp> <Up> x");
  real_value v(1.5, "V", appfunction::af_pos);
  int key = '5';
  EXPECT_FALSE(v.edit(key, 40, 10, 15));
  EXPECT_EQ(con.row(1), "This value must be > 0...  Press any key to continue");
  // The key that took the message away is not lost: it is the next key read.
  EXPECT_EQ(read_raw_key(), 'x');
}

TEST(RealValueEdit, LongNumbersScrollInTheField) {
  ScriptedConsole con("2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7");
  real_value v(0, "V", appfunction::af_pos);
  int key = '1';
  EXPECT_THROW(v.edit(key, 40, 10, 6), program_exit);
  // The field is 6 wide from column 40; the last 5 characters typed show from column 41.
  EXPECT_EQ(con.row(10), std::string(39, ' ') + " 34567");
  EXPECT_EQ(con.cell(41, 10).bg, colours().edit_field.bg);
}

TEST(ChoiceValueEdit, LettersInEitherCaseSelect) {
  ScriptedConsole con;
  choice_value diode("SF", "Schottky", "Fast");
  EXPECT_EQ(diode.shown_text(), "Schottky");
  int key = 'f';
  EXPECT_TRUE(diode.edit(key, 0, 0, 0));
  EXPECT_EQ(diode.shown_text(), "Fast");
  EXPECT_EQ(key, 'f');
  key = '5';
  EXPECT_FALSE(diode.edit(key, 0, 0, 0));
  key = key_enter;
  EXPECT_FALSE(diode.edit(key, 0, 0, 0));
  key = 'S';
  EXPECT_TRUE(diode.edit(key, 0, 0, 0));
  EXPECT_EQ(diode.shown_text(), "Schottky");
}

TEST(RealValue, ShownForms) {
  ScriptedConsole con;
  EXPECT_EQ(real_value(5, "V", appfunction::af_pos).shown_text(), "   5.00 V");
  EXPECT_EQ(real_value(0.000047, "F", appfunction::af_pos).shown_text(), "  47.00 uF");
  EXPECT_EQ(choice_value("SF", "Schottky", "Fast").shown_text(), "Schottky");
}

TEST(Appfunction, NamesRoundTripAndUnknownNamesEndTheProgram) {
  for (auto af : {appfunction::af_true, appfunction::af_pos, appfunction::af_ge_zero,
                  appfunction::af_neg, appfunction::af_false})
    EXPECT_EQ(name_to_af(af_to_name(af)), af);
  ScriptedConsole con("x");
  try {
    name_to_af("AF_POS");
    FAIL();
  } catch (const program_exit& e) {
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_EQ(con.row(1),
            "Illegal appfunction name passed to name_to_af:AF_POS...  Press any key to contin");
  EXPECT_EQ(con.row(2), "");
}

TEST(Appfunction, ChecksAndTheirMessages) {
  const struct {
    appfunction check;
    double value;
    bool accepted;
    const char* message;
  } cases[] = {
      {appfunction::af_true, -5, true, ""},
      {appfunction::af_pos, 0, false, "This value must be > 0"},
      {appfunction::af_pos, 1e-12, true, ""},
      {appfunction::af_ge_zero, 0, true, ""},
      {appfunction::af_ge_zero, -1e-12, false, "This value must be >= 0"},
      {appfunction::af_neg, 0, false, "This value must be < 0"},
      {appfunction::af_neg, -1, true, ""},
      {appfunction::af_false, 1, false, "This value may not be changed here"},
  };
  for (const auto& c : cases) {
    ScriptedConsole con("x");
    EXPECT_EQ(run_check(c.check, c.value), c.accepted);
    std::string expected =
        *c.message ? std::string(c.message) + "...  Press any key to continue" : std::string();
    EXPECT_EQ(con.row(1), expected);
  }
}

}  // namespace
}  // namespace qx
