// The buck's loop data, loop gain and junction temperature against values worked out by hand
// (an independent calculation of the same formulas; the numbers are quoted to the digits shown).

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"
#include "topologies/buck/buck_dialogue.hpp"
#include "topologies/buck/buck_equations.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

part chosen_part(double value, double esr = 0) {
  part p;
  p.value = value;
  if (esr > 0) p.add_rating("ESR", esr, "Ohm");
  return p;
}

// 12 to 15 V in, 5 V at 1 A, Schottky, standard inductor; the chosen parts are 470 uF with
// 0.1 Ohm ESR and 220 uH.
void continuous_design(buck_dialogue& d) {
  buck::design& m = d.model;
  m.req.common.vinmin = 12;
  m.req.common.vinmax = 15;
  m.req.vout = 5;
  m.req.ilmax = 1;
  m.req.diode = rectifier_kind::schottky;
  m.req.common.tamax = 25;
  m.lim.option_gain = 51;
  m.inductor.duty_cycle = 5.5 / 14.4;
  m.inductor.inductance = 50.0 / 234000;
  m.inductor.ripple_current = 0.3;
  m.lim.esr_max = 0.127;
  m.chosen.cout = chosen_part(470e-6, 0.1);
  m.chosen.inductor = chosen_part(220e-6);
}

// The same input at 0.2 A with a typed ripple of 0.5 A: discontinuous, L limit 102.564 uH;
// the chosen parts are 680 uF with 0.03 Ohm ESR and 100 uH.
void discontinuous_design(buck_dialogue& d) {
  buck::design& m = d.model;
  m.req.common.vinmin = 12;
  m.req.common.vinmax = 15;
  m.req.vout = 5;
  m.req.ilmax = 0.2;
  m.req.diode = rectifier_kind::schottky;
  m.req.common.tamax = 25;
  m.lim.option_gain = 51;
  m.inductor.duty_cycle = 5.5 / 14.4;
  m.inductor.inductance = 20.0 / 195000;
  m.inductor.ripple_current = 0.5;  // the peak after the switch-current check
  m.lim.esr_max = 0.0317;
  m.chosen.cout = chosen_part(680e-6, 0.03);
  m.chosen.inductor = chosen_part(100e-6);
}

TEST(BuckLoop, ContinuousDesign) {
  ScriptedConsole c;
  buck_dialogue d;
  continuous_design(d);
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode,
            conduction_mode::continuous);  // 220u × 52000 / 5 = 2.29 > (1 - 0.382) / 2
  // F = exp((0.55 - 0.381944) × -2.302) = 0.6791835; Kl = 51 × 15 × 1.235 × F / (0.8 × 5)
  EXPECT_NEAR(d.model.loop.ccm_factor, 0.6791835, 1e-7);
  EXPECT_NEAR(d.model.loop.model.dc_gain, 160.418906, 1e-5);
  EXPECT_NEAR(d.model.loop.model.esr_zero, 1 / (470e-6 * 0.1), 1e-9);
  EXPECT_NEAR(d.model.loop.dcm_duty_cycle, 0.860663, 1e-6);
  EXPECT_EQ(d.model.loop.dcm_factor, 1.0);
  // G(1000) = 177.8172 - 11.5374j, G(10000) = -17.0671 - 7.8434j
  complex_value g1 = d.loop_gain(1000);
  EXPECT_NEAR(g1.re, 177.817236, 1e-5);
  EXPECT_NEAR(g1.im, -11.537402, 1e-5);
  complex_value g2 = d.loop_gain(10000);
  EXPECT_NEAR(g2.re, -17.067062, 1e-5);
  EXPECT_NEAR(g2.im, -7.843369, 1e-5);
  // Crossover 63798.69 rad/s (bisected to 0.001 rad/s) = 10153.88 Hz, margin 38.254 degrees.
  EXPECT_NEAR(d.model.results.stability.crossover_frequency, 10153.8766, 0.001);
  EXPECT_NEAR(d.model.results.stability.phase_margin, 38.25382, 1e-4);
}

TEST(BuckLoop, DiscontinuousDesign) {
  ScriptedConsole c;
  buck_dialogue d;
  discontinuous_design(d);
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode,
            conduction_mode::discontinuous);  // 100u × 52000 / 25 = 0.208 < 0.309
  // Dd = 0.266667, F2 = 0.891277, Kl = 210.51406 (with the 102.564 uH limit)
  EXPECT_NEAR(d.model.loop.dcm_duty_cycle, 0.2666667, 1e-7);
  EXPECT_NEAR(d.model.loop.dcm_factor, 0.8912770, 1e-7);
  EXPECT_NEAR(d.model.loop.model.dc_gain, 210.514060, 1e-5);
  EXPECT_NEAR(d.model.loop.model.conversion_ratio, 1.0 / 3, 1e-12);
  complex_value g1 = d.loop_gain(1000);
  EXPECT_NEAR(g1.re, 4.753349, 1e-5);
  EXPECT_NEAR(g1.im, -30.262143, 1e-5);
  complex_value g2 = d.loop_gain(10000);
  EXPECT_NEAR(g2.re, 0.345613, 1e-5);
  EXPECT_NEAR(g2.im, -3.122511, 1e-5);
  EXPECT_NEAR(d.model.results.stability.crossover_frequency, 5705.1933, 0.001);
  EXPECT_NEAR(d.model.results.stability.phase_margin, 105.58798, 1e-4);
}

TEST(BuckLoop, PartWithoutEsrRatingIsTakenAtTheLimit) {
  ScriptedConsole c;
  buck_dialogue d;
  continuous_design(d);
  d.model.chosen.cout.clear_catalogue_data();
  d.check_stability();
  EXPECT_NEAR(d.model.loop.model.esr_zero, 1 / (470e-6 * 0.127), 1e-9);
}

TEST(BuckLoop, ALargerInductorTurnsADiscontinuousDesignContinuous) {
  ScriptedConsole c;
  buck_dialogue d;
  discontinuous_design(d);
  d.model.chosen.inductor.value = 330e-6;  // 330u × 52000 / 25 = 0.686 > 0.309
  d.check_stability();
  EXPECT_EQ(d.model.loop.model.mode, conduction_mode::continuous);
}

TEST(BuckLoop, OutputCapacitorEditedToZeroGivesNoResults) {
  // Without Cout the ESR zero goes to infinity and the loop keeps its gain to the switching
  // frequency.
  ScriptedConsole c("x");
  buck_dialogue d;
  continuous_design(d);
  d.model.chosen.cout.value = 0;
  d.check_stability();
  EXPECT_EQ(d.circuit_results->size(), 0u);
  EXPECT_EQ(c.row(1),
            "This supply has a unity gain > switching speed!...  Press any key to continue");
}

struct thermal_case {
  const char* keys;
  conduction_mode mode;
  double junction;
  const char* part;
};

TEST(BuckThermal, JunctionTemperatureAndRegulatorPart) {
  // Continuous: Dmin = 5.5 / 11.4 = 0.48246, Ipk 1.15, Iv 0.85, Psw = 27.897 mW (Schottky),
  // Pq = 7 × (0.007 × Dmin + 0.007) = 72.640 mW; the iteration settles at 63.83 C with
  // θJA 60 (T, no heat sink) and at 46.30 C with θJA 35 (K). Discontinuous: no switching loss,
  // 34.09 C at θJA 60.
  const thermal_case cases[] = {
      {"t n", conduction_mode::continuous, 63.834787, "QX4401T-5.0"},
      {"k n", conduction_mode::continuous, 46.304864, "QX3401K-5.0"},
      {"t n", conduction_mode::discontinuous, 34.088074, "QX4401T-5.0"},
  };
  for (const auto& t : cases) {
    ScriptedConsole c(t.keys);
    buck_dialogue d;
    if (t.mode == conduction_mode::continuous) {
      continuous_design(d);
    } else {
      discontinuous_design(d);
    }
    d.model.loop.model.mode = t.mode;
    d.check_thermal();
    EXPECT_NEAR(d.model.results.thermal.junction_temp, t.junction, 1e-5) << t.keys;
    EXPECT_NEAR(d.circuit_results->get_real("Junction Temp"), t.junction, 1e-5);
    ASSERT_TRUE(d.regulator_entry);
    EXPECT_EQ(d.regulator_entry->source_list.at(0).part_number, t.part);
    EXPECT_EQ(d.regulator_entry->source_list.at(0).maker, "QVX");
  }
}

TEST(BuckThermal, SwitchResistanceFloorBelowNineteenAndAHalfDegrees) {
  buck::loss_model losses{1, 0.5, 0, 0};
  // At 0 C: (0 - 27) × 0.006 + 0.2 = 0.038 < 0.155, the floor holds.
  double vsat0 = 0.776 + 27 * 0.00167;
  EXPECT_NEAR(buck::regulator_dissipation(losses, 0), 0.155 * 0.5 + vsat0 * 0.5, 1e-12);
  // At 40 C: 0.278 Ohm.
  double vsat40 = 0.776 - 13 * 0.00167;
  EXPECT_NEAR(buck::regulator_dissipation(losses, 40), 0.278 * 0.5 + vsat40 * 0.5, 1e-12);
}

}  // namespace
}  // namespace qx
