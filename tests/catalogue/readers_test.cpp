#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue_fixture.hpp"
#include "console/cells/component.hpp"
#include "rules/common_records.hpp"

namespace qx {
namespace {

using test::CatalogueDirectory;
using test::ScriptedConsole;

struct expected_property {
  std::string name;
  double value;
  std::string unit;
};

// The part as the component column shows it under the name, unit and help line a converter
// gives it: name, value, unit, check, description and properties, in order.
void expect_entry(const part& chosen, const std::string& name, double value,
                  const std::string& unit, const std::string& description,
                  const std::vector<expected_property>& properties) {
  const auto shown =
      component_entry_of(component_of(name, unit, appfunction::af_pos, description, chosen));
  const component_entry& entry = *shown;
  EXPECT_EQ(entry.name, name);
  EXPECT_EQ(entry.description, description);
  EXPECT_EQ(entry.relation, '=');
  const real_value* real = entry.real();
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->value, value);
  EXPECT_EQ(real->unit, unit);
  EXPECT_EQ(real->check, appfunction::af_pos);
  ASSERT_EQ(entry.property_list.size(), properties.size()) << name;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    EXPECT_EQ(entry.property_list[i].name, properties[i].name) << name << " property " << i;
    EXPECT_EQ(entry.property_list[i].value, properties[i].value) << properties[i].name;
    EXPECT_EQ(entry.property_list[i].unit, properties[i].unit) << properties[i].name;
  }
}

std::vector<std::pair<std::string, std::string>> sources(const part& chosen) {
  std::vector<std::pair<std::string, std::string>> list;
  for (const auto& source : chosen.sources)
    list.emplace_back(source.maker, source.part_number);
  return list;
}

using source_list = std::vector<std::pair<std::string, std::string>>;

// The readers look in the working directory, which each test makes a fresh one.
const catalogue_files here;

// Shows the notices of unreadable catalogues as the dialogue does after a selection.
void show_notices(findings& notices) {
  for (const finding& notice : notices)
    show_message(notice.text);
  notices.clear();
}

TEST(FindCapacitor, ChoosesByCeilingOfEsrAndGivesVmaxIrippleEsr) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("cap.cmp",
            "# Vmax C Iripple ESR\r\n"
            " 25 470E-6 1.2 0.12 Too\\HIGH-ESR\r\n"
            " 25 470E-6 1.2 0.05 MakerA\\CAP-A\r\n"
            " 25 470E-6 1.2 0.05 MakerB\\CAP-B\r\n");
  auto entry = find_capacitor(here, notices, 12, 330e-6, 1.0, 0.1);
  expect_entry(entry, "Cout", 470e-6, "F", "Output capacitor value",
               {{"Vmax", 25, "V"}, {"Iripple", 1.2, "A"}, {"ESR", 0.05, "Ohm"}});
  EXPECT_EQ(sources(entry), (source_list{{"MakerA", "CAP-A"}, {"MakerB", "CAP-B"}}));
  // Nothing fits: the limits themselves, no sources, no message.
  entry = find_capacitor(here, notices, 50, 330e-6, 1.0, 0.1);
  expect_entry(entry, "Cout", 330e-6, "F", "Output capacitor value",
               {{"Vmax", 50, "V"}, {"Iripple", 1.0, "A"}, {"ESR", 0.1, "Ohm"}});
  EXPECT_TRUE(entry.sources.empty());
  EXPECT_EQ(console.row(1), "");
}

TEST(FindEsrCapacitor, ChoosesInsideTheEsrWindow) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("esrcap.cmp",
            " 16 330E-6 0.8 0.03 Below\\WINDOW\r\n"
            " 16 330E-6 0.8 0.07 Inside\\WINDOW\r\n");
  auto entry = find_esr_capacitor(here, notices, 5, 330e-6, 0.5, 0.05, 0.1);
  expect_entry(entry, "Cout", 330e-6, "F", "Output capacitor value",
               {{"Vmax", 16, "V"}, {"Iripple", 0.8, "A"}, {"ESR", 0.07, "Ohm"}});
  EXPECT_EQ(sources(entry), (source_list{{"Inside", "WINDOW"}}));
  entry = find_esr_capacitor(here, notices, 5, 330e-6, 0.5, 0.08, 0.1);
  // The ESR of the entry built from the limits is the lower bound of the window.
  expect_entry(entry, "Cout", 330e-6, "F", "Output capacitor value",
               {{"Vmax", 5, "V"}, {"Iripple", 0.5, "A"}, {"ESR", 0.08, "Ohm"}});
  EXPECT_TRUE(entry.sources.empty());
}

TEST(FindGeneralCapacitor, NeverGivesSources) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("capgen.cmp",
            " 10E-6 MakerA\\C-10U\r\n 47E-6 MakerA\\C-47U\r\n 47E-6 MakerB\\C-47UB\r\n");
  auto entry = find_general_capacitor(here, notices, 4.7e-5);
  expect_entry(entry, "Cin", 47e-6, "F", "Input filter capacitor value", {});
  EXPECT_TRUE(entry.sources.empty());
  entry = find_general_capacitor(here, notices, 1e-4);
  expect_entry(entry, "Cin", 1e-4, "F", "Input filter capacitor value", {});
}

TEST(FindInductor, ChoosesByFloorOfInductanceAndCurrent) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("ind.cmp", " 100E-6 0.5 Small\\L-100-05\r\n 100E-6 1.5 Maker\\L-100-15\r\n");
  auto entry = find_inductor(here, notices, 68e-6, 1.2);
  expect_entry(entry, "L", 100e-6, "H", "Output inductor value", {{"Imax", 1.5, "A"}});
  EXPECT_EQ(sources(entry), (source_list{{"Maker", "L-100-15"}}));
  entry = find_inductor(here, notices, 68e-6, 2);
  expect_entry(entry, "L", 68e-6, "H", "Output inductor value", {{"Imax", 2, "A"}});
  EXPECT_TRUE(entry.sources.empty());
}

TEST(FindDiscontinuousInductor, TheInductanceIsACeilingThatEqualityMeets) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("discind.cmp",
            " 47E-6 2 Too\\LARGE\r\n"
            " 22E-6 2 Equal\\L-22\r\n"
            " 10E-6 2 Smaller\\L-10\r\n");
  auto entry = find_discontinuous_inductor(here, notices, 22e-6, 1.3);
  expect_entry(entry, "L", 22e-6, "H", "Output inductor value", {{"Imax", 2, "A"}});
  EXPECT_EQ(sources(entry), (source_list{{"Equal", "L-22"}}));
  entry = find_discontinuous_inductor(here, notices, 4.7e-6, 1.3);
  expect_entry(entry, "L", 4.7e-6, "H", "Output inductor value", {{"Imax", 1.3, "A"}});
}

TEST(FindTransformer, GivesTheTurnsRatioWithVinVoutIoutLp) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("trans.cmp",
            " 5 12 0.1 50E-6 2 Small\\T-1\r\n"
            " 12 15 0.25 100E-6 1.5 Maker\\T-2\r\n");
  auto entry = find_transformer(here, notices, 10, 15, 0.2);
  ASSERT_TRUE(entry);
  expect_entry(*entry, "T1", 1.5, "Turns", "Primary-to-regulated output turns ratio",
               {{"Vin", 12, "V"}, {"Vout", 15, "V"}, {"Iout", 0.25, "A"}, {"Lp", 100e-6, "H"}});
  EXPECT_EQ(entry->rating_value("Lp"), 100e-6);
  EXPECT_EQ(sources(*entry), (source_list{{"Maker", "T-2"}}));
}

TEST(FindTransformer, AnswersNothingWhenNoneFitsOrTheFileIsMissing) {
  ScriptedConsole console("x");
  CatalogueDirectory dir;
  findings notices;
  EXPECT_FALSE(find_transformer(here, notices, 12, 15, 0.2));
  show_notices(notices);
  EXPECT_EQ(console.row(1), "Could not open file \"trans.cmp...  Press any key to continue");
  EXPECT_EQ(console.terminal().keys_read(), 1u);
  console.type("<Enter>");
  dir.write("trans.cmp", " 5 12 0.1 50E-6 2 Small\\T-1\r\n");
  clear_screen();
  EXPECT_FALSE(find_transformer(here, notices, 12, 15, 0.2));
  show_notices(notices);
  EXPECT_EQ(console.row(1), "");
  EXPECT_EQ(console.terminal().keys_read(), 1u);
  // A negative primary inductance or turns ratio is no transformer.
  dir.write("trans.cmp", " 15 15 1 -1E-6 1 Bad\\LP\r\n 15 15 1 1E-6 -1 Bad\\N\r\n");
  EXPECT_FALSE(find_transformer(here, notices, 12, 15, 0.2));
}

TEST(FindResistor, ChoosesByFloorOfResistanceAndCeilingOfTolerance) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("res.cmp",
            " 10000 5 Coarse\\R-10K-5\r\n"
            " 10000 1 MakerA\\R-10K-1\r\n"
            " 10000 1 MakerB\\R-10K-1B\r\n");
  auto entry = find_resistor(here, notices, 9.9e3, 1);
  expect_entry(entry, "R1", 10e3, "Ohm", "Resistor value for high leg of output voltage divider",
               {{"Tolerance", 1, "%"}});
  EXPECT_EQ(sources(entry), (source_list{{"MakerA", "R-10K-1"}, {"MakerB", "R-10K-1B"}}));
  entry = find_resistor(here, notices, 9.9e3, 5);
  EXPECT_EQ(sources(entry), (source_list{{"Coarse", "R-10K-5"}}));
  entry = find_resistor(here, notices, 20e3, 1);
  expect_entry(entry, "R2", 20e3, "Ohm", "Resistor value for low leg of output voltage divider",
               {{"Tolerance", 1, "%"}});
}

TEST(FindCompensationResistor, TakesTheLargestWithinTheCeilingAndToleranceFiveAtMost) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("rc.cmp",
            " 2700 10 Loose\\RC-2K7-10\r\n"
            " 2200 5 Maker\\RC-2K2\r\n"
            " 1800 5 Maker\\RC-1K8\r\n");
  auto entry = find_compensation_resistor(here, notices, 3000);
  expect_entry(entry, "Rc", 2200, "Ohm", "Compensation resistor value", {{"Tolerance", 5, "%"}});
  EXPECT_EQ(sources(entry), (source_list{{"Maker", "RC-2K2"}}));
  // Ten per cent never fits, whatever the resistance; the limit then stands with 5 per cent.
  dir.write("rc.cmp", " 2700 10 Loose\\RC-2K7-10\r\n 10 10 Loose\\RC-10-10\r\n");
  entry = find_compensation_resistor(here, notices, 3000);
  expect_entry(entry, "Rc", 3000, "Ohm", "Compensation resistor value", {{"Tolerance", 5, "%"}});
  EXPECT_TRUE(entry.sources.empty());
}

TEST(FindDiodes, ChooseByReverseVoltageAndContinuousCurrent) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("fast.cmp", " 100 1 Fast\\F-100-1\r\n 200 3 Fast\\F-200-3\r\n");
  dir.write("schottky.cmp", " 40 1 Schottky\\S-40-1\r\n 40 3 Schottky\\S-40-3\r\n");
  const std::string description = "Reverse breakdown voltage of output diode";
  auto fast = find_fast_diode(here, notices, 120, 2);
  expect_entry(fast, "D1", 200, "V", description, {{"Icont", 3, "A"}});
  EXPECT_EQ(sources(fast), (source_list{{"Fast", "F-200-3"}}));
  auto schottky = find_schottky_diode(here, notices, 30, 2.4);
  expect_entry(schottky, "D1", 40, "V", description, {{"Icont", 3, "A"}});
  EXPECT_EQ(sources(schottky), (source_list{{"Schottky", "S-40-3"}}));
  schottky = find_schottky_diode(here, notices, 60, 2.4);
  expect_entry(schottky, "Diode2", 60, "V", description, {{"Icont", 2.4, "A"}});
  EXPECT_TRUE(schottky.sources.empty());
}

TEST(Readers, AnEmptyPartNumberGivesNoSourceButAnIdenticalRecordWithOneDoes) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("ind.cmp", " 100E-6 1.5 Maker\\\r\n 100E-6 1.5 Other\\L-2\r\n");
  auto entry = find_inductor(here, notices, 1e-4, 1);
  expect_entry(entry, "L", 100e-6, "H", "Output inductor value", {{"Imax", 1.5, "A"}});
  EXPECT_EQ(sources(entry), (source_list{{"Other", "L-2"}}));
}

TEST(Readers, SourceTextsKeepTheirFirstTwentyCharacters) {
  ScriptedConsole console;
  CatalogueDirectory dir;
  findings notices;
  dir.write("fast.cmp", " 100 1 A-maker-name-longer-than-20\\PART-NUMBER-LONGER-THAN-20\r\n");
  auto entry = find_fast_diode(here, notices, 50, 1);
  EXPECT_EQ(sources(entry), (source_list{{"A-maker-name-longer-", "PART-NUMBER-LONGER-T"}}));
}

TEST(Readers, AMissingFileIsReportedOnceAndTheLimitsStand) {
  ScriptedConsole console("x");
  CatalogueDirectory dir;
  findings notices;
  auto entry = find_compensation_resistor(here, notices, 1500);
  show_notices(notices);
  expect_entry(entry, "Rc", 1500, "Ohm", "Compensation resistor value", {{"Tolerance", 5, "%"}});
  EXPECT_EQ(console.row(1), "Could not open file \"rc.cmp...  Press any key to continue");
  EXPECT_EQ(console.terminal().keys_read(), 1u);
}

}  // namespace
}  // namespace qx
