#include "report/simulation_input.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "review/operating_point.hpp"

namespace qx {
simulation_input simulation_input_of(const review::built_design& b) {
  simulation_input in;
  simulation::converter_circuit& c = in.circuit;
  c.kind = b.kind;
  c.vin_min = b.vinmin;
  c.vin_max = b.vinmax;
  c.chip.switch_drop = b.controller.switch_drop;
  c.chip.switch_current_limit = review::chip_switch_limit(b);
  for (const review::output_design& o : b.outputs) {
    simulation::output_stage stage;
    stage.voltage = o.vout;
    stage.full_load_current = o.ilmax;
    // A guaranteed minimum load of nothing is no minimum load: the light corner then takes a
    // tenth of the full load, as the review's does.
    if (o.ilmin && *o.ilmin > 0) stage.minimum_load_current = *o.ilmin;
    stage.capacitor = {o.output_capacitor.capacitance, o.output_capacitor.esr};
    // A capacitor no catalogue gives may have any ESR of its window: the simulation takes the
    // ceiling, the end worse for ripple, and the netlist says so.
    if (const std::optional<review::esr_window>& w = o.output_capacitor.window)
      stage.esr_source = "ESR: the ceiling of the window " + decimal_text(w->floor, 4) + " to " +
                         decimal_text(w->ceiling, 4) +
                         " Ohm that a part no catalogue gives may have, the end worse for ripple";
    stage.diode_drop = o.diode.forward_drop;
    stage.turns_ratio =
        identity_of(b.kind).magnetic == magnetic_kind::transformer ? o.turns_ratio : 1;
    c.outputs.push_back(stage);
    in.expected.outputs.push_back(
        {o.vout, o.ripple_requirement, o.diode.reverse_rating, o.output_capacitor.ripple_rating});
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
  if (uses_step_down_chip(b.kind)) {
    c.step_down.amplifier_gain = b.controller.amplifier_gain;
  } else {
    c.step_up.compensation_resistor = b.controller.compensation_resistor;
    c.step_up.compensation_capacitor = b.controller.compensation_capacitor;
    c.step_up.slope_compensation = b.controller.slope_compensation;
    c.step_up.minimum_on_time = b.controller.minimum_on_time;
  }
  c.snubber = {b.snubber.resistance, b.snubber.capacitance};
  in.problem = simulation::circuit_problem(c);
  in.expected.switch_current_limit = c.chip.switch_current_limit;
  if (b.kind == converter_kind::flyback)
    in.expected.switch_voltage_limit = flyback_highest_switch_voltage;
  if (uses_step_down_chip(b.kind)) in.expected.chip_supply_limit = step_down_highest_input_voltage;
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
