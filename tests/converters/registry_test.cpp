// The converters' descriptors: one for each kind, in the order of the kinds; a design made
// without the dialogue goes through its descriptor to the same design file it came from, and to
// a report whose simulation input carries the controller as the converter's own rules take it.

#include "converters/registry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "topologies/boost/boost_equations.hpp"
#include "topologies/boost/boost_run.hpp"
#include "topologies/buck/buck_equations.hpp"
#include "topologies/buck/buck_run.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"
#include "topologies/buckboost/buckboost_run.hpp"
#include "topologies/flyback/flyback_equations.hpp"
#include "topologies/flyback/flyback_run.hpp"

namespace qx {
namespace {

catalogue_files shipped() {
  const char* source = std::getenv("QX_SOURCE_DIR");
  return catalogue_files((std::filesystem::path(source ? source : ".") / "data").string());
}

TEST(ConverterRegistry, EachKindHasItsOwnDescriptorAndNames) {
  std::set<std::string_view> names, keywords;
  std::set<char> keys;
  for (const converter_identity& identity : converter_identities()) {
    const converter_descriptor& d = descriptor_of(identity.kind);
    EXPECT_EQ(&d.identity, &identity);
    EXPECT_EQ(converter_named(identity.name), identity.kind);
    EXPECT_EQ(converter_of_keyword(identity.keyword), identity.kind);
    EXPECT_EQ(converter_of_menu_key(identity.menu_key), identity.kind);
    names.insert(identity.name);
    keywords.insert(identity.keyword);
    keys.insert(identity.menu_key);
  }
  EXPECT_EQ(names.size(), converter_kind_count);
  EXPECT_EQ(keywords.size(), converter_kind_count);
  EXPECT_EQ(keys.size(), converter_kind_count);
  EXPECT_FALSE(converter_named("BUCK"));
  EXPECT_FALSE(converter_of_keyword("buck"));
  EXPECT_FALSE(converter_of_menu_key('5'));
  EXPECT_EQ(part_list_title(converter_kind::buckboost, 1), "BUCK BOOST CONVERTER");
  EXPECT_EQ(part_list_title(converter_kind::flyback, 2), "2 OUTPUT FLYBACK CONVERTER");
}

// A finished design of each converter, and the controller its rules take.
struct converter_case {
  const char* name;
  design_model (*design)();
  double switch_drop;
  double slope_compensation;  // A/s, step-up chip only
  double minimum_on_time;     // s, step-up chip only
};

design_model buck_design() {
  buck::requirements r;
  r.common = {12, 15, 30, -10};
  r.vout = 5;
  r.ilmax = 0.8;
  buck::run_result run = buck::run_design(r, {}, shipped());
  EXPECT_TRUE(run.run.designed());
  return run.model;
}

design_model boost_design() {
  boost::requirements r;
  r.common = {5, 6, 25, 0};
  r.vout = 12;
  r.ilmax = 0.5;
  r.ilmin = 0.05;
  boost::run_result run = boost::run_design(r, {}, shipped());
  EXPECT_TRUE(run.run.designed());
  return run.model;
}

design_model buckboost_design() {
  buckboost::requirements r;
  r.common = {10, 15, 25, 0};
  r.vout = -5;
  r.ilmax = 0.4;
  buckboost::run_result run = buckboost::run_design(r, {}, shipped());
  EXPECT_TRUE(run.run.designed());
  return run.model;
}

design_model flyback_design() {
  flyback::requirements r;
  r.common = {18, 36, 25, 0};
  r.output_count = 2;
  r.outputs[0] = {12, 0.3, 0.03, 0, rectifier_kind::schottky};
  r.outputs[1] = {-12, 0.2, 0.02, 0, rectifier_kind::schottky};
  flyback::answers a;
  a.transformer.choice = flyback::transformer_choice::discontinuous;
  flyback::run_result run = flyback::run_design(r, a, shipped());
  EXPECT_TRUE(run.run.designed());
  return run.model;
}

void PrintTo(const converter_case& c, std::ostream* os) {
  *os << c.name;
}

class EveryConverter : public ::testing::TestWithParam<converter_case> {};

TEST_P(EveryConverter, DesignFileGoesBackThroughItsDescriptor) {
  const design_model model = GetParam().design();
  const converter_descriptor& d = descriptor_of(model);
  record_writer out;
  d.write_file(out, model);
  record_reader in("design.dsn", out.contents());
  EXPECT_EQ(in.text_line(name_length), d.identity.keyword);
  const int outputs = d.identity.most_outputs > 1 ? static_cast<int>(in.integer()) : 1;
  EXPECT_EQ(outputs, d.outputs(model));
  const design_model back = d.read_file(in, outputs);
  EXPECT_EQ(kind_of(back), d.identity.kind);
  record_writer again;
  descriptor_of(back).write_file(again, back);
  EXPECT_EQ(again.contents(), out.contents());
}

TEST_P(EveryConverter, ReportHeadingAndTheControllerOfItsRules) {
  const design_model model = GetParam().design();
  const converter_descriptor& d = descriptor_of(model);
  const design_report heading = report_heading(model);
  const design_report report = d.report(model, nullptr);
  EXPECT_EQ(report.converter, d.identity.kind);
  EXPECT_EQ(heading.title, report.title);
  EXPECT_EQ(heading.outputs, report.outputs);
  ASSERT_EQ(heading.requirements.size(), report.requirements.size());
  for (std::size_t i = 0; i < heading.requirements.size(); ++i)
    EXPECT_EQ(heading.requirements[i].name, report.requirements[i].name);
  const simulation::converter_circuit& c = report.simulation_in.circuit;
  EXPECT_EQ(c.kind, d.identity.kind);
  EXPECT_EQ(c.chip.switch_drop, GetParam().switch_drop);
  if (uses_step_down_chip(d.identity.kind)) {
    // K of the loop: 51 for the 5 V part.
    EXPECT_EQ(c.step_down.amplifier_gain, 51);
  } else {
    EXPECT_EQ(c.step_up.slope_compensation, GetParam().slope_compensation);
    EXPECT_EQ(c.step_up.minimum_on_time, GetParam().minimum_on_time);
    EXPECT_GT(c.step_up.compensation_resistor, 0);
    EXPECT_GT(c.step_up.compensation_capacitor, 0);
  }
  EXPECT_EQ(report.simulation_in.problem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Registry, EveryConverter,
    ::testing::Values(converter_case{"buck", buck_design, switch_drop, 0, 0},
                      // The chip's ramp: half the slope ratio's constant (494000 A/s, 480000 A/s).
                      converter_case{"boost", boost_design, switch_drop, 247000,
                                     boost::minimum_on_time},
                      converter_case{"buckboost", buckboost_design, switch_drop, 0, 0},
                      converter_case{"flyback", flyback_design, flyback::switch_drop, 240000,
                                     flyback::burst_pulse_length}),
    [](const ::testing::TestParamInfo<converter_case>& info) { return info.param.name; });

}  // namespace
}  // namespace qx
