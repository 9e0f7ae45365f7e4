#include "topologies/buck/buck_run.hpp"

#include "topologies/buck/buck_rules.hpp"

namespace qx::buck {

void settle_limits(design& d) {
  d.lim = compute_limits(d.req, d.inductor);
  d.loop.model.mode = d.inductor.mode;
  d.results.reported.add("Vripple", d.lim.vripple, "V");
  d.results.reported.add("ESRmax", d.lim.esr_max, "Ohms");
  d.results.reported.add("ESRmin", d.lim.esr_min, "Ohms");
}

findings choose_parts(design& d, const catalogue_files& files) {
  findings notices;
  d.chosen = select_parts(d.req, d.inductor, d.lim, files, notices);
  return notices;
}

stability_outcome settle_loop(design& d) {
  d.loop = analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  return check_stability(d.loop, d.chosen);
}

void fit_regulator_to_package(design& d) {
  d.chosen.regulator = regulator_for_package(d.req, d.results.thermal.package_kind);
}

run_result run_design(const requirements& r, const answers& a, const catalogue_files& files) {
  run_result out;
  design& d = out.model;
  design_run& run = out.run;
  d.req = r;
  if (!take_findings(run, check_requirements(d.req))) return out;
  run.reached = design_stage::magnetics;
  d.inductor = design_inductor(d.req, a.inductor);
  run.reached = design_stage::switch_current;
  if (std::optional<finding> exceeded = check_switch_current(d.req, d.inductor)) {
    run.shown.push_back(*exceeded);
    return out;
  }
  settle_limits(d);
  take_findings(run, choose_parts(d, files));
  run.loop = settle_loop(d);
  take_findings(run, record_stability(d.results, *run.loop));
  if (a.thermal) {
    thermal_record thermal = take_thermal_check(
        d.results, d.req.common, *a.thermal,
        [&](double theta_ja) { return junction_temperature(d.req, d.inductor, d.loop, theta_ja); });
    take_findings(run, thermal.messages);
    fit_regulator_to_package(d);
  }
  run.reached = design_stage::designed;
  return out;
}

}  // namespace qx::buck
