#include "rules/thermal.hpp"

#include <cmath>

#include "model/design_common.hpp"

namespace qx {
namespace {

constexpr package_data kTO3 = {1.5, 33.5, 67, 150, 70, 73.5, 245};
constexpr package_data kTO220 = {2, 58, 116, 125, 120, 123.5, 420};
constexpr int kMostPasses = 1000;
// The mounting between the case and a heat sink, C/W.
constexpr double kSinkMounting = 1.5;

}  // namespace

const package_data& package_constants(int package_kind) {
  return package_kind == package_t ? kTO220 : kTO3;
}

double case_to_ambient_with_sink(int package_kind, double sink_resistance) {
  const package_data& p = package_constants(package_kind);
  return 1 / (1 / (sink_resistance + kSinkMounting) + 1 / p.theta_parallel);
}

double junction_to_ambient(int package_kind, std::optional<double> sink_resistance) {
  const package_data& p = package_constants(package_kind);
  double theta_ca = sink_resistance ? case_to_ambient_with_sink(package_kind, *sink_resistance)
                                    : p.theta_ca_free_air;
  return p.theta_jc + theta_ca;
}

std::optional<double> heat_sink_for(int package_kind, double theta_ja) {
  const package_data& p = package_constants(package_kind);
  // θJA = θJC + 1 / (1 / (Rs + mounting) + 1 / θP), so Rs = 1 / (1 / θCA − 1 / θP) − mounting.
  const double theta_ca = theta_ja - p.theta_jc;
  if (!(theta_ca > 0) || !std::isfinite(theta_ca)) return std::nullopt;
  const double conductance = 1 / theta_ca - 1 / p.theta_parallel;
  if (!(conductance > 0)) return std::nullopt;
  const double sink = 1 / conductance - kSinkMounting;
  if (!(sink > 0) || !std::isfinite(sink)) return std::nullopt;
  return sink;
}

double required_heat_sink(int package_kind, double tamax, double power) {
  const package_data& p = package_constants(package_kind);
  // The resistance R for which R + 3.5 in parallel with k1 equals the allowed resistance.
  double allowed = (p.tj_max - tamax) / power;
  double denominator = p.k1 - allowed;
  if (denominator == 0 || !std::isfinite(allowed)) return 0;
  double r = ((p.tj_max - tamax) * p.k2 / power - p.k3) / denominator;
  return std::isfinite(r) ? r : 0;
}

junction_estimate settle_junction_temperature(double tamax, double theta_ja,
                                              const std::function<double(double)>& power,
                                              const std::function<bool(double)>& keep_going) {
  junction_estimate estimate;
  double t = tamax;
  for (int pass = 0; pass < kMostPasses; ++pass) {
    estimate.temperature = t;
    t = power(estimate.temperature) * theta_ja + tamax;
    if (!std::isfinite(t)) {
      estimate.settled = false;
      return estimate;
    }
    if (!keep_going(std::fabs(t - estimate.temperature))) return estimate;
  }
  estimate.settled = false;
  return estimate;
}

thermal_verdict judge_junction_temperature(int package_kind, double tamax, double junction_temp,
                                           double theta_ja) {
  const package_data& p = package_constants(package_kind);
  thermal_verdict verdict;
  verdict.junction_temp = junction_temp;
  verdict.exceeded = junction_temp > 150 || (package_kind == package_t && junction_temp > 125);
  if (!verdict.exceeded) return verdict;
  double power = (junction_temp - tamax) / theta_ja;
  verdict.required_sink = required_heat_sink(package_kind, tamax, power);
  verdict.beyond_any_sink = verdict.required_sink <= 0;
  verdict.junction_temp = p.tj_max;
  return verdict;
}

finding thermal_runaway_finding() {
  return {"thermal_runaway", severity::fail,
          "Junction temperature does not settle (thermal runaway)"};
}

finding beyond_any_sink_finding() {
  return {"tjmax_beyond_any_heat_sink", severity::fail,
          "Even with an infinite heat sink, Tjmax is violated"};
}

finding tjmax_exceeded_finding(int package_kind) {
  return {"tjmax_exceeded", severity::caution,
          package_kind == package_t ? "Tjmax (125) exceeded, TSD is at appr. 160 C"
                                    : "Tjmax (150) exceeded, TSD is at appr. 160 C"};
}

}  // namespace qx
