#pragma once

// One tone of a loop measurement from a run of any deck with the injection in it: the loop gain
// −y / x, x the divider's side of the injection and y the regulated side, both against the
// loop's ground, by a DFT over a window of whole tone periods (a whole number of `period`
// segments) sliding segment by segment, taken once the injection's own transient has died out.
// The simulation measures a converter's loop with it; a loop whose gain is known can be
// measured the same way.

#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "simulation/netlist.hpp"

namespace qx::simulation {

struct tone_probes {
  std::string sense;                     // the divider's side of the injection source
  std::string regulated;                 // its other side ("": system ground)
  std::string ground;                    // the loop's ground ("": system ground)
  std::vector<comparator_probe> events;  // comparators whose instants the run should hit
};

struct tone_reading {
  bool ok = false;
  bool gave_up = false;  // the simulator gave up (worth a run with Gear's integration)
  std::string message;
  std::complex<double> gain;
  bool settled = false;     // the windows came to agree
  int settling_cycles = 0;  // segments before the window that gave the gain
  int window_cycles = 0;
};

// The tone at `frequency` (a whole number of `period`s per period of the tone) over windows of
// `window_cycles` periods; windows count once they lie wholly after `ramp_time` (three loop time
// constants), and the run gives up on settling after forty loop time constants (at least two
// windows and 1,200 periods) more, `scale` times that. `progress` may be empty.
tone_reading measure_tone(const std::string& deck, const tone_probes& probes, double frequency,
                          double period, int window_cycles, double ramp_time, int scale,
                          double max_step, const std::function<void(double)>& progress);

}  // namespace qx::simulation
