#pragma once

// The inverting (buck-boost) converter's design equations: pure functions of the requirements and
// the chosen parts, in SI units, with the regulator's 52 kHz switching frequency and 1.235 V
// reference. The output voltage Vout is negative throughout; −Vout is its magnitude and Vd − Vout
// the magnitude plus the catch diode's drop.

#include "model/chip_constants.hpp"
#include "model/complex.hpp"
#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "rules/step_down_chip.hpp"

namespace qx::buckboost {

inline constexpr double least_vinmin = 4;  // V
// The chip's input stands Vinmax + |Vout| above its ground pin, the inverted output: at most
// the step-down chip's limit, and at Vinmin at least what the regulator needs to start.
inline constexpr double most_vinmax_plus_vout = step_down_highest_input_voltage;  // V
inline constexpr double least_vinmin_plus_vout = step_down_least_input_voltage;   // V
inline constexpr double default_inductance = 0.0001;     // H, when the duty cycle allows it
inline constexpr double computed_inductance_duty = 0.7;  // above it L is computed from the load
inline constexpr double mode_margin = 1.01;  // × Ilmax, when the inductance limit is set
// The right-half-plane zero must stay above 2π × 30 kHz: the least inductance of a continuous
// design follows from it.
inline constexpr double rhp_zero_bound = 188495.559215;  // rad/s
inline constexpr double nominal_cin = 0.0001;            // F
inline constexpr double dcm_amp_pole = 62831.8530718;    // rad/s, (2π × 10 kHz)

// Duty cycle of continuous conduction at the lowest input voltage.
double duty_cycle(double vinmin, double vout, double diode_drop);

// R = −Vout / Ilmax.
double load_resistance(double vout, double ilmax);

// Peak-to-peak inductor ripple at the lowest input voltage with inductance L and duty cycle D.
double inductor_ripple(double vinmin, double duty, double inductance);

// The inductor current stays continuous while the valley ((1 − D) × ΔI) / 2 below the average
// does not exceed `margin` × Ilmax; equality counts as continuous.
conduction_mode conduction(double duty, double ripple, double ilmax, double margin);

// The inductance before the mode is known: 100 uH up to D = 0.7, above it the inductance at the
// edge of continuous conduction, (1 − D)² × R / (2 × 52000).
double starting_inductance(double vinmin, double vout, double diode_drop, double duty,
                           double load_resistance);

// Continuous conduction: the least inductance that keeps the right-half-plane zero above its
// bound.
double continuous_minimum_inductance(double duty, double load_resistance);

// The duty cycle of discontinuous conduction with inductance L, from the energy each cycle must
// deliver.
double discontinuous_duty_cycle(double vinmin, double vout, double ilmax, double diode_drop,
                                double inductance);

// The automatic inductor choice: duty cycle, inductance limit (a minimum in continuous
// conduction, a maximum in discontinuous conduction), mode and load resistance.
struct inductor_choice {
  double duty_cycle = 0;
  double inductance = 0;
  conduction_mode mode = conduction_mode::continuous;
  double load_resistance = 0;
};
inductor_choice choose_inductor(double vinmin, double vout, double ilmax, double diode_drop);

// Peak switch (and inductor) current.
double continuous_peak_current(double vout, double ilmax, double inductance, double duty);
double discontinuous_peak_current(double vout, double ilmax, double inductance);

// Duty-cycle factors of the loop gain, continuous and discontinuous conduction.
double ccm_factor(double duty);
double dcm_factor(double duty);

// The output capacitor limits.
using step_down_chip::output_limits;
output_limits continuous_limits(double vinmin, double vinmax, double vout, double ilmax,
                                double diode_drop, double inductance, double duty, double gain);
output_limits discontinuous_limits(double vinmin, double vinmax, double vout, double ilmax,
                                   double diode_drop, double inductance, double duty, double gain);

// The ESR window of the output capacitor (the ESR zero must sit near the loop's crossover).
struct esr_window {
  double esr_max = 0;
  double esr_min = 0;
};
esr_window output_esr_window(double vinmin, double vout, double inductance, double cout_min,
                             double duty, double factor, double gain);

// Reverse voltage asked of the catch diode: it stands Vinmax + |Vout|, with 20 % margin.
double diode_reverse_voltage(double vinmax, double vout);

// Continuous conduction with the chosen inductor Lc, tested without the margin of the limit.
conduction_mode chosen_inductor_conduction(double vinmin, double vout, double ilmax,
                                           double diode_drop, double chosen_inductance);

// The control loop with the chosen output capacitor and inductor.
struct loop_model {
  conduction_mode mode = conduction_mode::continuous;
  double dc_gain = 0;          // Kl
  double duty = 0;             // D
  double load_resistance = 0;  // R
  double resonance = 0;        // ω0 = (1 − D) / √(L × Co), continuous
  double rhp_zero = 0;         // ωr = (1 − D)² × R / (L × D), continuous
  double esr_zero = 0;         // ωz = 1 / (ESR × Co), continuous
  double dcm_esr_zero = 0;     // ωz2, discontinuous
  double dcm_pole = 0;         // ωd = 2 / (R × Co), discontinuous
  double amp_pole = 0;         // ωp
};
// Kl of continuous and of discontinuous conduction (L is the inductance limit of the design).
double continuous_loop_constant(double gain, double factor, double duty);
double discontinuous_loop_constant(double gain, double factor, double load_resistance,
                                   double vinmax, double vout, double diode_drop,
                                   double inductance);
// The open-loop gain at ω rad/s with the chosen inductor Lc; the continuous loop carries the
// right-half-plane zero (1 − jω/ωr).
complex_value loop_gain(const loop_model& loop, double chosen_inductance, double w);

// The regulator's losses at the lowest input voltage.
struct loss_model {
  double average_current = 0;  // Iavg, switch current averaged over the on time
  double duty = 0;             // D
  double switching = 0;        // Psw, 0 in discontinuous conduction
  double quiescent = 0;        // Pq
};
loss_model regulator_losses(double vinmin, double vout, double diode_drop, double ilmax,
                            rectifier_kind rectifier, conduction_mode mode, double inductance,
                            double duty);
// The whole dissipation with the junction at Tj: the saturated switch's conduction loss (its
// resistance and drop follow the temperature) plus the switching and quiescent losses.
double regulator_dissipation(const loss_model& losses, double junction_temperature);

}  // namespace qx::buckboost
