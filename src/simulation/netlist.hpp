#pragma once

// The SPICE netlist (ngspice dialect) of a built converter at one operating corner: the power
// stage with every chosen part and the regulator chip as a behavioural model, readable and
// commented so that an engineer can run it in ngspice and follow it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "simulation/circuit.hpp"

namespace qx::simulation {

// The voltage of every capacitor and the current of every inductor, by element name: the state a
// run starts from.
using circuit_state = std::map<std::string, double>;

// A capacitor voltage (the difference of two saved node voltages) or an inductor current (its
// saved branch current) that makes up the circuit's state.
struct state_variable {
  std::string element;             // e.g. "Cout1", "L1"
  std::string positive, negative;  // vectors: node voltages, or the branch current and ""
  double value = 0;                // F or H
  bool inductor = false;
  bool power_stage = false;  // stores energy of the power flow (not the chip's model)
};

// Small sines in series with the feedback path, to measure the loop gain at their frequencies:
// each A sin(2π f t + φ), their sum rising smoothly from 0 over the ramp time.
struct injected_tone {
  double frequency = 0;  // Hz
  double amplitude = 0;  // V
  double phase = 0;      // rad
};
struct loop_injection {
  std::vector<injected_tone> tones;
  double ramp_time = 0;  // s
};

enum class run_kind {
  steady_state,  // from the estimated (or a captured) state until the run is halted
  start_up,      // from rest: output capacitors empty, no inductor current, compensation at zero
  loop_gain,     // from a captured steady state, with the injection
};

enum class integration_method { trapezoidal, gear };

struct netlist_request {
  operating_corner corner;
  run_kind kind = run_kind::steady_state;
  double stop_time = 0;                // s
  double max_step = 0;                 // s; 0: a fiftieth of the switching period
  std::optional<circuit_state> start;  // a captured state instead of the estimate
  std::optional<loop_injection> injection;
  integration_method integration = integration_method::trapezoidal;
  // The simulator's relative tolerance a tenth of its own: for the loop measurement, whose tones
  // at the divider stand only a little above the simulator's error where the loop gain is high.
  bool precise = false;
};

// A comparator of the chip's model, watched for the moment its input crosses upwards:
// v(plus) − v(minus) (or − level, when `minus` is empty) passing zero.
struct comparator_probe {
  std::string plus;
  std::string minus;
  double level = 0;
};

// The names of the vectors the measurements read, as the simulator names them: a node's voltage
// by the node's name, a source's current as "name#branch". An empty name is system ground.
struct probe_names {
  std::vector<std::string> output_voltages;  // per output, against system ground
  std::vector<std::string> diode_currents;   // per output, forward current
  std::vector<std::string> diode_anodes;     // per output, the rectifier's two ends
  std::vector<std::string> diode_cathodes;
  std::vector<std::string> capacitor_currents;  // per output, into the output capacitor
  std::string switch_current;                   // into the switch
  std::string inductor_current;                 // the inductor's, or the transformer primary's
  std::string supply_current;  // the supply's branch current (negative when it delivers)
  std::string switch_node;     // the switch's free end against system ground
  // The open switch holds off v(switch_high) − v(switch_low).
  std::string switch_high;
  std::string switch_low;
  std::string feedback;       // the feedback pin
  std::string chip_ground;    // the chip's ground: system ground, or the buck-boost output
  std::string sense;          // the divider's top, behind the injection source
  std::string regulated;      // the regulated node on the other side of the injection
  std::string drive;          // the switch's drive: above 0.5 turns it on, below -0.5 off
  std::string current_limit;  // the current-limit comparator: above 0.5 it has tripped
  std::vector<comparator_probe> comparators;  // the resets whose instants matter
};

struct netlist {
  std::string text;                    // the whole deck, lines ending in "\n"
  std::vector<std::string> saved;      // every vector the run keeps, "time" not among them
  std::vector<state_variable> states;  // what a state capture reads
  probe_names probes;
};

netlist write_netlist(const converter_circuit& c, const netlist_request& request);

// The injection's source line: the tones in series from `regulated` (empty or "0": system
// ground) up to `sense`, their sum rising over the ramp time.
std::string injection_source(const std::string& sense, const std::string& regulated,
                             const loop_injection& injection);

// The switching period as the netlist's oscillator has it (to its seven digits): a tone meant to
// fit a whole number of switching cycles is placed on this period, not on the exact one.
double netlist_period(const converter_circuit& c);

// The averaged model of the converter at `corner`, for a small-signal analysis of its loop gain
// from `low_hz` to `high_hz`: the power stage's switching averaged over each cycle, the chip's
// amplifier and compensation as in the switched netlist, the modulator as the duty cycle it sets,
// and a unit signal in series at the divider's top (vectors "sense" and the regulated node, both
// against the chip's ground, as in `converter_probes`).
// Where the search for its operating point starts: the outputs and the compensation where the
// estimate puts them, and the inductor's ends as well. Either start may end on a point no
// converter reaches (the averaged equations have such solutions); the caller tries the other.
enum class averaged_start { estimate, inductor_too };
std::string write_averaged_netlist(const converter_circuit& c, const operating_corner& corner,
                                   double low_hz, double high_hz, int points_per_decade,
                                   averaged_start start = averaged_start::estimate);

// The netlist an engineer takes away: a run at the lowest input and full load from the
// estimated steady state, over 200 switching cycles.
std::string export_netlist(const converter_circuit& c);

// The probes of a converter (the same for every run of it).
probe_names converter_probes(const converter_circuit& c);

}  // namespace qx::simulation
