#pragma once

// The loop gain of the converter's averaged model, which a small-signal analysis gives directly:
// a second opinion on the switched measurement, in milliseconds, and where the measurement's
// tones are placed.

#include <optional>
#include <string>
#include <vector>

#include "simulation/circuit.hpp"
#include "simulation/simulation.hpp"

namespace qx::simulation {

// The frequencies the averaged loop gain is computed over: from the loop's usual lowest tones to
// half the switching frequency, where averaging ends.
inline constexpr double averaged_lowest_hz = 10;
inline constexpr int averaged_points_per_decade = 40;

// Runs the averaged model at `corner` in this process (one ngspice run).
averaged_loop averaged_loop_gain(const converter_circuit& c, const operating_corner& corner);

// Where the magnitude of `points` (in frequency order) first falls through 0 dB, interpolated in
// log frequency, with the phase margin there: 180 degrees plus the phase, the phase unwrapped
// between the two points and the margin brought into (−180, 180].
struct crossover_point {
  double frequency = 0;
  double phase_margin = 0;
  std::size_t above = 0;  // the index of the last point at or above 0 dB
};
std::optional<crossover_point> find_crossover(const std::vector<loop_point>& points);

}  // namespace qx::simulation
