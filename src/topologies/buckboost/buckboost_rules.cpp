#include "topologies/buckboost/buckboost_rules.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::buckboost {

int output_option(const requirements& r) {
  return step_down_chip::option_of(-r.vout);
}

double diode_drop(const requirements& r) {
  return forward_drop(r.diode);
}

findings check_requirements(const requirements& r) {
  requirement_checks checks(r.common);
  const common_requirements& c = r.common;
  if (c.vinmin < least_vinmin) checks.fail("vinmin_below_4v", "Vinmin must be >= 4V");
  if (r.vout > -reference_voltage)
    checks.fail("vout_above_minus_reference", "Vout must be <= -1.235V");
  if (c.vinmax - r.vout > most_vinmax_plus_vout)
    checks.fail("switch_voltage_above_40v", "Vinmax + abs(Vout) must be <= 40V");
  if (c.vinmin - r.vout < least_vinmin_plus_vout)
    checks.fail("vinmin_plus_vout_below_7v", "Vinmin + abs(Vout) must be >= 7V");
  if (r.ilmax == 0) checks.fail("ilmax_zero", "Ilmax must be > 0");
  return checks.found();
}

inductor_design design_inductor(const requirements& r) {
  inductor_choice choice = choose_inductor(r.common.vinmin, r.vout, r.ilmax, diode_drop(r));
  inductor_design d;
  d.duty_cycle = choice.duty_cycle;
  d.inductance = choice.inductance;
  d.mode = choice.mode;
  return d;
}

std::optional<finding> check_switch_current(const requirements& r, inductor_design& d) {
  d.switch_limit = step_down_chip::switch_current_limit;
  d.peak_current = d.mode == conduction_mode::continuous
                       ? continuous_peak_current(r.vout, r.ilmax, d.inductance, d.duty_cycle)
                       : discontinuous_peak_current(r.vout, r.ilmax, d.inductance);
  if (d.peak_current > d.switch_limit) return switch_current_exceeded(d.switch_limit);
  return std::nullopt;
}

limits compute_limits(const requirements& r, const inductor_design& d) {
  const common_requirements& c = r.common;
  const int option = output_option(r);
  const double gain = step_down_chip::option_gain(option);
  const output_limits out =
      d.mode == conduction_mode::continuous
          ? continuous_limits(c.vinmin, c.vinmax, r.vout, r.ilmax, diode_drop(r), d.inductance,
                              d.duty_cycle, gain)
          : discontinuous_limits(c.vinmin, c.vinmax, r.vout, r.ilmax, diode_drop(r), d.inductance,
                                 d.duty_cycle, gain);
  // The divider senses the output's magnitude.
  return step_down_chip::limits_of(out, option, -r.vout, nominal_cin);
}

part regulator_for_range(const requirements& r) {
  // The regulator regulates the magnitude of the output.
  return step_down_chip::regulator(-r.vout, military_range_required(r.common), output_option(r));
}

part regulator_for_package(const requirements& r, int package_kind) {
  // After the thermal step the regulator entry carries the output voltage as it is, negative.
  return step_down_chip::regulator(r.vout, package_kind == package_k, output_option(r));
}

parts select_parts(const requirements& r, const inductor_design& d, const limits& lim,
                   const catalogue_files& files, findings& notices) {
  // The diode stands the input plus the output magnitude when the switch is on, whichever kind.
  const double diode_voltage = diode_reverse_voltage(r.common.vinmax, r.vout);
  return step_down_chip::select_parts(r, d, lim, -r.vout, diode_voltage, files, notices);
}

void reconcile_divider(const requirements& r, parts& chosen) {
  if (output_option(r) != option_adj) return;
  // The divider senses the output's magnitude.
  reconcile_feedback_divider(chosen.r1, chosen.r2, -r.vout);
}

loop_data analyse_loop(const requirements& r, const inductor_design& d, const limits& lim,
                       const parts& chosen) {
  const double esr = loop_esr(chosen.cout, lim.esr_max);
  const double lc = chosen.inductor.value;
  const double co = chosen.cout.value;
  loop_data loop;
  loop_model& m = loop.model;
  m.mode = chosen_inductor_conduction(r.common.vinmin, r.vout, r.ilmax, diode_drop(r), lc);
  m.load_resistance = load_resistance(r.vout, r.ilmax);
  m.duty = d.duty_cycle;
  const double duty = d.duty_cycle;
  const double rl = m.load_resistance;
  // The poles and zeros take the design's inductance limit; the damping takes the chosen part.
  if (m.mode == conduction_mode::continuous) {
    loop.ccm_factor = ccm_factor(duty);
    m.dc_gain = continuous_loop_constant(lim.option_gain, loop.ccm_factor, duty);
    m.resonance = (1 - duty) / std::sqrt(d.inductance * co);
    m.rhp_zero = ((1 - duty) * (1 - duty) * rl) / (d.inductance * duty);
    m.esr_zero = 1 / (esr * co);
    m.amp_pole = step_down_chip::amplifier_pole;
  } else {
    loop.dcm_factor = dcm_factor(duty);
    m.dc_gain = discontinuous_loop_constant(lim.option_gain, loop.dcm_factor, rl, r.common.vinmax,
                                            r.vout, diode_drop(r), d.inductance);
    m.dcm_esr_zero = 1 / (esr * co);
    m.dcm_pole = 2 / (rl * co);
    m.amp_pole = dcm_amp_pole;
  }
  return loop;
}

complex_value loop_gain(const loop_data& loop, const parts& chosen, double w) {
  return qx::buckboost::loop_gain(loop.model, chosen.inductor.value, w);
}

stability_outcome check_stability(const loop_data& loop, const parts& chosen) {
  return analyse_stability([&](double w) { return loop_gain(loop, chosen, w); });
}

junction_estimate junction_temperature(const requirements& r, const inductor_design& d,
                                       const loop_data& loop, double theta_ja) {
  loss_model losses = regulator_losses(r.common.vinmin, r.vout, diode_drop(r), r.ilmax, r.diode,
                                       loop.model.mode, d.inductance, d.duty_cycle);
  return settle_junction_temperature(
      r.common.tamax, theta_ja, [&](double tj) { return regulator_dissipation(losses, tj); },
      [](double change) { return change > 0.25; });
}

}  // namespace qx::buckboost
