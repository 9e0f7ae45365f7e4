#include "topologies/buck/buck_equations.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/design_common.hpp"
#include "model/notation.hpp"

namespace qx::buck {
namespace {

// ln 10 to four figures, as the buck rule writes its duty-cycle factors 10^(x).
constexpr double ln_ten = 2.302;

}  // namespace

double duty_cycle(double vinmax, double vout, double diode_drop) {
  return (vout + diode_drop) / ((vinmax - switch_drop) + diode_drop);
}

double inductance_for_ripple(double vinmax, double vout, double ripple_current) {
  return ((vinmax - vout) * vout) / (ripple_current * switching_frequency * vinmax);
}

double ripple_for_inductance(double vinmax, double vout, double inductance) {
  return ((vinmax - vout) * vout) / (inductance * switching_frequency * vinmax);
}

double discontinuous_inductance(double vinmax, double vout, double ilmax, double ripple_current) {
  return (2 * ilmax * vout * (vinmax - vout)) /
         (ripple_current * ripple_current * switching_frequency * vinmax);
}

double discontinuous_duty_cycle(double vinmax, double vout, double inductance,
                                double ripple_current) {
  return (ripple_current * inductance * switching_frequency) / ((vinmax - vout) - switch_drop);
}

conduction_mode conduction(double inductance, double vout, double ilmax, double duty) {
  return (inductance * switching_frequency) / (vout / ilmax) > (1 - duty) / 2
             ? conduction_mode::continuous
             : conduction_mode::discontinuous;
}

double continuous_peak_current(double vinmax, double vout, double ilmax, double inductance) {
  return ripple_for_inductance(vinmax, vout, inductance) / 2 + ilmax;
}

double discontinuous_peak_current(double vinmax, double vout, double ilmax, double inductance) {
  return std::sqrt((2 * vout * (vinmax - vout) * ilmax) /
                   (switching_frequency * inductance * vinmax));
}

double ccm_factor(double duty) {
  return duty >= step_down_chip::duty_factor_knee
             ? 1.0
             : std::exp((step_down_chip::duty_factor_knee - duty) * (-ln_ten));
}

double dcm_duty_cycle(double vinmax, double vout, double ilmax, double inductance) {
  double load_resistance = vout / ilmax;
  double step = (vinmax - vout) / vout;
  return std::sqrt((2 * inductance * switching_frequency) / (step * (step + 1) * load_resistance));
}

double dcm_factor(double dcm_duty) {
  return dcm_duty >= 0.28 ? 1.0 : std::exp((0.28 - dcm_duty) * (-ln_ten) * 3.75);
}

output_limits continuous_limits(double vinmax, double vout, double inductance, double duty,
                                double gain) {
  output_limits out;
  double f = ccm_factor(duty);
  out.cout_min = max_real((1.976 * vinmax * gain * f) /
                              (vout * step_down_chip::ramp_amplitude * 8882600000.0 * inductance),
                          cout_floor);
  // The loop's crossover with that capacitor; the ESR zero must sit between one and two times it.
  double w = std::sqrt((gain * reference_voltage * vinmax * f) /
                       (inductance * out.cout_min * step_down_chip::ramp_amplitude * vout));
  out.esr_max = 2 / (w * out.cout_min);
  out.esr_min = 1 / (w * out.cout_min);
  // The ripple current the capacitor carries at the worst input voltage (2 × Vout, or Vinmax).
  double vx = 2 * vout > vinmax ? vinmax : 2 * vout;
  out.cap_ripple_current = ((vx - vout) * vx) / (inductance * switching_frequency * vout);
  out.vripple = out.cap_ripple_current * out.esr_max;
  return out;
}

output_limits discontinuous_limits(double vinmax, double vout, double ilmax, double inductance,
                                   double gain) {
  output_limits out;
  double m = vout / vinmax;
  double load_resistance = vout / ilmax;
  double f2 = dcm_factor(dcm_duty_cycle(vinmax, vout, ilmax, inductance));
  double s = std::sqrt((1 - m) / (2 * inductance * switching_frequency * load_resistance));
  out.cout_min = ((3 * gain * vinmax * 2 * reference_voltage) /
                  (94248 * vout * step_down_chip::ramp_amplitude)) *
                 f2 * s;
  out.esr_max = (vout * step_down_chip::ramp_amplitude) /
                (1.5 * vinmax * 2 * reference_voltage * f2 * gain * s);
  out.esr_min = 0;
  out.cap_ripple_current = std::sqrt((2 * vout * ilmax) / (41600 * inductance));
  out.vripple = out.esr_max * out.cap_ripple_current;
  return out;
}

double continuous_loop_constant(double gain, double vinmax, double vout, double ccm) {
  return (gain * vinmax * reference_voltage * ccm) / (step_down_chip::ramp_amplitude * vout);
}

double discontinuous_loop_constant(double gain, double vinmax, double vout, double ilmax,
                                   double inductance, double dcm) {
  double m = vout / vinmax;
  double r = vout / ilmax;
  return (vinmax * 2 * reference_voltage * gain * (1 - m) *
          std::sqrt(((1 - m) * r) / (2 * inductance * switching_frequency)) * dcm) /
         (vout * step_down_chip::ramp_amplitude * (2 - m));
}

complex_value loop_gain(const loop_model& loop, double cout, double inductor, double w) {
  complex_value numerator = make_complex(1, w / loop.esr_zero);
  complex_value power_stage =
      loop.mode == conduction_mode::continuous
          ? make_complex(1 - w * w * inductor * cout,
                         w * (1 / loop.esr_zero + inductor / loop.load_resistance))
          : make_complex(1, w * loop.load_resistance * cout * (1 - loop.conversion_ratio) /
                                (2 - loop.conversion_ratio));
  complex_value amplifier = make_complex(1, w / loop.amp_pole);
  complex_value quotient = complex_div(numerator, complex_mul(power_stage, amplifier));
  return complex_mul(quotient, make_complex(loop.dc_gain, 0));
}

loss_model regulator_losses(double vinmin, double vout, double ilmax, double diode_drop,
                            rectifier_kind rectifier, conduction_mode mode, double ripple_current) {
  const bool fast_diode = rectifier == rectifier_kind::fast;
  const bool continuous = mode == conduction_mode::continuous;
  loss_model losses;
  losses.load_current = ilmax;
  losses.min_duty = (vout + diode_drop) / ((vinmin - switch_drop) + diode_drop);
  double peak = continuous ? ripple_current / 2 + ilmax : ripple_current;
  double valley = continuous ? ilmax - ripple_current / 2 : 0;
  double a = fast_diode ? 0.001116 : 0.00116;
  double b = fast_diode ? 6.75e-05 : 7.27e-05;
  // The rectifier's recovery adds to the switch's turn-on loss.
  double diode_term = fast_diode ? 0.012 * vinmin * ((0.66 * valley + 0.614) - valley * valley)
                                 : vinmin * vinmin * 5e-05 * valley;
  losses.switching = continuous ? vinmin * peak * (b * vout * peak + a) + diode_term : 0;
  losses.quiescent = (vinmin - vout) * (0.007 * losses.min_duty + 0.007);
  return losses;
}

double regulator_dissipation(const loss_model& losses, double tj) {
  return step_down_chip::switch_conduction_loss(losses.load_current, losses.min_duty, tj) +
         losses.switching + losses.quiescent;
}

}  // namespace qx::buck
