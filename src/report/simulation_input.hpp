#pragma once

// The design as the circuit simulation takes it: every chosen part with the values that shape
// the switching, the chip's figures as the design rules take them, and what the design expects
// the simulation to show. The outcome of a simulation, kept with the design it ran on.

#include <string>
#include <vector>

#include "review/built_design.hpp"
#include "simulation/circuit.hpp"
#include "simulation/findings.hpp"
#include "simulation/simulation.hpp"

namespace qx {

struct simulation_input {
  simulation::converter_circuit circuit;
  simulation::design_expectation expected;
  // Why the design cannot be simulated as it stands (a part without a usable value); empty when
  // it can.
  std::string problem;
};

// The input from the review's built design: the converter, its inputs, each output with its
// capacitor (the ESR the review computes with: the record's, or the limit's for a part without
// one) and its rectifier's drop, the inductor or transformer, the input capacitors, the divider
// (the fixed part's own one when the regulator is not adjustable), the controller's parts and
// figures, the snubber, the chip's switch current limit, and the expectation: nominal outputs,
// their ripple requirements, the assumed conduction mode and the analysed loop; and why the
// circuit cannot be simulated, if it cannot.
simulation_input simulation_input_of(const review::built_design& b);

// A simulation of the design and where it disagrees with the design.
struct simulation_outcome {
  simulation::simulation_result result;
  qx::findings findings;
};

// The options a simulation of this input runs with: the loop's tones around the analysed
// crossover.
simulation::simulation_options simulation_options_of(const simulation_input& input);

// Runs the simulation on the calling thread (headless runs; the review screen runs it as a job)
// and compares it with the design.
simulation_outcome simulate_design(const simulation_input& input);
simulation_outcome outcome_of(const simulation_input& input, simulation::simulation_result result);

// What a run that did not complete says on standard error ("the simulation did not complete:"
// and the simulator's words); empty for a completed one.
std::string incomplete_simulation_text(const simulation::simulation_result& result);

}  // namespace qx
