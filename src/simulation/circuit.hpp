#pragma once

// The converter as it is built, for the circuit simulation: every chosen part with the values
// that matter to the switching waveforms, and the regulator chip's own constants. Plain data; the
// design fills it from its chosen parts, the simulation reads nothing else.

#include <optional>
#include <string>
#include <vector>

#include "model/converter.hpp"
#include "simulation/chip_models.hpp"

namespace qx::simulation {

// A capacitor as built: its capacitance and its equivalent series resistance (0: none known, and
// none simulated).
struct capacitor_part {
  double capacitance = 0;  // F
  double esr = 0;          // Ohm
};

// One output: its voltage, its loads, its capacitor and its rectifier.
struct output_stage {
  double voltage = 0;            // V, nominal, signed: negative for the buck-boost and for a
                                 // negative flyback output
  double full_load_current = 0;  // A, Ilmax
  // A, Ilmin: the guaranteed minimum load. None: the minimum-load corners take a tenth of the
  // full load.
  std::optional<double> minimum_load_current;
  capacitor_part capacitor;  // Cout
  double diode_drop = 0.5;   // V, the rectifier's forward drop at the full-load current
  double turns_ratio = 1;    // flyback: this output's secondary turns per primary turn
  // Where the capacitor's ESR comes from when no catalogue gives it (a stand-in's window), for
  // the netlist's reader; empty for a catalogue part.
  std::string esr_source;
};

// The feedback divider from the regulated output to the feedback pin: the chosen R1 (high leg)
// and R2 (low leg) of an adjustable part, or the fixed-output part's own divider
// (`internal_divider`).
struct feedback_divider {
  double r1 = 0;  // Ohm
  double r2 = 0;  // Ohm
  bool internal = false;
};

// The fixed 5, 12 or 15 V part's divider: the ratio that puts `output_voltage` at the reference
// on the feedback node, with the adjustable part's 2 kOhm low leg.
feedback_divider internal_divider(double output_voltage, double reference = reference_voltage);

// The step-down chip's voltage-mode error amplifier: the gain K and its pole.
struct step_down_control {
  double amplifier_gain = 0;                               // K, V/V, as the design chose it
  double amplifier_pole = step_down_chip::amplifier_pole;  // rad/s
};

// The step-up chip's current-mode control: the transconductance amplifier driving the
// compensation network on its Vc pin, the switch-current sensing and the slope compensation.
struct step_up_control {
  double transconductance = step_up_chip::transconductance;      // A/V
  double current_sense_gain = step_up_chip::current_sense_gain;  // V of Vc per A of switch current
  // The ramp in switch-current terms and the shortest switch pulse (at light load the chip then
  // skips cycles: burst mode), as the converter's rules take them.
  double slope_compensation = 0;      // A/s
  double compensation_resistor = 0;   // Rc, Ohm
  double compensation_capacitor = 0;  // Cc, F
  double minimum_on_time = 0;         // s
};

// The flyback transformer: primary inductance and the coupling of every winding to the primary
// (the secondaries' turns ratios are in their outputs).
struct transformer_part {
  double primary_inductance = 0;  // Lp, H
  double coupling = chip::transformer_coupling;
};

// The flyback's RCD clamp across the primary: switch node through the clamp diode to Rs // Cs,
// back to the input. Absent when both values are 0.
struct snubber_parts {
  double resistance = 0;   // Rs, Ohm
  double capacitance = 0;  // Cs, F
  bool present() const { return resistance > 0 && capacitance > 0; }
};

// The regulator chip's constants that shape the switching: the same figures the design rules
// use.
struct regulator_chip {
  double switching_frequency = qx::switching_frequency;  // Hz
  double reference_voltage = qx::reference_voltage;      // V
  double switch_drop = qx::switch_drop;                  // V across the saturated switch
  double switch_current_limit = step_down_chip::switch_current_limit;  // A, cycle by cycle
  double maximum_duty = qx::maximum_duty;  // the longest on-time per cycle
};

struct converter_circuit {
  converter_kind kind = converter_kind::buck;
  double vin_min = 0;  // V
  double vin_max = 0;  // V
  regulator_chip chip;
  // One output for buck, boost and buck-boost; one to three for the flyback, output 1 the
  // regulated one.
  std::vector<output_stage> outputs;
  // The inductor of buck, boost and buck-boost: its value and its winding resistance (0 when the
  // catalogue gives none).
  double inductance = 0;           // H
  double inductor_resistance = 0;  // Ohm
  transformer_part transformer;    // flyback
  // The input filter capacitors (the flyback's second, tantalum one after the first).
  std::vector<capacitor_part> input_capacitors;
  feedback_divider divider;
  step_down_control step_down;  // buck and buck-boost
  step_up_control step_up;      // boost and flyback
  snubber_parts snubber;        // flyback
};

// The regulated output's voltage as the divider sets it: the reference times (1 + R1 / R2), with
// the output's sign.
double divider_output_voltage(const converter_circuit& c);

// Why a circuit cannot be simulated (an empty text when it can): a missing output, a part value
// that is zero, negative, not a number, or of a magnitude beyond 1e90 or below 1e-90.
std::string circuit_problem(const converter_circuit& c);

// An operating corner: an input voltage and a load on every output.
enum class load_level { full, minimum };
struct operating_corner {
  double vin = 0;
  load_level load = load_level::full;
  std::vector<double> load_currents;  // A, per output
};
// "Vin 12.00 V, full load"
std::string corner_label(const operating_corner& corner);

// The four corners in their fixed order: lowest input at full and at minimum load, then the
// highest input at full and at minimum load. Minimum load is Ilmin where the output has one,
// else a tenth of the full load.
std::vector<operating_corner> standard_corners(const converter_circuit& c);

}  // namespace qx::simulation
