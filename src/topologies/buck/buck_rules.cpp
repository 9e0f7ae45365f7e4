#include "topologies/buck/buck_rules.hpp"

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::buck {

int output_option(const requirements& r) {
  return step_down_chip::option_of(r.vout);
}

double diode_drop(const requirements& r) {
  return forward_drop(r.diode);
}

findings check_requirements(const requirements& r) {
  requirement_checks checks(r.common);
  const common_requirements& c = r.common;
  if (c.vinmin < step_down_least_input_voltage)
    checks.fail("vinmin_below_7v", "Vinmin must be >= 7V");
  if (c.vinmax > step_down_highest_input_voltage)
    checks.fail("vinmax_above_40v", "Vinmax must be <= 40V");
  if (r.ilmax > most_ilmax) checks.fail("ilmax_above_1_2a", "Ilmax must be <= 1.2A");
  if (r.ilmax == 0) checks.fail("ilmax_zero", "Ilmax must be > 0");
  if (c.vinmin - least_input_headroom < r.vout)
    checks.fail("vout_above_vinmin_less_2v", "Vout must be <= Vinmin - 2V");
  // The regulator's shortest on-time: the step-down ratio is at most 11 at Vinmax.
  if (c.vinmax - on_time_input_allowance > most_step_down_ratio * (r.vout + diode_drop(r)))
    checks.fail("step_down_ratio_above_11", "Vinmax - 1 MUST BE <= 11*(Vout + Vd)");
  if (r.vout < reference_voltage) checks.fail("vout_below_reference", "Vout must be >= 1.235v");
  return checks.found();
}

inductor_design design_inductor(const requirements& r, const inductor_answer& answer) {
  const double vinmax = r.common.vinmax;
  const double vd = diode_drop(r);
  inductor_design d;
  switch (answer.choice) {
    case inductor_choice::standard:
      d.ripple_current = standard_ripple_fraction * r.ilmax;
      d.inductance = inductance_for_ripple(vinmax, r.vout, d.ripple_current);
      d.custom_inductor = false;
      d.duty_cycle = duty_cycle(vinmax, r.vout, vd);
      break;
    case inductor_choice::inductance:
      d.inductance = answer.value;
      d.ripple_current = ripple_for_inductance(vinmax, r.vout, d.inductance);
      d.custom_inductor = true;
      d.duty_cycle = duty_cycle(vinmax, r.vout, vd);
      break;
    case inductor_choice::ripple_current:
      d.ripple_current = answer.value;
      // A ripple above twice the load current can only be had in discontinuous conduction.
      if (2 * r.ilmax < d.ripple_current) {
        d.inductance = discontinuous_inductance(vinmax, r.vout, r.ilmax, d.ripple_current);
        d.duty_cycle = discontinuous_duty_cycle(vinmax, r.vout, d.inductance, d.ripple_current);
      } else {
        d.inductance = inductance_for_ripple(vinmax, r.vout, d.ripple_current);
        d.duty_cycle = duty_cycle(vinmax, r.vout, vd);
      }
      d.custom_inductor = true;
      break;
  }
  d.mode = conduction(d.inductance, r.vout, r.ilmax, d.duty_cycle);
  return d;
}

std::optional<finding> check_switch_current(const requirements& r, inductor_design& d) {
  const double vinmax = r.common.vinmax;
  d.switch_limit = step_down_chip::switch_current_limit;
  d.duty_cycle = duty_cycle(vinmax, r.vout, diode_drop(r));
  if (d.mode == conduction_mode::continuous) {
    d.ripple_current = ripple_for_inductance(vinmax, r.vout, d.inductance);
    d.peak_current = d.ripple_current / 2 + r.ilmax;
  } else {
    // In discontinuous conduction the ripple is the whole peak of the inductor current.
    d.ripple_current = discontinuous_peak_current(vinmax, r.vout, r.ilmax, d.inductance);
    d.peak_current = d.ripple_current;
  }
  if (d.peak_current > d.switch_limit) return switch_current_exceeded(d.switch_limit);
  return std::nullopt;
}

limits compute_limits(const requirements& r, const inductor_design& d) {
  const double vinmax = r.common.vinmax;
  const int option = output_option(r);
  const double gain = step_down_chip::option_gain(option);
  const output_limits out =
      d.mode == conduction_mode::continuous
          ? continuous_limits(vinmax, r.vout, d.inductance, d.duty_cycle, gain)
          : discontinuous_limits(vinmax, r.vout, r.ilmax, d.inductance, gain);
  return step_down_chip::limits_of(out, option, r.vout, nominal_cin);
}

part regulator_for_range(const requirements& r) {
  return step_down_chip::regulator(r.vout, military_range_required(r.common), output_option(r));
}

part regulator_for_package(const requirements& r, int package_kind) {
  return step_down_chip::regulator(r.vout, package_kind == package_k, output_option(r));
}

parts select_parts(const requirements& r, const inductor_design& d, const limits& lim,
                   const catalogue_files& files, findings& notices) {
  // The catch diode stands the input when the switch is on; the fast kind with 20 % margin.
  const double vinmax = r.common.vinmax;
  const double diode_voltage = r.diode == rectifier_kind::fast ? 1.2 * vinmax : vinmax;
  return step_down_chip::select_parts(r, d, lim, r.vout, diode_voltage, files, notices);
}

void reconcile_divider(const requirements& r, parts& chosen) {
  if (output_option(r) != option_adj) return;
  reconcile_feedback_divider(chosen.r1, chosen.r2, r.vout);
}

loop_data analyse_loop(const requirements& r, const inductor_design& d, const limits& lim,
                       const parts& chosen) {
  const double vinmax = r.common.vinmax;
  const double esr = loop_esr(chosen.cout, lim.esr_max);
  const double co = chosen.cout.value;
  const double lc = chosen.inductor.value;
  loop_data loop;
  loop.model.mode = conduction(lc, r.vout, r.ilmax, d.duty_cycle);
  loop.model.load_resistance = r.vout / r.ilmax;
  loop.model.amp_pole = step_down_chip::amplifier_pole;
  loop.model.esr_zero = 1 / (co * esr);
  loop.model.conversion_ratio = r.vout / vinmax;
  // The discontinuous terms take the design's inductance limit, not the chosen inductor.
  loop.dcm_duty_cycle = dcm_duty_cycle(vinmax, r.vout, r.ilmax, d.inductance);
  loop.dcm_factor = dcm_factor(loop.dcm_duty_cycle);
  loop.ccm_factor = ccm_factor(d.duty_cycle);
  loop.model.dc_gain =
      loop.model.mode == conduction_mode::continuous
          ? continuous_loop_constant(lim.option_gain, vinmax, r.vout, loop.ccm_factor)
          : discontinuous_loop_constant(lim.option_gain, vinmax, r.vout, r.ilmax, d.inductance,
                                        loop.dcm_factor);
  return loop;
}

complex_value loop_gain(const loop_data& loop, const parts& chosen, double w) {
  return qx::buck::loop_gain(loop.model, chosen.cout.value, chosen.inductor.value, w);
}

stability_outcome check_stability(const loop_data& loop, const parts& chosen) {
  return analyse_stability([&](double w) { return loop_gain(loop, chosen, w); });
}

junction_estimate junction_temperature(const requirements& r, const inductor_design& d,
                                       const loop_data& loop, double theta_ja) {
  loss_model losses = regulator_losses(r.common.vinmin, r.vout, r.ilmax, diode_drop(r), r.diode,
                                       loop.model.mode, d.ripple_current);
  return settle_junction_temperature(
      r.common.tamax, theta_ja, [&](double tj) { return regulator_dissipation(losses, tj); },
      [](double change) { return change > 0.25; });
}

}  // namespace qx::buck
