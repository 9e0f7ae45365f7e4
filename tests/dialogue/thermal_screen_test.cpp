#include "rules/thermal.hpp"

#include <gtest/gtest.h>

#include "dialogue/design.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

using test::ScriptedConsole;

class plain_design : public design {
 public:
  void load_design(record_reader&) override {}
  void save_design(record_writer&) const override {}
  void edit_input_list() override {}
  bool check_inputs() override { return true; }
  bool design_magnetics() override { return true; }
  bool check_switch_current() override { return true; }
  void compute_limits() override {}
  void select_components() override {}
  void print_part_list() override {}
  complex_value loop_gain(double) const override { return {}; }
  void check_stability() override {}
  void check_thermal() override {}
  void after_component_edit() override {}
  design_report model_report() const override { return {}; }
  design_model current_model() const override { return {}; }
  void take_model(design_model) override {}
  const common_requirements& common() const override { return requirements; }
  design_results& results() override { return kept; }
  // The common verdict on the junction temperature the results hold.
  void judge_thermal() { show_thermal_verdict(kept.thermal.junction_temp, true); }

  common_requirements requirements;
  design_results kept;

 protected:
  void start_input_pass() override {}
  void draw_schematic(schematic_canvas&) const override {}
};

TEST(AskPackage, WithoutHeatSink) {
  ScriptedConsole k("k n");
  plain_design d;
  d.ask_package();
  EXPECT_EQ(d.kept.thermal.package_kind, package_k);
  EXPECT_DOUBLE_EQ(d.kept.thermal.theta_ja, 35);  // 1.5 + 33.5
  ScriptedConsole t("x T n");
  d.ask_package();
  EXPECT_EQ(d.kept.thermal.package_kind, package_t);
  EXPECT_DOUBLE_EQ(d.kept.thermal.theta_ja, 60);  // 2 + 58
  EXPECT_EQ(d.circuit_results->size(), 0u);
}

TEST(AskPackage, HeatSinkInParallelWithThePackage) {
  ScriptedConsole c("k y 5 <Enter>");
  plain_design d;
  d.ask_package();
  // θCA = 1 / (1 / 6.5 + 1 / 67) = 5.925; θJA = 1.5 + θCA = 7.425
  EXPECT_NEAR(d.kept.thermal.theta_ja, 1.5 + 1 / (1 / 6.5 + 1 / 67.0), 1e-12);
  EXPECT_NEAR(d.kept.thermal.theta_ja, 7.43, 0.005);
  ASSERT_NE(d.circuit_results->find_entry("Sink to ambient"), nullptr);
  EXPECT_DOUBLE_EQ(d.circuit_results->get_real("Sink to ambient"), 5);
}

TEST(AskPackage, MilitaryRangeUsesKWithoutAsking) {
  ScriptedConsole c("n");
  plain_design d;
  d.requirements.tamin = -50;
  d.ask_package();
  EXPECT_EQ(d.kept.thermal.package_kind, package_k);
  EXPECT_EQ(c.terminal().keys_read(), 1u);
  EXPECT_EQ(c.row(1), "Will heatsink be used? (Y/N)");
}

TEST(AskPackage, HeatSinkResistanceMustBeAboveZero) {
  ScriptedConsole c("t y 0 <Enter> x - 1 . 5 <Enter> x 2 <Enter>");
  plain_design d;
  d.ask_package();
  EXPECT_NEAR(d.kept.thermal.theta_ja, 2 + 1 / (1 / 3.5 + 1 / 116.0), 1e-12);
  EXPECT_EQ(c.terminal().keys_read(),
            test::keys("t y 0 <Enter> x - 1 . 5 <Enter> x 2 <Enter>").size());
}

TEST(ThermalVerdict, WithinTheLimitShowsTheBoxOnly) {
  ScriptedConsole c;
  plain_design d;
  d.kept.thermal.package_kind = package_k;
  d.kept.thermal.junction_temp = 140;
  d.kept.thermal.theta_ja = 35;
  d.requirements.tamax = 25;
  d.judge_thermal();
  EXPECT_EQ(c.terminal().keys_read(), 0u);
  // The lines fill the box's interior, columns 13 to 66, exactly.
  EXPECT_EQ(c.row(11),
            std::string(11, ' ') + "║" + std::string(28, ' ') + "Junction Temp 140.00 C    ║");
  EXPECT_EQ(c.row(12),
            std::string(11, ' ') + "║   Junction to ambient thermal resistance  35.00 C/W  ║");
  EXPECT_DOUBLE_EQ(d.circuit_results->get_real("Junction Temp"), 140);
  EXPECT_DOUBLE_EQ(d.circuit_results->get_real("Junction to ambient"), 35);
}

TEST(ThermalVerdict, TPackageAboveItsLimitNeedsAHeatSink) {
  ScriptedConsole c("x");
  plain_design d;
  d.kept.thermal.package_kind = package_t;
  d.kept.thermal.junction_temp = 140;
  d.kept.thermal.theta_ja = 60;
  d.requirements.tamax = 25;
  d.judge_thermal();
  EXPECT_EQ(c.row(1), "Tjmax (125) exceeded, TSD is at appr. 160 C...  Press any key to continue");
  // P = 115 / 60; x = 100 / P = 52.17; R = (x × 123.5 - 420) / (120 - x) = 88.81
  double p = 115.0 / 60;
  double x = 100 / p;
  double r = (x * 123.5 - 420) / (120 - x);
  EXPECT_NEAR(d.circuit_results->get_real("Sink to ambient"), r, 1e-9);
  EXPECT_NE(c.row(14).find("║ to ambient of no more than  88.81 C/W"), std::string::npos)
      << c.row(14);
  EXPECT_NE(c.row(11).find("║ To ensure that the switching regulator does not"), std::string::npos);
  EXPECT_DOUBLE_EQ(d.kept.thermal.junction_temp, 125);
  EXPECT_DOUBLE_EQ(d.circuit_results->get_real("Junction Temp"), 125);
}

TEST(ThermalVerdict, RequiredHeatSinkOfTheWorkedExample) {
  // K package, Tamax 25, Tj 200, θJA 35: P = 5, x = 25, R = (25 × 73.5 - 245) / (70 - 25)
  EXPECT_NEAR(required_heat_sink(package_k, 25, 5), (25 * 73.5 - 245) / 45, 1e-12);
  EXPECT_NEAR(required_heat_sink(package_k, 25, 5), 35.39, 0.005);
  ScriptedConsole c("x");
  plain_design d;
  d.kept.thermal.junction_temp = 200;
  d.kept.thermal.theta_ja = 35;
  d.requirements.tamax = 25;
  d.judge_thermal();
  EXPECT_EQ(c.row(1), "Tjmax (150) exceeded, TSD is at appr. 160 C...  Press any key to continue");
  EXPECT_NEAR(d.circuit_results->get_real("Sink to ambient"), 35.39, 0.005);
}

TEST(ThermalVerdict, NoHeatSinkCanHelp) {
  // x > k1: R comes out negative. x = k1 exactly would divide by zero: the same verdict.
  // Tamax 10, Tj 170, θJA 80: P = 2 and x = 140 / 2 = 70 = k1 exactly.
  const struct { double tj, theta_ja, tamax; } cases[] = {{151, 1, 25}, {170, 80, 10}};
  for (const auto& k : cases) {
    ScriptedConsole c("x");
    plain_design d;
    d.kept.thermal.junction_temp = k.tj;
    d.kept.thermal.theta_ja = k.theta_ja;
    d.requirements.tamax = k.tamax;
    d.kept.reported.add("Junction Temp", 99, "C");
    d.judge_thermal();
    EXPECT_EQ(c.row(1),
              "Even with an infinite heat sink, Tjmax is violated...  Press any key to continue");
    EXPECT_DOUBLE_EQ(d.kept.thermal.junction_temp, 150);
    EXPECT_DOUBLE_EQ(d.circuit_results->get_real("Junction Temp"), 99);  // left as it was
  }
  EXPECT_EQ(required_heat_sink(package_k, 10, 2), 0);  // x = k1
}

TEST(JunctionTemperature, SettlesOrReportsRunaway) {
  // P(Tj) = 1 W + 0.01 W/C × Tj at θJA 35 settles where Tj = 25 + 35 (1 + 0.01 Tj): 92.3 C.
  auto settled = settle_junction_temperature(
      25, 35, [](double tj) { return 1 + 0.01 * tj; }, [](double d) { return d > 0.25; });
  EXPECT_TRUE(settled.settled);
  EXPECT_NEAR(settled.temperature, 60 / 0.65, 1.0);
  // 0.05 W/C at 35 C/W is a loop gain of 1.75: it never settles.
  ScriptedConsole c("x");
  auto runaway = settle_junction_temperature(
      25, 35, [](double tj) { return 1 + 0.05 * tj; }, [](double d) { return d > 0.25; });
  EXPECT_FALSE(runaway.settled);
  if (!runaway.settled) show_message(thermal_runaway_finding().text);
  EXPECT_EQ(c.row(1), std::string("Junction temperature does not settle (thermal runaway)...  "
                                  "Press any key to continue")
                          .substr(0, 80));
}

}  // namespace
}  // namespace qx
