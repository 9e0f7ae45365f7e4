#include "rules/design_steps.hpp"

#include "model/enum_names.hpp"

namespace qx {

findings record_stability(design_results& results, const stability_outcome& outcome) {
  findings messages;
  results.reported.remove("Crossover Freq");
  results.reported.remove("Phase margin");
  if (!outcome.found) {
    messages.push_back(crossover_failure_finding(outcome.failure));
    return messages;
  }
  results.stability.crossover_frequency = outcome.crossover_frequency;
  results.stability.phase_margin = outcome.phase_margin;
  if (outcome.could_oscillate) messages.push_back(oscillation_finding());
  results.reported.add("Crossover Freq", results.stability.crossover_frequency, "Hz");
  results.reported.add("Phase margin", results.stability.phase_margin, "Deg");
  return messages;
}

void record_package(design_results& results, const thermal_answer& answer) {
  results.thermal.package_kind = answer.package_kind;
  results.thermal.heat_sink = answer.heat_sink;
  if (answer.heat_sink) results.reported.replace("Sink to ambient", *answer.heat_sink, "C/W");
  results.thermal.theta_ja = junction_to_ambient(answer.package_kind, answer.heat_sink);
}

thermal_record record_thermal_check(design_results& results, double tamax,
                                    const junction_estimate& estimate) {
  thermal_record record;
  thermal_results& thermal = results.thermal;
  record.estimated_temperature = estimate.temperature;
  record.settled = estimate.settled;
  thermal.junction_temp = estimate.temperature;
  thermal.estimated_junction_temp = estimate.temperature;
  thermal.settled = estimate.settled;
  if (!estimate.settled) record.messages.push_back(thermal_runaway_finding());
  results.reported.replace("Junction to ambient", thermal.theta_ja, "C/W");
  record.verdict = judge_junction_temperature(thermal.package_kind, tamax, thermal.junction_temp,
                                              thermal.theta_ja);
  thermal.junction_temp = record.verdict.junction_temp;
  if (record.verdict.exceeded) {
    // Beyond any heat sink the junction temperature is not reported: no figure would hold.
    if (record.verdict.beyond_any_sink) {
      record.messages.push_back(beyond_any_sink_finding());
      return record;
    }
    record.messages.push_back(tjmax_exceeded_finding(thermal.package_kind));
    results.reported.replace("Sink to ambient", record.verdict.required_sink, "C/W");
  }
  results.reported.replace("Junction Temp", thermal.junction_temp, "C");
  return record;
}

thermal_record take_thermal_check(
    design_results& results, const common_requirements& common, thermal_answer answer,
    const std::function<junction_estimate(double theta_ja)>& estimate) {
  if (military_range_required(common)) answer.package_kind = package_k;
  record_package(results, answer);
  return record_thermal_check(results, common.tamax, estimate(results.thermal.theta_ja));
}

std::string_view stage_name(design_stage stage) {
  return enum_name(stage,
                   std::array<std::string_view, 5>{"requirements", "magnetics", "switch_current",
                                                   "operating_mode", "designed"});
}

bool take_findings(design_run& run, const findings& list) {
  run.shown.insert(run.shown.end(), list.begin(), list.end());
  return !any_failure(list);
}

}  // namespace qx
