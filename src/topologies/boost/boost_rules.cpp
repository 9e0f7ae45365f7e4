#include "topologies/boost/boost_rules.hpp"

#include <limits>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::boost {

int output_option(const requirements& r) {
  if (nearly_equal(r.vout, 12)) return option_12v;
  if (nearly_equal(r.vout, 15)) return option_15v;
  return option_adj;
}

double diode_drop(const requirements& r) {
  return forward_drop(r.diode);
}

bool complete_requirements(requirements& r) {
  if (r.vripple != 0) return false;
  r.vripple = default_ripple_fraction * r.vout;
  return true;
}

findings check_requirements(const requirements& r) {
  requirement_checks checks(r.common);
  const common_requirements& c = r.common;
  if (c.vinmin < step_up_least_input_voltage)
    checks.fail("vinmin_below_3_5v", "Vinmin must be >= 3.5V");
  if (c.vinmax > step_up_highest_input_voltage)
    checks.fail("vinmax_above_40v", "Vinmax must be <= 40V");
  if (r.vout > most_step_up_ratio * c.vinmin)
    checks.fail("step_up_ratio_above_10", "Vout must be < 10 * Vinmin");
  if (r.vout > highest_vout) checks.fail("vout_above_60v", "Vout must be <= 60V");
  if (r.vout < reference_voltage)
    checks.fail("vout_below_reference", "Vout must be greater than 1.235V");
  if (r.vout < c.vinmax) checks.fail("vout_below_vinmax", "Vout must be >= Vinmax");
  if (r.ilmin > r.ilmax) checks.fail("ilmin_above_ilmax", "Ilmax must be >= ilmin");
  if (r.ilmax == 0) checks.fail("ilmax_zero", "Ilmax must be > 0");
  if (r.vripple != 0 && r.vripple < lowest_ripple_fraction * r.vout)
    checks.fail("vripple_below_half_percent", "Vripple must be >= 0.5% of Vout");
  return checks.found();
}

void design_inductor(const requirements& r, const inductor_answer& answer, inductor_design& d) {
  const double vd = diode_drop(r);
  d.worst_vin = worst_input_voltage(r.common.vinmax, r.vout);
  d.duty_cycle = duty_cycle(r.common.vinmin, r.vout, vd);
  d.et_listed = true;
  switch (answer.choice) {
    case inductor_choice::standard:
      d.inductance = standard_inductance(d.worst_vin, r.vout, vd, r.ilmax);
      d.et_rating = et_rating(d.worst_vin, r.vout, vd);
      d.cap_ripple_current = standard_capacitor_ripple(r.ilmax, d.duty_cycle);
      d.custom_inductor = false;
      break;
    case inductor_choice::inductance:
      d.inductance = answer.value;
      d.cap_ripple_current =
          capacitor_ripple_for_inductance(r.common.vinmin, r.ilmax, d.duty_cycle, d.inductance);
      // The E*T rating is not asked of a typed inductor: it keeps its earlier value.
      d.et_listed = false;
      d.custom_inductor = true;
      break;
    case inductor_choice::ripple_current:
      d.ripple_current = answer.value;
      d.inductance = inductance_for_ripple(d.worst_vin, r.vout, vd, d.ripple_current);
      d.et_rating = et_rating(d.worst_vin, r.vout, vd);
      d.cap_ripple_current = capacitor_ripple_for_ripple(r.ilmax, d.duty_cycle, d.ripple_current);
      d.custom_inductor = true;
      break;
  }
}

std::optional<finding> check_switch_current(const requirements& r, inductor_design& d) {
  const double vd = diode_drop(r);
  d.switch_limit = step_up_chip::switch_current_limit;
  d.min_duty_cycle = duty_cycle(r.common.vinmax, r.vout, vd);
  d.ripple_current = ripple_for_inductance(d.worst_vin, r.vout, vd, d.inductance);
  d.peak_current = peak_current(r.ilmax, d.duty_cycle, d.ripple_current);
  if (d.peak_current > d.switch_limit) return switch_current_exceeded(d.switch_limit);
  return std::nullopt;
}

findings operating_mode_notes(const requirements& r, const inductor_design& d) {
  findings out;
  if (subharmonic_oscillation_possible(r.vout, d.worst_vin, d.inductance))
    out.push_back(failure(subharmonic_code, "Note: possible subharmonic oscillation"));
  if (burst_mode_possible(d.min_duty_cycle, r.common.vinmax, d.inductance, r.vout, r.ilmin))
    out.push_back(note(burst_mode_code, "Note: Converter may operate in burst mode"));
  return out;
}

limits compute_limits(const requirements& r, const inductor_design& d) {
  const common_requirements& c = r.common;
  output_limits first = first_limits(c.vinmin, c.vinmax, r.vout, r.ilmax, d.inductance, r.vripple,
                                     d.cap_ripple_current);
  limits lim;
  if (output_option(r) == option_adj) set_divider_limits(r.vout, lim.r1, lim.r2);
  apply_esr_bound(first, c.vinmin, c.vinmax, r.vout, r.ilmax, d.inductance);
  lim.esr_max = first.esr_max;
  lim.rc = first.network.rc;
  lim.cout_min = first.network.cout_min;
  lim.cc = first.network.cc;
  lim.cin = nominal_cin;
  return lim;
}

part regulator_part_for(const requirements& r, bool military_part) {
  return regulator_part(r.vout, military_part ? "QX3402K-" : "QX4402T-", output_option(r));
}

parts select_parts(const requirements& r, const inductor_design& d, const limits& lim,
                   const catalogue_files& files, findings& notices) {
  parts p;
  p.cout = find_capacitor(files, notices, r.vout, lim.cout_min, d.cap_ripple_current, lim.esr_max);
  // The input capacitor must stand the highest input with margin.
  p.cin = input_capacitor(files, notices, lim.cin, input_capacitor_voltage(r.common.vinmax));
  p.cc = find_general_capacitor(files, notices, lim.cc);
  p.inductor = find_inductor(files, notices, d.inductance, d.peak_current);
  if (output_option(r) == option_adj) choose_divider(files, notices, lim.r1, lim.r2, p.r1, p.r2);
  p.rc = find_compensation_resistor(files, notices, lim.rc);
  // The rectifier sees the output voltage in reverse and carries the load current in pulses.
  p.diode = rectifier_for(files, notices, r.diode, 1.2 * r.vout, 2 * r.ilmax);
  p.regulator = regulator_part_for(r, military_range_required(r.common));
  return p;
}

void reconcile_divider(const requirements& r, parts& chosen) {
  if (output_option(r) != option_adj) return;
  reconcile_feedback_divider(chosen.r1, chosen.r2, r.vout);
}

loop_data analyse_loop(const requirements& r, const inductor_design& d, const limits& lim,
                       const parts& chosen) {
  const double esr = loop_esr(chosen.cout, lim.esr_max);
  const double lc = chosen.inductor.value;
  const double co = chosen.cout.value;
  loop_data loop;
  loop.model =
      loop_for(r.common.vinmax, r.vout, r.ilmax, d.min_duty_cycle, lc, co, esr, chosen.rc.value);
  loop.computable = lc > 0 && co > 0 && esr > 0;
  return loop;
}

complex_value loop_gain(const loop_data& loop, const parts& chosen, double w) {
  const double rc = chosen.rc.value;
  const double cc = chosen.cc.value;
  // A part edited to nothing leaves no loop to analyse; the stability check reports it.
  if (!loop.computable || !(rc > 0) || !(cc > 0)) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    return make_complex(nan, nan);
  }
  return qx::boost::loop_gain(loop.model, rc, cc, w);
}

stability_outcome check_stability(const loop_data& loop, const parts& chosen) {
  return analyse_stability([&](double w) { return loop_gain(loop, chosen, w); });
}

junction_estimate junction_temperature(const requirements& r, const inductor_design& d,
                                       double theta_ja) {
  loss_model losses =
      regulator_losses(r.common.vinmin, r.vout, r.ilmax, diode_drop(r), r.diode, d.inductance);
  auto power = [&](double tj) { return regulator_dissipation(losses, tj); };
  junction_estimate estimate = settle_junction_temperature(
      r.common.tamax, theta_ja, power, [](double change) { return change >= 0.25; });
  // The estimate is the temperature the last losses were computed at; the junction settles at
  // the temperature those losses give.
  if (estimate.settled)
    estimate.temperature = power(estimate.temperature) * theta_ja + r.common.tamax;
  return estimate;
}

findings operating_mode_notes(const design& d) {
  return operating_mode_notes(d.req, d.inductor);
}

}  // namespace qx::boost
