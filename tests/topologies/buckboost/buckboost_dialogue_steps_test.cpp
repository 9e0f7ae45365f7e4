// The buck-boost design in process: its input entries, the steps of the input cycle, the divider
// after component edits, the design-file fields, and the loop data, loop gain and junction
// temperature against values worked out by hand (an independent calculation of the same
// formulas; the numbers are quoted to the digits shown).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/console_fixture.hpp"
#include "topologies/buckboost/buckboost_dialogue.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

part chosen_part(double value, double esr = 0) {
  part p;
  p.value = value;
  if (esr > 0) p.add_rating("ESR", esr, "Ohm");
  return p;
}

void common_inputs(buckboost_dialogue& d, double ilmax) {
  d.model.req.common.vinmin = 12;
  d.model.req.common.vinmax = 20;
  d.model.req.vout = -5;
  d.model.req.ilmax = ilmax;
  d.model.req.diode = rectifier_kind::schottky;
  d.model.req.common.tamax = 25;
  d.model.lim.option_gain = 51;
  d.model.inductor.inductance = 1e-4;
}

// 12 to 20 V in, -5 V at 0.5 A, Schottky: continuous, D = 5.5 / 16.4, L limit 100 uH,
// ESRmax 38.37 mOhm; the chosen parts are 2200 uF with 0.03 Ohm ESR and 100 uH.
void continuous_design(buckboost_dialogue& d) {
  common_inputs(d, 0.5);
  d.model.inductor.duty_cycle = 5.5 / 16.4;
  d.model.lim.esr_max = 0.03836642813;
  d.model.chosen.cout = chosen_part(2.2e-3, 0.03);
  d.model.chosen.inductor = chosen_part(100e-6);
}

// The same at 0.1 A: discontinuous, D = sqrt(5.72) / 10.9 = 0.2194176, L ceiling 100 uH,
// ESRmax 53.18 mOhm; the chosen parts are 1000 uF with 0.04 Ohm ESR and 68 uH.
void discontinuous_design(buckboost_dialogue& d) {
  common_inputs(d, 0.1);
  d.model.inductor.duty_cycle = std::sqrt(5.72) / 10.9;
  d.model.lim.esr_max = 0.05318417833;
  d.model.chosen.cout = chosen_part(1e-3, 0.04);
  d.model.chosen.inductor = chosen_part(68e-6);
}

TEST(BuckBoostDesign, InputEntries) {
  ScriptedConsole c;
  buckboost_dialogue d;
  const std::vector<std::string> names = {"Vinmin", "Vinmax", "Tamax", "Tamin",
                                          "Vout",   "Ilmax",  "Diode"};
  ASSERT_EQ(d.input_list->size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(d.input_list->at(i).name, names[i]);
  const param_entry* vout = d.input_list->find_entry("Vout");
  ASSERT_NE(vout->real(), nullptr);
  EXPECT_EQ(vout->real()->check, appfunction::af_neg);
  EXPECT_EQ(vout->real()->value, 0);
  EXPECT_EQ(vout->description, "Nominal output voltage");
  EXPECT_EQ(d.input_list->find_entry("Ilmax")->real()->check, appfunction::af_pos);
  const param_entry* diode = d.input_list->find_entry("Diode");
  ASSERT_NE(diode->choice(), nullptr);
  EXPECT_EQ(diode->choice()->current, 'S');
  EXPECT_EQ(diode->description, "Rectifier diode type (Schottky or Fast)");
}

TEST(BuckBoostDesign, OutputOptionFromTheNegativeVoltage) {
  struct option_case {
    double vout;
    int option;
  };
  const option_case cases[] = {{-5, option_5v},    {-12, option_12v},          {-15, option_15v},
                               {-3.3, option_adj}, {-5.0000000001, option_5v}, {-5.001, option_adj},
                               {5, option_adj}};
  for (const auto& t : cases) {
    ScriptedConsole c("<End>");
    buckboost_dialogue d;
    d.input_list->set_real("Vout", t.vout);
    d.edit_input_list();
    EXPECT_EQ(buckboost::output_option(d.model.req), t.option) << t.vout;
    EXPECT_EQ(d.model.req.vout, t.vout);
  }
}

TEST(BuckBoostDesign, DiodeChoiceSetsTheDrop) {
  ScriptedConsole c("<End> <End>");
  buckboost_dialogue d;
  d.edit_input_list();
  EXPECT_FALSE(d.model.req.diode == rectifier_kind::fast);
  EXPECT_EQ(buckboost::diode_drop(d.model.req), 0.5);
  d.input_list->find_entry("Diode")->choice()->current = 'F';
  d.edit_input_list();
  EXPECT_TRUE(d.model.req.diode == rectifier_kind::fast);
  EXPECT_EQ(buckboost::diode_drop(d.model.req), 0.8);
}

TEST(BuckBoostSwitch, ExactlyTheLimitPasses) {
  // Discontinuous at -5 V with 100 uH: sqrt(2 × 0.8788 × 5 / (52000 × 100u)) = sqrt(1.69) is
  // 1.3 to the last bit; four steps of the last bit more load give 1.3000000000000003.
  {
    ScriptedConsole c;
    buckboost_dialogue d;
    d.model.req.vout = -5;
    d.model.req.ilmax = 0.8788;
    d.model.inductor.inductance = 1e-4;
    d.model.inductor.mode = conduction_mode::discontinuous;
    EXPECT_TRUE(d.check_switch_current());
    EXPECT_EQ(d.model.inductor.peak_current, 1.3);
    EXPECT_EQ(d.model.inductor.switch_limit, 1.3);
  }
  {
    ScriptedConsole c("x");
    buckboost_dialogue d;
    d.model.req.vout = -5;
    d.model.req.ilmax = 0.8788000000000004;
    d.model.inductor.inductance = 1e-4;
    d.model.inductor.mode = conduction_mode::discontinuous;
    EXPECT_FALSE(d.check_switch_current());
    EXPECT_GT(d.model.inductor.peak_current, 1.3);
    EXPECT_EQ(c.row(1), "Maximum switch current of 1.3A exceeded...  Press any key to continue");
  }
}

// The input cycle's steps after the checks, as edit_inputs runs them.
void run_steps(buckboost_dialogue& d) {
  ASSERT_TRUE(d.check_inputs());
  ASSERT_TRUE(d.design_magnetics());
  ASSERT_TRUE(d.check_switch_current());
  ASSERT_TRUE(d.check_operating_mode());
  d.compute_limits();
}

struct limit_row {
  std::string name;
  char relation;
  appfunction check;
};

std::vector<limit_row> limit_rows(const buckboost_dialogue& d) {
  std::vector<limit_row> rows;
  for (std::size_t i = 0; i < d.limit_list->size(); ++i) {
    const param_entry& e = d.limit_list->at(i);
    rows.push_back({e.name, e.relation, e.real() ? e.real()->check : appfunction::af_true});
  }
  return rows;
}

void expect_rows(const std::vector<limit_row>& got, const std::vector<limit_row>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << i;
    EXPECT_EQ(got[i].relation, want[i].relation) << want[i].name;
    EXPECT_EQ(got[i].check, want[i].check) << want[i].name;
  }
}

TEST(BuckBoostDesign, LimitColumnOrderMarksAndChecks) {
  using enum appfunction;
  {
    // -9 V (adjustable) at 0.4 A, fast diode: continuous; the divider comes before Cin.
    ScriptedConsole c;
    buckboost_dialogue d;
    d.model.req.common.vinmin = 12;
    d.model.req.common.vinmax = 20;
    d.model.req.vout = -9;
    d.model.req.ilmax = 0.4;
    d.model.req.diode = rectifier_kind::fast;
    run_steps(d);
    EXPECT_EQ(d.model.inductor.mode, conduction_mode::continuous);
    expect_rows(limit_rows(d), {{"L", '>', af_pos},
                                {"ESRmax", '<', af_pos},
                                {"ESRmin", '>', af_false},
                                {"Cout", '>', af_pos},
                                {"Vripple", '=', af_false},
                                {"R2", '=', af_pos},
                                {"R1", '=', af_false},
                                {"Cin", '>', af_pos}});
    // R1 = (9 / 1.235 - 1) × 2000; Cin 100 uF; the circuit results hold the ripple and the window.
    EXPECT_NEAR(d.limit_list->get_real("R1"), 12574.8987854, 1e-6);
    EXPECT_EQ(d.limit_list->get_real("R2"), 2000);
    EXPECT_EQ(d.limit_list->get_real("Cin"), 0.0001);
    EXPECT_EQ(d.model.lim.option_gain, 51);
    ASSERT_EQ(d.circuit_results->size(), 3u);
    EXPECT_EQ(d.circuit_results->at(0).name, "Vripple");
    EXPECT_EQ(d.circuit_results->at(1).name, "ESRmax");
    EXPECT_EQ(d.circuit_results->at(2).name, "ESRmin");
    EXPECT_EQ(d.circuit_results->at(1).real()->unit, "Ohms");
    EXPECT_EQ(d.limit_list->find_entry("ESRmax")->real()->unit, "Ohm");
    // Peak 1.215319 A and capacitor current 1.255824 A (see the hand calculation of the
    // complete dialogue).
    EXPECT_NEAR(d.model.inductor.peak_current, 1.215318646, 1e-9);
    EXPECT_NEAR(d.model.lim.cap_ripple_current, 1.255824035, 1e-9);
  }
  {
    // -12 V at 0.1 A, Schottky: discontinuous; the ripple may be set, L is a ceiling, no divider.
    ScriptedConsole c;
    buckboost_dialogue d;
    d.model.req.common.vinmin = 12;
    d.model.req.common.vinmax = 20;
    d.model.req.vout = -12;
    d.model.req.ilmax = 0.1;
    d.model.req.diode = rectifier_kind::schottky;
    run_steps(d);
    EXPECT_EQ(d.model.inductor.mode, conduction_mode::discontinuous);
    expect_rows(limit_rows(d), {{"L", '<', af_pos},
                                {"ESRmax", '<', af_pos},
                                {"ESRmin", '>', af_false},
                                {"Cout", '>', af_pos},
                                {"Vripple", '=', af_pos},
                                {"Cin", '>', af_pos}});
    EXPECT_EQ(d.model.lim.option_gain, 74);
    // The discontinuous duty cycle is kept: sqrt(2 × 100u × 0.1 × 12.5 × 52000) / 10.9.
    EXPECT_NEAR(d.model.inductor.duty_cycle, std::sqrt(13.0) / 10.9, 1e-12);
  }
}

TEST(BuckBoostDesign, EachStepRecomputesFromEmptyLists) {
  // A second pass of the input cycle starts from fresh lists: no limit twice.
  ScriptedConsole c("<End> <End>");
  buckboost_dialogue d;
  for (auto [name, value] : std::vector<std::pair<const char*, double>>{
           {"Vinmin", 12}, {"Vinmax", 20}, {"Vout", -5}, {"Ilmax", 0.5}})
    d.input_list->set_real(name, value);
  d.edit_inputs();
  std::size_t first = d.limit_list->size();
  d.edit_inputs();
  EXPECT_EQ(d.limit_list->size(), first);
  EXPECT_EQ(first, 6u);
  EXPECT_TRUE(d.component_values->empty());
}

// A 1 % resistor from the catalogue.
part resistor(double value) {
  part p;
  p.value = value;
  p.add_rating("Tolerance", 1, "%");
  p.add_source("MAKERR", "R");
  p.origin = part_origin::catalogue;
  return p;
}

// The divider's two resistors chosen, and the component column as the selection shows it.
void choose_divider(buckboost_dialogue& d, double r1, double r2) {
  d.model.chosen.r1 = resistor(r1);
  d.model.chosen.r2 = resistor(r2);
  for (const component_record& record : component_records(d.model))
    d.component_values->add_record(record);
}

TEST(BuckBoostDesign, DividerFollowsTheEditedResistor) {
  ScriptedConsole c;
  // R2 changed to 10000 at -9 V: R1 = (9 / 1.235 - 1) × 10000 = 62874.49, positive, and it loses
  // its catalogue data.
  {
    buckboost_dialogue d;
    d.model.req.vout = -9;
    choose_divider(d, 12700, 10000);
    d.component_values->find_component("R2")->changed = true;
    d.after_component_edit();
    const component_entry* r1 = d.component_values->find_component("R1");
    EXPECT_NEAR(r1->real()->value, 62874.4939271, 1e-6);
    EXPECT_TRUE(d.model.chosen.r1.edited);
    EXPECT_TRUE(r1->property_list.empty());
    EXPECT_TRUE(r1->source_list.empty());
    EXPECT_EQ(d.model.lim.r1, 0);  // the limits are not touched
  }
  // R1 changed to 25149.8 and R2 follows: R1 / G = 4000; when both changed R2 wins.
  {
    buckboost_dialogue d;
    d.model.req.vout = -9;
    choose_divider(d, 25149.7975708502, 2000);
    d.component_values->find_component("R1")->changed = true;
    d.after_component_edit();
    EXPECT_NEAR(d.component_values->get_real("R2"), 4000, 1e-9);
    EXPECT_TRUE(d.component_values->find_component("R2")->source_list.empty());
    component_entry* r2 = d.component_values->find_component("R2");
    r2->real()->value = 1000;
    r2->changed = true;
    d.after_component_edit();
    EXPECT_NEAR(d.component_values->get_real("R1"), 6287.44939271, 1e-6);
  }
  // At -1.235 V the high leg is a short (G = 0): R1 cannot set R2, which keeps its value.
  {
    buckboost_dialogue d;
    d.model.req.vout = -1.235;
    choose_divider(d, 100, 2000);
    d.component_values->find_component("R1")->changed = true;
    d.after_component_edit();
    EXPECT_EQ(d.component_values->get_real("R2"), 2000);
    EXPECT_FALSE(d.model.chosen.r2.edited);
  }
  // A fixed option has no divider to reconcile (nor any in its column).
  {
    buckboost_dialogue d;
    d.model.req.vout = -5;
    d.model.chosen.r1 = resistor(100);
    d.model.chosen.r2 = resistor(2000);
    d.model.chosen.r2.type_value(2000);
    d.after_component_edit();
    EXPECT_EQ(d.model.chosen.r1.value, 100);
  }
}

TEST(BuckBoostFile, FieldsRoundTripIncludingReservedValues) {
  ScriptedConsole c;
  buckboost_dialogue d;
  d.model.req.common.vinmin = 12;
  d.model.req.common.vinmax = 20;
  d.model.req.vout = -9;
  d.model.req.ilmax = 0.4;
  d.model.req.diode = rectifier_kind::fast;
  d.model.req.common.tamax = 30;
  d.model.req.common.tamin = -10;
  run_steps(d);
  d.model.reserved[0] = 1.5;
  d.model.reserved[1] = -2.25;
  d.model.reserved[2] = 3e-9;
  d.model.reserved[3] = 4e12;
  d.model.reserved_flag = true;
  d.model.chosen.regulator.value = 9;
  d.model.chosen.regulator.add_source("QVX", "QX4401T-ADJ");
  record_writer out;
  d.save_design(out);

  record_reader in("round.dsn", out.contents());
  EXPECT_EQ(in.text_line(name_length), "BUCKBOOST");
  buckboost_dialogue back;
  back.load_design(in);
  // Every value is written with eleven significant digits: the round trip keeps those.
  auto same = [](double a, double b) { return std::fabs(a - b) <= std::fabs(b) * 1e-10; };
  EXPECT_EQ(back.model.req.common.vinmin, 12);
  EXPECT_EQ(back.model.req.common.vinmax, 20);
  EXPECT_TRUE(back.model.req.diode == rectifier_kind::fast);
  EXPECT_EQ(buckboost::output_option(back.model.req), option_adj);
  EXPECT_EQ(back.model.req.common.tamax, 30);
  EXPECT_EQ(back.model.req.common.tamin, -10);
  EXPECT_EQ(back.model.req.vout, -9);
  EXPECT_EQ(back.model.req.ilmax, 0.4);
  EXPECT_TRUE(same(back.model.lim.vripple, d.model.lim.vripple));
  EXPECT_TRUE(same(back.model.inductor.inductance, d.model.inductor.inductance));
  EXPECT_TRUE(same(back.model.lim.r1, d.model.lim.r1));
  EXPECT_EQ(back.model.lim.r2, 2000);
  EXPECT_TRUE(same(back.model.lim.cout_min, d.model.lim.cout_min));
  EXPECT_TRUE(same(back.model.lim.esr_max, d.model.lim.esr_max));
  EXPECT_TRUE(same(back.model.lim.esr_min, d.model.lim.esr_min));
  EXPECT_TRUE(same(back.model.inductor.peak_current, d.model.inductor.peak_current));
  EXPECT_TRUE(same(back.model.lim.cap_ripple_current, d.model.lim.cap_ripple_current));
  EXPECT_EQ(back.model.lim.option_gain, 51);
  EXPECT_EQ(back.model.inductor.switch_limit, 1.3);
  EXPECT_TRUE(same(back.model.inductor.duty_cycle, d.model.inductor.duty_cycle));
  EXPECT_EQ(back.model.loop.model.mode, conduction_mode::continuous);
  EXPECT_EQ(buckboost::diode_drop(back.model.req), 0.8);
  EXPECT_EQ(back.model.reserved[0], 1.5);
  EXPECT_EQ(back.model.reserved[1], -2.25);
  EXPECT_EQ(back.model.reserved[2], 3e-9);
  EXPECT_EQ(back.model.reserved[3], 4e12);
  EXPECT_TRUE(back.model.reserved_flag);
  EXPECT_EQ(back.model.lim.cin, 0.0001);  // from the limit column
  EXPECT_EQ(back.limit_list->size(), d.limit_list->size());
  ASSERT_TRUE(back.regulator_entry);
  EXPECT_EQ(back.regulator_entry->real()->value, 9);
  EXPECT_EQ(back.regulator_entry->source_list.at(0).part_number, "QX4401T-ADJ");
  // Saved again, the file is the same byte for byte.
  record_writer again;
  back.save_design(again);
  EXPECT_EQ(again.contents(), out.contents());
}

TEST(BuckBoostFile, NewDesignWritesReservedValuesAsZeroAndFalse) {
  ScriptedConsole c;
  buckboost_dialogue d;
  d.model.req.vout = -5;  // the "5.0" option
  record_writer out;
  d.save_design(out);
  const std::string& text = out.contents();
  // Lines: keyword, Vinmin, Vinmax, diode, option, Tamax, Tamin, Vout, Ilmax, Vripple, L,
  // reserved 1 (line 12), then no divider for "5.0": Cout, ESRmax, ESRmin, reserved 2 (line 16),
  // reserved 3 (17), peak, ripple current, K, switch limit, reserved 4 (22), D, reserved flag (24).
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_GT(lines.size(), 26u);
  EXPECT_EQ(lines[0], "BUCKBOOST");
  EXPECT_EQ(lines[3], "schottky");
  EXPECT_EQ(lines[4], "5.0");
  for (int line : {12, 16, 17, 22})
    EXPECT_EQ(lines[line - 1], " 0.0000000000E+00") << line;
  EXPECT_EQ(lines[23], "FALSE");
  EXPECT_EQ(lines[24], "FALSE");  // continuous, not yet decided
  EXPECT_EQ(lines[26], "Vinmin");
}

TEST(BuckBoostLoop, ContinuousDesign) {
  ScriptedConsole c;
  buckboost_dialogue d;
  continuous_design(d);
  d.check_stability();
  // D' = 5.5 / 16.4; with Lc 100 uH the valley is 0.2336 <= 0.5: continuous.
  EXPECT_EQ(d.model.loop.model.mode, conduction_mode::continuous);
  EXPECT_EQ(d.model.loop.model.load_resistance, 10);
  // F = exp((D - 0.55) × 2.3026) = 0.6100486; Kl = 1.235 × 51 × F / (0.8 × D × (1 - D))
  //   = 38.42336 / 0.1783165 = 215.48156
  EXPECT_NEAR(d.model.loop.ccm_factor, 0.6100486412, 1e-9);
  EXPECT_NEAR(d.model.loop.model.dc_gain, 215.4815642, 1e-6);
  // ω0 = (1 - D) / sqrt(100u × 2200u) = 1417.0048; ωr = (1 - D)² × 10 / (100u × D) = 131718.40;
  // ωz = 1 / (0.03 × 2200u) = 15151.515
  EXPECT_NEAR(d.model.loop.model.resonance, 1417.004761, 1e-5);
  EXPECT_NEAR(d.model.loop.model.rhp_zero, 131718.4035, 1e-3);
  EXPECT_NEAR(d.model.loop.model.esr_zero, 15151.51515, 1e-4);
  EXPECT_EQ(d.model.loop.model.amp_pole, 94247.7796077);
  // G(1000) = 429.75746 + 1.13244j; G(10000) = -4.84584 - 2.08619j
  complex_value g1 = d.loop_gain(1000);
  EXPECT_NEAR(g1.re, 429.7574618, 1e-5);
  EXPECT_NEAR(g1.im, 1.13243845, 1e-6);
  complex_value g2 = d.loop_gain(10000);
  EXPECT_NEAR(g2.re, -4.84584235, 1e-6);
  EXPECT_NEAR(g2.im, -2.086190476, 1e-6);
  // Crossover 31066.7 rad/s (bisected to 0.001 rad/s) = 4944.408 Hz, margin 32.570 degrees.
  EXPECT_NEAR(d.model.results.stability.crossover_frequency, 4944.407633, 0.001);
  EXPECT_NEAR(d.model.results.stability.phase_margin, 32.57037041, 1e-4);
  EXPECT_NEAR(d.circuit_results->get_real("Crossover Freq"),
              d.model.results.stability.crossover_frequency, 1e-9);
}

TEST(BuckBoostLoop, DiscontinuousDesign) {
  ScriptedConsole c;
  buckboost_dialogue d;
  discontinuous_design(d);
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode, conduction_mode::discontinuous);  // 68 uH: valley 0.3435 > 0.1
  EXPECT_EQ(d.model.loop.model.load_resistance, 50);
  // F2 = exp((D - 0.28) × 2.3026 × 3.75) = 0.5926723;
  // Kl = 1.235 × 51 × sqrt(50) × 18.9 × F2 / (sqrt(2 × 100u × 52000) × 0.8 × 5.5) = 351.58410
  EXPECT_NEAR(d.model.loop.dcm_factor, 0.5926723075, 1e-9);
  EXPECT_NEAR(d.model.loop.model.dc_gain, 351.5841024, 1e-6);
  // ωz2 = 1 / (0.04 × 1000u) = 25000; ωd = 2 / (50 × 1000u) = 40; the amplifier pole is lower.
  EXPECT_NEAR(d.model.loop.model.dcm_esr_zero, 25000, 1e-8);
  EXPECT_NEAR(d.model.loop.model.dcm_pole, 40, 1e-12);
  EXPECT_EQ(d.model.loop.model.amp_pole, 62831.8530718);
  // G(1000) = 0.899934 - 14.032756j; G(10000) = 0.336172 - 1.457567j
  complex_value g1 = d.loop_gain(1000);
  EXPECT_NEAR(g1.re, 0.8999336426, 1e-7);
  EXPECT_NEAR(g1.im, -14.03275611, 1e-7);
  complex_value g2 = d.loop_gain(10000);
  EXPECT_NEAR(g2.re, 0.3361717928, 1e-8);
  EXPECT_NEAR(g2.im, -1.457567209, 1e-8);
  EXPECT_NEAR(d.model.results.stability.crossover_frequency, 2583.946168, 0.001);
  EXPECT_NEAR(d.model.results.stability.phase_margin, 108.6534962, 1e-4);
}

TEST(BuckBoostLoop, PartWithoutEsrRatingIsTakenAtTheLimit) {
  ScriptedConsole c;
  buckboost_dialogue d;
  discontinuous_design(d);
  d.model.chosen.cout.clear_catalogue_data();
  d.check_stability();
  // ωz2 = 1 / (53.18 m × 1000u) = 18802.584; G(1000) = 1.085122 - 14.028299j
  EXPECT_NEAR(d.model.loop.model.dcm_esr_zero, 18802.58438, 1e-4);
  complex_value g1 = d.loop_gain(1000);
  EXPECT_NEAR(g1.re, 1.085122295, 1e-7);
  EXPECT_NEAR(g1.im, -14.02829877, 1e-7);
}

TEST(BuckBoostLoop, ChosenInductorAtTheEdgeCountsAsContinuous) {
  ScriptedConsole c;
  buckboost_dialogue d;
  continuous_design(d);
  // With 100 uH chosen the valley is ((1 - D') × 10.9 × D' / 5.2) / 2; a load of exactly that is
  // continuous, the next smaller load is not.
  double duty = buckboost::duty_cycle(12, -5, 0.5);
  d.model.req.ilmax = ((1 - duty) * buckboost::inductor_ripple(12, duty, 1e-4)) / 2;
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode, conduction_mode::continuous);
  d.model.req.ilmax = std::nextafter(d.model.req.ilmax, 0.0);
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode, conduction_mode::discontinuous);
}

TEST(BuckBoostLoop, ALargerInductorTurnsADiscontinuousDesignContinuous) {
  ScriptedConsole c;
  buckboost_dialogue d;
  discontinuous_design(d);
  // 470 uH: ΔI = 10.9 × D' / (470u × 52000) = 0.14957, valley 0.0497 <= 0.1.
  d.model.chosen.inductor.value = 470e-6;
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode, conduction_mode::continuous);
  EXPECT_EQ(d.model.loop.model.amp_pole, 94247.7796077);
}

TEST(BuckBoostLoop, ComponentsEditedToZeroGiveAMessageAndNoResults) {
  // No output capacitor (a design file edited by hand): the resonance and the ESR zero go to
  // infinity and the gain stays above 1 up to the switching frequency.
  {
    ScriptedConsole c("x");
    buckboost_dialogue d;
    continuous_design(d);
    d.model.chosen.cout.value = 0;
    d.check_stability();
    EXPECT_EQ(d.circuit_results->size(), 0u);
    EXPECT_EQ(c.row(1).substr(0, 47), "This supply has a unity gain > switching speed!");
  }
  // No inductor in discontinuous conduction: the gain is not a number.
  {
    ScriptedConsole c("x");
    buckboost_dialogue d;
    discontinuous_design(d);
    d.model.inductor.inductance = 0;
    d.check_stability();
    EXPECT_EQ(d.circuit_results->size(), 0u);
    EXPECT_EQ(c.row(1).substr(0, 40), "Loop gain cannot be computed with these ");
  }
}

struct thermal_case {
  const char* keys;
  conduction_mode mode;
  bool fast;
  double junction;
  const char* part;
};

TEST(BuckBoostThermal, JunctionTemperatureAndRegulatorPart) {
  // Continuous, Schottky: Iavg = 0.5 / (1 - D) = 0.752294, ΔI = 5.5 × (1 - D) / 5.2 = 0.702978,
  // Ipk 1.103783, Iv 0.400804; Psw = 17 × 0.002 × Ipk + 17 × 0.0008 × Iv = 42.980 mW;
  // Pq = 17 × (0.007 × D + 0.007) = 158.909 mW. With θJA 60 (T, no heat sink) the iteration
  // goes 25 -> 51.18 -> 52.14 -> 52.17 C and stops at 52.173 C.
  // The same with the fast diode (Vd 0.8: ΔI 0.741322, b 0.0015): Psw = 47.912 mW; with θJA 35
  // (K, no heat sink) 40.755 C.
  // Discontinuous (D 0.2194176): Ipk = 10.9 × D / (52000 × 100u) = 0.459933, Iavg 0.229967, no
  // switching loss, Pq = 145.111 mW: 36.197 C with θJA 60.
  const thermal_case cases[] = {
      {"t n", conduction_mode::continuous, false, 52.17302663, "QX4401T-5.0"},
      {"k n", conduction_mode::continuous, true, 40.75532861, "QX3401K-5.0"},
      {"t n", conduction_mode::discontinuous, false, 36.19700265, "QX4401T-5.0"},
  };
  for (const auto& t : cases) {
    ScriptedConsole c(t.keys);
    buckboost_dialogue d;
    if (t.mode == conduction_mode::continuous) {
      continuous_design(d);
    } else {
      discontinuous_design(d);
    }
    d.model.loop.model.mode = t.mode;
    d.model.req.diode = t.fast ? rectifier_kind::fast : rectifier_kind::schottky;
    d.check_thermal();
    EXPECT_NEAR(d.model.results.thermal.junction_temp, t.junction, 1e-6) << t.keys;
    EXPECT_NEAR(d.circuit_results->get_real("Junction Temp"), t.junction, 1e-6);
    ASSERT_TRUE(d.regulator_entry);
    // After the thermal step U1 carries the output voltage as it is, negative.
    ASSERT_NE(d.regulator_entry->real(), nullptr);
    EXPECT_EQ(d.regulator_entry->real()->value, -5);
    EXPECT_EQ(d.regulator_entry->source_list.at(0).part_number, t.part);
    EXPECT_EQ(d.regulator_entry->source_list.at(0).maker, "QVX");
  }
}

TEST(BuckBoostThermal, LossModel) {
  // Continuous, Schottky, as above: 17 × 0.002 × 1.103783 + 17 × 0.0008 × 0.400804.
  buckboost::loss_model losses = buckboost::regulator_losses(
      12, -5, 0.5, 0.5, rectifier_kind::schottky, conduction_mode::continuous, 1e-4, 5.5 / 16.4);
  EXPECT_NEAR(losses.average_current, 0.752293578, 1e-9);
  EXPECT_NEAR(losses.switching, 0.04297955424, 1e-11);
  EXPECT_NEAR(losses.quiescent, 0.1589085366, 1e-10);
  // At 0 C the switch resistance is held at 0.155 Ohm ((0 - 27) × 0.006 + 0.2 = 0.038).
  double d = 5.5 / 16.4;
  double i = 0.752293578;
  double vsat0 = 0.776 + 27 * 0.00167;
  EXPECT_NEAR(buckboost::regulator_dissipation(losses, 0),
              i * i * 0.155 * d + i * vsat0 * d + 0.04297955424 + 0.1589085366, 1e-9);
}

}  // namespace
}  // namespace qx
