#pragma once

#include <functional>

namespace qx {

class design;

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

// The heat sink (sink to ambient, C/W) that keeps the junction at its limit with dissipation
// `power`; not above 0 when no heat sink can.
double required_heat_sink(int package_kind, double tamax, double power);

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

// Shows the runaway message when the estimate did not settle.
void report_thermal_runaway(const junction_estimate& estimate);

// The common verdict on the design's junction temperature: result box, limit test, required
// heat sink, result entries.
void thermal_verdict(design& d);

}  // namespace qx
