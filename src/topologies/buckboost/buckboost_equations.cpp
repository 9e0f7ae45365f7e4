#include "topologies/buckboost/buckboost_equations.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/design_common.hpp"
#include "model/notation.hpp"

namespace qx::buckboost {
namespace {

// ln 10 to five figures, as the buck-boost rule writes its duty-cycle factors 10^(x).
constexpr double ln_ten = 2.3026;

}  // namespace

double duty_cycle(double vinmin, double vout, double diode_drop) {
  return (diode_drop - vout) / (((vinmin - switch_drop) - vout) + diode_drop);
}

double load_resistance(double vout, double ilmax) {
  return -vout / ilmax;
}

double inductor_ripple(double vinmin, double duty, double inductance) {
  return ((vinmin - switch_drop) * duty) / (inductance * switching_frequency);
}

conduction_mode conduction(double duty, double ripple, double ilmax, double margin) {
  return ((1 - duty) * ripple) / 2 > margin * ilmax ? conduction_mode::discontinuous
                                                    : conduction_mode::continuous;
}

double starting_inductance(double vinmin, double vout, double diode_drop, double duty,
                           double load_resistance) {
  if (duty <= computed_inductance_duty) return default_inductance;
  double off_fraction = (vinmin - switch_drop) / (((diode_drop - vout) + vinmin) - switch_drop);
  return off_fraction * off_fraction * load_resistance / (2 * switching_frequency);
}

double continuous_minimum_inductance(double duty, double load_resistance) {
  return ((1 - duty) * (1 - duty) * load_resistance) / (rhp_zero_bound * duty);
}

double discontinuous_duty_cycle(double vinmin, double vout, double ilmax, double diode_drop,
                                double inductance) {
  return std::sqrt(2 * inductance * ilmax * (diode_drop - vout) * switching_frequency) /
         (vinmin - switch_drop);
}

inductor_choice choose_inductor(double vinmin, double vout, double ilmax, double diode_drop) {
  inductor_choice choice;
  choice.duty_cycle = duty_cycle(vinmin, vout, diode_drop);
  choice.load_resistance = load_resistance(vout, ilmax);
  choice.inductance =
      starting_inductance(vinmin, vout, diode_drop, choice.duty_cycle, choice.load_resistance);
  double ripple = inductor_ripple(vinmin, choice.duty_cycle, choice.inductance);
  choice.mode = conduction(choice.duty_cycle, ripple, ilmax, mode_margin);
  if (choice.mode == conduction_mode::continuous) {
    choice.inductance = max_real(choice.inductance, continuous_minimum_inductance(
                                                        choice.duty_cycle, choice.load_resistance));
  } else {
    choice.duty_cycle =
        discontinuous_duty_cycle(vinmin, vout, ilmax, diode_drop, choice.inductance);
  }
  return choice;
}

double continuous_peak_current(double vout, double ilmax, double inductance, double duty) {
  return ilmax / (1 - duty) + (-vout * (1 - duty)) / (2 * inductance * switching_frequency);
}

double discontinuous_peak_current(double vout, double ilmax, double inductance) {
  return std::sqrt((-2 * ilmax * vout) / (switching_frequency * inductance));
}

double ccm_factor(double duty) {
  return duty >= step_down_chip::duty_factor_knee
             ? 1.0
             : std::exp((duty - step_down_chip::duty_factor_knee) * ln_ten);
}

double dcm_factor(double duty) {
  return duty >= 0.28 ? 1.0 : std::exp((duty - 0.28) * ln_ten * 3.75);
}

esr_window output_esr_window(double vinmin, double vout, double inductance, double cout_min,
                             double duty, double factor, double gain) {
  double y = std::sqrt((gain * factor * reference_voltage) /
                       (-vout * step_down_chip::ramp_amplitude * vinmin)) *
             (vinmin - vout);
  double z = std::sqrt(inductance / cout_min) / ((1 - duty) * y);
  return {1.7 * z, 0.9 * z};
}

output_limits continuous_limits(double vinmin, double vinmax, double vout, double ilmax,
                                double diode_drop, double inductance, double duty, double gain) {
  output_limits out;
  double f = ccm_factor(duty);
  double vin = vinmin - switch_drop;
  double swing = diode_drop - vout;  // Vd − Vout
  double span = (swing + vinmin) - switch_drop;
  double x = 15 * inductance * swing * (span * span) * gain * f * reference_voltage;
  double r = load_resistance(vout, ilmax);
  out.cout_min = x / (r * r * step_down_chip::ramp_amplitude * vin * (vin * vin));
  out.cout_min = max_real(out.cout_min, (1e-09 * vinmax * gain * reference_voltage * f) /
                                            (-vout * inductance * step_down_chip::ramp_amplitude));
  esr_window esr = output_esr_window(vinmin, vout, inductance, out.cout_min, duty, f, gain);
  out.esr_max = esr.esr_max;
  out.esr_min = esr.esr_min;
  out.cap_ripple_current =
      ilmax / (1 - duty) + (swing * (1 - duty)) / (2 * inductance * switching_frequency);
  out.vripple = out.cap_ripple_current * out.esr_max;
  return out;
}

output_limits discontinuous_limits(double vinmin, double vinmax, double vout, double ilmax,
                                   double diode_drop, double inductance, double duty, double gain) {
  output_limits out;
  double f = dcm_factor(duty);
  double r = load_resistance(vout, ilmax);
  // This capacitor rule takes the highest input voltage.
  out.cout_min = (f * gain * reference_voltage * (vinmax - switch_drop)) /
                 ((diode_drop - vout) * step_down_chip::ramp_amplitude * 9424.8 *
                  std::sqrt(2 * inductance * switching_frequency * r));
  esr_window esr = output_esr_window(vinmin, vout, inductance, out.cout_min, duty, f, gain);
  out.esr_max = esr.esr_max;
  out.esr_min = esr.esr_min;
  out.cap_ripple_current = std::sqrt((-2 * vout * ilmax) / (switching_frequency * inductance));
  out.vripple = out.cap_ripple_current * out.esr_max;
  return out;
}

double diode_reverse_voltage(double vinmax, double vout) {
  return (vinmax - vout) * 1.2;
}

conduction_mode chosen_inductor_conduction(double vinmin, double vout, double ilmax,
                                           double diode_drop, double chosen_inductance) {
  double duty = duty_cycle(vinmin, vout, diode_drop);
  return conduction(duty, inductor_ripple(vinmin, duty, chosen_inductance), ilmax, 1);
}

double continuous_loop_constant(double gain, double factor, double duty) {
  return (reference_voltage * gain * factor) / (step_down_chip::ramp_amplitude * duty * (1 - duty));
}

double discontinuous_loop_constant(double gain, double factor, double load_resistance,
                                   double vinmax, double vout, double diode_drop,
                                   double inductance) {
  return (reference_voltage * gain * std::sqrt(load_resistance) * (vinmax - switch_drop) * factor) /
         (std::sqrt(2 * inductance * switching_frequency) * step_down_chip::ramp_amplitude *
          (diode_drop - vout));
}

complex_value loop_gain(const loop_model& loop, double chosen_inductance, double w) {
  complex_value numerator;
  complex_value denominator;
  if (loop.mode == conduction_mode::continuous) {
    complex_value rhp = make_complex(1, -w / loop.rhp_zero);
    complex_value esr = make_complex(1, w / loop.esr_zero);
    double ratio = w / loop.resonance;
    double damping = chosen_inductance / ((1 - loop.duty) * (1 - loop.duty) * loop.load_resistance);
    complex_value power_stage = make_complex(1 - ratio * ratio, w * damping);
    complex_value amplifier = make_complex(1, w / loop.amp_pole);
    numerator = complex_mul(rhp, esr);
    denominator = complex_mul(power_stage, amplifier);
  } else {
    numerator = make_complex(1, w / loop.dcm_esr_zero);
    denominator =
        complex_mul(make_complex(1, w / loop.dcm_pole), make_complex(1, w / loop.amp_pole));
  }
  return complex_mul(complex_div(numerator, denominator), make_complex(loop.dc_gain, 0));
}

loss_model regulator_losses(double vinmin, double vout, double diode_drop, double ilmax,
                            rectifier_kind rectifier, conduction_mode mode, double inductance,
                            double duty) {
  const bool fast_diode = rectifier == rectifier_kind::fast;
  loss_model losses;
  losses.duty = duty;
  double across = vinmin - vout;  // the switch stands Vin + |Vout| when it is off
  if (mode == conduction_mode::continuous) {
    losses.average_current = ilmax / (1 - duty);
    double ripple = ((diode_drop - vout) * (1 - duty)) / (inductance * switching_frequency);
    double peak = ripple / 2 + losses.average_current;
    double valley = losses.average_current - ripple / 2;
    double a = 0.002;
    double b = fast_diode ? 0.0015 : 0.0008;  // the rectifier's recovery adds to the turn-on loss
    losses.switching = across * a * peak + across * b * valley;
  } else {
    double peak = ((vinmin - switch_drop) * duty) / (switching_frequency * inductance);
    losses.average_current = peak / 2;
    losses.switching = 0;
  }
  losses.quiescent = across * (0.007 * duty + 0.007);
  return losses;
}

double regulator_dissipation(const loss_model& losses, double tj) {
  return step_down_chip::switch_conduction_loss(losses.average_current, losses.duty, tj) +
         losses.switching + losses.quiescent;
}

}  // namespace qx::buckboost
