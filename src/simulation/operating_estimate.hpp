#pragma once

// A first estimate of the converter's steady state at a corner, from the ideal converter
// relations with the switch drop, the diode drops and the inductor's resistance. The simulation
// starts from it so that it reaches steady state in tens of cycles instead of hundreds; the
// simulation, not this estimate, gives the results.

#include <vector>

#include "simulation/circuit.hpp"

namespace qx::simulation {

struct operating_estimate {
  double duty = 0;  // on-time per period
  // Continuous: the inductor (magnetising) current never reaches zero.
  conduction_mode mode = conduction_mode::continuous;
  double valley_current = 0;            // A, inductor or primary current as the switch turns on
  double peak_current = 0;              // A, as the switch turns off
  std::vector<double> output_voltages;  // V, signed, per output
  double load_resistance_1 = 0;         // Ohm, output 1's load at this corner
  double control_voltage = 0;           // V: the step-down amplifier's output (the ramp at the duty
                                        // cycle) or the step-up chip's Vc
  double snubber_voltage = 0;           // V across Cs
};

operating_estimate estimate_operating_point(const converter_circuit& c,
                                            const operating_corner& corner);

// The step-down chip's modulator ramp at `phase` (0 to 1 of the period): its slope is
// 0.8 V / F(D), so that the duty cycle moves by F(D) / 0.8 per volt of amplifier output, the
// modulator gain Vin × F / 0.8 the loop rule takes.
double step_down_ramp(double phase);

// About how long the regulated output takes to rise from rest at a corner: output 1's
// capacitor charged to its voltage by what the chip's current limit leaves over from the load. A
// rough figure, to tell a start-up that a short run would never see through; infinite when the
// limit leaves nothing over.
double estimated_rise_time(const converter_circuit& c, const operating_corner& corner);

// The load resistance that draws `current` at the output's nominal voltage.
double load_resistance(const output_stage& o, double current);

}  // namespace qx::simulation
