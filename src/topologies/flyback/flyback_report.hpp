#pragma once

// The flyback converter's design as the report, the design review and the circuit simulation
// take it: made from its model with the records the screens show and the loop analysed again
// from the chosen parts.

#include <optional>

#include "report/design_report.hpp"
#include "review/built_design.hpp"
#include "rules/stability.hpp"
#include "topologies/flyback/flyback_model.hpp"

namespace qx::flyback {

// The parts as chosen with their ratings and origins, the mode the design assumed, the loop as
// analysed, the controller's parts and the junction temperature of a thermal check.
review::built_design built_design_of(const design& d, const stability_outcome& loop);

// With `settled`: the loop as the rules left it in the model, with the outcome they found, for a
// design whose parts have not changed since its stability step; otherwise analysed again.
design_report report_of(const design& d, const stability_outcome* settled = nullptr);

// The design as its loop rules take it at the highest input, which they do not analyse: the
// flyback's rules take the loop at the lowest, with a continuous transformer's duty cycle; none
// for a discontinuous transformer, whose rules hold only where it is made to run dry.
std::optional<design> loop_design_at_other_input(const design& d);

}  // namespace qx::flyback
