#include "topologies/flyback/flyback_run.hpp"

#include "rules/common_rules.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx::flyback {
namespace {

// The transformer step as the dialogue takes it for the answer; whether the switch checks
// passed.
bool design_transformer(design& d, const transformer_answer& answer, const catalogue_files& files,
                        design_run& run) {
  const requirements& r = d.req;
  transformer_design& t = d.transformer;
  start_transformer_step(r, t);
  findings notices;
  std::optional<part> standard = standard_transformer(r, files, notices);
  take_findings(run, notices);
  if (standard) {
    take_standard_transformer(r, *standard, t);
    t.source = transformer_source::standard;
    t.standard_part = *standard;
  }
  if (answer.choice == transformer_choice::standard) {
    if (!standard) {
      run.shown.push_back(no_standard_transformer_finding());
      return false;
    }
    // The dialogue takes the catalogue's part again for the part list.
    findings again_notices;
    if (std::optional<part> again = standard_transformer(r, files, again_notices))
      t.standard_part = *again;
    take_findings(run, again_notices);
    transformer_check check = check_continuous(r, t);
    take_findings(run, check.messages);
    return check.passed;
  }
  transformer_check check;
  if (answer.choice == transformer_choice::custom) {
    take_custom_transformer(r, answer.lp, answer.n1, t);
    check =
        t.mode == conduction_mode::continuous ? check_continuous(r, t) : check_discontinuous(r, t);
  } else if (answer.choice == transformer_choice::continuous) {
    design_continuous(r, t);
    check = check_continuous(r, t);
  } else if (!design_discontinuous(r, t)) {
    run.shown.push_back(
        note("discontinuous_not_feasible", "Discontinuous not feasible; trying continuous..."));
    design_continuous(r, t);
    check = check_continuous(r, t);
  }
  settle_designed_transformer(t);
  take_findings(run, check.messages);
  // The discontinuous check fails a duty cycle of 0.8 or more without a message of its own; a
  // design made without the dialogue says why it stopped.
  if (!check.passed && !any_failure(check.messages))
    run.shown.push_back(failure("duty_cycle_exceeded", "Maximum duty cycle exceeded"));
  return check.passed;
}

}  // namespace

finding no_standard_transformer_finding() {
  return failure("no_standard_transformer", "No standard transformer is available for this design");
}

void settle_limits(design& d) {
  compute_limits(d.req, d.transformer, d.lim);
  for (int i = 0; i < d.req.output_count; ++i) {
    const std::size_t output = static_cast<std::size_t>(i);
    d.results.reported.add(output_name("Vripple", i), d.req.outputs[output].vripple, "V");
    d.results.reported.add(output_name("ESRmax", i), d.lim.esr_max[output], "Ohms");
  }
}

findings choose_parts(design& d, const catalogue_files& files) {
  findings notices;
  d.chosen = select_parts(d.req, d.transformer, d.lim, files, notices);
  return notices;
}

loop_model analysed_loop(const design& d) {
  return analyse_loop(d.req, d.transformer, d.lim, d.chosen);
}

bool settle_magnetics(design& d, const answers& a, const catalogue_files& files, design_run& run) {
  if (!design_transformer(d, a.transformer, files, run)) return false;
  // The transformer step has checked the switch current, duty cycle and switch voltage; the
  // notes on the operating mode do not stop the design.
  run.reached = design_stage::operating_mode;
  take_findings(run, operating_mode_notes(d.req, d.transformer));
  return true;
}

junction_estimate junction_of(const design& d, double theta_ja) {
  return junction_temperature(d.req, d.transformer, theta_ja);
}

void fit_regulator_to_package(design& d) {
  d.chosen.regulator = regulator_for_package(d.req, d.results.thermal.package_kind);
}

run_result run_design(const requirements& r, const answers& a, const catalogue_files& files) {
  return run_steps<design>(r, a, files);
}

}  // namespace qx::flyback
