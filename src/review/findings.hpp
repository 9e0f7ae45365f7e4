#pragma once

// The findings of a design review: what an engineer checks before building, each with a stable
// code, a severity and one sentence with the numbers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/chip_constants.hpp"
#include "model/finding.hpp"
#include "review/built_design.hpp"
#include "review/operating_point.hpp"

namespace qx::review {

// In the order the review reports them within a severity.
enum class finding_code {
  duty_near_max,
  switch_peak_over_limit,
  junction_over_limit,
  low_phase_margin,
  high_crossover,
  part_overstressed,
  ripple_over_requirement,
  mode_differs,
  divider_error,
  stand_in_part,
};

// The stable texts of codes ("duty_near_max", ...); `severity_name` of the model gives the
// severities'.
std::string_view code_name(finding_code code);

// The thresholds.
// A duty cycle above the chips' longest on-time fails; one near it is a caution.
inline constexpr double duty_caution = 0.85;
inline constexpr double duty_fail = maximum_duty;
// The junction within this many degrees of the package's Tjmax is a caution, above it a fail.
inline constexpr double junction_margin = 10;
// The phase margin a loop is designed to: below it the step response rings and overshoots.
inline constexpr double phase_margin_caution = 45;  // degrees
// Below this margin the loop is a fail. A loop crossing over with 30 degrees left has a closed-
// loop damping near 0.27: it peaks by some 6 dB and a load step rings through several periods of
// the crossover; the averaged model the margin comes from leaves out the modulator's sampling and
// the parts' spread, which the switched circuit shows to take several degrees more. It is the
// floor below which the circuit simulation, too, calls a measured margin short.
inline constexpr double phase_margin_fail = 30;       // degrees
inline constexpr double crossover_fraction = 0.2;     // of the switching frequency
inline constexpr double least_voltage_margin = 0.10;  // of a capacitor's rated voltage
inline constexpr double greatest_divider_error = 0.01;

// The loop the review judges: a simulation's reliable measurement when there is one; else the
// analysis, with a capacitor of no catalogue's at the end of its ESR window that leaves the
// least phase margin (named); else the design's own analysis. Where the loop at the other input
// extreme (which the simulation does not measure) is the worse, that one (the input named).
struct judged_loop {
  loop_result loop;
  enum class source { analysed, esr_end, simulated } from = source::analysed;
  esr_end end = esr_end::floor;  // when from an ESR end
  double esr = 0;                // Ohm, at that end
  std::string where;             // the simulated corner
  // The input extreme the design's rules do not analyse at, when the loop there is the worse.
  std::optional<double> other_input;  // V
  // A full-load corner the simulation ran to its longest without the output coming to rest:
  // whatever its margin, such a loop does not settle.
  std::string unsettled;
};
judged_loop loop_to_judge(const built_design& d);
// The two it chooses from: the loop at the input the rules analyse (a simulation's measurement, a
// stand-in's worse ESR end, or the analysis) and, where the design has it, the loop at the other
// input extreme (its worse ESR end, or its analysis).
judged_loop loop_at_rules_input(const built_design& d);
std::optional<judged_loop> loop_at_other_input_judged(const built_design& d);

// What a part no catalogue record fully specifies must be bought or made to: a stand-in or
// typed part, a capacitor of the general catalogue (which gives only its capacitance), the
// snubber's resistor, a transformer designed here. One sentence per part, from the operating
// point's stresses with the review's margins.
struct part_specification {
  std::string part;  // as the component column names it
  std::string text;  // "at least 470 µF, ESR from 62.5 mΩ to 131 mΩ at 100 kHz, rated ..."
};
std::vector<part_specification> part_specifications(const built_design& d,
                                                    const operating_point& op);

// Every finding of the design as the model's findings (code, severity, sentence): failures first,
// then cautions, then notes; within a severity in the order of the codes above, then in the order
// of the parts and corners.
findings review_findings(const built_design& d, const operating_point& op);

}  // namespace qx::review
