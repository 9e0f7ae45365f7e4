#include "topologies/buckboost/buckboost_rules.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::buckboost {

int output_option(const requirements& r) {
  if (nearly_equal(r.vout, -5)) return option_5v;
  if (nearly_equal(r.vout, -12)) return option_12v;
  if (nearly_equal(r.vout, -15)) return option_15v;
  return option_adj;
}

double diode_drop(const requirements& r) {
  return forward_drop(r.diode);
}

findings check_requirements(const requirements& r) {
  findings out = check_common_requirements(r.common);
  const common_requirements& c = r.common;
  auto fail = [&](const char* code, const char* text) { out.push_back(failure(code, text)); };
  if (c.vinmin < least_vinmin) fail("vinmin_below_4v", "Vinmin must be >= 4V");
  if (r.vout > -reference_voltage) fail("vout_above_minus_reference", "Vout must be <= -1.235V");
  if (c.vinmax - r.vout > most_vinmax_plus_vout)
    fail("switch_voltage_above_40v", "Vinmax + abs(Vout) must be <= 40V");
  if (c.vinmin - r.vout < least_vinmin_plus_vout)
    fail("vinmin_plus_vout_below_7v", "Vinmin + abs(Vout) must be >= 7V");
  if (r.ilmax == 0) fail("ilmax_zero", "Ilmax must be > 0");
  return out;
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
  limits lim;
  lim.option_gain = option_gain(output_option(r));
  output_limits out = d.mode == conduction_mode::continuous
                          ? continuous_limits(c.vinmin, c.vinmax, r.vout, r.ilmax, diode_drop(r),
                                              d.inductance, d.duty_cycle, lim.option_gain)
                          : discontinuous_limits(c.vinmin, c.vinmax, r.vout, r.ilmax, diode_drop(r),
                                                 d.inductance, d.duty_cycle, lim.option_gain);
  lim.cout_min = out.cout_min;
  lim.esr_max = out.esr_max;
  lim.esr_min = out.esr_min;
  lim.cap_ripple_current = out.cap_ripple_current;
  lim.vripple = out.vripple;
  if (output_option(r) == option_adj) {
    lim.r2 = divider_low_leg;
    lim.r1 = divider_high_leg(r.vout, lim.r2);
  }
  lim.cin = nominal_cin;
  return lim;
}

part regulator_for_range(const requirements& r) {
  // The regulator regulates the magnitude of the output.
  return regulator_part(-r.vout, military_range_required(r.common) ? "QX3401K-" : "QX4401T-",
                        output_option(r));
}

part regulator_for_package(const requirements& r, int package_kind) {
  // After the thermal step the regulator entry carries the output voltage as it is, negative.
  return regulator_part(r.vout, package_kind == package_k ? "QX3401K-" : "QX4401T-",
                        output_option(r));
}

parts select_parts(const requirements& r, const inductor_design& d, const limits& lim,
                   const catalogue_files& files, findings& notices) {
  parts p;
  p.cout = find_esr_capacitor(files, notices, -r.vout, lim.cout_min, lim.cap_ripple_current,
                              lim.esr_min, lim.esr_max);
  p.cin = find_general_capacitor(files, notices, lim.cin);
  p.cin.add_rating("Vmax", input_capacitor_voltage(r.common.vinmax), "V");
  p.inductor = d.mode == conduction_mode::continuous
                   ? find_inductor(files, notices, d.inductance, d.peak_current)
                   : find_discontinuous_inductor(files, notices, d.inductance, d.peak_current);
  if (output_option(r) == option_adj) {
    p.r1 = find_resistor(files, notices, lim.r1, 1);
    p.r2 = find_resistor(files, notices, lim.r2, 1);
  }
  // The diode stands the input plus the output magnitude when the switch is on, whichever kind.
  const double diode_voltage = diode_reverse_voltage(r.common.vinmax, r.vout);
  p.diode = r.diode == rectifier_kind::fast
                ? find_fast_diode(files, notices, diode_voltage, 2 * r.ilmax)
                : find_schottky_diode(files, notices, diode_voltage, 2 * r.ilmax);
  p.regulator = regulator_for_range(r);
  return p;
}

void reconcile_divider(const requirements& r, parts& chosen) {
  if (output_option(r) != option_adj) return;
  // The divider senses the output's magnitude.
  reconcile_feedback_divider(chosen.r1, chosen.r2, -r.vout);
}

loop_data analyse_loop(const requirements& r, const inductor_design& d, const limits& lim,
                       const parts& chosen) {
  double esr = chosen.cout.rating_value("ESR");
  if (esr == 0)
    esr = lim.esr_max;  // a part without a rating (typed by the user) is taken at the limit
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
