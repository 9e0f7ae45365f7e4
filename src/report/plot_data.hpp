#pragma once

// The plots of a design report: its loop gain as the Bode plot takes it, and a simulation's
// waveforms as the waveform picture takes them.

#include <vector>

#include "plots/bode_data.hpp"
#include "plots/efficiency_data.hpp"
#include "plots/waveform_data.hpp"
#include "report/design_report.hpp"

namespace qx {

// The loop gain of the report, with its crossover and phase margin when it has them.
bode_data bode_of(const design_report& report);

// The review's efficiency over load at the lowest and the highest input, the estimate and the
// power stage alone, with the simulated corners as marks when the report has a simulation.
efficiency_data efficiency_of(const design_report& report);

// One panel per simulated corner: the inductor (flyback: primary) current, the switch node and
// the output voltage over the cycles the simulation kept.
std::vector<waveform_panel> waveform_panels_of(const simulation::simulation_result& result,
                                               converter_kind converter);

}  // namespace qx
