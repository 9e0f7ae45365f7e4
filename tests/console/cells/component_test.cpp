#include "console/cells/component.hpp"

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

std::unique_ptr<component_entry> capacitor() {
  auto entry = new_component_entry("Cout", new_real_value(0.00047, "F", appfunction::af_pos),
                                   "Output capacitor value");
  add_property("Vmax", 25, "V", *entry);
  add_property("Iripple", 1.2, "A", *entry);
  add_property("ESR", 0.05, "Ohm", *entry);
  add_source("MAKERA", "ABC-471M25", *entry);
  add_source("", "XYZ470", *entry);
  add_source("MAKERB", "", *entry);
  return entry;
}

component_list make_list() {
  return component_list(54, 79, 5, 23, colour_pair{15, 1}, "help");
}

TEST(ComponentEntry, PropertiesInOrderAndMissingOnesAreZero) {
  auto entry = capacitor();
  EXPECT_DOUBLE_EQ(get_property("ESR", *entry), 0.05);
  EXPECT_DOUBLE_EQ(get_property("esr", *entry), 0);
  EXPECT_DOUBLE_EQ(get_property("Imax", *entry), 0);
  clear_catalogue_data(*entry);
  EXPECT_TRUE(entry->property_list.empty());
  EXPECT_TRUE(entry->source_list.empty());
  add_source("A VERY LONG MAKER NAME OVER TWENTY", "P", *entry);
  EXPECT_EQ(entry->source_list[0].maker, "A VERY LONG MAKER NA");
}

TEST(ComponentList, WriteAndReadBackWithPropertiesAndSources) {
  ScriptedConsole con;
  component_list list = make_list();
  list.add_component(capacitor());
  list.add_component(new_component_entry("L", new_real_value(0.00022, "H", appfunction::af_pos),
                                         "Output inductor value"));
  record_writer out;
  write_component_list(out, list.component_records());
  const std::string& text = out.contents();
  EXPECT_NE(text.find("ESR\r\n 5.0000000000E-02\r\nOhm\r\n\r\nMAKERA\r\nABC-471M25\r\n"
                      "none\r\nXYZ470\r\nMAKERB\r\nnone\r\n\r\n"),
            std::string::npos);
  record_reader in("c.dsn", text);
  component_list back = make_list();
  for (const component_record& record : read_component_list(in))
    back.add_record(record);
  EXPECT_TRUE(in.at_end());
  ASSERT_EQ(back.size(), 2u);
  const component_entry& cout = back.component_at(0);
  ASSERT_EQ(cout.property_list.size(), 3u);
  EXPECT_EQ(cout.property_list[1].name, "Iripple");
  EXPECT_DOUBLE_EQ(cout.property_list[1].value, 1.2);
  EXPECT_EQ(cout.property_list[2].unit, "Ohm");
  ASSERT_EQ(cout.source_list.size(), 3u);
  EXPECT_EQ(cout.source_list[1].maker, "none");  // an empty maker comes back as the text "none"
  EXPECT_EQ(cout.source_list[2].part_number, "none");
  EXPECT_EQ(back.component_at(1).name, "L");
  EXPECT_TRUE(back.component_at(1).property_list.empty());
  EXPECT_EQ(back.find_component("L"), &back.component_at(1));
}

TEST(ComponentList, EditingAPartDropsItsCatalogueData) {
  ScriptedConsole con("<Down> 1 0 0 u <Enter> <End>");
  component_list list = make_list();
  list.add_component(capacitor());
  list.add_component(capacitor());
  list.at(1).name = "Cin";
  EXPECT_TRUE(list.edit_list());
  EXPECT_EQ(list.component_at(0).property_list.size(), 3u);
  EXPECT_TRUE(list.component_at(1).property_list.empty());
  EXPECT_TRUE(list.component_at(1).source_list.empty());
  EXPECT_DOUBLE_EQ(list.component_at(1).real()->value, 100e-6);

  EXPECT_DOUBLE_EQ(list.component_at(1).component().entry.value, 100e-6);

  ScriptedConsole none("<End>");
  EXPECT_FALSE(list.edit_list());
}

}  // namespace
}  // namespace qx
