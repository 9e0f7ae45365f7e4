#pragma once

// The tones of a loop measurement from a run of any deck with the injection in it: the loop gain
// −y / x at each tone, x the divider's side of the injection and y the regulated side, both
// against the loop's ground, from a least-squares fit of the tones and a slow drift over a window
// of whole periods of every tone (a whole number of `period` segments) sliding segment by
// segment, taken once the injection's own transient has died out. The simulation measures a
// converter's loop with it; a loop whose gain is known can be measured the same way.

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
  std::vector<std::complex<double>> gains;  // one per frequency, in the order asked
  bool settled = false;                     // the windows came to agree, at every tone
  int settling_cycles = 0;                  // segments before the window that gave the gains
  int window_cycles = 0;
};

// The tones at `frequencies` (each a whole number of periods in `window_cycles` periods of
// `period`); windows count once they lie wholly after `ramp_time` (three loop time constants),
// and the run gives up on settling after forty loop time constants (at least two windows and
// 1,200 periods) more, `scale` times that. `progress` may be empty.
tone_reading measure_tones(const std::string& deck, const tone_probes& probes,
                           const std::vector<double>& frequencies, double period, int window_cycles,
                           double ramp_time, int scale, double max_step,
                           const std::function<void(double)>& progress);

// The cycles a run that measures tones is given in all: the ramp, its first whole window and the
// most it may take to settle after it, as `measure_tones` takes them.
int most_tone_cycles(int window_cycles, double ramp_time, double period, int scale);

}  // namespace qx::simulation
