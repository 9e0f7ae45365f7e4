#pragma once

// The flyback converter's rules as functions of its model. They ask nothing and draw nothing;
// the dialogue asks the transformer questions, calls them and shows what they return.

#include <optional>

#include "catalogue/catalogue.hpp"
#include "model/finding.hpp"
#include "rules/stability.hpp"
#include "rules/thermal.hpp"
#include "topologies/flyback/flyback_model.hpp"

namespace qx::flyback {

// The requirements with what is left open filled in: an output without a ripple gets 1 % of
// its voltage.
void complete_requirements(requirements& r);

// Every broken rule of the requirements, in order, with the military-range note among them.
findings check_requirements(const requirements& r);

// Standard transformers are wound for symmetric dual supplies such as +15 V / −15 V: the
// catalogue's part for this design, if it is one and the catalogue has one.
std::optional<part> standard_transformer(const requirements& r, const catalogue_files& files,
                                         findings& notices);
// Takes the standard part's primary inductance and turns ratio.
void take_standard_transformer(const requirements& r, const part& standard, transformer_design& t);

// The checks of the switch with the transformer: its findings in order and whether it passed.
struct transformer_check {
  findings messages;
  bool passed = true;
};
transformer_check check_continuous(const requirements& r, transformer_design& t);
transformer_check check_discontinuous(const requirements& r, transformer_design& t);

// The start of the transformer step: the output power the transformer must pass.
void start_transformer_step(const requirements& r, transformer_design& t);
// The engineer's Lp and N1: the secondaries wound to them, and the conduction they give.
void take_custom_transformer(const requirements& r, double lp, double n1, transformer_design& t);
// The transformer designed for continuous conduction.
void design_continuous(const requirements& r, transformer_design& t);
// The transformer designed for discontinuous conduction; its silent check's verdict.
bool design_discontinuous(const requirements& r, transformer_design& t);
// A designed transformer is the design's own: it is marked so once the dialogue settled it.
void settle_designed_transformer(transformer_design& t);

// The notes on the operating mode: burst mode at the least load, short-circuit runaway. After
// them the engineer is asked whether to modify the inputs.
findings operating_mode_notes(const requirements& r, transformer_design& t);
// The same notes of a design, as its report gives them, the design left as it is.
findings operating_mode_notes(const design& d);

// The switch voltage at Vinmax, and whether the switch needs the RCD snubber.
bool snubber_needed(const requirements& r, transformer_design& t);
bool snubber_in_circuit(const requirements& r, const transformer_design& t);

// The limit values on the state of the last pass (the snubber's stay when none is needed).
void compute_limits(const requirements& r, transformer_design& t, limits& lim);

parts select_parts(const requirements& r, transformer_design& t, const limits& lim,
                   const catalogue_files& files, findings& notices);
part regulator_for_range(const requirements& r);
part regulator_for_package(const requirements& r, int package_kind);

void reconcile_divider(const requirements& r, parts& chosen);

loop_model analyse_loop(const requirements& r, const transformer_design& t, const limits& lim,
                        const parts& chosen);
complex_value loop_gain(const loop_model& loop, const parts& chosen, double angular_frequency);
stability_outcome check_stability(const loop_model& loop, const parts& chosen);

junction_estimate junction_temperature(const requirements& r, const transformer_design& t,
                                       double theta_ja);

}  // namespace qx::flyback
