#pragma once

// Fixed data of the QX440x/QX340x regulator family: one definition for the design rules, the
// design review and the circuit simulation alike, so that the chip simulated is the chip the
// rules describe.

namespace qx {

inline constexpr double two_pi = 6.283185307;  // as the loop analysis takes it
inline constexpr double degrees_per_radian = 57.29577951;

// The family's oscillator and feedback reference.
inline constexpr double switching_frequency = 52000;  // Hz
inline constexpr double reference_voltage = 1.235;    // V
// The low leg R2 of the feedback divider of an adjustable output, and the rectifiers' forward
// drops.
inline constexpr double divider_low_leg = 2000;    // Ohm
inline constexpr double schottky_drop = 0.5;       // V
inline constexpr double fast_recovery_drop = 0.8;  // V
// The chips' voltage limits as the design rules hold them: the most the step-up chip's switch
// may hold off in a flyback (its transformer step keeps Vinmax plus the reflected voltage under
// it), and the most the step-down chip's input may stand above its ground pin (the buck's
// Vinmax, the buck-boost's Vinmax + abs(Vout)).
inline constexpr double flyback_highest_switch_voltage = 50;   // V
inline constexpr double step_down_highest_input_voltage = 40;  // V
// The least the step-down chip's input must stand above its ground pin for it to start (the
// buck's Vinmin, the buck-boost's Vinmin + abs(Vout)); and the step-up chip's supply range, the
// boost's and the flyback's Vinmin to Vinmax.
inline constexpr double step_down_least_input_voltage = 7;   // V
inline constexpr double step_up_least_input_voltage = 3.5;   // V
inline constexpr double step_up_highest_input_voltage = 40;  // V
// The saturated switch in the duty-cycle rules of the buck, the buck-boost and the boost (the
// flyback rules take their own figure).
inline constexpr double switch_drop = 1.1;  // V
// The closed power switch beyond its saturated drop: the resistance it adds at its rms current,
// as the circuit simulation builds the switch.
inline constexpr double switch_on_resistance = 0.001;  // Ohm
// The longest on-time per cycle, as a fraction of the period, of both chips: a design that
// needs more cannot regulate.
inline constexpr double maximum_duty = 0.90;

// The step-down chip (QX4401, QX3401 for the military range): buck and buck-boost.
namespace step_down_chip {
// The switch's cycle-by-cycle current limit.
inline constexpr double switch_current_limit = 1.3;  // A
// The voltage-mode error amplifier's pole: 2π × 15 kHz.
inline constexpr double amplifier_pole = 94247.7796077;  // rad/s
// The pulse-width modulator compares the error voltage with a ramp of this height: its gain is
// Vin / 0.8 V, the "0.8" of the loop constants.
inline constexpr double ramp_amplitude = 0.8;  // V
// The loop rules multiply the modulator's gain by the duty-cycle factor F = 10^(D − 0.55) below
// D = 0.55, and by 1 above it.
inline constexpr double duty_factor_knee = 0.55;
// The saturated switch over the junction temperature Tj (C), as the loss rules take it:
// Rsat = 0.2 Ohm + 6 mOhm/C above 27 C, never below 0.155 Ohm, and Vsat = 0.776 V − 1.67 mV/C
// above 27 C.
double saturation_resistance(double junction_temperature);  // Ohm
double saturation_voltage(double junction_temperature);     // V
// The saturated switch's conduction loss with the junction at Tj, for a switch current `current`
// flowing for the fraction `duty` of the period: I² × Rsat × D + I × Vsat × D.
double switch_conduction_loss(double current, double duty, double junction_temperature);  // W
// The error amplifier's gain K of the loop: 74 for the 12 V and 15 V parts, 51 for the 5 V and
// adjustable ones (an option index of output_option).
double option_gain(int output_option);
}  // namespace step_down_chip

// The step-up chip (QX4402, QX3402): boost and flyback.
namespace step_up_chip {
// The switch's cycle-by-cycle current limit of the boost and of the flyback's continuous design.
inline constexpr double switch_current_limit = 3.1;  // A
// The transconductance error amplifier that drives the compensation network on the Vc pin.
inline constexpr double transconductance = 0.005;  // A/V
// The switch current sensed onto the Vc pin.
inline constexpr double current_sense_gain = 0.08;  // V of Vc per A of switch current
// The compensation ramp Se (in switch-current terms, A/s) that the loop rules' slope ratio
// a = 1 + K × L / Vin stands for (K = 494000 A/s in the boost's rules, 480000 A/s in the
// flyback's). The switch opens when the sensed current, climbing at Sn = Vin / L, plus the ramp
// reaches Vc / Ri: in continuous conduction the inductor's average current is then
// iL = Vc / Ri − (Sn / 2 + Se) D T. Closed through the inductor, that current loop has its pole
// at ωi = 1 / (D′ T (Se / Sn + ½)), and the output's DC gain and pole carry the mode factor
// m + 1 = 2 + (1 + 2 Se / Sn) D′³ / k (boost; the flyback's 1 + D in place of the 2). The rules'
// switching pole 2 fs / (a D′) and their m + 1 = 2 + a D′³ / k are exactly these with
// a = 1 + 2 Se / Sn: so Se = K / 2.
constexpr double compensation_ramp(double slope_ratio_constant) {
  return slope_ratio_constant / 2;
}
// The switch and its drive over the junction temperature Tj (C), as the boost's and the
// flyback's loss rules take them, each from its figure at 27 C: the switch's resistance
// (0.18 Ohm, +0.2114 %/C, never below 0.169 Ohm) and its offset voltage (0.08 V, +0.4141 %/C,
// never above 0.091 V); the drive current per ampere of switch current (at 27 C 0.0111 ×
// (1 + 0.125 A⁻¹ × I), at least 0.0125; +0.437 %/C, never below 0.0111); the quiescent current
// (7.5 mA, +0.147 %/C).
double switch_resistance(double junction_temperature);   // Ohm
double saturation_voltage(double junction_temperature);  // V
double drive_ratio_at_27(double switch_current);         // A per A
double drive_ratio(double drive_ratio_27, double junction_temperature);
double quiescent_current(double junction_temperature);  // A
}  // namespace step_up_chip

}  // namespace qx
