#pragma once

// The flyback design made without the dialogue: the requirements and the dialogue's answers
// through the same rules in the dialogue's order, to the full model and every message the
// dialogue would show. The notes on the operating mode do not stop the design (the dialogue's
// "Modify the input parameters?" is answered no). The steps that change the design after a
// question are shared with the dialogue.

#include <optional>

#include "catalogue/catalogue.hpp"
#include "rules/design_run.hpp"
#include "rules/design_steps.hpp"
#include "topologies/flyback/flyback_model.hpp"

namespace qx::flyback {

// How the engineer answers the transformer questions: the catalogue's standard transformer (for a
// symmetric pair of outputs the catalogue serves), one of the engineer's own primary inductance
// and turns ratio, or one designed for continuous or discontinuous conduction.
enum class transformer_choice { standard, custom, continuous, discontinuous };
struct transformer_answer {
  transformer_choice choice = transformer_choice::standard;
  double lp = 0;  // H, for a custom transformer
  double n1 = 0;  // turns of output 1 per primary turn, for a custom transformer
};

struct answers {
  transformer_answer transformer;
  std::optional<thermal_answer> thermal;
};

// The message of a standard transformer asked for where the catalogue has none.
finding no_standard_transformer_finding();

// The transformer step for the answers and the checks of the switch it drives (false when they
// stop the design, with their messages in the run), then the notes on the operating mode.
bool settle_magnetics(design& d, const answers& a, const catalogue_files& files, design_run& run);
// The limits and the circuit parameters they give.
void settle_limits(design& d);
// The parts from the catalogues; answers the notices of catalogues that could not be read.
findings choose_parts(design& d, const catalogue_files& files);
// The loop with the chosen parts.
loop_model analysed_loop(const design& d);
// The junction temperature with θJA.
junction_estimate junction_of(const design& d, double theta_ja);
// U1 of the package the thermal check settled.
void fit_regulator_to_package(design& d);

using run_result = qx::run_result<design>;
run_result run_design(const requirements& r, const answers& a, const catalogue_files& files);

}  // namespace qx::flyback
