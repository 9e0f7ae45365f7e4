#pragma once

// The checks after the parts are chosen, as every converter's design takes them: the loop's
// crossover and phase margin, the package and heat sink, the junction temperature. Each keeps
// its results in the design's results (with the circuit parameters the part list prints) and
// answers the messages to show, so that the dialogue and a design made without it keep them
// alike. Also what a design made without the dialogue answers: how far it got and every message
// the dialogue would have shown on the way.

#include <functional>
#include <optional>

#include "model/design_common.hpp"
#include "model/finding.hpp"
#include "rules/stability.hpp"
#include "rules/thermal.hpp"

namespace qx {

// The answers of the thermal check: the package, and the heat sink's sink-to-ambient thermal
// resistance in C/W when one is used.
struct thermal_answer {
  int package_kind = package_k;
  std::optional<double> heat_sink;
};

// How the engineer answers "Use standard inductor?" and the question after it: the standard
// inductor, or the inductance or the ripple current the engineer types.
enum class inductor_choice { standard, inductance, ripple_current };
struct inductor_answer {
  inductor_choice choice = inductor_choice::standard;
  double value = 0;  // the inductance (H) or the ripple current (A) typed
};

// The stability step on an outcome of the loop analysis: a failed search keeps the crossover and
// margin of the last successful one. The messages in the order shown.
findings record_stability(design_results& results, const stability_outcome& outcome);

// The package and heat sink of a thermal check: θJA, and the heat sink among the circuit
// parameters.
void record_package(design_results& results, const thermal_answer& answer);

// The verdict on the junction temperature the losses settle at: the result entries, the required
// heat sink when the package's limit is exceeded, and the messages in the order shown.
struct thermal_record {
  double estimated_temperature =
      0;  // C, before the verdict takes an exceeded junction to its limit
  bool settled = true;
  thermal_verdict verdict;
  findings messages;
};
thermal_record record_thermal_check(design_results& results, double tamax,
                                    const junction_estimate& estimate);

// The whole thermal check with its answers: the military range takes the K package whatever was
// asked (the dialogue does not ask then); `estimate` gives the junction temperature with θJA.
thermal_record take_thermal_check(
    design_results& results, const common_requirements& common, thermal_answer answer,
    const std::function<junction_estimate(double theta_ja)>& estimate);

// The step of the input cycle at which a design stopped.
enum class design_stage {
  requirements,    // a requirement breaks a rule
  magnetics,       // the inductor or transformer step
  switch_current,  // the switch-current check
  operating_mode,  // the operating mode cannot work (the dialogue sends the engineer back)
  designed,        // through the parts, the loop and, when asked for, the thermal check
};

// How a design made without the dialogue went: every message the dialogue would have shown, in
// order (the broken rules among them), and the step it stopped at.
struct design_run {
  findings shown;
  design_stage reached = design_stage::requirements;
  // The loop as the stability step analysed it, once the design got that far; the parts the
  // loop depends on are not changed after it.
  std::optional<stability_outcome> loop;
  bool designed() const { return reached == design_stage::designed; }
};

// "requirements", "magnetics", ... as reports name the steps.
std::string_view stage_name(design_stage stage);

// Appends the findings to the run's messages; true when none of them fails the design.
bool take_findings(design_run& run, const findings& list);

}  // namespace qx
