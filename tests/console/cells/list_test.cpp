#include "console/cells/param_list.hpp"

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

param_list make_list(int y2 = 14) {
  return param_list(28, 53, 5, y2, colour_pair{15, 1}, "Move with arrow keys.");
}

void add_reals(param_list& list, int count) {
  for (int i = 1; i <= count; ++i)
    list.add_entry("E" + std::to_string(i), new_real_value(i, "V", appfunction::af_pos),
                   "entry " + std::to_string(i));
}

TEST(ParamList, FillsRowsThenASecondSubColumn) {
  ScriptedConsole con;
  param_list list = make_list();  // rows 5 to 14: ten rows
  add_reals(list, 11);
  EXPECT_EQ(list.at(0).x, 28);
  EXPECT_EQ(list.at(0).y, 5);
  EXPECT_EQ(list.at(9).y, 14);
  EXPECT_EQ(list.at(10).x, 28 + 26);
  EXPECT_EQ(list.at(10).y, 5);
  EXPECT_EQ(list.at(10).up, &list.at(9));
  EXPECT_EQ(list.at(9).down, &list.at(10));
  EXPECT_EQ(list.at(0).colours.bg, 1);
}

TEST(ParamList, DrawsNameRightAlignedAndValueFromColumnEleven) {
  ScriptedConsole con;
  param_list list = make_list();
  list.add_entry("Cin", new_real_value(0.000047, "F", appfunction::af_pos), "Input cap");
  list.add_entry("ESRmax", new_real_value(0.5, "Ohm", appfunction::af_pos), "");
  list.set_relation("Cin", '>');
  list.show_list();
  EXPECT_EQ(con.row(5), std::string(27, ' ') + "     Cin >   47.00 uF");
  EXPECT_EQ(con.row(6), std::string(27, ' ') + "  ESRmax =    0.50 Ohm");
  EXPECT_EQ(con.cell(28 + 11, 5).fg, 15);
  // The window is cleared in the list's colours to its right edge.
  EXPECT_EQ(con.cell(53, 14).bg, 1);
  EXPECT_EQ(con.cell(54, 14).bg, 0);
}

TEST(ParamList, FindGetSetAndRemove) {
  ScriptedConsole con;
  param_list list = make_list();
  add_reals(list, 3);
  EXPECT_DOUBLE_EQ(list.get_real("E2"), 2);
  list.set_real("E2", 7.5);
  EXPECT_DOUBLE_EQ(list.get_real("E2"), 7.5);
  EXPECT_EQ(list.find_entry("e2"), nullptr);  // names are compared exactly
  EXPECT_DOUBLE_EQ(list.get_real("missing"), 0);
  list.remove_entry("missing");
  EXPECT_EQ(list.size(), 3u);

  // The last entry removed, a new one is placed after the entry that is now last.
  list.remove_entry("E3");
  list.add_entry("New", new_real_value(9, "A", appfunction::af_pos), "");
  EXPECT_EQ(list.at(2).name, "New");
  EXPECT_EQ(list.at(2).y, list.at(1).y + 1);
  list.rewind();
  std::vector<std::string> walked;
  while (param_entry* e = list.next_node())
    walked.push_back(e->name);
  EXPECT_EQ(walked, (std::vector<std::string>{"E1", "E2", "New"}));

  // A removed entry in the middle leaves the others where they were on the screen.
  list.remove_entry("E2");
  EXPECT_EQ(list.at(1).name, "New");
  EXPECT_EQ(list.at(1).y, 7);
  EXPECT_EQ(list.at(0).down, &list.at(1));
}

TEST(ParamList, BaseListOperations) {
  ScriptedConsole con;
  param_list list = make_list();
  EXPECT_EQ(list.pop_node(), nullptr);
  add_reals(list, 2);
  auto first = list.pop_node();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "E1");
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.unlink_node(first.get()), nullptr);  // not in the list: nothing changes
  EXPECT_EQ(list.size(), 1u);
}

struct cursor_case {
  const char* keys;
  bool changed;
  std::vector<double> values;
};

TEST(ParamListEdit, CursorMovesAndResults) {
  const cursor_case cases[] = {
      {"<End>", false, {1, 2, 3}},
      {"<Up> 9 <Enter> <End>", true, {9, 2, 3}},
      {"<Down> <Down> <Down> <Enter> 8 <Enter> <End>", true, {1, 2, 8}},
      {"<Enter> 5 <Up> 6 <Enter> <End>", true, {6, 5, 3}},
      {"<Left> <Right> x 4 <Enter> <End>", true, {4, 2, 3}},
      {"<Down> 5 <Bksp> <Enter> <End>", false, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.keys);
    param_list list = make_list();
    add_reals(list, 3);
    EXPECT_EQ(list.edit_list(), c.changed) << c.keys;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(list.at(i).real()->value, c.values[i]);
    EXPECT_EQ(con.row(25), "") << "the status line is cleared at the end";
    EXPECT_EQ(con.terminal().keys_read(), test::keys(c.keys).size()) << c.keys;
  }
}

// A number a cell refuses ("This value must be > 0") leaves the cursor on that cell, and the key
// that takes the message away is the first key of what follows: typed on at once, the number
// goes whole into the cell it was meant for.
TEST(ParamListEdit, TheKeyAfterARefusalBeginsTheNumberInTheSameCell) {
  const cursor_case cases[] = {
      {"0 <Enter> 3 . 3 <Enter> <End>", true, {3.3, 2, 3}},
      {"<Down> - 1 <Enter> 1 5 <Enter> <End>", true, {1, 15, 3}},
      {"0 <Down> 4 <Down> <End>", true, {4, 2, 3}},
      // Whatever key takes the message away does what it does in the column.
      {"0 <Enter> <Down> 7 <Enter> <End>", true, {1, 7, 3}},
      {"0 <Enter> <Enter> <Enter> 9 <Enter> <End>", true, {1, 2, 9}},
      {"<Down> 0 <Up> <Up> 6 <Enter> <End>", true, {6, 2, 3}},
      {"0 <Enter> <End>", false, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.keys);
    param_list list = make_list();
    add_reals(list, 3);
    EXPECT_EQ(list.edit_list(), c.changed) << c.keys;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(list.at(i).real()->value, c.values[i]) << c.keys << " entry " << i;
    EXPECT_EQ(con.terminal().keys_read(), test::keys(c.keys).size()) << c.keys;
  }
}

TEST(ParamListEdit, HighlightShowsTheDescriptionAndMarksChanges) {
  ScriptedConsole con("<Down>");
  param_list list = make_list();
  add_reals(list, 2);
  list.add_entry("Diode", new_choice_value("SF", "Schottky", "Fast"), "Rectifier");
  EXPECT_THROW(list.edit_list(), std::exception);  // the script ends inside the editor
  EXPECT_EQ(con.row(25), "entry 2");
  EXPECT_EQ(con.row(1), "Move with arrow keys.");
  EXPECT_EQ(con.cell(28, 6).bg, 15) << "highlighted: colours exchanged";

  ScriptedConsole edit("<Down> <Down> 7 f <End>");
  param_list again = make_list();
  add_reals(again, 2);
  again.add_entry("Diode", new_choice_value("SF", "Schottky", "Fast"), "Rectifier");
  EXPECT_TRUE(again.edit_list());
  EXPECT_FALSE(again.at(0).changed);
  EXPECT_TRUE(again.at(2).changed);
  EXPECT_EQ(again.at(2).value->shown_text(), "Fast");
}

TEST(ParamList, WriteAndReadBackFieldByField) {
  ScriptedConsole con;
  param_list list = make_list();
  list.add_entry("Vinmin", new_real_value(12, "V", appfunction::af_pos), "Minimum input");
  list.add_entry("Vout", new_real_value(-0.000047, "V", appfunction::af_neg), "Out");
  list.add_entry("Tamax", new_real_value(0, "C", appfunction::af_true), "");
  list.add_entry("Ilmin", new_real_value(1.5, "A", appfunction::af_ge_zero), "x");
  list.add_entry("R1", new_real_value(9.99999999995, "Ohm", appfunction::af_false), "y");
  list.add_entry("Diode", new_choice_value("SF", "Schottky", "Fast"), "Rectifier diode type");
  list.set_relation("Vinmin", '<');
  list.set_relation("Vout", '>');
  int key = 'F';
  list.find_entry("Diode")->value->edit(key, 0, 0, 0);

  record_writer out;
  write_value_list(out, list.records());
  record_reader in("test.dsn", out.contents());
  param_list back = make_list();
  for (const value_record& record : read_value_list(in))
    back.add_record(record);
  EXPECT_TRUE(in.at_end());
  ASSERT_EQ(back.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const param_entry& a = list.at(i);
    const param_entry& b = back.at(i);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.relation, b.relation);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.value->shown_text(), b.value->shown_text());
    EXPECT_FALSE(b.changed);
    EXPECT_EQ(b.y, a.y);
    if (a.real()) {
      ASSERT_NE(b.real(), nullptr);
      EXPECT_EQ(a.real()->unit, b.real()->unit);
      EXPECT_EQ(a.real()->check, b.real()->check);
      EXPECT_NEAR(a.real()->value, b.real()->value, std::abs(a.real()->value) * 1e-10);
    } else {
      ASSERT_NE(b.choice(), nullptr);
      EXPECT_EQ(a.choice()->current, b.choice()->current);
      EXPECT_EQ(a.choice()->keys, b.choice()->keys);
      EXPECT_EQ(a.choice()->first_name, b.choice()->first_name);
      EXPECT_EQ(a.choice()->second_name, b.choice()->second_name);
    }
  }
  // The record of one entry, line by line.
  record_writer one;
  write_value_record(one, list.find_entry("Vout")->record());
  EXPECT_EQ(one.contents(), "Vout\r\nReal\r\n-4.7000000000E-05\r\nV\r\naf_neg\r\n>\r\nOut\r\n");
  record_writer choice;
  write_value_record(choice, list.find_entry("Diode")->record());
  EXPECT_EQ(choice.contents(),
            "Diode\r\nBoolean\r\nF\r\nSF\r\nSchottky\r\nFast\r\n=\r\nRectifier diode type\r\n");
  EXPECT_EQ(record_writer().contents(), "");
  record_writer rounded;
  rounded.real(9.99999999995);
  EXPECT_EQ(rounded.contents(), " 1.0000000000E+01\r\n");
}

TEST(ParamList, ReadValuesIntoExistingEntriesByName) {
  ScriptedConsole con;
  param_list inputs = make_list();
  inputs.add_entry("Vinmin", new_real_value(0, "V", appfunction::af_pos), "Minimum input");
  inputs.add_entry("Vinmax", new_real_value(0, "V", appfunction::af_pos), "Maximum input");
  const std::string file =
      "Vinmax\nReal\n 2.0000000000E+01\nV\naf_pos\n=\nMaximum input\n"
      "Extra\nReal\n 1.0\nV\naf_pos\n=\nnot in this design\n"
      "Vinmin\nReal\n 8.0\nV\naf_pos\n=\nMinimum input\n\nnext section\n";
  record_reader in("x.dsn", file);
  // The section's records go to the entries of their names; one this list does not have is read
  // and dropped.
  for (const value_record& record : read_value_list(in))
    if (param_entry* entry = inputs.find_entry(record.name)) entry->value = value_of_record(record);
  EXPECT_DOUBLE_EQ(inputs.get_real("Vinmin"), 8);
  EXPECT_DOUBLE_EQ(inputs.get_real("Vinmax"), 20);
  EXPECT_EQ(inputs.size(), 2u);
  EXPECT_EQ(in.text_line(80), "next section");
}

}  // namespace
}  // namespace qx
