#pragma once

// The step-up converter's design equations: pure functions of the requirements and the chosen
// parts, in SI units, with the regulator's 52 kHz switching frequency and 1.235 V reference.
// They hold in continuous conduction, which the sizing of the inductor aims at.

#include "model/chip_constants.hpp"
#include "model/complex.hpp"
#include "model/design_common.hpp"

namespace qx::boost {

inline constexpr double standard_ripple_factor = 0.33;           // ripple of the standard inductor
inline constexpr double default_ripple_fraction = 0.01;          // Vripple left at 0: 1 % of Vout
inline constexpr double lowest_ripple_fraction = 0.0049;         // least Vripple accepted, of Vout
inline constexpr double most_step_up_ratio = 10;                 // Vout / Vinmin
inline constexpr double highest_vout = 60;                       // V
inline constexpr double compensation_resistor_ceiling = 3000;    // Ohm
inline constexpr double compensation_capacitor_floor = 2.2e-07;  // F
inline constexpr double nominal_cin = 1e-07;                     // F, 0.1 uF at the supply pin
inline constexpr double subharmonic_constant = 220000;           // V/H, current-mode slope
inline constexpr double burst_duty_threshold = 0.078;
inline constexpr double minimum_on_time = 1.5e-06;  // s, shortest switch pulse
// The slope ratio's constant, a = 494000 × L / Vinmax + 1: twice the chip's internal ramp in
// switch-current terms (step_up_chip::compensation_ramp).
inline constexpr double slope_compensation = 494000;  // A/s
// The inductor is sized at the input voltage that asks the most inductance: Vw² × (Vout − Vw)
// is largest at two thirds of Vout, or at Vinmax when the input cannot reach that.
inline constexpr double worst_input_fraction = 0.666666666667;

// The input voltage the inductor is sized at: the smaller of Vinmax and two thirds of Vout.
double worst_input_voltage(double vinmax, double vout);

// Duty cycle at input voltage `vin`, continuous conduction.
double duty_cycle(double vin, double vout, double diode_drop);

// The standard inductor: the inductance whose ripple at Vw is 33 % of the input current.
double standard_inductance(double worst_vin, double vout, double diode_drop, double ilmax);
// The inductance that gives the ripple current ΔI at Vw.
double inductance_for_ripple(double worst_vin, double vout, double diode_drop,
                             double ripple_current);
// Volt-seconds the inductor takes per switching cycle at Vw.
double et_rating(double worst_vin, double vout, double diode_drop);
// The inductor's ripple current at Vw with inductance L.
double ripple_for_inductance(double worst_vin, double vout, double diode_drop, double inductance);

// The ripple current the output capacitor carries (D the duty cycle at Vinmin): with the
// standard inductor, with a typed inductance, and with a typed ripple current.
double standard_capacitor_ripple(double ilmax, double duty);
double capacitor_ripple_for_inductance(double vinmin, double ilmax, double duty, double inductance);
double capacitor_ripple_for_ripple(double ilmax, double duty, double ripple_current);

// Peak switch and inductor current: the input current at Vinmin plus half the ripple.
double peak_current(double ilmax, double duty, double ripple_current);

// Current-mode control without slope compensation can oscillate at half the switching frequency
// when the inductor's down-slope is too steep for the chip's internal ramp.
bool subharmonic_oscillation_possible(double vout, double worst_vin, double inductance);
// At light load the shortest switch pulse stores more energy than the load takes per cycle, or
// the duty cycle at Vinmax falls below the least the chip can make: the converter skips pulses.
bool burst_mode_possible(double min_duty, double vinmax, double inductance, double vout,
                         double ilmin);

// The compensation network and the output capacitor for a given ESR ceiling.
struct compensation {
  double rc = 0;
  double cout_min = 0;
  double cc = 0;
};
compensation compensation_for(double vinmin, double vinmax, double vout, double ilmax,
                              double inductance, double esr_max);

// The ESR at which the output capacitor's zero sits where the loop needs it.
double esr_bound(double vinmin, double vout, double inductance, double cout_min);

// Limits on the output capacitor and the compensation network: the ESR from the ripple budget,
// tightened once by the capacitor's own bound, with the network computed again when it is.
struct output_limits {
  double esr_max = 0;
  compensation network;
  bool esr_bound_applied = false;
};
// The first pass of the limits, before the ESR bound (the divider is placed in between).
output_limits first_limits(double vinmin, double vinmax, double vout, double ilmax,
                           double inductance, double vripple, double cap_ripple_current);
// Applies the capacitor's ESR bound when it is the smaller.
void apply_esr_bound(output_limits& limits, double vinmin, double vinmax, double vout, double ilmax,
                     double inductance);

// The control loop with the chosen output capacitor, inductor and compensation resistor.
struct loop_model {
  double load_resistance = 0;  // R = Vout / Ilmax
  double off_fraction = 0;     // D' = 1 − Dmin
  double slope_ratio = 0;      // a
  double boundary_factor = 0;  // k
  double mode_factor = 0;      // m
  double esr_zero = 0;         // ωesr, rad/s
  double rhp_zero = 0;         // ωrhp, rad/s, the right-half-plane zero
  double output_pole = 0;      // ωo, rad/s
  double switching_pole = 0;   // ωs, rad/s
  double dc_gain = 0;
};
loop_model loop_for(double vinmax, double vout, double ilmax, double min_duty, double inductor,
                    double cout, double esr, double rc);
// The open-loop gain at ω rad/s with the compensation network Rc, Cc.
complex_value loop_gain(const loop_model& loop, double rc, double cc, double w);

// The regulator's losses at the lowest input voltage, from the inductance limit of the design.
struct loss_model {
  double vinmin = 0;
  double duty = 0;            // D at Vinmin
  double input_current = 0;   // Iin, the average switch-side current
  double drive_ratio_27 = 0;  // G0, drive current per switch current at 27 degrees
  double switching = 0;       // Psw
};
loss_model regulator_losses(double vinmin, double vout, double ilmax, double diode_drop,
                            rectifier_kind rectifier, double inductance);
// The switch's turn-on and turn-off loss at the switch current's peak and valley (the valley
// at least 0), the rectifier's recovery charge with it.
double switching_loss(double vout, double peak, double valley, rectifier_kind rectifier);
// The whole dissipation with the junction at Tj: quiescent, drive, switch offset and resistance
// (all following the temperature) and the switching loss.
double regulator_dissipation(const loss_model& losses, double junction_temperature);

}  // namespace qx::boost
