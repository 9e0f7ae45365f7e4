#include "report/simulation_input.hpp"

#include <cmath>

#include "review/operating_point.hpp"

namespace qx {
namespace {

// The saturated switch in the duty-cycle rules: 1.1 V on the step-down chip and the boost,
// 0.8 V in the flyback's.
double switch_drop_of(converter_kind kind) {
  return kind == converter_kind::flyback ? 0.8 : 1.1;
}

}  // namespace

simulation_input simulation_input_of(const review::built_design& b) {
  simulation_input in;
  simulation::converter_circuit& c = in.circuit;
  c.kind = b.kind;
  c.vin_min = b.vinmin;
  c.vin_max = b.vinmax;
  c.chip.switch_drop = switch_drop_of(b.kind);
  c.chip.switch_current_limit = review::chip_switch_limit(b);
  for (const review::output_design& o : b.outputs) {
    simulation::output_stage stage;
    stage.voltage = o.vout;
    stage.full_load_current = o.ilmax;
    // A guaranteed minimum load of nothing is no minimum load: the light corner then takes a
    // tenth of the full load, as the review's does.
    if (o.ilmin && *o.ilmin > 0) stage.minimum_load_current = *o.ilmin;
    stage.capacitor = {o.output_capacitor.capacitance, o.output_capacitor.esr};
    stage.diode_drop = o.diode.forward_drop;
    stage.turns_ratio = b.kind == converter_kind::flyback ? o.turns_ratio : 1;
    c.outputs.push_back(stage);
    in.expected.outputs.push_back({o.vout, o.ripple_requirement});
  }
  c.inductance = b.inductor.inductance;
  c.inductor_resistance = b.inductor.resistance.value_or(0);
  c.transformer.primary_inductance = b.transformer.primary_inductance;
  for (const review::capacitor_part& cin : b.input_capacitors)
    c.input_capacitors.push_back({cin.capacitance, cin.esr});
  if (b.divider.adjustable) {
    c.divider = {b.divider.r1, b.divider.r2, false};
  } else if (!b.outputs.empty()) {
    c.divider = simulation::internal_divider(b.outputs[0].vout);
  }
  in.expected.switch_current_limit = c.chip.switch_current_limit;
  in.expected.mode = b.assumed_mode;
  if (b.loop.outcome == review::loop_outcome::analysed) {
    in.expected.crossover_hz = b.loop.crossover_frequency;
    in.expected.phase_margin_deg = b.loop.phase_margin;
  }
  return in;
}

simulation::simulation_options simulation_options_of(const simulation_input& input) {
  simulation::simulation_options options;
  options.analysed_crossover_hz = input.expected.crossover_hz;
  return options;
}

simulation_outcome outcome_of(const simulation_input& input, simulation::simulation_result result) {
  simulation_outcome outcome;
  outcome.findings = simulation::compare_with_design(result, input.expected);
  outcome.result = std::move(result);
  return outcome;
}

std::string incomplete_simulation_text(const simulation::simulation_result& result) {
  if (result.status == simulation::simulation_status::completed) return {};
  return "the simulation did not complete" +
         (result.message.empty() ? std::string() : ": " + result.message);
}

simulation_outcome simulate_design(const simulation_input& input) {
  return outcome_of(input, simulation::simulate(input.circuit, simulation_options_of(input)));
}

}  // namespace qx
