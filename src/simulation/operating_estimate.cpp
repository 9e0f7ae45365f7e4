#include "simulation/operating_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::simulation {
namespace {

// The duty-cycle factor of the step-down loop rule: F = exp(2.302 × (D − 0.55)) below the knee.
constexpr double factor_exponent = 2.302;

// One switching cycle of an inductor that sees `on_voltage` while the switch conducts and gives
// back through the rectifier against `off_voltage`, delivering `delivered_current` on average
// during the off-time share: continuous when the current never reaches zero.
//   Continuous: volt-seconds balance, D = Voff / (Von + Voff); the average inductor current is
//   the delivered current over the fraction of the cycle it is delivered in.
//   Discontinuous: the peak Ipk = Von × D × T / L falls back to zero in D2 = Ipk × L / (Voff × T);
//   the delivered current is Ipk × (share of D and D2 it flows in) / 2.
struct cycle_shape {
  double duty = 0;
  conduction_mode mode = conduction_mode::continuous;
  double valley = 0;
  double peak = 0;
};

// `delivered_during_on` is true for the buck, whose inductor feeds the output in both intervals.
cycle_shape inductor_cycle(double on_voltage, double off_voltage, double inductance, double period,
                           double delivered_current, bool delivered_during_on,
                           double maximum_duty) {
  cycle_shape s;
  if (on_voltage <= 0 || off_voltage <= 0) {
    // The input cannot drive the inductor: the switch stays on for the longest time it may.
    s.duty = maximum_duty;
    s.valley = 0;
    s.peak = std::max(on_voltage, 0.0) * maximum_duty * period / inductance;
    s.mode = conduction_mode::discontinuous;
    return s;
  }
  double duty = off_voltage / (on_voltage + off_voltage);
  double average = delivered_during_on ? delivered_current : delivered_current / (1 - duty);
  double ripple = on_voltage * duty * period / inductance;
  if (average - ripple / 2 > 0) {
    s.duty = std::min(duty, maximum_duty);
    s.mode = conduction_mode::continuous;
    s.valley = average - ripple / 2;
    s.peak = average + ripple / 2;
    return s;
  }
  double peak;
  if (delivered_during_on)
    peak = std::sqrt(2 * delivered_current * period /
                     (inductance * (1 / on_voltage + 1 / off_voltage)));
  else
    peak = std::sqrt(2 * delivered_current * off_voltage * period / inductance);
  s.duty = std::min(peak * inductance / (on_voltage * period), maximum_duty);
  s.mode = conduction_mode::discontinuous;
  s.valley = 0;
  s.peak = peak;
  return s;
}

}  // namespace

double step_down_ramp(double phase) {
  const double knee = step_down_chip::duty_factor_knee;
  const double slope = step_down_chip::ramp_amplitude;
  // Below the knee the ramp's slope is 0.8 / F = 0.8 × exp(2.302 × (0.55 − d)); its integral from
  // 0 is 0.8 × (exp(2.302 × 0.55) − exp(2.302 × (0.55 − d))) / 2.302.
  if (phase < knee)
    return slope * (std::exp(factor_exponent * knee) - std::exp(factor_exponent * (knee - phase))) /
           factor_exponent;
  return slope * (std::exp(factor_exponent * knee) - 1) / factor_exponent + slope * (phase - knee);
}

double estimated_rise_time(const converter_circuit& c, const operating_corner& corner) {
  const output_stage& o = c.outputs[0];
  const double vin = corner.vin;
  const double vout = std::fabs(o.voltage);
  // The inductor's current rides a little below the limit while the output rises.
  const double limit = 0.9 * c.chip.switch_current_limit;
  double available = 0;  // A into output 1 on average
  switch (c.kind) {
    case converter_kind::buck:
      available = limit;
      break;
    case converter_kind::boost:
      // The inductor current reaches the output for the off-time share, about Vin / Vout.
      available = limit * vin / vout;
      break;
    case converter_kind::buckboost:
      // Off-time share at half the output on the way up.
      available = limit * vin / (vin + vout / 2);
      break;
    case converter_kind::flyback: {
      // What the primary can pass at the limit: the energy of a full primary every cycle, or
      // the input's current over the on-time, whichever is the less.
      double energy =
          c.transformer.primary_inductance * limit * limit / 2 * c.chip.switching_frequency;
      double power = std::min(energy, vin * limit * c.chip.maximum_duty / 2);
      available = power / vout;
      break;
    }
  }
  double spare = available - corner.load_currents[0];
  if (spare <= 0) return std::numeric_limits<double>::infinity();
  return o.capacitor.capacitance * vout / spare;
}

double load_resistance(const output_stage& o, double current) {
  return std::fabs(o.voltage) / current;
}

operating_estimate estimate_operating_point(const converter_circuit& c,
                                            const operating_corner& corner) {
  operating_estimate e;
  const double period = 1 / c.chip.switching_frequency;
  const double vin = corner.vin;
  const double vsw = c.chip.switch_drop;
  const double dmax = c.chip.maximum_duty;
  const output_stage& first = c.outputs[0];

  // Output voltages: output 1 where its divider puts it, the flyback's further outputs where the
  // turns ratios put them (same volts per turn, each less its own diode).
  double v1 = divider_output_voltage(c);
  e.output_voltages.push_back(v1);
  for (std::size_t i = 1; i < c.outputs.size(); ++i) {
    const output_stage& o = c.outputs[i];
    double magnitude =
        (std::fabs(v1) + first.diode_drop) * o.turns_ratio / first.turns_ratio - o.diode_drop;
    magnitude = std::max(magnitude, 0.0);
    e.output_voltages.push_back(o.voltage < 0 ? -magnitude : magnitude);
  }
  e.load_resistance_1 = load_resistance(first, corner.load_currents[0]);
  // Load currents at the estimated voltages.
  std::vector<double> currents;
  for (std::size_t i = 0; i < c.outputs.size(); ++i)
    currents.push_back(std::fabs(e.output_voltages[i]) /
                       load_resistance(c.outputs[i], corner.load_currents[i]));
  const double i1 = currents[0];
  const double magnitude1 = std::fabs(v1);
  const double rl = c.inductor_resistance;

  cycle_shape s;
  switch (c.kind) {
    case converter_kind::buck: {
      // On: Vin − switch drop − Vout across L; off: Vout + Vd. The resistance drop of the
      // inductor at the load current adds to both.
      double on = vin - vsw - v1 - i1 * rl;
      double off = v1 + first.diode_drop + i1 * rl;
      s = inductor_cycle(on, off, c.inductance, period, i1, true, dmax);
      break;
    }
    case converter_kind::boost: {
      // The input current is the output's power-side current over the input voltage; the
      // inductor's drop comes off the input.
      double input_current = i1 * (v1 + first.diode_drop) / vin;
      for (int pass = 0; pass < 3; ++pass) {
        double vl = vin - input_current * rl;
        double duty =
            std::clamp((v1 + first.diode_drop - vl) / (v1 + first.diode_drop - vsw), 0.0, dmax);
        input_current = i1 * (v1 + first.diode_drop) / std::max(vl - vsw * duty, 0.1 * vin);
      }
      double on = vin - input_current * rl - vsw;
      double off = v1 + first.diode_drop - vin + input_current * rl;
      s = inductor_cycle(on, off, c.inductance, period, i1, false, dmax);
      break;
    }
    case converter_kind::buckboost: {
      // On: Vin − switch drop across L; off: |Vout| + Vd.
      double inductor_current = i1 * 2;
      double on = vin - vsw - inductor_current * rl;
      double off = magnitude1 + first.diode_drop + inductor_current * rl;
      s = inductor_cycle(on, off, c.inductance, period, i1, false, dmax);
      break;
    }
    case converter_kind::flyback: {
      // Referred to the primary: on, Vin − switch drop; off, (Vout1 + Vd1) / N1; the secondaries'
      // currents seen on the primary as Ilmax_i × N_i.
      double on = vin - vsw;
      double off = (magnitude1 + first.diode_drop) / first.turns_ratio;
      double reflected = 0;
      for (std::size_t i = 0; i < c.outputs.size(); ++i)
        reflected += currents[i] * c.outputs[i].turns_ratio;
      s = inductor_cycle(on, off, c.transformer.primary_inductance, period, reflected, false, dmax);
      e.snubber_voltage = off + 7.5;
      break;
    }
  }
  // The chip's current limit ends the on-time early.
  s.peak = std::min(s.peak, c.chip.switch_current_limit);
  s.valley = std::min(s.valley, s.peak);
  e.duty = s.duty;
  e.mode = s.mode;
  e.valley_current = s.valley;
  e.peak_current = s.peak;
  if (uses_step_down_chip(c.kind))
    e.control_voltage = step_down_ramp(e.duty);
  else
    // Vc at the instant the switch turns off: the sensed peak current and the compensation ramp.
    e.control_voltage =
        c.step_up.current_sense_gain * (s.peak + c.step_up.slope_compensation * e.duty * period);
  return e;
}

}  // namespace qx::simulation
