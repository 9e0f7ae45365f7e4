#include "topologies/buckboost/buckboost_run.hpp"

#include "topologies/buckboost/buckboost_rules.hpp"

namespace qx::buckboost {

bool settle_magnetics(design& d, const answers&, const catalogue_files&, design_run& run) {
  d.inductor = design_inductor(d.req);
  return switch_current_holds(d, run);
}

void settle_limits(design& d) {
  d.lim = compute_limits(d.req, d.inductor);
  d.loop.model.mode = d.inductor.mode;
  d.results.reported.add("Vripple", d.lim.vripple, "V");
  d.results.reported.add("ESRmax", d.lim.esr_max, "Ohms");
  d.results.reported.add("ESRmin", d.lim.esr_min, "Ohms");
}

junction_estimate junction_of(const design& d, double theta_ja) {
  return junction_temperature(d.req, d.inductor, d.loop, theta_ja);
}

void fit_regulator_to_package(design& d) {
  d.chosen.regulator = regulator_for_package(d.req, d.results.thermal.package_kind);
}

run_result run_design(const requirements& r, const answers& a, const catalogue_files& files) {
  return run_steps<design>(r, a, files);
}

}  // namespace qx::buckboost
