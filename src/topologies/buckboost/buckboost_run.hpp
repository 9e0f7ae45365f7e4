#pragma once

// The inverting buck-boost design made without the dialogue: the requirements and the dialogue's
// answers through the same rules in the dialogue's order, to the full model and every message the
// dialogue would show. The steps that change the design after a question are shared with the
// dialogue, so that both keep the model alike; those every converter with one inductor takes
// alike (the parts, the loop, the switch-current check) are in rules/design_run.

#include <optional>

#include "catalogue/catalogue.hpp"
#include "rules/design_run.hpp"
#include "rules/design_steps.hpp"
#include "rules/step_down_chip.hpp"
#include "topologies/buckboost/buckboost_model.hpp"

namespace qx::buckboost {

// What the dialogue asks besides the requirements: the thermal check when it is to be made.
struct answers {
  std::optional<thermal_answer> thermal;
};

// The magnetics step for the answers: the inductor, and the checks that may stop the design
// after it (false then, with their messages in the run).
bool settle_magnetics(design& d, const answers& a, const catalogue_files& files, design_run& run);
// The limits and their circuit parameters, the junction temperature and U1 of the package, as
// every converter on the step-down chip settles them.
using step_down_chip::fit_regulator_to_package;
using step_down_chip::junction_of;
using step_down_chip::settle_limits;

using run_result = qx::run_result<design>;
run_result run_design(const requirements& r, const answers& a, const catalogue_files& files);

}  // namespace qx::buckboost
