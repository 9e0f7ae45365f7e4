#include "design/stability.hpp"

#include <cmath>

#include "console/console.hpp"
#include "design/chip_constants.hpp"
#include "design/design.hpp"

namespace qx {
namespace {

constexpr double kBisectionTolerance = 0.001;  // rad/s

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace

crossover_result find_crossover(const std::function<complex_value(double)>& loop_gain) {
  crossover_result result;
  // A component edited to 0 can make a model divide by zero: such a gain is no gain.
  bool computable = true;
  auto excess_gain = [&](double w) {
    double e = complex_abs(loop_gain(w)) - 1;
    if (!std::isfinite(e)) computable = false;
    return e;
  };
  double lo = 1;
  double e = excess_gain(lo);
  if (!computable) return result;
  if (e < 0) {
    result.failure = crossover_failure::below_one_radian;
    return result;
  }
  double hi = 2;
  double e_hi = excess_gain(hi);
  while (computable && e_hi > 0 && hi / two_pi < switching_frequency) {
    lo = hi;
    hi = 2 * hi;
    e_hi = excess_gain(hi);
  }
  if (!computable) return result;
  if (e_hi > 0) {
    result.failure = crossover_failure::above_switching;
    return result;
  }
  while (hi - lo >= kBisectionTolerance) {
    double mid = (lo + hi) / 2;
    double e_mid = excess_gain(mid);
    if (!computable) return result;
    if (e_mid >= 0) lo = mid;
    if (e_mid <= 0) hi = mid;
  }
  result.angular_frequency = (lo + hi) / 2;
  return result;
}

void stability_check(design& d) {
  d.circuit_results->remove_entry("Crossover Freq");
  d.circuit_results->remove_entry("Phase margin");
  crossover_result found = find_crossover([&](double w) { return d.loop_gain(w); });
  double phase = 0;
  if (found.angular_frequency) {
    phase = complex_arg(d.loop_gain(*found.angular_frequency)) * degrees_per_radian + 180;
    if (!std::isfinite(phase)) found.angular_frequency.reset();
  }
  if (!found.angular_frequency) {
    switch (found.failure) {
      case crossover_failure::below_one_radian:
        show_message("This supply has a unity gain < 1Hz!");
        break;
      case crossover_failure::above_switching:
        show_message("This supply has a unity gain > switching speed!");
        break;
      case crossover_failure::not_computable:
        show_message("Loop gain cannot be computed with these component values");
        break;
    }
    return;
  }
  d.crossover_frequency = *found.angular_frequency / two_pi;
  d.phase_margin = phase;
  if (d.phase_margin > 180) {
    d.phase_margin -= 360;
    show_message("This power supply could oscillate");
  }
  d.circuit_results->add_entry(
      "Crossover Freq", new_real_value(d.crossover_frequency, "Hz", appfunction::af_pos), "");
  d.circuit_results->add_entry("Phase margin",
                               new_real_value(d.phase_margin, "Deg", appfunction::af_pos), "");

  set_colours(colours().notice);
  const int m = screen_rows() / 2;
  draw_box(23, m - 2, 57, m + 1);
  go_to(24, m - 1);
  write_text(right_aligned("Cross-over", 15));
  put_number(d.crossover_frequency);
  write_text("Hz   ");
  go_to(24, m);
  write_text(right_aligned("Phase margin", 15));
  put_number(d.phase_margin);
  write_text("Deg  ");
}

}  // namespace qx
