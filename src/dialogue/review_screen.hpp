#pragma once

// The design review on the screen: its findings, the operating point, the parts' stress, the
// losses and, once run, the circuit simulation, paged like the help file; from there the Bode
// plot of the loop, the simulation of the design, its waveforms and its netlist.

#include <vector>

#include "dialogue/design.hpp"
#include "report/plot_data.hpp"

namespace qx {

// Pages through the review of the design until End (or ESC): A lists the alternatives (other
// sets of catalogue parts and answers; a number takes one into the design), B shows the Bode
// plot, E the efficiency over load, S simulates the design (a progress bar meanwhile, ESC stops
// it), W shows the simulated waveforms, N writes the netlist to a file and says where. True when
// an alternative was taken into the design: the caller draws its own screen again from the
// design, which has changed.
bool show_design_review(design& d);

}  // namespace qx
