#pragma once

// A design made without the dialogue, as every converter takes it: the requirements, then the
// dialogue's answers, through the same rules in the dialogue's order, to the full model and every
// message the dialogue would show. The steps are the converter's own, found by its design's type
// (its namespace): the magnetics step for the answers (`settle_magnetics`), the limits, the
// parts, the loop, the junction temperature and the regulator of the package. Where every
// converter with one inductor takes a step alike, it is defined here once.

#include <optional>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "model/finding.hpp"
#include "rules/design_steps.hpp"
#include "rules/stability.hpp"

namespace qx {

template <class Design>
struct run_result {
  Design model;
  design_run run;
};

// A design whose magnetics is one inductor (the buck, the boost, the buck-boost).
template <class Design>
concept inductor_design_of = requires(const Design& d) {
  d.inductor;
};

// The parts from the catalogues; answers the notices of catalogues that could not be read.
template <inductor_design_of Design>
findings choose_parts(Design& d, const catalogue_files& files) {
  findings notices;
  d.chosen = select_parts(d.req, d.inductor, d.lim, files, notices);
  return notices;
}

// The loop with the chosen parts, as the design keeps it, and as a report takes it again from a
// design it must not change.
template <inductor_design_of Design>
auto analysed_loop(const Design& d) {
  return analyse_loop(d.req, d.inductor, d.lim, d.chosen);
}
template <class Design>
stability_outcome settle_loop(Design& d) {
  d.loop = analysed_loop(d);
  return check_stability(d.loop, d.chosen);
}

// The switch-current check after the inductor step: a peak above the chip's limit stops the
// design with its message.
template <inductor_design_of Design>
bool switch_current_holds(Design& d, design_run& run) {
  run.reached = design_stage::switch_current;
  if (std::optional<finding> exceeded = check_switch_current(d.req, d.inductor)) {
    run.shown.push_back(*exceeded);
    return false;
  }
  return true;
}

// The requirements with what is left open filled in, for a converter that leaves something open.
template <class Requirements>
void complete_what_is_open(Requirements& r) {
  if constexpr (requires { complete_requirements(r); }) complete_requirements(r);
}

// A broken rule stops the design with its messages: the model then holds what was settled.
template <class Design, class Requirements, class Answers>
run_result<Design> run_steps(const Requirements& r, const Answers& a,
                             const catalogue_files& files) {
  run_result<Design> out;
  Design& d = out.model;
  design_run& run = out.run;
  d.req = r;
  complete_what_is_open(d.req);
  if (!take_findings(run, check_requirements(d.req))) return out;
  run.reached = design_stage::magnetics;
  if (!settle_magnetics(d, a, files, run)) return out;
  settle_limits(d);
  take_findings(run, choose_parts(d, files));
  run.loop = settle_loop(d);
  take_findings(run, record_stability(d.results, *run.loop));
  if (a.thermal) {
    thermal_record thermal =
        take_thermal_check(d.results, d.req.common, *a.thermal,
                           [&](double theta_ja) { return junction_of(d, theta_ja); });
    take_findings(run, thermal.messages);
    fit_regulator_to_package(d);
  }
  run.reached = design_stage::designed;
  return out;
}

}  // namespace qx
