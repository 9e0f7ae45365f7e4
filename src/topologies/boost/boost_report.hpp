#pragma once

// The step-up converter's design as the report, the design review and the circuit simulation
// take it: made from its model with the records the screens show and the loop analysed again
// from the chosen parts.

#include <optional>

#include "report/design_report.hpp"
#include "review/built_design.hpp"
#include "rules/stability.hpp"
#include "topologies/boost/boost_model.hpp"

namespace qx::boost {

// The parts as chosen with their ratings and origins, the mode the design assumed, the loop as
// analysed, the controller's parts and the junction temperature of a thermal check.
review::built_design built_design_of(const design& d, const stability_outcome& loop);

// With `settled`: the loop as the rules left it in the model, with the outcome they found, for a
// design whose parts have not changed since its stability step; otherwise analysed again.
design_report report_of(const design& d, const stability_outcome* settled = nullptr);

// The design as its loop rules take it at the lowest input, which they do not analyse: the
// boost's rules take the loop at the highest, with the least duty cycle; at the lowest the duty
// cycle is the design's own.
std::optional<design> loop_design_at_other_input(const design& d);

}  // namespace qx::boost
