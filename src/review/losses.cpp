#include "review/losses.hpp"

#include <algorithm>
#include <cmath>

#include "topologies/boost/boost_equations.hpp"
#include "topologies/buck/buck_equations.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"
#include "topologies/flyback/flyback_equations.hpp"

namespace qx::review {
namespace {

// The two parts of the regulator's dissipation the review reports apart.
struct regulator_share {
  double switch_loss = 0;  // conduction and switching transitions
  double own = 0;          // quiescent and drive
};

// The step-down chip's thermal model writes the switch's conduction as I² × Rsat × D +
// I × Vsat × D. With I = Irms² / Iavg and D = Iavg² / Irms² that is Irms² × Rsat + Iavg × Vsat:
// the same resistance and drop at Tj, applied to the switch current of the operating point.
struct conduction_terms {
  double current = 0;
  double fraction = 0;
};
conduction_terms conduction_from(const current_stress& s) {
  if (s.average <= 0 || s.rms <= 0) return {};
  return {s.rms * s.rms / s.average, s.average * s.average / (s.rms * s.rms)};
}

regulator_share buck_share(const built_design& d, const corner_point& c, double vout, double tj) {
  const output_design& o = d.outputs[0];
  const bool continuous = c.mode == conduction_mode::continuous;
  // The model's ripple argument is ΔI when continuous and the peak current when not.
  buck::loss_model model =
      buck::regulator_losses(c.vin, vout, o.ilmax, o.diode.forward_drop, o.diode.kind, c.mode,
                             continuous ? c.inductor_ripple : c.switch_current.peak);
  conduction_terms t = conduction_from(c.switch_current);
  buck::loss_model conduction{.load_current = t.current, .min_duty = t.fraction};
  return {buck::regulator_dissipation(conduction, tj) + model.switching, model.quiescent};
}

regulator_share buckboost_share(const built_design& d, const corner_point& c, double vout,
                                double tj) {
  const output_design& o = d.outputs[0];
  buckboost::loss_model model =
      buckboost::regulator_losses(c.vin, -vout, o.diode.forward_drop, o.ilmax, o.diode.kind, c.mode,
                                  d.inductor.inductance, c.duty);
  conduction_terms t = conduction_from(c.switch_current);
  buckboost::loss_model conduction{.average_current = t.current, .duty = t.fraction};
  return {buckboost::regulator_dissipation(conduction, tj) + model.switching, model.quiescent};
}

regulator_share boost_share(const built_design& d, const corner_point& c, double vout, double tj) {
  const output_design& o = d.outputs[0];
  boost::loss_model model = boost::regulator_losses(c.vin, vout, o.ilmax, o.diode.forward_drop,
                                                    o.diode.kind, d.inductor.inductance);
  const current_stress& s = c.switch_current;
  double conduction = s.rms * s.rms * step_up_chip::switch_resistance(tj) +
                      s.average * step_up_chip::saturation_voltage(tj);
  // The model's drive is its drive ratio times the average switch current, from the input.
  double drive = step_up_chip::drive_ratio(model.drive_ratio_27, tj) * c.vin * s.average;
  double quiescent = step_up_chip::quiescent_current(tj) * c.vin;
  return {conduction + std::max(0.0, model.switching), drive + quiescent};
}

regulator_share flyback_share(const built_design& d, const corner_point& c, double tj) {
  flyback::outputs o;
  o.count = static_cast<int>(d.outputs.size());
  double reflected_current = 0;
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    o.vout[i] = c.outputs[i].voltage;
    o.ilmax[i] = d.outputs[i].ilmax;
    o.diode_drop[i] = d.outputs[i].diode.forward_drop;
    o.turns[i] = d.outputs[i].turns_ratio;
    reflected_current += d.outputs[i].ilmax * d.outputs[i].turns_ratio;
  }
  // The model's switch peak voltage taken at this corner's input.
  flyback::loss_model model = flyback::regulator_losses(
      c.vin, c.vin, d.transformer.primary_inductance, reflected_current, o);
  const current_stress& s = c.switch_current;
  double conduction = s.rms * s.rms * step_up_chip::switch_resistance(tj) +
                      s.average * step_up_chip::saturation_voltage(tj);
  double drive = step_up_chip::drive_ratio(model.drive_base, tj) * c.vin * s.average;
  double quiescent = step_up_chip::quiescent_current(tj) * c.vin;
  return {conduction + std::max(0.0, model.switching), drive + quiescent};
}

regulator_share share(const built_design& d, const corner_point& c, double tj) {
  double vout = c.outputs[0].voltage;
  switch (d.kind) {
    case converter_kind::buck:
      return buck_share(d, c, vout, tj);
    case converter_kind::buckboost:
      return buckboost_share(d, c, vout, tj);
    case converter_kind::boost:
      return boost_share(d, c, vout, tj);
    case converter_kind::flyback:
      return flyback_share(d, c, tj);
  }
  return {};
}

loss_estimate estimate_at(const built_design& d, const corner_point& c, double tj) {
  loss_estimate e;
  e.vin = c.vin;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const output_point& out = c.outputs[i];
    const output_design& o = d.outputs[i];
    e.output_power += out.voltage * out.load_current;
    if (!c.regulates) continue;
    e.diode_loss += o.diode.forward_drop * out.diode.average;
    e.capacitor_esr_loss += out.capacitor.rms * out.capacitor.rms * o.output_capacitor.esr;
  }
  if (!c.regulates) return e;
  if (!d.input_capacitors.empty())
    e.capacitor_esr_loss +=
        c.input_capacitor.rms * c.input_capacitor.rms * d.input_capacitors[0].esr;
  if (d.kind != converter_kind::flyback && d.inductor.resistance)
    e.inductor_copper_loss = c.inductor.rms * c.inductor.rms * *d.inductor.resistance;
  regulator_share r = share(d, c, tj);
  e.switch_loss = r.switch_loss;
  e.regulator_loss = r.own;
  e.total = e.switch_loss + e.diode_loss + e.capacitor_esr_loss + e.inductor_copper_loss +
            e.regulator_loss;
  e.efficiency = e.output_power > 0 ? e.output_power / (e.output_power + e.total) : 0;
  return e;
}

}  // namespace

loss_review estimate_losses(const built_design& d, const operating_point& op) {
  loss_review review;
  review.junction_from_thermal_check = d.junction_temperature.has_value();
  review.junction_temperature = d.junction_temperature.value_or(d.tamax);
  for (std::size_t corner : {lowest_full, highest_full})
    review.estimates.push_back(estimate_at(d, op.corners[corner], review.junction_temperature));

  if (d.kind == converter_kind::flyback) {
    review.left_out.push_back("transformer winding and core loss");
    review.left_out.push_back("leakage inductance and the snubber's loss");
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
