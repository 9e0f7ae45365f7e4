#include "simulation/averaged_model.hpp"

#include <cmath>
#include <complex>
#include <optional>
#include <string>

#include "simulation/netlist.hpp"
#include "simulation/ngspice_engine.hpp"

namespace qx::simulation {
namespace {

constexpr double pi = 3.14159265358979323846;
// The averaged model regulates as the chip does: its output where the divider puts it, to the
// switched simulation's regulation tolerance.
constexpr double averaged_regulation_tolerance = 0.02;

}  // namespace

std::optional<crossover_point> find_crossover(const std::vector<loop_point>& p) {
  for (std::size_t i = 1; i < p.size(); ++i) {
    double m0 = p[i - 1].magnitude_db, m1 = p[i].magnitude_db;
    if (m0 >= 0 && m1 < 0) {
      double f = (0 - m0) / (m1 - m0);
      double lf = std::log(p[i - 1].frequency) +
                  f * (std::log(p[i].frequency) - std::log(p[i - 1].frequency));
      double ph0 = p[i - 1].phase_deg, ph1 = p[i].phase_deg;
      while (ph1 - ph0 > 180)
        ph1 -= 360;
      while (ph1 - ph0 < -180)
        ph1 += 360;
      double margin = 180 + ph0 + f * (ph1 - ph0);
      while (margin > 180)
        margin -= 360;
      while (margin <= -180)
        margin += 360;
      crossover_point out;
      out.frequency = std::exp(lf);
      out.phase_margin = margin;
      out.above = i - 1;
      return out;
    }
  }
  return std::nullopt;
}

// Why the averaged model's operating point is none the converter can have, or an empty text: a
// duty cycle outside (0, the chip's longest], a rectifier share below 0, the two over the whole
// cycle, or the regulated output away from where the divider puts it. The search for the point
// may warn of a singular step it recovered from; a point that passes counts all the same.
std::string operating_point_problem(const converter_circuit& c, const std::string& deck,
                                    double& inductor_current) {
  std::string op = deck.substr(0, deck.find("\n.ac ") + 1) + ".op\n.end\n";
  probe_names p = converter_probes(c);
  std::vector<std::string> wanted = {"d", "d2", p.output_voltages[0], "i(vinductor)"};
  run_outcome r = run_netlist(op, wanted, nullptr, {});
  auto value = [&](const std::string& name) -> std::optional<double> {
    auto it = r.vectors.find(name);
    if (it == r.vectors.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
  };
  std::optional<double> d = value("d"), d2 = value("d2"), v = value(p.output_voltages[0]);
  inductor_current = std::fabs(value("i(vinductor)").value_or(0));
  if (!d || !d2 || !v)
    return r.message.empty() ? "the averaged model has no operating point" : r.message;
  constexpr double slack = 1e-6;
  const double set = divider_output_voltage(c);
  if (*d <= 0 || *d > c.chip.maximum_duty + slack || *d2 < -slack || *d + *d2 > 1 + slack)
    return "the averaged model's operating point has a duty cycle of " + std::to_string(*d) +
           ", which the converter cannot run at";
  if (std::fabs(*v - set) > averaged_regulation_tolerance * std::fabs(set))
    return "the averaged model's output settles at " + std::to_string(*v) +
           " V, not where the "
           "divider puts it";
  return {};
}

averaged_loop averaged_loop_gain(const converter_circuit& c, const operating_corner& corner) {
  averaged_loop out;
  const double highest = c.chip.switching_frequency / 2;
  std::string deck, problem;
  for (averaged_start start : {averaged_start::estimate, averaged_start::inductor_too}) {
    deck = write_averaged_netlist(c, corner, averaged_lowest_hz, highest,
                                  averaged_points_per_decade, start);
    std::string why = operating_point_problem(c, deck, out.inductor_current);
    if (why.empty()) {
      problem.clear();
      break;
    }
    if (problem.empty()) problem = why;
  }
  if (!problem.empty()) {
    out.message = problem;
    return out;
  }
  probe_names p = converter_probes(c);
  std::vector<std::string> wanted = {"frequency", p.sense, "d", "i(vinductor)"};
  if (!p.regulated.empty()) wanted.push_back(p.regulated);
  if (!p.chip_ground.empty()) wanted.push_back(p.chip_ground);
  // The same search as above, to the same point: its warnings on the way do not count.
  run_outcome r = run_netlist(deck, wanted, nullptr, {});
  if (!r.complex_vectors.count("frequency")) {
    out.message = r.message.empty() ? "the averaged model's analysis gave no loop gain" : r.message;
    return out;
  }
  auto vector_of = [&](const std::string& name) {
    std::vector<std::complex<double>> v;
    if (name.empty())
      return std::vector<std::complex<double>>(r.complex_vectors["frequency"].size());
    return r.complex_vectors[name];
  };
  std::vector<std::complex<double>> f = r.complex_vectors["frequency"];
  std::vector<std::complex<double>> x = vector_of(p.sense), y = vector_of(p.regulated),
                                    g = vector_of(p.chip_ground), d = vector_of("d"),
                                    i = vector_of("i(vinductor)");
  if (x.size() != f.size() || y.size() != f.size() || g.size() != f.size() ||
      d.size() != f.size() || i.size() != f.size() || f.empty()) {
    out.message = "the averaged model's analysis gave no loop gain";
    return out;
  }
  for (std::size_t k = 0; k < f.size(); ++k) {
    std::complex<double> across = x[k] - g[k];
    if (std::abs(across) <= 0) continue;
    // Injection in series at the divider's top: the loop gain is −y / x.
    std::complex<double> gain = -(y[k] - g[k]) / across;
    loop_point point;
    point.frequency = f[k].real();
    point.magnitude_db = 20 * std::log10(std::max(std::abs(gain), 1e-12));
    point.phase_deg = std::arg(gain) * 180 / pi;
    out.points.push_back(point);
    // The unit signal in series: the duty cycle's, the inductor current's and the regulated
    // output's swings per volt of it.
    out.duty_response.push_back(std::abs(d[k]));
    out.current_response.push_back(std::abs(i[k]));
    out.output_response.push_back(std::abs(y[k] - g[k]));
  }
  if (std::optional<crossover_point> x0 = find_crossover(out.points)) {
    out.crossover_hz = x0->frequency;
    out.phase_margin_deg = x0->phase_margin;
  }
  out.computed = true;
  return out;
}

}  // namespace qx::simulation
