#include "topologies/boost/boost_run.hpp"

#include "topologies/boost/boost_rules.hpp"

namespace qx::boost {

bool settle_magnetics(design& d, const answers& a, const catalogue_files&, design_run& run) {
  design_inductor(d.req, a.inductor, d.inductor);
  if (!switch_current_holds(d, run)) return false;
  run.reached = design_stage::operating_mode;
  return take_findings(run, operating_mode_notes(d.req, d.inductor));
}

void settle_limits(design& d) {
  d.lim = compute_limits(d.req, d.inductor);
  d.results.reported.add("Vripple", d.req.vripple, "V");
  d.results.reported.add("ESRmax", d.lim.esr_max, "Ohms");
}

junction_estimate junction_of(const design& d, double theta_ja) {
  return junction_temperature(d.req, d.inductor, theta_ja);
}

void fit_regulator_to_package(design& d) {
  d.chosen.regulator = regulator_part_for(d.req, d.results.thermal.package_kind == package_k);
}

run_result run_design(const requirements& r, const answers& a, const catalogue_files& files) {
  return run_steps<design>(r, a, files);
}

}  // namespace qx::boost
