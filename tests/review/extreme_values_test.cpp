// Every number of a design at 0, negative, tiny and 1e30: the review either names the obstacle or
// gives finite numbers and sentences without "nan" or "inf"; it never divides by zero.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "review/review.hpp"
#include "review/review_designs.hpp"

namespace qx::review {
namespace {

using namespace qx::review::test;

using field_setter = std::function<void(built_design&, double)>;

std::vector<std::pair<const char*, field_setter>> fields() {
  return {
      {"Vinmin", [](built_design& d, double v) { d.vinmin = v; }},
      {"Vinmax", [](built_design& d, double v) { d.vinmax = v; }},
      {"Vout", [](built_design& d, double v) { d.outputs[0].vout = v; }},
      {"Ilmax", [](built_design& d, double v) { d.outputs[0].ilmax = v; }},
      {"Ilmin", [](built_design& d, double v) { d.outputs[0].ilmin = v; }},
      {"Vd", [](built_design& d, double v) { d.outputs[0].diode.forward_drop = v; }},
      {"Cout", [](built_design& d, double v) { d.outputs[0].output_capacitor.capacitance = v; }},
      {"ESR", [](built_design& d, double v) { d.outputs[0].output_capacitor.esr = v; }},
      {"Cout rating",
       [](built_design& d, double v) { d.outputs[0].output_capacitor.voltage_rating = v; }},
      {"L", [](built_design& d, double v) { d.inductor.inductance = v; }},
      {"Lp", [](built_design& d, double v) { d.transformer.primary_inductance = v; }},
      {"N", [](built_design& d, double v) { d.outputs.back().turns_ratio = v; }},
      {"R1", [](built_design& d, double v) { d.divider.r1 = v; }},
      {"R2", [](built_design& d, double v) { d.divider.r2 = v; }},
      {"Tj",
       [](built_design& d, double v) {
         d.thermal = thermal_check{"T (TO-220)", std::nullopt, 60, v, true, 125, std::nullopt};
       }},
      {"theta JA",
       [](built_design& d, double v) {
         d.thermal = thermal_check{"K (TO-3)", 5.0, v, 100, true, 150, 3.0};
       }},
      {"ESR floor",
       [](built_design& d, double v) {
         d.outputs[0].output_capacitor.window = esr_window{v, 0.1};
       }},
      {"Rs",
       [](built_design& d, double v) {
         d.snubber = snubber_design{v, 1e-8};
       }},
      {"crossover", [](built_design& d, double v) { d.loop.crossover_frequency = v; }},
  };
}

void expect_finite(double x, const std::string& what) {
  EXPECT_TRUE(std::isfinite(x)) << what << " = " << x;
}

void check(const built_design& d, const std::string& what) {
  design_review r = review_design(d);
  if (!r.obstacle.empty()) return;
  expect_finite(r.point.regulated_voltage, what);
  expect_finite(r.point.divider_error, what);
  for (const corner_point& c : r.point.corners) {
    for (double x : {c.duty, c.diode_duty, c.inductor_ripple, c.switch_current.peak,
                     c.switch_current.rms, c.switch_current.average, c.inductor.peak,
                     c.inductor.rms, c.switch_voltage, c.input_capacitor.rms})
      expect_finite(x, what);
    for (const output_point& o : c.outputs)
      for (double x : {o.voltage, o.diode.peak, o.diode.rms, o.diode.average,
                       o.diode_reverse_voltage, o.capacitor.rms, o.ripple})
        expect_finite(x, what);
  }
  for (const part_stress& s : r.point.stresses)
    expect_finite(s.value, what + " " + s.part);
  for (const loss_estimate& e : r.losses.estimates)
    for (double x : {e.switch_conduction, e.switch_transitions, e.diode_loss, e.capacitor_esr_loss,
                     e.leakage_loss, e.divider_loss, e.regulator_loss, e.total, e.efficiency,
                     e.power_stage_efficiency})
      expect_finite(x, what);
  for (const efficiency_curve& curve : r.losses.curves)
    for (const loss_estimate& e : curve.points)
      for (double x : {e.output_power, e.total, e.efficiency, e.power_stage_efficiency})
        expect_finite(x, what);
  for (const part_specification& p : r.specifications) {
    EXPECT_EQ(p.text.find("nan"), std::string::npos) << what << ": " << p.text;
    EXPECT_EQ(p.text.find("inf"), std::string::npos) << what << ": " << p.text;
  }
  for (const finding& f : r.findings) {
    EXPECT_EQ(f.text.find("nan"), std::string::npos) << what << ": " << f.text;
    EXPECT_EQ(f.text.find("inf"), std::string::npos) << what << ": " << f.text;
  }
}

TEST(ReviewExtremes, EveryFieldAtEveryExtreme) {
  const double extremes[] = {0,           -1, 1e-30, 1e30, std::numeric_limits<double>::infinity(),
                             std::nan("")};
  const built_design designs[] = {buck_28_40_to_24v(), boost_8_10_to_12v(),
                                  buckboost_5_10_to_minus_12v(), flyback_24v_and_5v()};
  for (const built_design& base : designs) {
    for (const auto& [name, set] : fields()) {
      for (double value : extremes) {
        built_design d = base;
        set(d, value);
        check(d, std::string(name) + " = " + std::to_string(value));
      }
    }
  }
}

}  // namespace
}  // namespace qx::review
