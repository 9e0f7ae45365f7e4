#pragma once

// The step-down converter's design as the report, the design review and the circuit simulation
// take it: made from its model with the records the screens show and the loop analysed again
// from the chosen parts.

#include <optional>
#include "report/converter_adapter.hpp"

#include "report/design_report.hpp"
#include "review/built_design.hpp"
#include "rules/stability.hpp"
#include "topologies/buck/buck_model.hpp"

namespace qx::buck {

// The parts as chosen with their ratings and origins, the mode the design assumed, the loop as
// analysed, the controller's parts and the junction temperature of a thermal check, as every
// converter on the step-down chip builds them.
using step_down_chip::built_design_of;

// With `settled`: the loop as the rules left it in the model, with the outcome they found, for a
// design whose parts have not changed since its stability step; otherwise analysed again.
design_report report_of(const design& d, const stability_outcome* settled = nullptr);

// The design as its loop rules take it at the lowest input, which they do not analyse: the step-
// down rules take the loop at the highest, with the duty cycle it needs.
std::optional<design> loop_design_at_other_input(const design& d);

}  // namespace qx::buck
