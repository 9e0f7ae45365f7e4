// The boost design's operations driven in-process on a scripted console.

#include "topologies/boost/boost_dialogue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.hpp"
#include "dialogue/printouts.hpp"
#include "schematic/layouts.hpp"
#include "support/console_fixture.hpp"
#include "topologies/boost/boost_equations.hpp"
#include "topologies/boost/boost_rules.hpp"

namespace qx {
namespace {

using test::CatalogueDirectory;
using test::ScriptedConsole;

struct requirements {
  double vinmin = 5, vinmax = 6, tamax = 25, tamin = 0, vout = 12, ilmax = 0.5, ilmin = 0.05;
  char diode = 'S';
  double vripple = 0;
};

// A boost design whose input column holds `r`, copied into the fields as the input cycle does
// (one End key ends the column edit).
std::unique_ptr<boost_dialogue> design_with(const requirements& r, ScriptedConsole& console) {
  auto d = std::make_unique<boost_dialogue>();
  d->input_list->set_real("Vinmin", r.vinmin);
  d->input_list->set_real("Vinmax", r.vinmax);
  d->input_list->set_real("Tamax", r.tamax);
  d->input_list->set_real("Tamin", r.tamin);
  d->input_list->set_real("Vout", r.vout);
  d->input_list->set_real("Ilmax", r.ilmax);
  d->input_list->set_real("Ilmin", r.ilmin);
  d->input_list->find_entry("Diode")->choice()->current = r.diode;
  d->input_list->set_real("Vripple", r.vripple);
  console.type("<End>");
  d->edit_input_list();
  return d;
}

std::vector<std::string> names(const param_list& list) {
  std::vector<std::string> out;
  for (const auto& entry : list.entries())
    out.push_back(entry->name);
  return out;
}

TEST(BoostInputs, ColumnAndInitialValues) {
  ScriptedConsole c;
  boost_dialogue d;
  EXPECT_EQ(names(*d.input_list),
            (std::vector<std::string>{"Vinmin", "Vinmax", "Tamax", "Tamin", "Vout", "Ilmax",
                                      "Ilmin", "Diode", "Vripple"}));
  EXPECT_EQ(d.input_list->find_entry("Diode")->choice()->current, 'S');
  EXPECT_EQ(d.input_list->find_entry("Ilmin")->real()->check, appfunction::af_ge_zero);
  EXPECT_EQ(d.input_list->find_entry("Vripple")->real()->check, appfunction::af_ge_zero);
  EXPECT_EQ(d.input_list->find_entry("Vripple")->description,
            "Maximum voltage ripple at output (defaults to 1% of Vout)");
}

TEST(BoostInputs, OutputOptionHasNoFiveVoltPart) {
  const std::pair<double, int> cases[] = {
      {12, option_12v}, {15, option_15v}, {12 + 5e-9, option_12v}, {12 + 2e-8, option_adj},
      {5, option_adj},  {9, option_adj},  {24, option_adj}};
  for (auto [vout, option] : cases) {
    ScriptedConsole c;
    requirements r;
    r.vout = vout;
    auto d = design_with(r, c);
    EXPECT_EQ(boost::output_option(d->model.req), option) << vout;
  }
}

TEST(BoostInputs, RippleDefaultIsWrittenBackAndDiodeSetsTheDrop) {
  ScriptedConsole c;
  requirements r;
  auto d = design_with(r, c);
  // 1 % of 12 V.
  EXPECT_DOUBLE_EQ(d->model.req.vripple, 0.12);
  EXPECT_DOUBLE_EQ(d->input_list->get_real("Vripple"), 0.12);
  EXPECT_NE(c.screen().find("Vripple =    0.12 V"), std::string::npos) << c.screen();
  EXPECT_FALSE(d->model.req.diode == rectifier_kind::fast);
  EXPECT_DOUBLE_EQ(boost::diode_drop(d->model.req), 0.5);

  ScriptedConsole f;
  r.diode = 'F';
  r.vripple = 0.3;
  d = design_with(r, f);
  EXPECT_DOUBLE_EQ(d->model.req.vripple, 0.3);
  EXPECT_TRUE(d->model.req.diode == rectifier_kind::fast);
  EXPECT_DOUBLE_EQ(boost::diode_drop(d->model.req), 0.8);
}

TEST(BoostInductor, StandardInductorGivesLAndEt) {
  ScriptedConsole c;
  auto d = design_with({}, c);
  c.type("y");
  EXPECT_TRUE(d->design_magnetics());
  // See the equation tests: Vw 6, D = 7.5 / 11.4, L = 173.611 uH, E*T 62.5 uV·s, Iripple 1.1.
  EXPECT_DOUBLE_EQ(d->model.inductor.worst_vin, 6);
  EXPECT_DOUBLE_EQ(d->model.inductor.duty_cycle, boost::duty_cycle(5, 12, 0.5));
  EXPECT_NEAR(d->model.inductor.inductance, 214.5 / 1235520, 1e-12);
  EXPECT_NEAR(d->model.inductor.et_rating, 62.5e-6, 1e-12);
  EXPECT_NEAR(d->model.inductor.cap_ripple_current, 0.575 * 11.4 / 3.9, 1e-9);
  EXPECT_FALSE(d->model.inductor.custom_inductor);
  EXPECT_EQ(names(*d->limit_list), (std::vector<std::string>{"L", "E*T"}));
  EXPECT_EQ(d->limit_list->find_entry("L")->relation, '>');
  EXPECT_EQ(d->limit_list->find_entry("E*T")->relation, '=');
  EXPECT_EQ(d->limit_list->find_entry("E*T")->real()->unit, "V*S");
}

TEST(BoostInductor, TypedInductanceHasNoEtAndKeepsTheEarlierRating) {
  ScriptedConsole c;
  auto d = design_with({}, c);
  c.type("n l 2 0 0 u <Enter>");
  EXPECT_TRUE(d->design_magnetics());
  EXPECT_DOUBLE_EQ(d->model.inductor.inductance, 200e-6);
  // A new design has no E*T rating on this path.
  EXPECT_EQ(d->model.inductor.et_rating, 0);
  EXPECT_TRUE(d->model.inductor.custom_inductor);
  EXPECT_EQ(names(*d->limit_list), (std::vector<std::string>{"L"}));
  // Iripple = 0.5 / (1 - D) + 5 × D / (2 × 200u × 52000) = 1.461538 + 0.158097
  double duty = 7.5 / 11.4;
  EXPECT_NEAR(d->model.inductor.cap_ripple_current, 0.5 / (1 - duty) + 5 * duty / 20.8, 1e-9);

  // A rating computed in an earlier pass stays.
  d->limit_list = std::make_unique<param_list>(28, 53, 5, 23, colour_pair{}, "");
  c.type("y");
  d->design_magnetics();
  d->limit_list = std::make_unique<param_list>(28, 53, 5, 23, colour_pair{}, "");
  c.type("n L 1 m <Enter>");
  d->design_magnetics();
  EXPECT_NEAR(d->model.inductor.et_rating, 62.5e-6, 1e-12);
  EXPECT_DOUBLE_EQ(d->model.inductor.inductance, 1e-3);
}

TEST(BoostInductor, TypedRippleCurrent) {
  ScriptedConsole c;
  requirements r;
  r.vinmin = 4;
  r.vinmax = 5;
  r.vout = 15;
  r.ilmax = 0.3;
  auto d = design_with(r, c);
  c.type("n i . 2 <Enter>");
  EXPECT_TRUE(d->design_magnetics());
  // L = 236.25 / 2340000, E*T = 52.5 / 780000, Iripple = 0.3 / (2.9 / 14.4) + 0.1
  EXPECT_NEAR(d->model.inductor.inductance, 236.25 / 2340000, 1e-12);
  EXPECT_NEAR(d->model.inductor.et_rating, 52.5 / 780000, 1e-12);
  EXPECT_NEAR(d->model.inductor.cap_ripple_current, 0.3 * 14.4 / 2.9 + 0.1, 1e-9);
  EXPECT_EQ(names(*d->limit_list), (std::vector<std::string>{"L", "E*T"}));
  // The switch-current check replaces the typed ripple with the inductor's own.
  EXPECT_TRUE(d->check_switch_current());
  EXPECT_NEAR(d->model.inductor.ripple_current, 0.2 * 15 / 4.5, 1e-9);
}

TEST(BoostInductor, ZeroOrNegativeValuesAreAskedAgain) {
  ScriptedConsole c;
  auto d = design_with({}, c);
  c.type("n l 0 <Enter> x - 1 <Enter> x 1 0 0 u <Enter>");
  EXPECT_TRUE(d->design_magnetics());
  EXPECT_DOUBLE_EQ(d->model.inductor.inductance, 100e-6);
  EXPECT_TRUE(c.terminal().script_exhausted());
  d->limit_list = std::make_unique<param_list>(28, 53, 5, 23, colour_pair{}, "");
  c.type("n i 0 <Enter> x . 5 <Enter>");
  EXPECT_TRUE(d->design_magnetics());
  EXPECT_TRUE(c.terminal().script_exhausted());
  EXPECT_NEAR(d->model.inductor.inductance, boost::inductance_for_ripple(6, 12, 0.5, 0.5), 1e-15);
}

TEST(BoostSwitchCurrent, ExactlyTheLimitPasses) {
  ScriptedConsole c;
  auto d = design_with({}, c);
  c.type("y");
  d->design_magnetics();
  // Find the inductance whose peak current is 3.1 A to the last bit:
  // 3.1 = Iin + ΔI / 2 with ΔI = Vw (Vout - Vw + Vd) / (L × Vout × 52000).
  double iin = d->model.req.ilmax / (1 - d->model.inductor.duty_cycle);
  double l = d->model.inductor.worst_vin *
             (d->model.req.vout - d->model.inductor.worst_vin + boost::diode_drop(d->model.req)) /
             (2 * (3.1 - iin) * d->model.req.vout * 52000);
  bool found = false;
  for (int step = 0; step < 200 && !found; ++step) {
    for (double candidate : {l, std::nextafter(l, 1.0)}) {
      d->model.inductor.inductance = candidate;
      d->check_switch_current();
      if (d->model.inductor.peak_current == 3.1) {
        found = true;
        break;
      }
    }
    if (!found)
      l = d->model.inductor.peak_current > 3.1 ? std::nextafter(l, 1.0) : std::nextafter(l, 0.0);
  }
  ASSERT_TRUE(found);
  EXPECT_TRUE(d->check_switch_current());
  EXPECT_EQ(d->model.inductor.switch_limit, 3.1);
  // The next smaller inductance is over the limit: message and a new pass.
  d->model.inductor.inductance = std::nextafter(d->model.inductor.inductance, 0.0);
  c.type("x");
  EXPECT_FALSE(d->check_switch_current());
  EXPECT_GT(d->model.inductor.peak_current, 3.1);
  EXPECT_EQ(c.row(1), "Maximum switch current of 3.1A exceeded...  Press any key to continue");
}

TEST(BoostNotes, SubharmonicNoteAsksNothing) {
  ScriptedConsole c;
  requirements r;
  r.vinmin = 4;
  r.vinmax = 5;
  r.vout = 15;
  r.ilmax = 0.1;
  r.ilmin = 0.1;
  auto d = design_with(r, c);
  // The bound is (15 - 2 × 5) / 220000 = 22.73 uH: 20 uH is below it.
  c.type("n l 2 0 u <Enter>");
  d->design_magnetics();
  ASSERT_TRUE(d->check_switch_current());
  c.type("x");
  EXPECT_FALSE(d->check_operating_mode());
  EXPECT_TRUE(c.terminal().script_exhausted());
  EXPECT_EQ(c.row(1), "Note: possible subharmonic oscillation...  Press any key to continue");
}

TEST(BoostNotes, BurstModeAtLowDutyCycleAsksWhetherToModify) {
  for (char answer : {'y', 'n'}) {
    ScriptedConsole c;
    requirements r;
    r.vinmin = 10;
    r.vinmax = 11.7;
    r.vout = 12;
    r.ilmin = 0.5;
    auto d = design_with(r, c);
    c.type("y");
    d->design_magnetics();
    ASSERT_TRUE(d->check_switch_current());
    // Dmin = (12.5 - 11.7) / 11.4 = 0.0702, at most 0.078; the pulse energy alone would not do:
    // 0.5 × (11.7 × 1.5u)² × 52000 / L is far below 12 × 0.5.
    EXPECT_LE(d->model.inductor.min_duty_cycle, 0.078);
    EXPECT_LT(0.5 * std::pow(11.7 * 1.5e-6, 2) * 52000 / d->model.inductor.inductance, 6);
    c.type("x");
    c.type(std::string(1, answer));
    EXPECT_EQ(d->check_operating_mode(), answer == 'n');
    EXPECT_EQ(c.row(1), "Modify the input parameters? (Y/N)");
  }
}

TEST(BoostNotes, NoMinimumLoadMeansBurstMode) {
  ScriptedConsole c;
  requirements r;
  r.ilmin = 0;
  auto d = design_with(r, c);
  c.type("y");
  d->design_magnetics();
  ASSERT_TRUE(d->check_switch_current());
  c.type("x n");
  EXPECT_TRUE(d->check_operating_mode());
  EXPECT_TRUE(c.terminal().script_exhausted());
  // With 50 mA of minimum load the same design runs continuously: no note, no key.
  ScriptedConsole quiet;
  d = design_with({}, quiet);
  quiet.type("y");
  d->design_magnetics();
  d->check_switch_current();
  EXPECT_TRUE(d->check_operating_mode());
  EXPECT_TRUE(quiet.terminal().script_exhausted());
}

TEST(BoostNotes, BothNotesInOnePass) {
  ScriptedConsole c;
  requirements r;
  r.vinmin = 4;
  r.vinmax = 5;
  r.vout = 15;
  r.ilmax = 0.1;
  r.ilmin = 0;
  auto d = design_with(r, c);
  c.type("n l 2 0 u <Enter>");
  d->design_magnetics();
  ASSERT_TRUE(d->check_switch_current());
  // Subharmonic message, burst message, then the question; "no" does not undo the first.
  c.type("x x n");
  EXPECT_FALSE(d->check_operating_mode());
  EXPECT_TRUE(c.terminal().script_exhausted());
}

// The inputs through the whole input cycle with the standard inductor.
std::unique_ptr<boost_dialogue> limits_for(const requirements& r, ScriptedConsole& c) {
  auto d = design_with(r, c);
  c.type("y");
  EXPECT_TRUE(d->design_magnetics());
  EXPECT_TRUE(d->check_switch_current());
  EXPECT_TRUE(d->check_operating_mode());
  d->compute_limits();
  return d;
}

TEST(BoostLimits, ColumnOrderAndCircuitResults) {
  ScriptedConsole c;
  auto d = limits_for({}, c);
  EXPECT_EQ(names(*d->limit_list),
            (std::vector<std::string>{"L", "E*T", "Cout", "Iripple", "ESRmax", "Rc", "Cc", "Cin"}));
  std::string relations;
  for (const auto& entry : d->limit_list->entries())
    relations += entry->relation;
  EXPECT_EQ(relations, ">=>=<<>>");
  EXPECT_NEAR(d->model.lim.cout_min, 1369.616827e-6, 1e-12);
  EXPECT_NEAR(d->model.lim.rc, 2178.276923, 1e-5);
  EXPECT_NEAR(d->model.lim.cc, 0.4863190207e-6, 1e-15);
  EXPECT_DOUBLE_EQ(d->model.lim.cin, 1e-7);
  EXPECT_EQ(names(*d->circuit_results), (std::vector<std::string>{"Vripple", "ESRmax"}));
  EXPECT_EQ(d->circuit_results->find_entry("ESRmax")->real()->unit, "Ohms");
  EXPECT_EQ(d->limit_list->find_entry("ESRmax")->real()->unit, "Ohm");
  EXPECT_DOUBLE_EQ(d->circuit_results->get_real("ESRmax"), d->model.lim.esr_max);

  ScriptedConsole adj;
  requirements r;
  r.vout = 24;
  r.vinmin = 10;
  r.vinmax = 12;
  d = limits_for(r, adj);
  EXPECT_EQ(names(*d->limit_list),
            (std::vector<std::string>{"L", "E*T", "R2", "R1", "Cout", "Iripple", "ESRmax", "Rc",
                                      "Cc", "Cin"}));
  EXPECT_DOUBLE_EQ(d->model.lim.r2, 2000);
  EXPECT_NEAR(d->model.lim.r1, 36866.39676, 1e-5);
  EXPECT_EQ(d->limit_list->find_entry("R1")->real()->check, appfunction::af_false);
}

// Small catalogues with one fitting part each, so the readers' criteria can be seen.
void write_catalogues(CatalogueDirectory& dir) {
  dir.write("cap.cmp", " 35 2.2E-3 3 0.03 Maker\\CAP-OUT\r\n");
  dir.write("capgen.cmp", " 1E-7 Maker\\C100N\r\n 1E-6 Maker\\C1U\r\n");
  dir.write("ind.cmp", " 220E-6 3 Maker\\IND-220U\r\n 470E-6 3 Maker\\IND-470U\r\n");
  dir.write("res.cmp", " 2000 1 Maker\\R2K\r\n 40000 1 Maker\\R40K\r\n");
  dir.write("rc.cmp", " 2000 5 Maker\\RC2K\r\n");
  dir.write("schottky.cmp", " 20 1 Maker\\SCH20\r\n 40 3 Maker\\SCH40\r\n");
  dir.write("fast.cmp", " 50 1 Maker\\FAST50\r\n");
}

TEST(BoostComponents, ColumnOrderCinRatingAndRegulator) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  ScriptedConsole c;
  requirements r;
  r.vinmin = 10;
  r.vinmax = 12;
  r.vout = 24;
  auto d = limits_for(r, c);
  d->select_components();
  EXPECT_EQ(names(*d->component_values),
            (std::vector<std::string>{"Cout", "Cin", "Cc", "L", "R1", "R2", "Rc", "D1"}));
  const component_entry* cin = d->component_values->find_component("Cin");
  // 1.2 × 12 = 14.4: the first multiple of 5 V above it is 15.
  EXPECT_DOUBLE_EQ(get_property("Vmax", *cin), 15);
  EXPECT_DOUBLE_EQ(cin->real()->value, 1e-7);
  EXPECT_DOUBLE_EQ(d->component_values->get_real("Cc"), 1e-6);
  // L = 349.0 uH (Vw 12): the 470 uH part.
  EXPECT_DOUBLE_EQ(d->component_values->get_real("L"), 470e-6);
  EXPECT_DOUBLE_EQ(d->component_values->get_real("R1"), 40000);
  EXPECT_DOUBLE_EQ(d->component_values->get_real("R2"), 2000);
  const component_entry* rc = d->component_values->find_component("Rc");
  EXPECT_EQ(rc->description, "Compensation resistor value");
  EXPECT_DOUBLE_EQ(get_property("Tolerance", *rc), 5);
  // The Schottky must stand 1.2 × 24 = 28.8 V and carry 2 × 0.5 A.
  const component_entry* diode = d->component_values->find_component("D1");
  EXPECT_DOUBLE_EQ(diode->real()->value, 40);
  EXPECT_EQ(diode->description, "Reverse breakdown voltage of output diode");
  EXPECT_EQ(d->component_values->find_component("Cout")->source_list.at(0).part_number, "CAP-OUT");
  ASSERT_NE(d->regulator_entry, nullptr);
  EXPECT_EQ(d->regulator_entry->name, "U1");
  EXPECT_DOUBLE_EQ(d->regulator_entry->real()->value, 24);
  EXPECT_EQ(d->regulator_entry->source_list.at(0).maker, "QVX");
  EXPECT_EQ(d->regulator_entry->source_list.at(0).part_number, "QX4402T-ADJ");
}

TEST(BoostComponents, CinRatingAndMilitaryPart) {
  struct part_case {
    double vinmax, tamax, tamin, vout;
    double cin_vmax;
    std::string part;
  };
  const part_case cases[] = {
      {25, 25, 0, 30, 35, "QX4402T-ADJ"},      // 1.2 × 25 = 30 gives 35
      {12, 125, -40, 15, 15, "QX4402T-15.0"},  // 14.4 gives 15
      {12, 25, -41, 12, 15, "QX3402K-12.0"},
      {12, 126, 0, 12, 15, "QX3402K-12.0"},
  };
  for (const auto& pc : cases) {
    CatalogueDirectory dir;
    write_catalogues(dir);
    ScriptedConsole c;
    requirements r;
    r.vinmin = 10;
    r.vinmax = pc.vinmax;
    r.tamax = pc.tamax;
    r.tamin = pc.tamin;
    r.vout = pc.vout;
    auto d = design_with(r, c);
    c.type("y");
    d->design_magnetics();
    d->check_switch_current();
    d->compute_limits();
    d->select_components();
    EXPECT_DOUBLE_EQ(get_property("Vmax", *d->component_values->find_component("Cin")),
                     pc.cin_vmax);
    EXPECT_EQ(d->regulator_entry->source_list.at(0).part_number, pc.part);
  }
}

TEST(BoostComponents, FastDiodeAndCatalogueMisses) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  ScriptedConsole c;
  requirements r;
  r.diode = 'F';
  auto d = limits_for(r, c);
  d->select_components();
  // Fast diode for 1.2 × 12 = 14.4 V and 1 A: the 50 V part.
  EXPECT_DOUBLE_EQ(d->component_values->get_real("D1"), 50);
  // The 12 V option has no divider.
  EXPECT_EQ(names(*d->component_values),
            (std::vector<std::string>{"Cout", "Cin", "Cc", "L", "Rc", "D1"}));
  // A missing part is shown with its limits and no source.
  dir.write("ind.cmp", "# empty\r\n");
  d->component_values = std::make_unique<component_list>(54, 79, 5, 23, colour_pair{}, "");
  d->select_components();
  const component_entry* l = d->component_values->find_component("L");
  EXPECT_DOUBLE_EQ(l->real()->value, d->model.inductor.inductance);
  EXPECT_DOUBLE_EQ(get_property("Imax", *l), d->model.inductor.peak_current);
  EXPECT_TRUE(l->source_list.empty());
}

TEST(BoostComponents, DividerFollowsAnEditedLeg) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  ScriptedConsole c;
  requirements r;
  r.vinmin = 10;
  r.vinmax = 12;
  r.vout = 24;
  auto d = limits_for(r, c);
  d->select_components();
  component_entry* r1 = d->component_values->find_component("R1");
  component_entry* r2 = d->component_values->find_component("R2");
  r2->real()->value = 10000;
  r2->changed = true;
  d->after_component_edit();
  // The column is shown anew from the parts.
  r1 = d->component_values->find_component("R1");
  // R1 = (24 / 1.235 - 1) × 10000 = 184331.98
  EXPECT_NEAR(r1->real()->value, (24 / 1.235 - 1) * 10000, 1e-6);
  EXPECT_TRUE(d->model.chosen.r1.edited);
  EXPECT_TRUE(r1->source_list.empty());
  EXPECT_TRUE(r1->property_list.empty());
  // The design's own divider fields stay.
  EXPECT_DOUBLE_EQ(d->model.lim.r2, 2000);

  d->component_values = std::make_unique<component_list>(54, 79, 5, 23, colour_pair{}, "");
  d->select_components();
  r1 = d->component_values->find_component("R1");
  r2 = d->component_values->find_component("R2");
  r1->real()->value = 50000;
  r1->changed = true;
  d->after_component_edit();
  r2 = d->component_values->find_component("R2");
  EXPECT_NEAR(r2->real()->value, 50000 / (24 / 1.235 - 1), 1e-9);
  EXPECT_TRUE(r2->source_list.empty());
}

// The printed schematic of a design is the boost layout drawn with the design's values.
std::string printed_layout(double vinmin, double vinmax, double cin, double rc, double cc,
                           double r1, double r2, double l, double cout, bool fast, double vout,
                           double ilmax, std::string_view option, bool military) {
  ScriptedConsole c;
  schematic_bitmap bitmap;
  schematic_canvas canvas(nullptr, bitmap);
  boost_schematic(canvas, vinmin, vinmax, cin, rc, cc, r1, r2, l, cout, fast, vout, ilmax, option,
                  military);
  print_schematic(bitmap);
  return c.printer().bytes();
}

TEST(BoostSchematic, DrawsTheBoostLayoutWithTheComponentValues) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  {
    ScriptedConsole c;
    requirements r;
    r.vinmin = 10;
    r.vinmax = 12;
    r.vout = 24;
    r.tamin = -45;
    r.diode = 'F';
    auto d = limits_for(r, c);
    d->select_components();
    const component_list& parts = *d->component_values;
    // Every value differs from the others, so a swapped argument shows.
    double cin = parts.get_real("Cin"), rc = parts.get_real("Rc"), cc = parts.get_real("Cc"),
           r1 = parts.get_real("R1"), r2 = parts.get_real("R2"), l = parts.get_real("L"),
           cout = parts.get_real("Cout");
    EXPECT_DOUBLE_EQ(cin, 1e-7);
    EXPECT_DOUBLE_EQ(r1, 40000);
    EXPECT_DOUBLE_EQ(l, 470e-6);
    d->print_schematic();
    std::string drawn = c.printer().bytes();
    EXPECT_EQ(drawn,
              printed_layout(10, 12, cin, rc, cc, r1, r2, l, cout, true, 24, 0.5, "ADJ", true));
    EXPECT_NE(drawn,
              printed_layout(10, 12, cin, rc, cc, r2, r1, l, cout, true, 24, 0.5, "ADJ", true));
    EXPECT_NE(drawn,
              printed_layout(10, 12, cin, rc, cc, r1, r2, l, cout, true, 24, 0.5, "ADJ", false));
  }
  ScriptedConsole c;
  auto d = limits_for({}, c);
  d->select_components();
  const component_list& parts = *d->component_values;
  d->print_schematic();
  // A fixed option draws no divider: R1 and R2 go in as 0.
  EXPECT_EQ(
      c.printer().bytes(),
      printed_layout(5, 6, parts.get_real("Cin"), parts.get_real("Rc"), parts.get_real("Cc"), 0, 0,
                     parts.get_real("L"), parts.get_real("Cout"), false, 12, 0.5, "12.0", false));
}

TEST(BoostStability, LoopFieldsFromTheChosenParts) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  ScriptedConsole c;
  auto d = limits_for({}, c);
  d->select_components();
  d->check_stability();
  // Chosen: L 220 uH, Cout 2.2 mF with 30 mOhm, Rc 2 kOhm; Vinmax 6, Vout 12, Ilmax 0.5.
  boost::loop_model loop =
      boost::loop_for(6, 12, 0.5, boost::duty_cycle(6, 12, 0.5), 220e-6, 2.2e-3, 0.03, 2000);
  EXPECT_DOUBLE_EQ(d->model.loop.model.load_resistance, 24);
  EXPECT_DOUBLE_EQ(d->model.loop.model.off_fraction, loop.off_fraction);
  EXPECT_DOUBLE_EQ(d->model.loop.model.slope_ratio, loop.slope_ratio);
  EXPECT_DOUBLE_EQ(d->model.loop.model.boundary_factor, loop.boundary_factor);
  EXPECT_DOUBLE_EQ(d->model.loop.model.mode_factor, loop.mode_factor);
  EXPECT_DOUBLE_EQ(d->model.loop.model.esr_zero, 1 / (2.2e-3 * 0.03));
  EXPECT_DOUBLE_EQ(d->model.loop.model.rhp_zero, loop.rhp_zero);
  EXPECT_DOUBLE_EQ(d->model.loop.model.output_pole, loop.output_pole);
  EXPECT_DOUBLE_EQ(d->model.loop.model.switching_pole, loop.switching_pole);
  EXPECT_DOUBLE_EQ(d->model.loop.model.dc_gain, loop.dc_gain);
  ASSERT_NE(d->circuit_results->find_entry("Crossover Freq"), nullptr);
  ASSERT_NE(d->circuit_results->find_entry("Phase margin"), nullptr);
  // The loop reads Cc (1 uF) from the column.
  complex_value g = d->loop_gain(1000);
  complex_value expected = boost::loop_gain(loop, 2000, 1e-6, 1000);
  EXPECT_DOUBLE_EQ(g.re, expected.re);
  EXPECT_DOUBLE_EQ(g.im, expected.im);
}

TEST(BoostStability, CapacitorWithoutEsrIsTakenAtTheLimit) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  dir.write("cap.cmp", "# nothing\r\n");
  ScriptedConsole c;
  auto d = limits_for({}, c);
  d->select_components();
  // The miss carries the limits as properties, ESR among them; a typed part has none.
  d->model.chosen.cout.ratings.clear();
  d->check_stability();
  EXPECT_DOUBLE_EQ(d->model.loop.model.esr_zero,
                   1 / (d->model.lim.cout_min * d->model.lim.esr_max));
}

TEST(BoostStability, PartsEditedToZeroLeaveNoLoop) {
  for (const char* part : {"L", "Cout", "Rc", "Cc"}) {
    CatalogueDirectory dir;
    write_catalogues(dir);
    ScriptedConsole c;
    auto d = limits_for({}, c);
    d->select_components();
    component_entry* edited = d->component_values->find_component(part);
    edited->real()->value = 0;
    edited->changed = true;
    d->after_component_edit();
    c.type("x");
    d->check_stability();
    EXPECT_TRUE(c.row(1).starts_with("Loop gain cannot be computed with these component values"))
        << part << ": " << c.row(1);
    EXPECT_EQ(d->circuit_results->find_entry("Crossover Freq"), nullptr) << part;
  }
}

TEST(BoostThermal, JunctionTemperatureIsTheLastOneComputed) {
  CatalogueDirectory dir;
  write_catalogues(dir);
  ScriptedConsole c;
  auto d = limits_for({}, c);
  d->select_components();
  // T package, no heat sink: θJA = 60. From Tj = 25 the losses give 53.4292, then 55.4492,
  // then 55.5927 (P = 0.509878 W at 55.4492), which is within 0.25 of 55.4492: Tj = 55.5927.
  c.type("t n");
  d->check_thermal();
  EXPECT_DOUBLE_EQ(d->model.results.thermal.theta_ja, 60);
  EXPECT_NEAR(d->model.results.thermal.junction_temp, 55.59270399, 1e-6);
  EXPECT_NEAR(d->circuit_results->get_real("Junction Temp"), 55.59270399, 1e-6);
  EXPECT_EQ(d->regulator_entry->source_list.at(0).part_number, "QX4402T-12.0");
  // The K package gives the military part whatever the temperature range.
  c.type("k n");
  d->check_thermal();
  EXPECT_EQ(d->regulator_entry->source_list.at(0).part_number, "QX3402K-12.0");
}

}  // namespace
}  // namespace qx
