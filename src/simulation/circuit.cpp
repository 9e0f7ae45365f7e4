#include "simulation/circuit.hpp"

#include <cmath>
#include "model/notation.hpp"

namespace qx::simulation {
namespace {

// The adjustable part's low leg, which the fixed parts' own dividers are taken to share.
constexpr double divider_low_leg = 2000;  // Ohm

// The magnitudes a value of the circuit may have. The netlist divides and multiplies values (a
// load's resistance is its voltage over its current, a time constant a resistance times a
// capacitance): within these bounds any product or quotient of three stays a number the
// simulator reads, where a current of 1e-320 A would give a load of "inf" ohms. No part, voltage
// or current of a power supply comes near either bound.
constexpr double smallest_value = 1e-90;
constexpr double largest_value = 1e90;

bool in_range(double x) {
  const double magnitude = std::fabs(x);
  return std::isfinite(x) && magnitude >= smallest_value && magnitude <= largest_value;
}

bool positive(double x) {
  return x > 0 && in_range(x);
}

bool non_negative(double x) {
  return x == 0 || positive(x);
}

double minimum_load(const output_stage& o) {
  if (o.minimum_load_current && *o.minimum_load_current > 0) return *o.minimum_load_current;
  return o.full_load_current / 10;
}

}  // namespace

feedback_divider internal_divider(double output_voltage, double reference) {
  feedback_divider d;
  d.internal = true;
  d.r2 = divider_low_leg;
  d.r1 = (std::fabs(output_voltage) / reference - 1) * divider_low_leg;
  return d;
}

double divider_output_voltage(const converter_circuit& c) {
  double magnitude = c.chip.reference_voltage * (1 + c.divider.r1 / c.divider.r2);
  return c.outputs.empty() || c.outputs[0].voltage >= 0 ? magnitude : -magnitude;
}

std::string circuit_problem(const converter_circuit& c) {
  std::size_t most_outputs = c.kind == converter_kind::flyback ? 3 : 1;
  if (c.outputs.empty() || c.outputs.size() > most_outputs)
    return "the converter has no outputs or too many";
  if (!positive(c.vin_min) || !positive(c.vin_max) || c.vin_max < c.vin_min)
    return "the input voltage range is not a positive range";
  if (!positive(c.chip.switching_frequency) || !positive(c.chip.reference_voltage) ||
      !non_negative(c.chip.switch_drop) || !positive(c.chip.switch_current_limit) ||
      !positive(c.chip.maximum_duty) || c.chip.maximum_duty >= 1)
    return "the regulator's constants are out of range";
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const output_stage& o = c.outputs[i];
    std::string which = "output " + std::to_string(i + 1);
    if (!in_range(o.voltage)) return which + " has no voltage";
    if (!positive(o.full_load_current)) return which + " has no load current";
    if (o.minimum_load_current && !non_negative(*o.minimum_load_current))
      return which + " has a negative minimum load";
    if (!positive(o.capacitor.capacitance) || !non_negative(o.capacitor.esr))
      return which + " has no output capacitor";
    if (!positive(o.diode_drop)) return which + " has no rectifier drop";
    if (c.kind == converter_kind::flyback && !positive(o.turns_ratio))
      return which + " has no turns ratio";
  }
  if (c.kind == converter_kind::buck && c.outputs[0].voltage < 0)
    return "a buck output must be positive";
  if (c.kind == converter_kind::boost && c.outputs[0].voltage < 0)
    return "a boost output must be positive";
  if (c.kind == converter_kind::buckboost && c.outputs[0].voltage > 0)
    return "a buck-boost output must be negative";
  if (c.kind == converter_kind::flyback && c.outputs[0].voltage < 0)
    return "the regulated flyback output must be positive";
  if (c.kind == converter_kind::flyback) {
    if (!positive(c.transformer.primary_inductance))
      return "the transformer has no primary inductance";
    if (!positive(c.transformer.coupling) || c.transformer.coupling >= 1)
      return "the transformer's coupling must lie between 0 and 1";
    if (!non_negative(c.snubber.resistance) || !non_negative(c.snubber.capacitance))
      return "the snubber has a negative part";
  } else {
    if (!positive(c.inductance) || !non_negative(c.inductor_resistance))
      return "the inductor has no inductance";
  }
  for (const capacitor_part& cin : c.input_capacitors)
    if (!positive(cin.capacitance) || !non_negative(cin.esr))
      return "an input capacitor has no capacitance";
  if (!positive(c.divider.r1) || !positive(c.divider.r2))
    return "the feedback divider has no resistors";
  if (uses_step_down_chip(c.kind)) {
    if (!positive(c.step_down.amplifier_gain) || !positive(c.step_down.amplifier_pole))
      return "the error amplifier has no gain";
  } else {
    const step_up_control& s = c.step_up;
    if (!positive(s.transconductance) || !positive(s.current_sense_gain) ||
        !non_negative(s.slope_compensation) || !positive(s.compensation_resistor) ||
        !positive(s.compensation_capacitor))
      return "the compensation network has no Rc or Cc";
  }
  return {};
}

std::string corner_label(const operating_corner& corner) {
  return "Vin " + decimal_text(corner.vin, 2) + " V, " +
         (corner.load == load_level::full ? "full" : "minimum") + " load";
}

std::vector<operating_corner> standard_corners(const converter_circuit& c) {
  std::vector<operating_corner> corners;
  for (double vin : {c.vin_min, c.vin_max}) {
    for (load_level load : {load_level::full, load_level::minimum}) {
      operating_corner corner;
      corner.vin = vin;
      corner.load = load;
      for (const output_stage& o : c.outputs)
        corner.load_currents.push_back(load == load_level::full ? o.full_load_current
                                                                : minimum_load(o));
      corners.push_back(corner);
    }
  }
  return corners;
}

}  // namespace qx::simulation
