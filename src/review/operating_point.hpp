#pragma once

// The operating point of a built design with the parts as chosen, at the lowest and the highest
// input voltage, each at full and at minimum load: the duty cycle, the conduction mode, the
// currents of every power part and the voltages across them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "review/built_design.hpp"

namespace qx::review {

// A current waveform over one switching period.
struct current_stress {
  double peak = 0;     // A
  double rms = 0;      // A
  double average = 0;  // A
};

enum class load_level { full, minimum };

struct output_point {
  double load_current = 0;  // A
  double voltage = 0;       // V, the output the divider (and windings) give, with its sign
  // The rectifier's current; in a flyback also the current of the output's secondary winding.
  current_stress diode;
  double diode_reverse_voltage = 0;  // V, while the switch is on
  // The output capacitor's current: its peak (the larger swing either way) and rms; its average
  // is 0.
  current_stress capacitor;
  double ripple = 0;  // V peak to peak, ESR step plus capacitive swing
  // For a capacitor no catalogue gives: the end of its ESR window the ripple was taken at (the
  // worse of the two).
  std::optional<esr_end> ripple_end;
};

struct corner_point {
  double vin = 0;  // V
  load_level load = load_level::full;
  // False when the input cannot make the output (the duty cycle would reach 1); the currents
  // are then left at 0.
  bool regulates = true;
  double duty = 0;        // D, the switch's conducting fraction of the period
  double diode_duty = 0;  // the rectifier's conducting fraction (1 − D when continuous)
  conduction_mode mode = conduction_mode::continuous;
  double inductor_ripple = 0;  // A peak to peak (flyback: of the primary-referred current)
  current_stress switch_current;
  // The inductor's current; in a flyback the primary winding's, which is the switch current.
  current_stress inductor;
  // V across the open switch: the flyback's with its snubber at the clamp, without one the
  // leakage spike not included.
  double switch_voltage = 0;
  // Flyback: the snubber's clamp voltage above the input (0 without a snubber) and the power the
  // primary's leakage inductance costs, in the snubber's Rs or, without one, in the switch.
  double clamp_voltage = 0;
  double leakage_loss = 0;         // W
  current_stress input_capacitor;  // the first input capacitor's current, average 0
  std::vector<output_point> outputs;
};

// The corners in this order: lowest input at full load, lowest input at minimum load, highest
// input at full load, highest input at minimum load.
inline constexpr std::size_t lowest_full = 0;
inline constexpr std::size_t lowest_minimum = 1;
inline constexpr std::size_t highest_full = 2;
inline constexpr std::size_t highest_minimum = 3;

enum class stress_kind { voltage, peak_current, rms_current, average_current, power };
// "voltage", "peak current", "rms current", "average current", "power".
std::string_view stress_kind_name(stress_kind kind);

// A part's worst value of one quantity over the four corners, against its rating.
struct part_stress {
  std::string part;
  stress_kind kind = stress_kind::voltage;
  double value = 0;
  std::size_t corner = 0;        // where the worst value occurs
  std::optional<double> rating;  // none when the part has no such rating
  part_origin origin = part_origin::catalogue;
  bool capacitor = false;  // capacitors also need 10 % voltage margin
};

struct operating_point {
  std::vector<corner_point> corners;
  // Output 1 as the divider sets it (the nominal voltage for a fixed-voltage regulator), with
  // its sign, and its error against the nominal, as a fraction of the nominal's magnitude.
  double regulated_voltage = 0;
  double divider_error = 0;
  // The chip's switch current limit the review holds the switch to.
  double switch_current_limit = 0;
  std::vector<part_stress> stresses;
};

// The load of each output at a load level: Ilmax; at minimum load Ilmin where the converter has
// one, else a tenth of Ilmax.
std::vector<double> load_currents(const built_design& d, load_level load);

// What makes a design impossible to review (a part value that is not a positive number, an
// output without load); empty when it can be reviewed.
std::string review_obstacle(const built_design& d);

// The chip's switch current limit the design is held to: the step-down chip's, the boost's, or
// the one the flyback's transformer check of the assumed conduction mode applies.
double chip_switch_limit(const built_design& d);

// The operating point of a design that review_obstacle passes.
operating_point compute_operating_point(const built_design& d);

// The operating point at one input voltage with these loads (A, one per output), output 1 as
// the divider sets it (`regulated_voltage` of the operating point); `load` only labels it.
corner_point corner_at(const built_design& d, double regulated_voltage, double vin,
                       const std::vector<double>& loads, load_level load = load_level::full);

}  // namespace qx::review
