#include "review/operating_point.hpp"

#include <algorithm>
#include <cmath>

#include "model/chip_constants.hpp"
#include "model/enum_names.hpp"
#include "topologies/boost/boost_equations.hpp"
#include "topologies/buck/buck_equations.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"
#include "topologies/flyback/flyback_equations.hpp"

namespace qx::review {

std::vector<double> load_currents(const built_design& d, load_level load) {
  std::vector<double> currents;
  for (const output_design& o : d.outputs) {
    if (load == load_level::full) {
      currents.push_back(o.ilmax);
    } else {
      // A guaranteed minimum load of nothing is no minimum load: the light corner then takes a
      // tenth of the full load, as the circuit simulation's does.
      currents.push_back(o.ilmin && *o.ilmin > 0 ? *o.ilmin : o.ilmax / 10);
    }
  }
  return currents;
}

namespace {

bool positive(double x) {
  return std::isfinite(x) && x > 0;
}

bool not_negative(double x) {
  return std::isfinite(x) && x >= 0;
}

double square(double x) {
  return x * x;
}

// A current that flows for `fraction` of the period, ramping by `ripple` peak to peak about
// `middle` (continuous conduction: the switch, the diode, and the inductor itself with
// fraction 1). Average = fraction × middle; rms = √(fraction × (middle² + ripple² / 12)).
current_stress trapezoid(double fraction, double middle, double ripple) {
  current_stress c;
  c.peak = middle + ripple / 2;
  c.average = fraction * middle;
  c.rms = std::sqrt(fraction * (square(middle) + square(ripple) / 12));
  return c;
}

// A current that rises from 0 to `peak` or falls from `peak` to 0 within `fraction` of the
// period and is 0 otherwise (discontinuous conduction). Average = fraction × peak / 2;
// rms = peak × √(fraction / 3), for any triangle on that base.
current_stress triangle(double fraction, double peak) {
  current_stress c;
  c.peak = peak;
  c.average = fraction * peak / 2;
  c.rms = peak * std::sqrt(fraction / 3);
  return c;
}

current_stress scaled(const current_stress& c, double factor) {
  return {c.peak * factor, c.rms * factor, c.average * factor};
}

// The alternating part of a current whose average the source or the load takes: what a
// capacitor in parallel carries. √(rms² − average²).
double alternating_rms(const current_stress& c) {
  return std::sqrt(std::max(0.0, square(c.rms) - square(c.average)));
}

// What a capacitor carries beside a current whose average the load or the source takes: rms
// √(rms² − average²), and for its peak the larger swing from the average, up to the current's
// highest value or down to its lowest (0 for a current that flows only part of the period).
current_stress capacitor_share(const current_stress& feed, double lowest) {
  current_stress c;
  c.peak = std::max(feed.peak - feed.average, feed.average - lowest);
  c.rms = alternating_rms(feed);
  return c;
}

// The charge a current ramping linearly from `from` to `to` over `time` delivers above `level`.
double charge_above(double from, double to, double time, double level) {
  double high = std::max(from, to);
  double low = std::min(from, to);
  if (high <= level || time <= 0) return 0;
  if (low >= level) return time * ((from + to) / 2 - level);
  return time * square(high - level) / (2 * (high - low));
}

// The power stage around the inductor (the flyback's referred to its primary), in either mode.
// While the switch is on the inductor sees `on_voltage`, while the rectifier conducts
// `off_voltage`; both positive when the converter can regulate.
enum class load_path {
  inductor,  // the load takes the inductor's average current (buck)
  rectifier  // the load takes the rectifier's average current (boost, buck-boost, flyback)
};

struct stage_point {
  bool regulates = true;
  double duty = 0;
  double off_duty = 0;
  conduction_mode mode = conduction_mode::continuous;
  double ripple = 0;           // inductor ripple, A peak to peak (continuous)
  double peak = 0;             // inductor peak, A
  double off_start = 0;        // rectifier current when it starts conducting, A
  double off_end = 0;          // and when it stops, A
  double inductor_valley = 0;  // A
  current_stress on;           // switch
  current_stress off;          // rectifier (referred)
  current_stress inductor;
};

stage_point solve_stage_unchecked(double on_voltage, double off_voltage, double inductance,
                                  double load, load_path path) {
  stage_point s;
  if (!(on_voltage > 0) || !(off_voltage > 0)) {
    s.regulates = false;
    return s;
  }
  const double a = on_voltage;
  const double b = off_voltage;
  const double lf = inductance * switching_frequency;
  // Continuous conduction, from the volt-seconds of the inductor: a × D = b × (1 − D), so
  // D = b / (a + b). The inductor's average is the load current (buck) or the load current
  // over the off fraction (the rectifier feeds the load only while the switch is off).
  // Its ripple is ΔI = a × D / (L × f).
  double duty = b / (a + b);
  // A duty cycle that rounds to 1 (an output far above what the input can make) has no
  // operating point.
  if (!(duty < 1)) {
    s.regulates = false;
    return s;
  }
  double middle = path == load_path::inductor ? load : load / (1 - duty);
  double ripple = a * duty / lf;
  // Continuous while the valley middle − ΔI / 2 stays at or above zero.
  if (middle > 0 && middle >= ripple / 2) {
    s.mode = conduction_mode::continuous;
    s.duty = duty;
    s.off_duty = 1 - duty;
    s.ripple = ripple;
    s.peak = middle + ripple / 2;
    s.inductor_valley = middle - ripple / 2;
    s.off_start = s.peak;
    s.off_end = s.inductor_valley;
    s.on = trapezoid(duty, middle, ripple);
    s.off = trapezoid(1 - duty, middle, ripple);
    s.inductor = trapezoid(1, middle, ripple);
    return s;
  }
  // Discontinuous conduction: the current rises from 0 to Ipk = a × D / (L × f) and falls back
  // to 0 in D2 = a × D / b. Buck: the load is the inductor's average Ipk × (D + D2) / 2, so
  // D = √(2 L f I b / (a (a + b))). The others: the load is the rectifier's average
  // Ipk × D2 / 2, so D = √(2 L f I b) / a. Valid while D + D2 < 1, which is where the
  // continuous test above fails.
  s.mode = conduction_mode::discontinuous;
  s.duty = path == load_path::inductor ? std::sqrt(2 * lf * load * b / (a * (a + b)))
                                       : std::sqrt(2 * lf * load * b) / a;
  s.off_duty = a * s.duty / b;
  s.peak = a * s.duty / lf;
  s.ripple = s.peak;
  s.inductor_valley = 0;
  s.off_start = s.peak;
  s.off_end = 0;
  s.on = triangle(s.duty, s.peak);
  s.off = triangle(s.off_duty, s.peak);
  s.inductor = triangle(s.duty + s.off_duty, s.peak);
  return s;
}

bool finite(const current_stress& c) {
  return std::isfinite(c.peak) && std::isfinite(c.rms) && std::isfinite(c.average);
}

// The stage, or no operating point when its numbers leave the range of reals (parts of 1e30,
// outputs of 1e30 V).
stage_point solve_stage(double on_voltage, double off_voltage, double inductance, double load,
                        load_path path) {
  stage_point s = solve_stage_unchecked(on_voltage, off_voltage, inductance, load, path);
  if (s.regulates &&
      !(std::isfinite(s.duty) && std::isfinite(s.off_duty) && std::isfinite(s.ripple) &&
        finite(s.on) && finite(s.off) && finite(s.inductor))) {
    stage_point none;
    none.regulates = false;
    return none;
  }
  return s;
}

// Output ripple, peak to peak, for a capacitor fed by the rectifier (boost, buck-boost,
// flyback): the capacitor current steps from −I to Ipk − I when the rectifier starts, so the
// ESR step is Ipk × ESR; the capacitive swing is the charge the rectifier delivers above the
// load, ΔQ / C (continuous with the valley above I: I × D / (f × C)). The sum is an upper bound:
// the two parts do not peak at the same moment.
double rectifier_fed_ripple(double off_start, double off_end, double off_duty, double load,
                            const capacitor_part& c, double esr) {
  double period = 1 / switching_frequency;
  double step = off_start * esr;
  double charge = charge_above(off_start, off_end, off_duty * period, load);
  return step + charge / c.capacitance;
}

// The output's ripple with its capacitor's ESR: a capacitor no catalogue gives is taken at both
// ends of its ESR window and the worse end kept, with its name.
template <typename RippleAt>
void take_ripple(output_point& out, const capacitor_part& c, RippleAt ripple_at) {
  out.ripple = ripple_at(c.esr);
  if (!c.window) return;
  const double at_floor = ripple_at(c.window->floor);
  const double at_ceiling = ripple_at(c.window->ceiling);
  out.ripple_end = at_floor > at_ceiling ? esr_end::floor : esr_end::ceiling;
  out.ripple = std::max(at_floor, at_ceiling);
}

// The stage's solution taken into a corner: whether it regulates, and when it does the duty
// cycles, the conduction, the inductor's ripple and the switch's and inductor's currents.
void take_stage(corner_point& p, const stage_point& s) {
  p.regulates = s.regulates;
  if (!s.regulates) return;
  p.duty = s.duty;
  p.diode_duty = s.off_duty;
  p.mode = s.mode;
  p.inductor_ripple = s.ripple;
  p.switch_current = s.on;
  p.inductor = s.inductor;
}

// A single-output converter's stage at one corner: the inductor's voltages while the switch is
// on and while the rectifier conducts, which current the load takes, whether the input current
// flows through the inductor (its ripple is then the input capacitor's; otherwise the input
// capacitor supplies the switch's pulses, the source their average), and the voltages the open
// switch and the reversed rectifier stand.
struct single_stage {
  double on_voltage = 0;
  double off_voltage = 0;
  load_path path = load_path::rectifier;
  bool input_through_inductor = false;
  double switch_voltage = 0;
  double diode_reverse_voltage = 0;
};

// The stage of a single-output converter at the input `vin`, the output `vout` (its magnitude),
// with the switch's saturated drop Vs and the rectifier's forward drop Vd.
using single_stage_of = single_stage (*)(double vin, double vout, double vs, double vd);

corner_point single_output_corner(const built_design& d, double vin, load_level load,
                                  double current, double vout, single_stage_of stage_of) {
  const single_stage stage = stage_of(vin, vout, switch_drop, d.outputs[0].diode.forward_drop);
  corner_point p;
  p.vin = vin;
  p.load = load;
  const capacitor_part& c = d.outputs[0].output_capacitor;
  stage_point s =
      solve_stage(stage.on_voltage, stage.off_voltage, d.inductor.inductance, current, stage.path);
  output_point out;
  out.load_current = current;
  out.voltage = vout;
  take_stage(p, s);
  if (s.regulates) {
    out.diode = s.off;
    p.input_capacitor = stage.input_through_inductor
                            ? capacitor_share(s.inductor, s.inductor_valley)
                            : capacitor_share(s.on, 0);
    if (stage.path == load_path::inductor) {
      // The output capacitor takes the inductor current less the load: ΔI / √12 when
      // continuous. Ripple: the ESR step is the inductor current's swing (ΔI; Ipk when
      // discontinuous); the capacitive swing is the charge above the load, ΔI / (8 f C) when
      // continuous.
      out.capacitor = capacitor_share(s.inductor, s.inductor_valley);
      double period = 1 / switching_frequency;
      double swing = s.peak - s.inductor_valley;
      double charge = charge_above(s.inductor_valley, s.peak, s.duty * period, current) +
                      charge_above(s.peak, s.inductor_valley, s.off_duty * period, current);
      take_ripple(out, c, [&](double esr) { return swing * esr + charge / c.capacitance; });
    } else {
      out.capacitor = capacitor_share(s.off, 0);
      take_ripple(out, c, [&](double esr) {
        return rectifier_fed_ripple(s.off_start, s.off_end, s.off_duty, current, c, esr);
      });
    }
  }
  p.switch_voltage = stage.switch_voltage;
  out.diode_reverse_voltage = stage.diode_reverse_voltage;
  p.outputs.push_back(out);
  return p;
}

// On: the inductor sees Vin − Vs − Vout; off: Vout + Vd (the rectifier holds the switch node at
// −Vd). Continuous D = (Vout + Vd) / (Vin − Vs + Vd), as the design's duty cycle.
single_stage buck_stage(double vin, double vout, double vs, double vd) {
  return {.on_voltage = vin - vs - vout,
          .off_voltage = vout + vd,
          .path = load_path::inductor,
          .switch_voltage = vin + vd,
          .diode_reverse_voltage = vin - vs};
}

// On: the inductor sees Vin − Vs; off: Vout + Vd − Vin. Continuous
// D = (Vout + Vd − Vin) / (Vout + Vd − Vs), as the design's duty cycle; IL = I / (1 − D).
single_stage boost_stage(double vin, double vout, double vs, double vd) {
  return {.on_voltage = vin - vs,
          .off_voltage = vout + vd - vin,
          .input_through_inductor = true,
          .switch_voltage = vout + vd,
          .diode_reverse_voltage = vout - vs};
}

// On: the inductor sees Vin − Vs; off: |Vout| + Vd. Continuous
// D = (|Vout| + Vd) / (Vin − Vs + |Vout| + Vd), as the design's duty cycle; IL = I / (1 − D).
// The open switch stands the input plus the output and the diode drop.
single_stage buckboost_stage(double vin, double vout, double vs, double vd) {
  return {.on_voltage = vin - vs,
          .off_voltage = vout + vd,
          .switch_voltage = vin + vout + vd,
          .diode_reverse_voltage = vin - vs + vout};
}

// The flyback's outputs as the windings make them: output 1 as the divider sets it, the others
// with the same volts per turn, each less its own diode drop:
// |Vout_i| = (Vout_1 + Vd_1) × N_i / N_1 − Vd_i.
std::vector<double> flyback_output_voltages(const built_design& d, double vout1) {
  std::vector<double> voltages;
  const output_design& first = d.outputs[0];
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    if (i == 0) {
      voltages.push_back(vout1);
      continue;
    }
    const output_design& o = d.outputs[i];
    double v = (vout1 + first.diode.forward_drop) * o.turns_ratio / first.turns_ratio -
               o.diode.forward_drop;
    voltages.push_back(std::max(0.0, v));
  }
  return voltages;
}

// The primary's leakage inductance Llk keeps the switch current Ipk when the switch opens; no
// secondary takes it, so the snubber does. The clamp diode conducts while the switch node stands
// above the input by the clamp voltage Vc; the leakage current falls at (Vc − Vr) / Llk, with Vr
// the reflected output, while the transformer delivers Vr of it to the outputs, so the clamp
// takes E = ½ Llk Ipk² × Vc / (Vc − Vr) a cycle. Rs burns what Cs collects: Vc² / Rs = E × f,
// which gives Vc (Vc − Vr) = ½ Rs Llk Ipk² f and Vc = (Vr + √(Vr² + 2 Rs Llk Ipk² f)) / 2 (Cs
// large enough that Vc barely moves within a cycle). The open switch then stands Vin + Vc.
// Without a snubber the leakage's energy, ½ Llk Ipk² a cycle, rings out in the switch.
void take_leakage(const built_design& d, double peak, double reflected_voltage, corner_point& p) {
  const double leakage = d.transformer.leakage_fraction * d.transformer.primary_inductance;
  const double energy = 0.5 * leakage * square(peak);
  if (d.snubber.present()) {
    const double rs = d.snubber.resistance;
    const double clamp = (reflected_voltage + std::sqrt(square(reflected_voltage) +
                                                        4 * rs * energy * switching_frequency)) /
                         2;
    p.clamp_voltage = clamp;
    p.leakage_loss = square(clamp) / rs;
    p.switch_voltage = p.vin + clamp;
  } else {
    p.leakage_loss = energy * switching_frequency;
  }
}

corner_point flyback_corner(const built_design& d, double vin, load_level load,
                            const std::vector<double>& loads, double vout1) {
  corner_point p;
  p.vin = vin;
  p.load = load;
  const output_design& first = d.outputs[0];
  const double vs = flyback::switch_drop;
  const std::vector<double>& currents = loads;
  const std::vector<double> voltages = flyback_output_voltages(d, vout1);
  // Everything referred to the primary: the off-time voltage is the reflected output
  // Vr = (Vout_1 + Vd_1) / N_1, the delivered current Σ Ilmax_i × N_i. Continuous
  // D = Vr / (Vin − Vs + Vr), as the design's duty cycle.
  const double reflected_voltage = (vout1 + first.diode.forward_drop) / first.turns_ratio;
  double reflected_current = 0;
  for (std::size_t i = 0; i < d.outputs.size(); ++i)
    reflected_current += currents[i] * d.outputs[i].turns_ratio;
  stage_point s = solve_stage(vin - vs, reflected_voltage, d.transformer.primary_inductance,
                              reflected_current, load_path::rectifier);
  take_stage(p, s);
  if (s.regulates) {
    p.inductor = s.on;  // the primary winding carries the switch current
    p.input_capacitor = capacitor_share(s.on, 0);
  }
  p.switch_voltage = vin + reflected_voltage;
  if (s.regulates) take_leakage(d, s.on.peak, reflected_voltage, p);
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    const output_design& o = d.outputs[i];
    output_point out;
    out.load_current = currents[i];
    out.voltage = voltages[i];
    // While the switch is on the secondary winding reverses: (Vin − Vs) × N_i on top of the
    // output.
    out.diode_reverse_voltage = voltages[i] + (vin - vs) * o.turns_ratio;
    if (s.regulates && reflected_current > 0) {
      // With the windings tightly coupled, each secondary takes the share of the referred
      // current its load takes, k_i = Ilmax_i × N_i / Σ, divided by its turns ratio.
      double share = currents[i] * o.turns_ratio / reflected_current;
      double factor = share / o.turns_ratio;
      out.diode = scaled(s.off, factor);
      out.capacitor = capacitor_share(out.diode, 0);
      take_ripple(out, o.output_capacitor, [&](double esr) {
        return rectifier_fed_ripple(s.off_start * factor, s.off_end * factor, s.off_duty,
                                    currents[i], o.output_capacitor, esr);
      });
    }
    p.outputs.push_back(out);
  }
  return p;
}

corner_point corner(const built_design& d, double vin, load_level load,
                    const std::vector<double>& loads, double vout1) {
  corner_point p;
  switch (d.kind) {
    case converter_kind::buck:
      p = single_output_corner(d, vin, load, loads[0], vout1, buck_stage);
      break;
    case converter_kind::boost:
      p = single_output_corner(d, vin, load, loads[0], vout1, boost_stage);
      break;
    case converter_kind::buckboost:
      p = single_output_corner(d, vin, load, loads[0], vout1, buckboost_stage);
      break;
    case converter_kind::flyback:
      p = flyback_corner(d, vin, load, loads, vout1);
      break;
  }
  // The outputs as the design states them, with their signs: the buck-boost's output and a
  // flyback's reversed winding lie below ground.
  for (std::size_t i = 0; i < p.outputs.size() && i < d.outputs.size(); ++i)
    if (d.outputs[i].vout < 0) p.outputs[i].voltage = -p.outputs[i].voltage;
  return p;
}

// A rating that is not a positive number is no rating.
std::optional<double> known(std::optional<double> rating) {
  if (rating && positive(*rating)) return rating;
  return std::nullopt;
}

// The worst of one quantity over the corners that regulate (the first corner of equals).
template <typename Quantity>
part_stress worst(const operating_point& op, std::string part, stress_kind kind,
                  std::optional<double> rating, part_origin origin, bool capacitor,
                  Quantity quantity) {
  part_stress s;
  s.part = std::move(part);
  s.kind = kind;
  s.rating = known(rating);
  s.origin = origin;
  s.capacitor = capacitor;
  bool first = true;
  for (std::size_t i = 0; i < op.corners.size(); ++i) {
    const corner_point& c = op.corners[i];
    if (!c.regulates) continue;
    double value = quantity(c);
    if (first || value > s.value) {
      s.value = value;
      s.corner = i;
      first = false;
    }
  }
  return s;
}

void add_output_stresses(const built_design& d, operating_point& op, std::size_t i) {
  const output_design& o = d.outputs[i];
  const capacitor_part& c = o.output_capacitor;
  std::string name = output_capacitor_name(d, i);
  // The output capacitor stands its output and half the ripple above it.
  op.stresses.push_back(worst(op, name, stress_kind::voltage, c.voltage_rating, c.origin, true,
                              [i](const corner_point& p) {
                                return std::fabs(p.outputs[i].voltage) + p.outputs[i].ripple / 2;
                              }));
  op.stresses.push_back(worst(op, name, stress_kind::rms_current, c.ripple_rating, c.origin, true,
                              [i](const corner_point& p) { return p.outputs[i].capacitor.rms; }));
}

void add_diode_stresses(const built_design& d, operating_point& op, std::size_t i) {
  const diode_part& diode = d.outputs[i].diode;
  std::string name = diode_name(d, i);
  op.stresses.push_back(
      worst(op, name, stress_kind::voltage, diode.reverse_rating, diode.origin, false,
            [i](const corner_point& p) { return p.outputs[i].diode_reverse_voltage; }));
  op.stresses.push_back(worst(op, name, stress_kind::average_current, diode.current_rating,
                              diode.origin, false,
                              [i](const corner_point& p) { return p.outputs[i].diode.average; }));
}

void add_input_stresses(const built_design& d, operating_point& op) {
  for (std::size_t i = 0; i < d.input_capacitors.size(); ++i) {
    const capacitor_part& c = d.input_capacitors[i];
    std::string name = input_capacitor_name(i);
    op.stresses.push_back(worst(op, name, stress_kind::voltage, c.voltage_rating, c.origin, true,
                                [](const corner_point& p) { return p.vin; }));
    if (i == 0) {
      op.stresses.push_back(worst(op, name, stress_kind::rms_current, c.ripple_rating, c.origin,
                                  true,
                                  [](const corner_point& p) { return p.input_capacitor.rms; }));
    }
  }
}

void add_stresses(const built_design& d, operating_point& op) {
  // In the order of the component column.
  if (d.kind == converter_kind::flyback) {
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
      add_output_stresses(d, op, i);
      add_diode_stresses(d, op, i);
    }
    add_input_stresses(d, op);
  } else {
    add_output_stresses(d, op, 0);
    add_input_stresses(d, op);
    op.stresses.push_back(worst(op, "L", stress_kind::peak_current, d.inductor.current_rating,
                                d.inductor.origin, false,
                                [](const corner_point& p) { return p.inductor.peak; }));
    add_diode_stresses(d, op, 0);
  }
  if (d.snubber.present()) {
    // The snubber's capacitor stands the clamp voltage; its resistor burns the leakage's energy.
    part_origin cs_origin = part_origin::catalogue;
    for (const other_part& p : d.other_parts)
      if (p.name == "Cs") cs_origin = p.origin;
    op.stresses.push_back(worst(op, "Cs", stress_kind::voltage, std::nullopt, cs_origin, true,
                                [](const corner_point& p) { return p.clamp_voltage; }));
    op.stresses.push_back(worst(op, "Rs", stress_kind::power, std::nullopt, part_origin::catalogue,
                                false, [](const corner_point& p) { return p.leakage_loss; }));
  }
  op.stresses.push_back(worst(op, "U1", stress_kind::peak_current, op.switch_current_limit,
                              part_origin::catalogue, false,
                              [](const corner_point& p) { return p.switch_current.peak; }));
  op.stresses.push_back(worst(op, "U1", stress_kind::voltage, std::nullopt, part_origin::catalogue,
                              false, [](const corner_point& p) { return p.switch_voltage; }));
}

}  // namespace

std::string_view stress_kind_name(stress_kind kind) {
  return enum_name(kind, std::array<std::string_view, 5>{"voltage", "peak current", "rms current",
                                                         "average current", "power"});
}

double chip_switch_limit(const built_design& d) {
  switch (d.kind) {
    case converter_kind::buck:
      return step_down_chip::switch_current_limit;
    case converter_kind::buckboost:
      return step_down_chip::switch_current_limit;
    case converter_kind::boost:
      return step_up_chip::switch_current_limit;
    case converter_kind::flyback:
      // The limit the transformer check of the assumed mode holds the switch to.
      return d.assumed_mode == conduction_mode::continuous
                 ? step_up_chip::switch_current_limit
                 : flyback::discontinuous_switch_limit(d.tamin);
  }
  return 0;
}

std::string review_obstacle(const built_design& d) {
  const bool flyback = d.kind == converter_kind::flyback;
  if (!positive(d.vinmin) || !positive(d.vinmax) || d.vinmin > d.vinmax)
    return "the input voltage range is not a positive range";
  if (!std::isfinite(d.tamin) || !std::isfinite(d.tamax))
    return "the ambient temperature range is not a number";
  if (d.thermal &&
      (!std::isfinite(d.thermal->junction_temperature) || !std::isfinite(d.thermal->theta_ja)))
    return "the junction temperature is not a number";
  if (d.loop.outcome == loop_outcome::analysed &&
      (!std::isfinite(d.loop.crossover_frequency) || !std::isfinite(d.loop.phase_margin)))
    return "the loop analysis gave no number";
  if (d.outputs.empty() || d.outputs.size() > (flyback ? 3u : 1u))
    return "the number of outputs does not fit the converter";
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    const output_design& o = d.outputs[i];
    std::string n = std::to_string(i + 1);
    if (!std::isfinite(o.vout) || o.vout == 0) return "output " + n + " has no voltage";
    if (!positive(o.ilmax)) return "output " + n + " has no full-load current";
    if (o.ilmin && !not_negative(*o.ilmin)) return "output " + n + " has a negative minimum load";
    if (!not_negative(o.diode.forward_drop)) return "output " + n + " has no diode drop";
    if (!positive(o.output_capacitor.capacitance))
      return output_capacitor_name(d, i) + " has no capacitance";
    if (!not_negative(o.output_capacitor.esr)) return output_capacitor_name(d, i) + " has no ESR";
    if (const auto& w = o.output_capacitor.window;
        w && (!not_negative(w->floor) || !not_negative(w->ceiling)))
      return output_capacitor_name(d, i) + " has no ESR";
    if (flyback && !positive(o.turns_ratio)) return "output " + n + " has no turns ratio";
  }
  const double vout1 = d.outputs[0].vout;
  if (d.kind == converter_kind::buckboost ? vout1 > 0 : vout1 < 0)
    return "the regulated output has the wrong sign for the converter";
  if (flyback ? !positive(d.transformer.primary_inductance) : !positive(d.inductor.inductance))
    return flyback ? "T1 has no primary inductance" : "L has no inductance";
  if (d.divider.adjustable && (!not_negative(d.divider.r1) || !positive(d.divider.r2)))
    return "the feedback divider has no resistance";
  if (!not_negative(d.snubber.resistance) || !not_negative(d.snubber.capacitance))
    return "the snubber has no value";
  if (!(d.transformer.leakage_fraction >= 0 && d.transformer.leakage_fraction < 1))
    return "T1 has no leakage inductance";
  for (std::size_t i = 0; i < d.input_capacitors.size(); ++i)
    if (!not_negative(d.input_capacitors[i].capacitance))
      return input_capacitor_name(i) + " has no capacitance";
  return {};
}

corner_point corner_at(const built_design& d, double regulated_voltage, double vin,
                       const std::vector<double>& loads, load_level load) {
  return corner(d, vin, load, loads, std::fabs(regulated_voltage));
}

operating_point compute_operating_point(const built_design& d) {
  operating_point op;
  const double nominal = std::fabs(d.outputs[0].vout);
  // The regulator holds its feedback pin at the reference: the divider sets
  // |Vout| = 1.235 × (1 + R1 / R2). A fixed-voltage part gives its nominal voltage.
  const double regulated =
      d.divider.adjustable ? reference_voltage * (1 + d.divider.r1 / d.divider.r2) : nominal;
  op.regulated_voltage = d.outputs[0].vout < 0 ? -regulated : regulated;
  op.divider_error = (regulated - nominal) / nominal;
  op.switch_current_limit = chip_switch_limit(d);
  for (double vin : {d.vinmin, d.vinmax})
    for (load_level load : {load_level::full, load_level::minimum})
      op.corners.push_back(corner(d, vin, load, load_currents(d, load), regulated));
  add_stresses(d, op);
  return op;
}

}  // namespace qx::review
