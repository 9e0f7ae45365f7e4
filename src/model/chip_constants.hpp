#pragma once

namespace qx {

// Fixed data of the QX440x/QX340x regulator family, shared by every topology.
inline constexpr double switching_frequency = 52000;  // Hz
inline constexpr double reference_voltage = 1.235;    // V, feedback reference
inline constexpr double two_pi = 6.283185307;         // as the loop analysis takes it
inline constexpr double degrees_per_radian = 57.29577951;
inline constexpr double schottky_drop = 0.5;       // V, rectifier forward drop
inline constexpr double fast_recovery_drop = 0.8;  // V
inline constexpr double divider_low_leg = 2000;    // Ohm, R2 of an adjustable output
// The chips' voltage limits as the design rules hold them: the most the step-up chip's switch
// may hold off in a flyback (its transformer step keeps Vinmax plus the reflected voltage under
// it), and the most the step-down chip's input may stand above its ground pin (the buck's
// Vinmax, the buck-boost's Vinmax + abs(Vout)).
inline constexpr double flyback_highest_switch_voltage = 50;   // V
inline constexpr double step_down_highest_input_voltage = 40;  // V

}  // namespace qx
