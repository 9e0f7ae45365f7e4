#pragma once

#include <functional>
#include <optional>

#include "model/finding.hpp"

namespace qx {

// Junction-to-case resistance, case-to-ambient without a heat sink, case-to-ambient in parallel
// with a heat sink, the junction limit and the heat-sink sizing constants of a package.
struct package_data {
  double theta_jc;
  double theta_ca_free_air;
  double theta_parallel;
  double tj_max;
  double k1, k2, k3;
};
const package_data& package_constants(int package_kind);

// θCA with a heat sink of `sink_resistance` C/W: the sink (plus 1.5 C/W of mounting) in
// parallel with the package's own path to ambient.
double case_to_ambient_with_sink(int package_kind, double sink_resistance);

// θJA of the package in free air, or with the heat sink of that sink-to-ambient resistance.
double junction_to_ambient(int package_kind, std::optional<double> sink_resistance);

// The heat sink (sink to ambient, C/W) that keeps the junction at its limit with dissipation
// `power`; not above 0 when no heat sink can.
double required_heat_sink(int package_kind, double tamax, double power);

// The sink-to-ambient resistance (C/W) that brings θJA down to `theta_ja`: the inverse of
// junction_to_ambient with a heat sink. None when no heat sink can: the package's own
// junction-to-case resistance and its parallel path already take more.
std::optional<double> heat_sink_for(int package_kind, double theta_ja);

// The junction temperature where the losses at that temperature heat the junction to itself:
// T := Tamax + power(Tj) × θJA from Tj = Tamax, repeated while `keep_going(change)`; at most
// 1000 passes. Gives the temperature at which the last losses were computed.
struct junction_estimate {
  double temperature = 0;
  bool settled = true;
};
junction_estimate settle_junction_temperature(double tamax, double theta_ja,
                                              const std::function<double(double)>& power,
                                              const std::function<bool(double)>& keep_going);

// The judgement of a junction temperature: whether the package's limit is exceeded, and then
// the heat sink it takes and the temperature the junction is taken to run at (its limit).
struct thermal_verdict {
  bool exceeded = false;
  // Exceeded: the largest sink-to-ambient resistance that keeps the junction at its limit; not
  // above 0 when even an infinite heat sink cannot.
  double required_sink = 0;
  bool beyond_any_sink = false;
  double junction_temp = 0;
};
thermal_verdict judge_junction_temperature(int package_kind, double tamax, double junction_temp,
                                           double theta_ja);

finding thermal_runaway_finding();
finding beyond_any_sink_finding();
finding tjmax_exceeded_finding(int package_kind);

}  // namespace qx
