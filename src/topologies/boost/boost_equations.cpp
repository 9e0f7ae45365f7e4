#include "topologies/boost/boost_equations.hpp"

#include "model/chip_constants.hpp"
#include "model/notation.hpp"

namespace qx::boost {
namespace {

// The current loop's switching pole: ωs = 104000 / (a × D') rad/s, twice the switching frequency
// figure lowered by the slope ratio and the off fraction.
constexpr double sampling_pole_constant = 104000;

double square(double x) {
  return x * x;
}

}  // namespace

double worst_input_voltage(double vinmax, double vout) {
  return min_real(vinmax, worst_input_fraction * vout);
}

double duty_cycle(double vin, double vout, double diode_drop) {
  return (vout + diode_drop - vin) / (vout + diode_drop - switch_drop);
}

double standard_inductance(double worst_vin, double vout, double diode_drop, double ilmax) {
  return (worst_vin * (worst_vin - diode_drop) * (vout - worst_vin + diode_drop)) /
         (standard_ripple_factor * switching_frequency * square(vout) * ilmax);
}

double inductance_for_ripple(double worst_vin, double vout, double diode_drop,
                             double ripple_current) {
  return (worst_vin * (worst_vin - diode_drop) * (vout - worst_vin + diode_drop)) /
         (switching_frequency * square(vout) * ripple_current);
}

double et_rating(double worst_vin, double vout, double diode_drop) {
  return (worst_vin * (vout - worst_vin + diode_drop)) / (vout * switching_frequency);
}

double ripple_for_inductance(double worst_vin, double vout, double diode_drop, double inductance) {
  return (worst_vin * (vout - worst_vin + diode_drop)) / (inductance * vout * switching_frequency);
}

double standard_capacitor_ripple(double ilmax, double duty) {
  return (1.15 * ilmax) / (1 - duty);
}

double capacitor_ripple_for_inductance(double vinmin, double ilmax, double duty,
                                       double inductance) {
  return ilmax / (1 - duty) + (vinmin * duty) / (2 * inductance * switching_frequency);
}

double capacitor_ripple_for_ripple(double ilmax, double duty, double ripple_current) {
  return ilmax / (1 - duty) + ripple_current / 2;
}

double peak_current(double ilmax, double duty, double ripple_current) {
  return ilmax / (1 - duty) + ripple_current / 2;
}

bool subharmonic_oscillation_possible(double vout, double worst_vin, double inductance) {
  return (vout - 2 * worst_vin) / subharmonic_constant > inductance;
}

bool burst_mode_possible(double min_duty, double vinmax, double inductance, double vout,
                         double ilmin) {
  if (min_duty <= burst_duty_threshold) return true;
  double pulse_energy = 0.5 * square(vinmax * minimum_on_time) * switching_frequency / inductance;
  return pulse_energy >= vout * ilmin;
}

compensation compensation_for(double vinmin, double vinmax, double vout, double ilmax,
                              double inductance, double esr_max) {
  compensation c;
  c.rc = min_real(compensation_resistor_ceiling, (6.48 * square(vout)) / (vinmax * esr_max));
  c.cout_min =
      max_real((0.19 * inductance * c.rc * ilmax) / (vinmin * vout),
               (2.05e-06 * vinmax * c.rc * (480000 * inductance + vinmin)) / (vout * vout * vout));
  c.cc = max_real(compensation_capacitor_floor,
                  (58.5 * square(vout) * c.cout_min) / (square(c.rc) * vinmin));
  return c;
}

double esr_bound(double vinmin, double vout, double inductance, double cout_min) {
  return (5.6e-05 * (480000 * inductance + vinmin)) / (vout * cout_min);
}

output_limits first_limits(double vinmin, double vinmax, double vout, double ilmax,
                           double inductance, double vripple, double cap_ripple_current) {
  output_limits limits;
  limits.esr_max = vripple / cap_ripple_current;
  limits.network = compensation_for(vinmin, vinmax, vout, ilmax, inductance, limits.esr_max);
  return limits;
}

void apply_esr_bound(output_limits& limits, double vinmin, double vinmax, double vout, double ilmax,
                     double inductance) {
  double bound = esr_bound(vinmin, vout, inductance, limits.network.cout_min);
  if (bound < limits.esr_max) {
    limits.esr_max = bound;
    limits.network = compensation_for(vinmin, vinmax, vout, ilmax, inductance, limits.esr_max);
    limits.esr_bound_applied = true;
  }
}

loop_model loop_for(double vinmax, double vout, double ilmax, double min_duty, double inductor,
                    double cout, double esr, double rc) {
  loop_model loop;
  loop.load_resistance = vout / ilmax;
  const double r = loop.load_resistance;
  loop.off_fraction = 1 - min_duty;
  const double d_off = loop.off_fraction;
  loop.slope_ratio = (slope_compensation * inductor) / vinmax + 1;
  const double a = loop.slope_ratio;
  loop.boundary_factor = (2 * inductor * switching_frequency) / r;
  const double k = loop.boundary_factor;
  loop.mode_factor = (square(d_off) * a * d_off) / k + 1;
  loop.esr_zero = 1 / (cout * esr);
  loop.rhp_zero = (square(d_off) * r) / inductor;
  loop.output_pole = (1 + loop.mode_factor) / (r * cout);
  loop.switching_pole = sampling_pole_constant / (a * d_off);
  loop.dc_gain =
      (step_up_chip::transconductance * vinmax * reference_voltage * rc * r) /
      (square(vout) * step_up_chip::current_sense_gain * ((square(d_off) * a * d_off) / k + 2));
  return loop;
}

complex_value loop_gain(const loop_model& loop, double rc, double cc, double w) {
  const double t = rc * cc;
  complex_value esr_zero = make_complex(1, w / loop.esr_zero);
  // The right-half-plane zero adds gain like a zero but lags the phase like a pole.
  complex_value rhp_zero = make_complex(1, -(w / loop.rhp_zero));
  complex_value compensation_zero = make_complex(1, w * t);
  complex_value numerator = complex_mul(esr_zero, complex_mul(rhp_zero, compensation_zero));
  complex_value output_pole = make_complex(1, w / loop.output_pole);
  complex_value switching_pole = make_complex(1, w / loop.switching_pole);
  complex_value integrator = make_complex(0, w * t);
  complex_value denominator = complex_mul(output_pole, complex_mul(switching_pole, integrator));
  return complex_mul(complex_div(numerator, denominator), make_complex(loop.dc_gain, 0));
}

loss_model regulator_losses(double vinmin, double vout, double ilmax, double diode_drop,
                            rectifier_kind rectifier, double inductance) {
  loss_model losses;
  losses.vinmin = vinmin;
  losses.duty = duty_cycle(vinmin, vout, diode_drop);
  const double d = losses.duty;
  double ripple = ((vinmin - switch_drop) * d) / (inductance * switching_frequency);
  losses.input_current = ilmax / (1 - d);
  double peak = losses.input_current + ripple / 2;
  double valley = losses.input_current - ripple / 2;
  losses.drive_ratio_27 = step_up_chip::drive_ratio_at_27(losses.input_current);
  losses.switching = switching_loss(vout, peak, valley, rectifier);
  return losses;
}

double switching_loss(double vout, double peak, double valley, rectifier_kind rectifier) {
  const bool fast_diode = rectifier == rectifier_kind::fast;
  // The rectifier's recovery charge adds to the switch's turn-on loss: more for a fast-recovery
  // diode than for a Schottky.
  double at_peak = fast_diode ? 0.00227 : 0.002;
  double at_valley = fast_diode ? 0.00068 : 0.000455;
  return vout * peak * at_peak + vout * valley * at_valley;
}

double regulator_dissipation(const loss_model& losses, double tj) {
  const double vin = losses.vinmin;
  const double d = losses.duty;
  const double i = losses.input_current;
  return step_up_chip::quiescent_current(tj) * vin +
         i * step_up_chip::drive_ratio(losses.drive_ratio_27, tj) * vin * d +
         i * step_up_chip::saturation_voltage(tj) * d +
         i * i * step_up_chip::switch_resistance(tj) * d + losses.switching;
}

}  // namespace qx::boost
