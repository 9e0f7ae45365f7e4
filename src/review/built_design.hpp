#pragma once

// A built design as the review reads it: the requirements, the parts as chosen (with the ratings
// the catalogues give them and where each came from, `part_origin` of the model), the mode the
// design assumed, the analysed loop and the junction temperature of the thermal check. Plain
// values in SI units; the review keeps no reference to anything else.

#include <optional>
#include <string>
#include <vector>

#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/part.hpp"

namespace qx::review {

// The ESR an output capacitor that no catalogue record gives may have: any part between the
// limits' floor (0 where the limits set none) and their ceiling meets the design, and the two
// ends behave differently: the ceiling gives the most ripple, the floor (the ESR zero highest)
// the least phase margin.
struct esr_window {
  double floor = 0;    // Ohm
  double ceiling = 0;  // Ohm
};

// A capacitor. `esr` is the ESR to compute ripple and losses with: the record's for a catalogue
// part, the ceiling of its window for a stand-in or typed output capacitor (the end worse for
// ripple), 0 where nothing is known (an input capacitor from the general catalogue). The ratings
// are those of a catalogue record, or for an input capacitor the voltage the design asks of it
// ("Vmax"); empty when the part has none (they are not read for stand-in or typed parts).
struct capacitor_part {
  part_origin origin = part_origin::catalogue;
  double capacitance = 0;                // F
  double esr = 0;                        // Ohm
  std::optional<double> voltage_rating;  // V
  std::optional<double> ripple_rating;   // A rms
  std::optional<esr_window> window;      // an output capacitor no catalogue record gives
};

struct inductor_part {
  part_origin origin = part_origin::catalogue;
  double inductance = 0;                 // H
  std::optional<double> current_rating;  // A: the lower of saturation and heating current
  std::optional<double> resistance;      // Ohm, winding resistance when the catalogue has it
};

// The rectifier of an output. `forward_drop` is the design's Vd (0.5 V Schottky, 0.8 V fast).
struct diode_part {
  part_origin origin = part_origin::catalogue;
  rectifier_kind kind = rectifier_kind::schottky;
  double forward_drop = 0;               // V
  std::optional<double> reverse_rating;  // V
  std::optional<double> current_rating;  // A, average forward current
};

// The flyback transformer: a standard part of the transformer catalogue, or the custom one the
// design worked out (or the engineer typed), to be wound to its primary inductance and turns
// ratios. A custom transformer is the design's own winding data, not a stand-in for a part the
// catalogue lacked. The turns ratios are per output.
enum class transformer_origin { standard, custom };

struct transformer_part {
  transformer_origin origin = transformer_origin::custom;
  double primary_inductance = 0;  // H, Lp
  // The primary's leakage inductance as a fraction of Lp: the part of the primary's energy that
  // no secondary takes and the snubber (or, without one, the switch) must absorb at turn-off.
  double leakage_fraction = 0;
};

// The feedback divider of an adjustable output; a fixed-voltage regulator has none.
struct feedback_divider {
  bool adjustable = false;
  double r1 = 0;  // Ohm, high leg
  double r2 = 0;  // Ohm, low leg
  part_origin r1_origin = part_origin::catalogue;
  part_origin r2_origin = part_origin::catalogue;
};

// One output. Buck, boost and buck-boost have one, the flyback one to three (output 1 is the
// regulated one).
struct output_design {
  double vout = 0;              // V, nominal: negative for the buck-boost; flyback 2 and 3 signed
  double ilmax = 0;             // A
  std::optional<double> ilmin;  // A, boost and flyback
  // The ripple the output is to meet, V peak to peak: the typed (or default) Vripple of a boost
  // or flyback output, the Vripple limit of a buck or buck-boost.
  double ripple_requirement = 0;
  double turns_ratio = 0;  // flyback: N_i, secondary turns per primary turn
  diode_part diode;
  capacitor_part output_capacitor;
};

// A part the operating point does not stress (compensation, snubber), named as in the component
// column, for the parts the catalogues could not supply.
struct other_part {
  std::string name;
  part_origin origin = part_origin::catalogue;
  double value = 0;  // in the column's unit: F, Ohm, or V for a diode's reverse rating
};

// How the loop analysis ended.
enum class loop_outcome {
  analysed,                   // crossover and phase margin found
  crossover_below_1hz,        // "This supply has a unity gain < 1Hz!"
  crossover_above_switching,  // "This supply has a unity gain > switching speed!"
  not_analysed,
};

struct loop_result {
  loop_outcome outcome = loop_outcome::not_analysed;
  double crossover_frequency = 0;  // Hz
  double phase_margin = 0;         // degrees
};

// The controller besides the chip, and the chip's figures as the converter's rules take them:
// the saturated switch in the duty-cycle rules, the step-down chip's error-amplifier gain K, the
// step-up chip's compensation network and, as the boost and the flyback rules each take them,
// the ramp of its slope compensation and its shortest switch pulse. What a chip does not have
// is 0.
struct controller_design {
  double switch_drop = 0;             // V
  double amplifier_gain = 0;          // K, V/V
  double compensation_resistor = 0;   // Rc, Ohm
  double compensation_capacitor = 0;  // Cc, F
  double slope_compensation = 0;      // A/s, the ramp in switch-current terms
  double minimum_on_time = 0;         // s
};

// The flyback's RCD clamp across the primary (the clamp diode into Rs parallel Cs, back to the
// input); none when both are 0.
struct snubber_design {
  double resistance = 0;   // Rs, Ohm
  double capacitance = 0;  // Cs, F
  bool present() const { return resistance > 0 && capacitance > 0; }
};

// Which end of an output capacitor's ESR window a figure was taken at.
enum class esr_end { floor, ceiling };

// The loop analysed again with the regulated output's capacitor at one end of its ESR window.
struct esr_end_loop {
  esr_end end = esr_end::floor;
  double esr = 0;  // Ohm
  loop_result loop;
};

// The loop the design's own rules give at the input extreme they do not take: the step-down
// converter's and the boost's rules analyse it at the highest input, the buck-boost's and the
// flyback's at the lowest; the same rules, with every figure they take from the input (its
// voltage, the duty cycle it needs, the conduction the chosen parts run in) at the other
// extreme, give the loop there, and the lower of the two margins is the one the design has.
struct input_loop {
  double vin = 0;  // V
  loop_result loop;
  std::vector<esr_end_loop> at_esr_ends;  // as `loop_at_esr_ends`, at this input
};

// The loop as a circuit simulation measured it, where the measurement held (its tones agreed).
struct measured_loop {
  double crossover_frequency = 0;  // Hz
  double phase_margin = 0;         // degrees
  std::string where;               // the corner: "Vin 12.00 V, full load"
};

// What a circuit simulation showed of the loop: its measurement where it held, and the
// full-load corners whose output did not come to rest in the simulation's longest run.
struct simulated_loop {
  std::optional<measured_loop> measured;
  std::vector<std::string> unsettled_at_full_load;  // the corners' words
};

// The thermal check of the regulator: the package and heat sink asked, θJA, and the junction
// temperature the design's thermal model settles at, as computed (not taken to the package's
// limit, as the check's own result entry is when it is exceeded).
struct thermal_check {
  std::string package;              // "T (TO-220)", "K (TO-3)"
  std::optional<double> heat_sink;  // C/W, sink to ambient, when one is used
  double theta_ja = 0;              // C/W
  double junction_temperature = 0;  // degrees Celsius
  bool settled = true;              // the model's iteration settled
  double tj_max = 0;                // degrees Celsius, the package's limit
  // The largest sink-to-ambient resistance (C/W) that keeps the junction the review's margin
  // below Tjmax with the dissipation the model found; none when no heat sink can.
  std::optional<double> heat_sink_for_margin;
};

struct built_design {
  converter_kind kind = converter_kind::buck;
  double vinmin = 0;  // V
  double vinmax = 0;  // V
  double tamin = 0;   // degrees Celsius
  double tamax = 0;   // degrees Celsius
  std::vector<output_design> outputs;
  inductor_part inductor;        // buck, boost, buck-boost
  transformer_part transformer;  // flyback
  // Cin, then (flyback) Cin2. The first carries the input ripple current.
  std::vector<capacitor_part> input_capacitors;
  feedback_divider divider;
  std::vector<other_part> other_parts;
  controller_design controller;
  snubber_design snubber;
  // The conduction mode the design assumed at full load (the buck's and buck-boost's as decided
  // from the chosen inductor, the boost's continuous, the flyback's transformer design).
  conduction_mode assumed_mode = conduction_mode::continuous;
  // The loop as the design's stability step analysed it (with the capacitor's listed ESR), the
  // same loop with a regulated-output capacitor of no catalogue's at both ends of its ESR window
  // (empty for a catalogue part), the loop at the other input extreme, and a simulation's
  // measurement when one held.
  loop_result loop;
  std::vector<esr_end_loop> loop_at_esr_ends;
  std::optional<input_loop> loop_at_other_input;
  std::optional<simulated_loop> simulated;
  // The thermal check when one was made; without one the regulator's losses are taken with the
  // junction at Tamax.
  std::optional<thermal_check> thermal;
};

// The component names of the parts, as the component column shows them.
std::string output_capacitor_name(const built_design& d, std::size_t output);
std::string diode_name(const built_design& d, std::size_t output);
std::string input_capacitor_name(std::size_t index);

}  // namespace qx::review
