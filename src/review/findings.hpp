#pragma once

// The findings of a design review: what an engineer checks before building, each with a stable
// code, a severity and one sentence with the numbers.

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
  low_phase_margin,
  high_crossover,
  part_overstressed,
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
inline constexpr double least_phase_margin = 30;      // degrees
inline constexpr double crossover_fraction = 0.2;     // of the switching frequency
inline constexpr double least_voltage_margin = 0.10;  // of a capacitor's rated voltage
inline constexpr double greatest_divider_error = 0.01;

// Every finding of the design as the model's findings (code, severity, sentence): failures first,
// then cautions, then notes; within a severity in the order of the codes above, then in the order
// of the parts and corners.
findings review_findings(const built_design& d, const operating_point& op);

}  // namespace qx::review
