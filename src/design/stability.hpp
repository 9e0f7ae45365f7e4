#pragma once

#include <functional>
#include <optional>

#include "framework/complex.hpp"

namespace qx {

class design;

// Why the crossover search found no crossover.
enum class crossover_failure { below_one_radian, above_switching, not_computable };

// The loop's unity-gain angular frequency: doubling from 1 rad/s until the gain falls below 1
// (up to the switching frequency), then bisection to 0.001 rad/s.
struct crossover_result {
  std::optional<double> angular_frequency;
  crossover_failure failure = crossover_failure::not_computable;
};
crossover_result find_crossover(const std::function<complex_value(double)>& loop_gain);

// The common stability check on the design's loop gain: crossover frequency and phase margin
// into the design and its circuit results, the oscillation warning, and the result box.
void stability_check(design& d);

}  // namespace qx
