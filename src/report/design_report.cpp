#include "report/design_report.hpp"

#include <algorithm>
#include <cmath>

#include "model/chip_constants.hpp"
#include "model/enum_names.hpp"

namespace qx {

reported_part reported_part_of(const component_record& record, part_origin origin) {
  reported_part p;
  p.name = record.entry.name;
  p.designator = record.entry.name;
  p.description = record.entry.description;
  p.value = record.entry.value;
  p.unit = record.entry.unit;
  p.origin = origin;
  p.ratings = record.properties;
  p.sources = record.sources;
  return p;
}

void attach_simulation(design_report& report, simulation_outcome outcome) {
  const simulation::loop_result& loop = outcome.result.loop;
  review::simulated_loop simulated;
  if (loop.measured && loop.crossover_hz && loop.phase_margin_deg &&
      std::isfinite(*loop.crossover_hz) && std::isfinite(*loop.phase_margin_deg))
    simulated.measured =
        review::measured_loop{*loop.crossover_hz, *loop.phase_margin_deg, loop.corner_label};
  for (const simulation::corner_result& c : outcome.result.corners)
    if (c.corner.load == simulation::load_level::full &&
        c.status == simulation::corner_status::not_settled)
      simulated.unsettled_at_full_load.push_back(c.label);
  report.built.simulated = std::move(simulated);
  report.simulation = std::move(outcome);
  report.review = review::review_design(report.built);
}

std::vector<loop_point> loop_points(const std::function<complex_value(double)>& gain,
                                    const stability_outcome& outcome, int points_per_decade) {
  std::vector<double> frequencies;
  const double lowest = 10;
  const int decades_points =
      static_cast<int>(std::ceil(std::log10(switching_frequency / lowest) * points_per_decade));
  for (int i = 0; i <= decades_points; ++i)
    frequencies.push_back(std::min(
        lowest * std::pow(10.0, static_cast<double>(i) / points_per_decade), switching_frequency));
  if (outcome.found) frequencies.push_back(outcome.crossover_frequency);
  std::sort(frequencies.begin(), frequencies.end());
  frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
  std::vector<loop_point> points;
  for (double f : frequencies) {
    complex_value g = gain(two_pi * f);
    double magnitude = complex_abs(g);
    if (!std::isfinite(magnitude) || magnitude <= 0) continue;
    points.push_back({f, 20 * std::log10(magnitude), complex_arg(g) * degrees_per_radian});
  }
  return points;
}

std::string_view origin_name(part_origin origin) {
  return enum_name(origin, std::array<std::string_view, 3>{"catalogue", "stand-in", "typed"});
}

}  // namespace qx
