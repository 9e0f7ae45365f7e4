#pragma once

// The flyback converter's design equations: pure functions of the requirements, the transformer
// and the chosen parts, in SI units, with the regulator's 52 kHz switching frequency and 1.235 V
// reference. Output 1 is the regulated output; outputs 2 and 3 follow it through the transformer.
// Turns ratios N_i are secondary turns per primary turn, so output i is seen on the primary as
// Ilmax_i × N_i and Vout_i / N_i.

#include <array>

#include "model/chip_constants.hpp"
#include "model/complex.hpp"

namespace qx::flyback {

inline constexpr int max_outputs = 3;

inline constexpr double switch_drop = 0.8;               // V, saturated switch in the duty cycle
inline constexpr double default_ripple_fraction = 0.01;  // of abs(Vout) when none is typed
inline constexpr double least_ripple_fraction = 0.0049;  // the "0.5 %" floor of a typed ripple
inline constexpr double highest_switch_voltage = 50;     // V
inline constexpr double burst_pulse_length = 1e-06;      // s, the shortest switch pulse
inline constexpr double burst_energy_margin = 1.15;
inline constexpr double runaway_pulse_length = 8e-07;    // s, in the short-circuit runaway test
inline constexpr double runaway_extra_drop = 0.2;        // V, added to the diode drop
inline constexpr double sizing_duty_factor = 3.0 / 7.0;  // D/(1 − D) at the 0.7 design duty
inline constexpr double switch_voltage_margin = 1.01;
inline constexpr double continuous_ripple_ratio = 0.3;  // primary ripple of the continuous design
inline constexpr double continuous_lp_factor = 0.8;
inline constexpr double continuous_peak_factor = 0.9;
inline constexpr double discontinuous_duty_factor = 0.95;
inline constexpr double discontinuous_lp_power_factor = 1.7;
inline constexpr double discontinuous_check_power_factor = 1.2;
inline constexpr double warm_discontinuous_switch_limit = 3.5;  // A, Tamin >= 0
inline constexpr double cold_discontinuous_switch_limit = 3.0;  // A, Tamin < 0
inline constexpr double continuous_duty_limit = 0.85;
inline constexpr double discontinuous_duty_limit = 0.8;       // reaching it fails
inline constexpr double rc_ceiling = 3000;                    // Ohm
inline constexpr double cc_floor = 2.2e-07;                   // F
inline constexpr double nominal_cin = 4.7e-05;                // F
inline constexpr double nominal_cin2 = 1e-06;                 // F, tantalum
inline constexpr double snubber_switch_voltage = 25;          // V: a snubber from here on
inline constexpr double snubber_primary_inductance = 0.0002;  // H: or from here on
// The primary's leakage inductance the snubber is sized for, as a fraction of Lp.
inline constexpr double leakage_fraction = 0.02;
inline constexpr double clamp_headroom = 7.5;        // V, clamp above the flyback switch voltage
inline constexpr double snubber_diode_rating = 100;  // V, the 1N4148 of the snubber
// The loop constant's transconductance term: the chip's 0.005 A/V times the 1.235 V reference,
// as the flyback rule writes it.
inline constexpr double loop_transconductance = 0.006175;  // A
// Of the slope ratio a = 480000 Lp/Vin + 1: twice the chip's internal ramp in switch-current
// terms (step_up_chip::compensation_ramp).
inline constexpr double current_sense_slope = 480000;  // A/s

// One value per output, indexed 0 to 2 for outputs 1 to 3.
using per_output = std::array<double, max_outputs>;

// The requirements of the outputs, with the transformer's turns ratios once they are known.
struct outputs {
  int count = 1;
  per_output vout{};        // V, signed; output 1 positive
  per_output ilmax{};       // A
  per_output ilmin{};       // A
  per_output vripple{};     // V
  per_output diode_drop{};  // V
  per_output turns{};       // N_i
};

// Sums over the outputs.
double output_power(const outputs& o);       // Σ |Vout_i| × Ilmax_i
double min_output_power(const outputs& o);   // Σ |Vout_i| × Ilmin_i
double reflected_current(const outputs& o);  // Σ Ilmax_i × N_i
double reflected_voltage(const outputs& o);  // max |Vout_i| / N_i

// Turns ratio of output 1 that keeps the duty cycle at 0.7 at Vinmin, and the one that keeps the
// switch below 50 V at Vinmax with 1 % margin.
double duty_sized_turns(double vinmin, double vout1, double diode_drop1);
double voltage_sized_turns(double vinmax, double vout1, double diode_drop1);
// N1 rounded as the continuous design winds it: up to the next tenth above N1 + 0.1 cut to
// tenths; a whole number stays.
double round_continuous_turns(double n1);
// N1 rounded as the discontinuous design winds it: the next multiple of 0.5 above N1; a whole
// number stays.
double round_discontinuous_turns(double n1);
// The further windings have the same volts per turn as output 1, each with its own diode drop.
double secondary_turns(double vout, double diode_drop, double n1, double vout1, double diode_drop1);
// Fills turns[1] onwards from turns[0].
void wind_secondaries(outputs& o);

// Duty cycle at input `vin`, continuous conduction.
double continuous_duty_cycle(double vin, double vout1, double diode_drop1, double n1);
// Duty cycle of the discontinuous design at Vinmin.
double discontinuous_duty_cycle(double vinmin, double vout1, double diode_drop1, double n1);
// The primary inductance of the continuous design: 30 % ripple of the reflected current at Vinmax.
double continuous_primary_inductance(double vinmax, const outputs& o);
// The primary inductance below which the transformer runs dry every cycle: the discontinuous
// design's inductance, and the boundary a typed inductance is judged against.
double critical_inductance(double duty, double vinmin, double power);

// The transformer check of continuous conduction.
struct continuous_check_result {
  double duty = 0;          // D at Vinmin
  double peak_current = 0;  // A
  double switch_limit = step_up_chip::switch_current_limit;
  bool over_current = false;
  bool over_duty = false;
  bool over_voltage = false;
  bool passed() const { return !over_current && !over_duty && !over_voltage; }
};
continuous_check_result continuous_check(double vinmin, double vinmax, double lp, const outputs& o);

// The transformer check of discontinuous conduction: the primary must store 1.2 × the output
// power at the switch limit, and the duty cycle stay below 0.8.
struct discontinuous_check_result {
  double duty = 0;
  double peak_current = 0;
  double switch_limit = warm_discontinuous_switch_limit;
  bool over_duty = false;  // reported by no message
  bool over_current = false;
  bool over_voltage = false;
  bool passed() const { return !over_duty && !over_current && !over_voltage; }
};
double discontinuous_switch_limit(double tamin);
discontinuous_check_result discontinuous_check(double vinmin, double vinmax, double tamin,
                                               double lp, const outputs& o);

// A 1 us pulse at Vinmax, 52000 times a second with 15 % margin, delivers more than the least
// load takes: the regulator will skip cycles.
bool burst_mode_possible(double vinmax, double lp, double min_power);
// The output whose diode drop per turn is largest (the first of equals), 0-based.
int runaway_output(const outputs& o);
// With the outputs shorted, the shortest pulse still stores more than the diode drop lets the
// secondary give back in one cycle.
bool short_circuit_runaway_possible(double vinmax, double runaway_turns, double runaway_voltage);

// The flyback voltage on the switch at Vinmax, and whether it needs the RCD snubber.
double switch_voltage(double vinmax, double vout1, double diode_drop1, double n1);
bool snubber_required(double switch_voltage, double lp);

// The limit values of the output stage and the compensation.
struct limit_values {
  per_output secondary_peak_current{};
  per_output esr_max{};
  per_output cout_min{};
  double rc = 0;
  double cc = 0;
  double stability_esr = 0;  // t, the ESR ceiling of output 1 that keeps the loop stable
  bool esr_reduced = false;  // whether t lowered the ripple ESR limits
};
limit_values output_limits(double vinmin, double lp, const outputs& o);

// The snubber across the primary: clamp at 7.5 V above the switch voltage.
struct snubber_values {
  double clamp_voltage = 0;
  double cs = 0;
  double rs = 0;
  double power = 0;
};
snubber_values snubber(double vinmax, double switch_voltage, double lp, double peak_current);

// Lowest multiple of 5 V above 1.2 × Vinmax: the voltage rating of the input capacitors.
double input_capacitor_rating(double vinmax);
// Reverse voltage a rectifier must stand: its output plus the reflected input and clamp, 20 %
// margin.
double rectifier_voltage(double vinmax, double vout, double n);

// The control loop with the chosen output capacitors, all referred to the primary.
struct loop_model {
  double off_fraction = 0;       // D'
  double load_resistance = 0;    // R, Ohm
  double reflected_cout = 0;     // Cr, F
  double esr_time_constant = 0;  // largest Co × ESR, s
  double slope_ratio = 0;        // a
  double boundary_factor = 0;    // k
  double mode_factor = 0;        // m
  double esr_zero = 0;           // rad/s
  double rhp_zero = 0;           // rad/s, the right-half-plane zero
  double output_pole = 0;        // rad/s
  double switching_pole = 0;     // rad/s
  double dc_gain = 0;
};
// `cout` and `esr` are the chosen capacitors' values and ESRs; `rc` the chosen compensation
// resistor; `duty` the last transformer check's duty cycle.
loop_model make_loop_model(double vinmin, double lp, double duty, double rc, const outputs& o,
                           const per_output& cout, const per_output& esr);
complex_value loop_gain(const loop_model& loop, double rc, double cc, double w);

// The regulator's losses at Vinmin (the temperature-independent part).
struct loss_model {
  double duty = 0;            // Dt at Vinmin
  double switch_current = 0;  // I during the on-time, A
  double drive_base = 0;      // g
  double peak_voltage = 0;    // Vpk, V
  double switching = 0;       // Psw, W
  double vinmin = 0;
};
loss_model regulator_losses(double vinmin, double vinmax, double lp, double reflected_current,
                            const outputs& o);
double regulator_dissipation(const loss_model& losses, double tj);

}  // namespace qx::flyback
