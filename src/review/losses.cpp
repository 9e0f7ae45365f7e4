#include "review/losses.hpp"

#include <algorithm>
#include <cmath>

#include "model/chip_constants.hpp"
#include "topologies/boost/boost_equations.hpp"
#include "topologies/buck/buck_equations.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"
#include "topologies/flyback/flyback_equations.hpp"

namespace qx::review {
namespace {

// The chip's share of the losses besides its switch's conduction, from its own loss model.
struct chip_share {
  double transitions = 0;  // the switch's turn-on and turn-off
  double own = 0;          // quiescent and drive
};

// The saturated switch of the duty-cycle rules, which the operating point is solved with: the
// whole voltage across the closed switch at the currents it carries.
double switch_drop_of(converter_kind kind) {
  return kind == converter_kind::flyback ? flyback::switch_drop : switch_drop;
}

chip_share buck_share(const built_design& d, const corner_point& c) {
  const output_design& o = d.outputs[0];
  const bool continuous = c.mode == conduction_mode::continuous;
  // The model's ripple argument is ΔI when continuous and the peak current when not.
  buck::loss_model model = buck::regulator_losses(
      c.vin, std::fabs(c.outputs[0].voltage), c.outputs[0].load_current, o.diode.forward_drop,
      o.diode.kind, c.mode, continuous ? c.inductor_ripple : c.switch_current.peak);
  return {model.switching, model.quiescent};
}

chip_share buckboost_share(const built_design& d, const corner_point& c) {
  const output_design& o = d.outputs[0];
  buckboost::loss_model model = buckboost::regulator_losses(
      c.vin, -std::fabs(c.outputs[0].voltage), o.diode.forward_drop, c.outputs[0].load_current,
      o.diode.kind, c.mode, d.inductor.inductance, c.duty);
  return {model.switching, model.quiescent};
}

// The step-up chip draws its quiescent current from the input, and while the switch is on a
// drive current that is a ratio G of the switch current, also from the input.
double step_up_own(double vin, double switch_average, double drive_ratio, double quiescent) {
  return drive_ratio * vin * switch_average + quiescent * vin;
}

chip_share boost_share(const built_design& d, const corner_point& c, double tj) {
  const output_design& o = d.outputs[0];
  const current_stress& s = c.switch_current;
  // The switch turns on at the inductor's valley (0 when it runs dry) and off at its peak.
  const double valley = std::max(0.0, s.peak - c.inductor_ripple);
  chip_share share;
  share.transitions =
      boost::switching_loss(std::fabs(c.outputs[0].voltage), s.peak, valley, o.diode.kind);
  const double g =
      step_up_chip::drive_ratio(step_up_chip::drive_ratio_at_27(c.inductor.average), tj);
  share.own = step_up_own(c.vin, s.average, g, step_up_chip::quiescent_current(tj));
  return share;
}

chip_share flyback_share(const built_design& d, const corner_point& c, double tj) {
  flyback::outputs o;
  o.count = static_cast<int>(d.outputs.size());
  double reflected_current = 0;
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    o.vout[i] = std::fabs(c.outputs[i].voltage);
    o.ilmax[i] = c.outputs[i].load_current;
    o.diode_drop[i] = d.outputs[i].diode.forward_drop;
    o.turns[i] = d.outputs[i].turns_ratio;
    reflected_current += c.outputs[i].load_current * d.outputs[i].turns_ratio;
  }
  // The model's switch peak voltage taken at this corner's input.
  flyback::loss_model model = flyback::regulator_losses(
      c.vin, c.vin, d.transformer.primary_inductance, reflected_current, o);
  const current_stress& s = c.switch_current;
  // The switch current while the switch is on: its average over the on-time.
  const double on_current = c.duty > 0 ? s.average / c.duty : 0;
  const double g = step_up_chip::drive_ratio(step_up_chip::drive_ratio_at_27(on_current), tj);
  return {std::max(0.0, model.switching),
          step_up_own(c.vin, s.average, g, step_up_chip::quiescent_current(tj))};
}

chip_share share_of(const built_design& d, const corner_point& c, double tj) {
  switch (d.kind) {
    case converter_kind::buck:
      return buck_share(d, c);
    case converter_kind::buckboost:
      return buckboost_share(d, c);
    case converter_kind::boost:
      return boost_share(d, c, tj);
    case converter_kind::flyback:
      return flyback_share(d, c, tj);
  }
  return {};
}

double efficiency_of(double output_power, double losses) {
  return output_power > 0 ? output_power / (output_power + losses) : 0;
}

// The loads from each output's least to its full load, in step.
std::vector<double> loads_between(const std::vector<double>& least, const std::vector<double>& full,
                                  double fraction) {
  std::vector<double> loads;
  for (std::size_t i = 0; i < full.size(); ++i)
    loads.push_back(least[i] + fraction * (full[i] - least[i]));
  return loads;
}

}  // namespace

loss_estimate losses_at(const built_design& d, const corner_point& c, double tj) {
  loss_estimate e;
  e.vin = c.vin;
  e.regulates = c.regulates;
  for (const output_point& out : c.outputs) {
    e.loads.push_back(out.load_current);
    e.output_power += std::fabs(out.voltage) * out.load_current;
  }
  if (!c.regulates) return e;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const output_point& out = c.outputs[i];
    const output_design& o = d.outputs[i];
    e.diode_loss += o.diode.forward_drop * out.diode.average;
    e.capacitor_esr_loss += out.capacitor.rms * out.capacitor.rms * o.output_capacitor.esr;
  }
  if (!d.input_capacitors.empty())
    e.capacitor_esr_loss +=
        c.input_capacitor.rms * c.input_capacitor.rms * d.input_capacitors[0].esr;
  if (d.kind != converter_kind::flyback && d.inductor.resistance)
    e.inductor_copper_loss = c.inductor.rms * c.inductor.rms * *d.inductor.resistance;
  const current_stress& s = c.switch_current;
  e.switch_conduction = switch_drop_of(d.kind) * s.average + switch_on_resistance * s.rms * s.rms;
  e.leakage_loss = c.leakage_loss;
  const double low_leg = d.divider.adjustable ? d.divider.r2 : divider_low_leg;
  if (low_leg > 0 && !c.outputs.empty())
    e.divider_loss = std::fabs(c.outputs[0].voltage) * reference_voltage / low_leg;
  const chip_share chip = share_of(d, c, tj);
  e.switch_transitions = chip.transitions;
  e.regulator_loss = chip.own;
  const double stage = e.switch_conduction + e.diode_loss + e.capacitor_esr_loss +
                       e.inductor_copper_loss + e.leakage_loss + e.divider_loss;
  e.total = stage + e.switch_transitions + e.regulator_loss;
  e.efficiency = efficiency_of(e.output_power, e.total);
  e.power_stage_efficiency = efficiency_of(e.output_power, stage);
  return e;
}

namespace {

// The efficiency over load at the lowest and the highest input.
std::vector<efficiency_curve> efficiency_curves(const built_design& d, const operating_point& op,
                                                double tj) {
  std::vector<efficiency_curve> curves;
  const std::vector<double> least = load_currents(d, load_level::minimum);
  const std::vector<double> full = load_currents(d, load_level::full);
  for (double vin : {d.vinmin, d.vinmax}) {
    efficiency_curve curve;
    curve.vin = vin;
    for (int k = 0; k < efficiency_curve_points; ++k) {
      // The ends exactly the least and the full load, so that they are the corners' own.
      const double fraction = k == efficiency_curve_points - 1
                                  ? 1.0
                                  : static_cast<double>(k) / (efficiency_curve_points - 1);
      const std::vector<double> loads = k == 0 ? least
                                        : k == efficiency_curve_points - 1
                                            ? full
                                            : loads_between(least, full, fraction);
      curve.points.push_back(losses_at(d, corner_at(d, op.regulated_voltage, vin, loads), tj));
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

}  // namespace

loss_review estimate_losses(const built_design& d, const operating_point& op, loss_extent extent) {
  loss_review review;
  review.junction_from_thermal_check = d.thermal.has_value();
  review.junction_temperature = d.thermal ? d.thermal->junction_temperature : d.tamax;
  const double tj = review.junction_temperature;
  for (std::size_t corner : {lowest_full, highest_full})
    review.estimates.push_back(losses_at(d, op.corners[corner], tj));
  if (extent == loss_extent::corners_and_curves) review.curves = efficiency_curves(d, op, tj);

  if (d.kind == converter_kind::flyback) {
    review.left_out.push_back("transformer winding and core loss");
  } else {
    if (!d.inductor.resistance)
      review.left_out.push_back("inductor copper loss: no winding resistance is known");
    review.left_out.push_back("inductor core loss");
  }
  if (d.input_capacitors.empty() || d.input_capacitors[0].esr <= 0)
    review.left_out.push_back("input capacitor ESR loss: no ESR is known");
  if (!review.junction_from_thermal_check)
    review.left_out.push_back("junction heating: no thermal check, regulator taken at Tamax");
  return review;
}

}  // namespace qx::review
