#include "topologies/flyback/flyback_equations.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"

namespace qx::flyback {
namespace {

double square(double x) {
  return x * x;
}

}  // namespace

double output_power(const outputs& o) {
  double sum = 0;
  for (int i = 0; i < o.count; ++i)
    sum += std::fabs(o.vout[i]) * o.ilmax[i];
  return sum;
}

double min_output_power(const outputs& o) {
  double sum = 0;
  for (int i = 0; i < o.count; ++i)
    sum += std::fabs(o.vout[i]) * o.ilmin[i];
  return sum;
}

double reflected_current(const outputs& o) {
  double sum = 0;
  for (int i = 0; i < o.count; ++i)
    sum += o.ilmax[i] * o.turns[i];
  return sum;
}

double reflected_voltage(const outputs& o) {
  double largest = 0;
  for (int i = 0; i < o.count; ++i) {
    double reflected = std::fabs(o.vout[i]) / o.turns[i];
    if (i == 0 || reflected > largest) largest = reflected;
  }
  return largest;
}

double duty_sized_turns(double vinmin, double vout1, double diode_drop1) {
  return (vout1 + diode_drop1) * sizing_duty_factor / (vinmin - switch_drop);
}

double voltage_sized_turns(double vinmax, double vout1, double diode_drop1) {
  return (vout1 + diode_drop1) * switch_voltage_margin / (highest_switch_voltage - vinmax);
}

double round_continuous_turns(double n1) {
  if (n1 == std::trunc(n1)) return n1;
  return std::trunc((n1 + 0.1) * 10) / 10;
}

double round_discontinuous_turns(double n1) {
  if (n1 == std::trunc(n1)) return n1;
  return std::trunc(2 * n1 + 1) / 2;
}

double secondary_turns(double vout, double diode_drop, double n1, double vout1,
                       double diode_drop1) {
  return (std::fabs(vout) + diode_drop) * n1 / (vout1 + diode_drop1);
}

void wind_secondaries(outputs& o) {
  for (int i = 1; i < o.count; ++i)
    o.turns[i] =
        secondary_turns(o.vout[i], o.diode_drop[i], o.turns[0], o.vout[0], o.diode_drop[0]);
}

double continuous_duty_cycle(double vin, double vout1, double diode_drop1, double n1) {
  return (vout1 + diode_drop1) / ((vin - switch_drop) * n1 + vout1 + diode_drop1);
}

double discontinuous_duty_cycle(double vinmin, double vout1, double diode_drop1, double n1) {
  double reflected = discontinuous_duty_factor * (vout1 + diode_drop1) / n1;
  return reflected / (reflected + vinmin);
}

double continuous_primary_inductance(double vinmax, const outputs& o) {
  double dx = continuous_duty_cycle(vinmax, o.vout[0], o.diode_drop[0], o.turns[0]);
  return continuous_lp_factor * vinmax * dx * (1 - dx) /
         (continuous_ripple_ratio * switching_frequency * reflected_current(o));
}

double critical_inductance(double duty, double vinmin, double power) {
  return square(duty * vinmin) / (discontinuous_lp_power_factor * power * switching_frequency);
}

continuous_check_result continuous_check(double vinmin, double vinmax, double lp,
                                         const outputs& o) {
  continuous_check_result r;
  r.duty = continuous_duty_cycle(vinmin, o.vout[0], o.diode_drop[0], o.turns[0]);
  r.switch_limit = step_up_chip::switch_current_limit;
  r.peak_current = reflected_current(o) / (continuous_peak_factor * (1 - r.duty)) +
                   r.duty * vinmin / (lp * switching_frequency);
  // Written so that a value that cannot be computed fails as well.
  r.over_current = !(r.peak_current <= r.switch_limit);
  r.over_duty = !(r.duty <= continuous_duty_limit);
  r.over_voltage = !(vinmax + reflected_voltage(o) <= highest_switch_voltage);
  return r;
}

double discontinuous_switch_limit(double tamin) {
  return tamin >= 0 ? warm_discontinuous_switch_limit : cold_discontinuous_switch_limit;
}

discontinuous_check_result discontinuous_check(double vinmin, double vinmax, double tamin,
                                               double lp, const outputs& o) {
  discontinuous_check_result r;
  r.duty = discontinuous_duty_cycle(vinmin, o.vout[0], o.diode_drop[0], o.turns[0]);
  r.over_duty = !(r.duty < discontinuous_duty_limit);
  double power = output_power(o);
  r.peak_current = std::sqrt(2 * power / (lp * switching_frequency));
  r.switch_limit = discontinuous_switch_limit(tamin);
  // The energy the primary stores at the switch limit, 52000 times a second.
  r.over_current = !(0.5 * square(r.switch_limit) * lp * switching_frequency >=
                     discontinuous_check_power_factor * power);
  r.over_voltage = !(vinmax + reflected_voltage(o) <= highest_switch_voltage);
  return r;
}

bool burst_mode_possible(double vinmax, double lp, double min_power) {
  return burst_energy_margin * switching_frequency * square(vinmax * burst_pulse_length) /
             (2 * lp) >=
         min_power;
}

int runaway_output(const outputs& o) {
  int chosen = 0;
  for (int i = 1; i < o.count; ++i)
    if (o.diode_drop[i] / o.turns[i] > o.diode_drop[chosen] / o.turns[chosen]) chosen = i;
  return chosen;
}

bool short_circuit_runaway_possible(double vinmax, double runaway_turns, double runaway_voltage) {
  return (vinmax - 1) * runaway_pulse_length >=
         runaway_voltage / (runaway_turns * switching_frequency);
}

double switch_voltage(double vinmax, double vout1, double diode_drop1, double n1) {
  return (vout1 + diode_drop1) / n1 + vinmax;
}

bool snubber_required(double switch_voltage, double lp) {
  return switch_voltage >= snubber_switch_voltage || lp >= snubber_primary_inductance;
}

namespace {

// Rc from the ESR limits: the loop's gain at crossover must not exceed one with the largest ESR.
double compensation_resistor(double vinmin, const outputs& o, const per_output& esr_max) {
  double n1 = o.turns[0];
  double vout1 = o.vout[0];
  double conductance = 0;
  for (int i = 0; i < o.count; ++i)
    conductance += square(o.turns[i]) / esr_max[i];
  double equivalent_esr = 1 / conductance;
  return min_real(rc_ceiling,
                  3.25 * vout1 * (vinmin * n1 + vout1) / (vinmin * square(n1) * equivalent_esr));
}

// The least output capacitors that keep the output pole below crossover; output 1's, and the
// others scaled by the square of the turns ratio so that each refers the same to the primary.
void output_capacitors(double vinmin, double lp, double rc, const outputs& o, per_output& cout) {
  double n1 = o.turns[0];
  double vout1 = o.vout[0];
  double n = o.count;
  double load_conductance = 0;
  for (int i = 0; i < o.count; ++i)
    load_conductance += o.ilmax[i] * square(o.turns[i]) / std::fabs(o.vout[i]);
  double load_resistance = 1 / load_conductance;
  double x = 0.45 * lp * rc / (n * square(n1) * vinmin * load_resistance);
  double y = 2.05e-06 * vinmin * rc * n1 * n1 * n1 * (current_sense_slope * lp + vinmin) /
             (n * square(n1) * vout1 * square(vinmin * n1 + vout1));
  cout[0] = max_real(x, y);
  for (int i = 1; i < o.count; ++i)
    cout[i] = square(n1 / o.turns[i]) * cout[0];
}

// Cc puts the compensation zero at the output pole of the referred output capacitance.
double compensation_capacitor(double vinmin, double rc, const outputs& o, const per_output& cout) {
  double n1 = o.turns[0];
  double vout1 = o.vout[0];
  double referred = 0;
  for (int i = 0; i < o.count; ++i)
    referred += square(o.turns[i]) * cout[i];
  return max_real(cc_floor,
                  58.5 * referred * vout1 * (n1 * vinmin + vout1) / (square(rc * n1) * vinmin));
}

}  // namespace

limit_values output_limits(double vinmin, double lp, const outputs& o) {
  limit_values l;
  double n1 = o.turns[0];
  double vout1 = o.vout[0];
  // The off-time fraction at Vinmin, without the diode and switch drops.
  double off = vinmin * n1 / (vinmin * n1 + vout1);
  for (int i = 0; i < o.count; ++i) {
    l.secondary_peak_current[i] =
        o.ilmax[i] / off +
        std::fabs(o.vout[i]) * off / (2 * switching_frequency * square(o.turns[i]) * lp);
    l.esr_max[i] = o.vripple[i] / l.secondary_peak_current[i];
  }
  l.rc = compensation_resistor(vinmin, o, l.esr_max);
  output_capacitors(vinmin, lp, l.rc, o, l.cout_min);
  l.cc = compensation_capacitor(vinmin, l.rc, o, l.cout_min);
  l.stability_esr =
      2e-05 * n1 * (current_sense_slope * lp + vinmin) / ((vinmin * n1 + vout1) * l.cout_min[0]);
  if (l.stability_esr < l.esr_max[0]) {
    // The loop asks for a lower ESR than the ripple: every output keeps its proportion.
    double factor = l.stability_esr / l.esr_max[0];
    for (int i = 0; i < o.count; ++i)
      l.esr_max[i] *= factor;
    l.esr_reduced = true;
    l.rc = compensation_resistor(vinmin, o, l.esr_max);
    output_capacitors(vinmin, lp, l.rc, o, l.cout_min);
    l.cc = compensation_capacitor(vinmin, l.rc, o, l.cout_min);
  }
  return l;
}

snubber_values snubber(double vinmax, double switch_voltage, double lp, double peak_current) {
  snubber_values s;
  s.clamp_voltage = switch_voltage + clamp_headroom;
  s.cs = leakage_fraction * lp * square(peak_current) /
         (square(s.clamp_voltage) - square(switch_voltage));
  double h = (s.clamp_voltage + switch_voltage - vinmax) * 0.5;
  s.rs = square(h) * 0.00192 / (square(peak_current) * lp);
  s.power = square(h) / s.rs;
  return s;
}

double input_capacitor_rating(double vinmax) {
  return 5 * std::trunc((1.2 * vinmax + 5) / 5);
}

double rectifier_voltage(double vinmax, double vout, double n) {
  return 1.2 * (std::fabs(vout) + (vinmax + clamp_headroom) * n);
}

loop_model make_loop_model(double vinmin, double lp, double duty, double rc, const outputs& o,
                           const per_output& cout, const per_output& esr) {
  loop_model m;
  m.off_fraction = 1 - duty;
  double load_conductance = 0;
  m.reflected_cout = 0;
  m.esr_time_constant = 0;
  for (int i = 0; i < o.count; ++i) {
    load_conductance += square(o.turns[i]) / (std::fabs(o.vout[i]) / o.ilmax[i]);
    m.reflected_cout += square(o.turns[i]) * cout[i];
    double time_constant = cout[i] * esr[i];
    if (time_constant > m.esr_time_constant) m.esr_time_constant = time_constant;
  }
  m.load_resistance = 1 / load_conductance;
  double d = duty;
  double dp = m.off_fraction;
  double r = m.load_resistance;
  m.slope_ratio = current_sense_slope * lp / vinmin + 1;
  m.boundary_factor = 2 * lp * switching_frequency / r;
  m.mode_factor = (dp * dp * m.slope_ratio * dp / (m.boundary_factor * d) + 1) * d;
  m.esr_zero = 1 / m.esr_time_constant;
  m.rhp_zero = dp * dp * r / (d * lp);
  m.output_pole = (1 + m.mode_factor) / (m.reflected_cout * r);
  m.switching_pole = 2 * switching_frequency / (m.slope_ratio * dp);
  m.dc_gain = loop_transconductance * rc * r * dp * o.turns[0] /
              (o.vout[0] * step_up_chip::current_sense_gain * (1 + m.mode_factor));
  return m;
}

complex_value loop_gain(const loop_model& loop, double rc, double cc, double w) {
  double t = rc * cc;
  complex_value numerator =
      complex_mul(make_complex(1, w / loop.esr_zero),
                  complex_mul(make_complex(1, -w / loop.rhp_zero), make_complex(1, w * t)));
  complex_value denominator =
      complex_mul(make_complex(1, w / loop.output_pole),
                  complex_mul(make_complex(1, w / loop.switching_pole), make_complex(0, w * t)));
  return complex_mul(complex_div(numerator, denominator), make_complex(loop.dc_gain, 0));
}

loss_model regulator_losses(double vinmin, double vinmax, double lp, double reflected_current,
                            const outputs& o) {
  loss_model l;
  l.vinmin = vinmin;
  l.duty = continuous_duty_cycle(vinmin, o.vout[0], o.diode_drop[0], o.turns[0]);
  l.switch_current = reflected_current / (1 - l.duty);
  l.drive_base = step_up_chip::drive_ratio_at_27(l.switch_current);
  l.peak_voltage =
      18400 * std::sqrt(0.01 * l.switch_current * lp) + vinmax + o.vout[0] / o.turns[0];
  l.switching =
      (0.001 * l.peak_voltage + 2.34e-05 * square(l.peak_voltage - 35)) * l.switch_current;
  return l;
}

double regulator_dissipation(const loss_model& l, double tj) {
  double i = l.switch_current;
  double d = l.duty;
  return i * i * step_up_chip::switch_resistance(tj) * d +
         i * step_up_chip::saturation_voltage(tj) * d +
         i * step_up_chip::drive_ratio(l.drive_base, tj) * l.vinmin * d +
         step_up_chip::quiescent_current(tj) * l.vinmin + l.switching;
}

}  // namespace qx::flyback
