#pragma once

// The requirement both the scan benchmark and its awk comparison apply to the generated
// catalogue: a 25 V output capacitor of at least 1 mF carrying 1.5 A with an ESR between 20 and
// 40 milliohms.

#include <array>

#include "catalogue/catalogue.hpp"

namespace qx::bench {

inline constexpr double minimum_voltage = 25;
inline constexpr double minimum_capacitance = 1e-3;
inline constexpr double minimum_ripple_current = 1.5;
inline constexpr double minimum_esr = 0.02;
inline constexpr double maximum_esr = 0.04;

inline std::array<catalogue_criterion, 4> esr_window_criteria() {
  return {at_least(minimum_voltage), at_least(minimum_capacitance),
          at_least(minimum_ripple_current), between(minimum_esr, maximum_esr)};
}

}  // namespace qx::bench
