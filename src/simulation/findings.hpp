#pragma once

// Where the simulation and the design disagree: each finding with a stable code, a severity and
// one sentence with the numbers.

#include <optional>
#include <string>
#include <vector>

#include "model/finding.hpp"
#include "simulation/simulation.hpp"

namespace qx::simulation {

// What the design expects of one output.
struct output_expectation {
  double nominal_voltage = 0;  // V, signed
  double ripple_limit = 0;     // V peak to peak; 0: no limit to check
  // The chosen parts' ratings, where their records give them: the rectifier's reverse voltage
  // and the output capacitor's ripple current.
  std::optional<double> diode_reverse_rating;     // V
  std::optional<double> capacitor_ripple_rating;  // A rms
};

// What the design expects of the converter: the figures its rules worked with.
struct design_expectation {
  std::vector<output_expectation> outputs;
  double switch_current_limit = 0;  // A, the chip's
  // The chip's voltage limits as the design rules hold them: the most its switch may hold off
  // (the flyback's 50 V), and the most the step-down chip's input may stand above its ground
  // (40 V; the buck-boost's ground is its negative output). None where the rules set none.
  std::optional<double> switch_voltage_limit;          // V
  std::optional<double> chip_supply_limit;             // V
  conduction_mode mode = conduction_mode::continuous;  // the mode the design assumed at full load
  std::optional<double> crossover_hz;                  // analysed
  std::optional<double> phase_margin_deg;              // analysed
};

// The simulated margin may fall short of the analysed one by this much before it is a finding;
// below the floor it is one whatever the analysis said.
inline constexpr double margin_shortfall = 10;  // degrees
inline constexpr double margin_floor = 30;      // degrees

// The findings, with the codes sim_no_regulation, sim_ripple_over, sim_peak_over_limit,
// sim_switch_voltage_over_limit, sim_diode_voltage_over_rating, sim_ripple_current_over_rating,
// sim_mode_differs and sim_margin_lower.
findings compare_with_design(const simulation_result& result, const design_expectation& expected);

}  // namespace qx::simulation
