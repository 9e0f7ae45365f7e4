#pragma once

// The step-up converter's rules as functions of its model. They ask nothing and draw nothing;
// the dialogue asks, calls them and shows what they return.

#include <optional>

#include "catalogue/catalogue.hpp"
#include "model/finding.hpp"
#include "rules/stability.hpp"
#include "rules/thermal.hpp"
#include "topologies/boost/boost_model.hpp"

namespace qx::boost {

// The requirements with what is left open filled in: no ripple given is 1 % of Vout. True when
// something was filled in.
bool complete_requirements(requirements& r);

// Every broken rule of the requirements, in order, with the military-range note among them.
findings check_requirements(const requirements& r);

// The inductor step for the engineer's answer, on the state of the last pass.
void design_inductor(const requirements& r, const inductor_answer& answer, inductor_design& d);

// The switch-current check at Vinmin: the finding when the peak exceeds the switch's 3.1 A.
std::optional<finding> check_switch_current(const requirements& r, inductor_design& d);

// The notes on the operating mode: possible subharmonic oscillation (which sends the engineer
// back to the inputs), possible burst mode at the least load (after which the engineer is asked).
findings operating_mode_notes(const requirements& r, const inductor_design& d);
// The same notes of a design, as its report gives them.
findings operating_mode_notes(const design& d);
inline constexpr std::string_view subharmonic_code = "subharmonic_oscillation";
inline constexpr std::string_view burst_mode_code = "burst_mode";

limits compute_limits(const requirements& r, const inductor_design& d);

parts select_parts(const requirements& r, const inductor_design& d, const limits& lim,
                   const catalogue_files& files, findings& notices);
// U1: the military part for the military range, and for the K package once it is chosen.
part regulator_part_for(const requirements& r, bool military_part);

void reconcile_divider(const requirements& r, parts& chosen);

loop_data analyse_loop(const requirements& r, const inductor_design& d, const limits& lim,
                       const parts& chosen);
complex_value loop_gain(const loop_data& loop, const parts& chosen, double angular_frequency);
stability_outcome check_stability(const loop_data& loop, const parts& chosen);

// The junction temperature with θJA; the junction settles at the temperature the last losses
// give.
junction_estimate junction_temperature(const requirements& r, const inductor_design& d,
                                       double theta_ja);

}  // namespace qx::boost
