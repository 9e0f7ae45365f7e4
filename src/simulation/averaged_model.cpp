#include "simulation/averaged_model.hpp"

#include <cmath>
#include <complex>

#include "simulation/netlist.hpp"
#include "simulation/ngspice_engine.hpp"

namespace qx::simulation {
namespace {

constexpr double pi = 3.14159265358979323846;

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

averaged_loop averaged_loop_gain(const converter_circuit& c, const operating_corner& corner) {
  averaged_loop out;
  const double highest = c.chip.switching_frequency / 2;
  std::string deck =
      write_averaged_netlist(c, corner, averaged_lowest_hz, highest, averaged_points_per_decade);
  probe_names p = converter_probes(c);
  std::vector<std::string> wanted = {"frequency", p.sense};
  if (!p.regulated.empty()) wanted.push_back(p.regulated);
  if (!p.chip_ground.empty()) wanted.push_back(p.chip_ground);
  run_outcome r = run_netlist(deck, wanted, nullptr, {});
  if (r.status != run_status::finished) {
    out.message = r.message.empty() ? "the averaged model has no operating point" : r.message;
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
                                    g = vector_of(p.chip_ground);
  if (x.size() != f.size() || y.size() != f.size() || g.size() != f.size() || f.empty()) {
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
  }
  if (std::optional<crossover_point> x0 = find_crossover(out.points)) {
    out.crossover_hz = x0->frequency;
    out.phase_margin_deg = x0->phase_margin;
  }
  out.computed = true;
  return out;
}

}  // namespace qx::simulation
