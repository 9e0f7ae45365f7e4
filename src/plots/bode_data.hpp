#pragma once

// The loop gain as the Bode plot takes it: plain data, for whoever makes it without the drawing.

#include <optional>
#include <string>
#include <vector>

namespace qx {

// One frequency of the loop gain: its magnitude in dB and its phase in degrees.
struct bode_point {
  double frequency_hz = 0;
  double magnitude_db = 0;
  double phase_deg = 0;
};

// The loop gain as the stability check sees it, with the crossover (where the magnitude crosses
// 0 dB) and the phase margin (the phase at the crossover + 180 degrees) that it found; either is
// empty when there is none.
struct bode_data {
  std::string title;
  std::vector<bode_point> points;
  std::optional<double> crossover_hz;
  std::optional<double> phase_margin_deg;
  // A simulation's second opinions beside the analysed curve: the averaged model's loop gain
  // (drawn dashed) and the tones of the switched measurement (drawn as rings). Empty: not drawn.
  std::vector<bode_point> averaged;
  std::vector<bode_point> switched;
};

}  // namespace qx
