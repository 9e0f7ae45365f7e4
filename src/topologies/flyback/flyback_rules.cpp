#include "topologies/flyback/flyback_rules.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::flyback {
namespace {

// Sets the output power and the reflected current and voltage from the present turns ratios.
void update_sums(const requirements& r, transformer_design& t) {
  outputs o = output_data(r, t.turns);
  t.output_power = output_power(o);
  t.reflected_current = reflected_current(o);
  t.reflected_voltage = reflected_voltage(o);
}

void wind(const requirements& r, transformer_design& t) {
  outputs o = output_data(r, t.turns);
  wind_secondaries(o);
  t.turns = o.turns;
}

}  // namespace

std::string output_name(std::string_view base, int output_index) {
  std::string name(base);
  name += static_cast<char>('1' + output_index);
  return name;
}

int output_option(const requirements& r) {
  const double vout1 = r.outputs[0].vout;
  if (nearly_equal(vout1, 12)) return option_12v;
  if (nearly_equal(vout1, 15)) return option_15v;
  return option_adj;
}

double diode_drop(const requirements& r, int i) {
  return forward_drop(r.outputs[static_cast<std::size_t>(i)].diode);
}

outputs output_data(const requirements& r, const per_output& turns) {
  outputs o;
  o.count = r.output_count;
  for (std::size_t i = 0; i < max_outputs; ++i) {
    o.vout[i] = r.outputs[i].vout;
    o.ilmax[i] = r.outputs[i].ilmax;
    o.ilmin[i] = r.outputs[i].ilmin;
    o.vripple[i] = r.outputs[i].vripple;
    o.diode_drop[i] =
        i < static_cast<std::size_t>(r.output_count) ? forward_drop(r.outputs[i].diode) : 0;
  }
  o.turns = turns;
  return o;
}

void complete_requirements(requirements& r) {
  for (int i = 0; i < r.output_count; ++i) {
    output_requirement& out = r.outputs[static_cast<std::size_t>(i)];
    // No ripple typed: 1 % of the output.
    if (out.vripple < 1e-08) out.vripple = default_ripple_fraction * std::fabs(out.vout);
  }
}

findings check_requirements(const requirements& r) {
  requirement_checks checks(r.common);
  if (r.common.vinmin < step_up_least_input_voltage)
    checks.fail("vinmin_below_3_5v", "Vinmin must be >= 3.5V");
  if (r.common.vinmax > step_up_highest_input_voltage)
    checks.fail("vinmax_above_40v", "Vinmax must be <= 40V");
  if (r.outputs[0].vout < reference_voltage)
    checks.fail("vout1_below_reference", "Vout1 must be >= 1.235V");
  for (int i = 0; i < r.output_count; ++i) {
    const output_requirement& o = r.outputs[static_cast<std::size_t>(i)];
    if (o.ilmax < 0) checks.fail("output_current_negative", "Output currents must be positive.");
    if (o.ilmax < o.ilmin)
      checks.fail("ilmin_above_ilmax",
                  output_name("Ilmax", i) + " must be >= " + output_name("ilmin", i));
    if (o.ilmax == 0) checks.fail("ilmax_zero", output_name("Ilmax", i) + " must be > 0");
    if (std::fabs(o.vout) < 1e-07)
      checks.fail("vout_zero", output_name("Vout", i) + " must be > 0 in absolute value");
    if (o.vripple != 0 && o.vripple < least_ripple_fraction * std::fabs(o.vout))
      checks.fail("vripple_below_half_percent",
                  output_name("Vripple", i) + " must be >= 0.5% of " + output_name("Vout", i));
  }
  return checks.found();
}

std::optional<part> standard_transformer(const requirements& r, const catalogue_files& files,
                                         findings& notices) {
  if (r.output_count != 2 || -r.outputs[1].vout != r.outputs[0].vout) return std::nullopt;
  const double standard_current = (r.outputs[0].ilmax + r.outputs[1].ilmax) / 2;
  return find_transformer(files, notices, r.common.vinmax, r.outputs[0].vout, standard_current);
}

void start_transformer_step(const requirements& r, transformer_design& t) {
  t.output_power = output_power(output_data(r, t.turns));
}

void take_standard_transformer(const requirements& r, const part& standard, transformer_design& t) {
  t.lp = standard.rating_value("Lp");
  t.turns[0] = standard.value;
  t.turns[1] = t.turns[0];
  update_sums(r, t);
}

// The verdict of a transformer check and its messages in the order shown: the switch current,
// the duty cycle where `duty_has_message`, the switch voltage.
template <class CheckResult>
transformer_check transformer_verdict(const CheckResult& c, double switch_limit,
                                      bool duty_has_message) {
  transformer_check check;
  if (c.over_current) check.messages.push_back(switch_current_exceeded(switch_limit));
  if (duty_has_message && c.over_duty)
    check.messages.push_back(failure("duty_cycle_exceeded", "Maximum duty cycle exceeded"));
  if (c.over_voltage)
    check.messages.push_back(failure("switch_voltage_exceeded", "Maximum switch voltage exceeded"));
  check.passed = c.passed();
  return check;
}

transformer_check check_continuous(const requirements& r, transformer_design& t) {
  continuous_check_result c =
      continuous_check(r.common.vinmin, r.common.vinmax, t.lp, output_data(r, t.turns));
  t.duty_cycle = c.duty;
  t.switch_limit = c.switch_limit;
  t.peak_current = c.peak_current;
  return transformer_verdict(c, t.switch_limit, true);
}

transformer_check check_discontinuous(const requirements& r, transformer_design& t) {
  discontinuous_check_result c = discontinuous_check(r.common.vinmin, r.common.vinmax,
                                                     r.common.tamin, t.lp, output_data(r, t.turns));
  t.duty_cycle = c.duty;
  update_sums(r, t);
  t.peak_current = c.peak_current;
  t.switch_limit = c.switch_limit;
  // A duty cycle of 0.8 or more fails without a message of its own.
  return transformer_verdict(c, t.switch_limit, false);
}

void take_custom_transformer(const requirements& r, double lp, double n1, transformer_design& t) {
  const output_requirement& out1 = r.outputs[0];
  t.lp = lp;
  t.turns[0] = n1;
  wind(r, t);
  update_sums(r, t);
  t.duty_cycle = continuous_duty_cycle(r.common.vinmin, out1.vout, diode_drop(r, 0), t.turns[0]);
  // Above the inductance at which the primary runs dry every cycle the current is continuous.
  t.mode = critical_inductance(t.duty_cycle, r.common.vinmin, t.output_power) < t.lp
               ? conduction_mode::continuous
               : conduction_mode::discontinuous;
}

// The turns ratio N1 before it is rounded: the larger of the one the design duty cycle sizes at
// Vinmin and the one the switch's voltage allows at Vinmax.
double unrounded_turns(const requirements& r) {
  const output_requirement& out1 = r.outputs[0];
  const double by_duty = duty_sized_turns(r.common.vinmin, out1.vout, diode_drop(r, 0));
  const double by_voltage = voltage_sized_turns(r.common.vinmax, out1.vout, diode_drop(r, 0));
  return max_real(by_duty, by_voltage);
}

void design_continuous(const requirements& r, transformer_design& t) {
  t.turns[0] = round_continuous_turns(unrounded_turns(r));
  wind(r, t);
  update_sums(r, t);
  t.lp = continuous_primary_inductance(r.common.vinmax, output_data(r, t.turns));
  t.mode = conduction_mode::continuous;
}

bool design_discontinuous(const requirements& r, transformer_design& t) {
  const output_requirement& out1 = r.outputs[0];
  t.turns[0] = round_discontinuous_turns(unrounded_turns(r));
  wind(r, t);
  t.duty_cycle = discontinuous_duty_cycle(r.common.vinmin, out1.vout, diode_drop(r, 0), t.turns[0]);
  t.lp = critical_inductance(t.duty_cycle, r.common.vinmin, t.output_power);
  bool passed = check_discontinuous(r, t).passed;
  if (passed) t.mode = conduction_mode::discontinuous;
  return passed;
}

void settle_designed_transformer(transformer_design& t) {
  t.source = transformer_source::designed;
}

findings operating_mode_notes(const requirements& r, transformer_design& t) {
  outputs o = output_data(r, t.turns);
  t.min_output_power = min_output_power(o);
  int runaway = runaway_output(o);
  t.runaway_turns = t.turns[static_cast<std::size_t>(runaway)];
  t.runaway_voltage = diode_drop(r, runaway) + runaway_extra_drop;
  findings out;
  if (burst_mode_possible(r.common.vinmax, t.lp, t.min_output_power))
    out.push_back(note("burst_mode", "Note: Converter may operate in burst mode"));
  if (short_circuit_runaway_possible(r.common.vinmax, t.runaway_turns, t.runaway_voltage))
    out.push_back(note("short_circuit_runaway", "Note: possible short circuit runaway"));
  return out;
}

bool snubber_needed(const requirements& r, transformer_design& t) {
  t.switch_voltage =
      switch_voltage(r.common.vinmax, r.outputs[0].vout, diode_drop(r, 0), t.turns[0]);
  return snubber_required(t.switch_voltage, t.lp);
}

bool snubber_in_circuit(const requirements& r, const transformer_design& t) {
  return snubber_required(
      switch_voltage(r.common.vinmax, r.outputs[0].vout, diode_drop(r, 0), t.turns[0]), t.lp);
}

void compute_limits(const requirements& r, transformer_design& t, limits& lim) {
  limit_values values = output_limits(r.common.vinmin, t.lp, output_data(r, t.turns));
  lim.secondary_peak_current = values.secondary_peak_current;
  lim.esr_max = values.esr_max;
  lim.cout_min = values.cout_min;
  lim.rc = values.rc;
  lim.cc = values.cc;
  if (output_option(r) == option_adj) set_divider_limits(r.outputs[0].vout, lim.r1, lim.r2);
  lim.with_snubber = snubber_needed(r, t);
  if (lim.with_snubber) {
    snubber_values s = snubber(r.common.vinmax, t.switch_voltage, t.lp, t.peak_current);
    lim.clamp_voltage = s.clamp_voltage;
    lim.cs = s.cs;
    lim.rs = s.rs;
    lim.snubber_power = s.power;
  }
  lim.cin = nominal_cin;
  lim.cin2 = nominal_cin2;
}

part regulator_for_range(const requirements& r) {
  return regulator_part(r.outputs[0].vout,
                        military_range_required(r.common) ? "QX3402K-" : "QX4402T-",
                        output_option(r));
}

part regulator_for_package(const requirements& r, int package_kind) {
  return regulator_part(r.outputs[0].vout, package_kind == package_k ? "QX3402K-" : "QX4402T-",
                        output_option(r));
}

parts select_parts(const requirements& r, transformer_design& t, const limits& lim,
                   const catalogue_files& files, findings& notices) {
  parts p;
  for (std::size_t i = 0; i < static_cast<std::size_t>(r.output_count); ++i) {
    const output_requirement& out = r.outputs[i];
    p.cout[i] = find_capacitor(files, notices, std::fabs(out.vout), lim.cout_min[i],
                               lim.secondary_peak_current[i], lim.esr_max[i]);
    const double voltage = rectifier_voltage(r.common.vinmax, out.vout, t.turns[i]);
    p.diode[i] = rectifier_for(files, notices, out.diode, voltage, 2 * out.ilmax);
  }
  // Both input capacitors must stand the highest input with margin.
  const double input_rating = input_capacitor_rating(r.common.vinmax);
  p.cin = input_capacitor(files, notices, lim.cin, input_rating);
  p.cin2 = input_capacitor(files, notices, lim.cin2, input_rating);
  p.cc = find_general_capacitor(files, notices, lim.cc);
  if (output_option(r) == option_adj) choose_divider(files, notices, lim.r1, lim.r2, p.r1, p.r2);
  p.rc = find_compensation_resistor(files, notices, lim.rc);
  if (snubber_needed(r, t)) {
    p.ds.value = snubber_diode_rating;
    p.ds.origin = part_origin::catalogue;
    // Any small-signal switching diode of the 1N4148 type; no maker is preferred.
    p.ds.add_source("", "1N4148");
    p.rs = find_resistor(files, notices, lim.rs, 5);
    p.cs = find_general_capacitor(files, notices, lim.cs);
  }
  p.regulator = regulator_for_range(r);
  return p;
}

void reconcile_divider(const requirements& r, parts& chosen) {
  if (output_option(r) != option_adj) return;
  // The chip regulates output 1.
  reconcile_feedback_divider(chosen.r1, chosen.r2, r.outputs[0].vout);
}

loop_model analyse_loop(const requirements& r, const transformer_design& t, const limits& lim,
                        const parts& chosen) {
  per_output capacitance{};
  per_output esr{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(r.output_count); ++i) {
    esr[i] = loop_esr(chosen.cout[i], lim.esr_max[i]);
    capacitance[i] = chosen.cout[i].value;
  }
  return make_loop_model(r.common.vinmin, t.lp, t.duty_cycle, chosen.rc.value,
                         output_data(r, t.turns), capacitance, esr);
}

complex_value loop_gain(const loop_model& loop, const parts& chosen, double w) {
  return qx::flyback::loop_gain(loop, chosen.rc.value, chosen.cc.value, w);
}

stability_outcome check_stability(const loop_model& loop, const parts& chosen) {
  return analyse_stability([&](double w) { return loop_gain(loop, chosen, w); });
}

junction_estimate junction_temperature(const requirements& r, const transformer_design& t,
                                       double theta_ja) {
  loss_model losses = regulator_losses(r.common.vinmin, r.common.vinmax, t.lp, t.reflected_current,
                                       output_data(r, t.turns));
  return settle_junction_temperature(
      r.common.tamax, theta_ja, [&](double tj) { return regulator_dissipation(losses, tj); },
      [](double change) { return change >= 0.25; });
}

findings operating_mode_notes(const design& d) {
  transformer_design transformer = d.transformer;
  return operating_mode_notes(d.req, transformer);
}

}  // namespace qx::flyback
