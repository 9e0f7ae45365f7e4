#pragma once

// The step-down converter's design equations: pure functions of the requirements and the chosen
// parts, in SI units, with the regulator's 52 kHz switching frequency and 1.235 V reference.

#include "model/chip_constants.hpp"
#include "model/complex.hpp"
#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "rules/step_down_chip.hpp"

namespace qx::buck {

inline constexpr double standard_ripple_fraction = 0.3;  // ΔI of the standard inductor / Ilmax
inline constexpr double cout_floor = 0.00033;   // F, least output capacitor in continuous mode
inline constexpr double nominal_cin = 4.7e-05;  // F
// The rules' limits of the requirements besides the chip's input range: the most load current,
// the least headroom of Vinmin over Vout, and the regulator's shortest on-time as the most
// step-down ratio, Vinmax − 1 V <= 11 × (Vout + Vd).
inline constexpr double most_ilmax = 1.2;             // A
inline constexpr double least_input_headroom = 2;     // V
inline constexpr double on_time_input_allowance = 1;  // V, taken off Vinmax in the ratio
inline constexpr double most_step_down_ratio = 11;

// Duty cycle at the highest input voltage, continuous conduction.
double duty_cycle(double vinmax, double vout, double diode_drop);

// Inductance that gives the ripple current ΔI at Vinmax, and the ripple an inductance gives.
double inductance_for_ripple(double vinmax, double vout, double ripple_current);
double ripple_for_inductance(double vinmax, double vout, double inductance);

// A typed ripple above twice the load current means discontinuous conduction: the largest
// inductance that still carries Ilmax with that peak, and the duty cycle it gives.
double discontinuous_inductance(double vinmax, double vout, double ilmax, double ripple_current);
double discontinuous_duty_cycle(double vinmax, double vout, double inductance,
                                double ripple_current);

// Continuous when the inductor's time constant against the load exceeds (1 − D) / 2.
conduction_mode conduction(double inductance, double vout, double ilmax, double duty);

// Peak switch current, continuous and discontinuous conduction.
double continuous_peak_current(double vinmax, double vout, double ilmax, double inductance);
double discontinuous_peak_current(double vinmax, double vout, double ilmax, double inductance);

// Duty-cycle factor of the continuous loop gain, and the discontinuous duty cycle and its factor.
double ccm_factor(double duty);
double dcm_duty_cycle(double vinmax, double vout, double ilmax, double inductance);
double dcm_factor(double dcm_duty);

// The output capacitor limits.
using step_down_chip::output_limits;
output_limits continuous_limits(double vinmax, double vout, double inductance, double duty,
                                double gain);
output_limits discontinuous_limits(double vinmax, double vout, double ilmax, double inductance,
                                   double gain);

// The control loop with the chosen output capacitor and inductor.
struct loop_model {
  conduction_mode mode = conduction_mode::continuous;
  double dc_gain = 0;           // Kl
  double esr_zero = 0;          // ωz = 1 / (Co × ESR), rad/s
  double amp_pole = 0;          // ωp, rad/s
  double load_resistance = 0;   // R = Vout / Ilmax
  double conversion_ratio = 0;  // M = Vout / Vinmax
};
// Kl, continuous and discontinuous conduction (L is the inductance limit of the design).
double continuous_loop_constant(double gain, double vinmax, double vout, double ccm);
double discontinuous_loop_constant(double gain, double vinmax, double vout, double ilmax,
                                   double inductance, double dcm);
// The open-loop gain at ω rad/s with output capacitor Co and inductor Lc.
complex_value loop_gain(const loop_model& loop, double cout, double inductor, double w);

// The regulator's losses at the lowest input voltage.
struct loss_model {
  double load_current = 0;  // Ilmax
  double min_duty = 0;      // Dmin at Vinmin
  double switching = 0;     // Psw, 0 in discontinuous conduction
  double quiescent = 0;     // Pq
};
loss_model regulator_losses(double vinmin, double vout, double ilmax, double diode_drop,
                            rectifier_kind rectifier, conduction_mode mode, double ripple_current);
// The whole dissipation with the junction at Tj: the saturated switch's conduction loss (its
// resistance and drop follow the temperature) plus the switching and quiescent losses.
double regulator_dissipation(const loss_model& losses, double junction_temperature);

}  // namespace qx::buck
