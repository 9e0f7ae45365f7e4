#pragma once

// The behavioural models' own figures: what the circuit simulation needs of the two regulator
// chips beyond the constants the design rules share (model/chip_constants.hpp), which it takes
// from there.

#include "model/chip_constants.hpp"

namespace qx::simulation::chip {

// The step-down chip's amplifier also integrates, so that the output settles at the reference
// and not a gain's worth below it; its integral corner sits far below any crossover the rules
// give.
inline constexpr double step_down_integral_corner = 2 * 3.14159265358979 * 30;  // rad/s

// Output resistance of the step-up chip's transconductance amplifier: its DC gain is then
// 0.005 × 10 MOhm.
inline constexpr double step_up_amp_output_resistance = 10e6;  // Ohm

// The flyback snubber rule sizes Cs for a leakage inductance of 2 % of Lp; two windings coupled
// at 0.99 leave that much.
inline constexpr double transformer_coupling = 0.99;

}  // namespace qx::simulation::chip
