#pragma once

// The simulation of a built converter: each of the four corners run until it is at rest and
// measured, the start-up from rest where it is worst, the loop gain measured by injection at the
// corner the loop analysis describes and computed beside it from the averaged model. The runs go
// on in worker processes of their own at once (the simulator holds one circuit per process). It
// runs off the caller's thread, reports its progress, can be cancelled, gives up at a time-out,
// and keeps the simulator's own message when a run fails.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simulation/circuit.hpp"

namespace qx::simulation {

// A few switching cycles of one corner, evenly sampled, for the waveform picture.
struct corner_waveform {
  std::vector<double> time_s;            // from 0
  std::vector<double> inductor_current;  // A: the inductor's, or the transformer primary's
  std::vector<double> switch_voltage;    // V, the switch node against system ground
  std::vector<double> output_voltage;    // V, output 1
};

struct output_measurement {
  double mean_voltage = 0;           // V, signed
  double ripple = 0;                 // V peak to peak
  double load_current = 0;           // A, at the measured voltage
  double diode_peak_current = 0;     // A
  double diode_peak_reverse = 0;     // V, the highest reverse voltage across the rectifier
  double capacitor_rms_current = 0;  // A rms, the output capacitor's ripple current
};

enum class corner_status {
  measured,     // at rest and measured
  not_settled,  // measured after the longest run, not at rest (burst mode, oscillation)
  failed,       // the simulator gave up; `message` has its words
  not_run,      // cancelled or timed out before this corner
};

struct corner_result {
  operating_corner corner;
  std::string label;  // "Vin 12.00 V, full load"
  corner_status status = corner_status::not_run;
  std::string message;
  std::vector<output_measurement> outputs;
  double switch_peak_current = 0;       // A
  double switch_peak_voltage = 0;       // V, the highest the open switch holds off
  double chip_supply_peak_voltage = 0;  // V, the chip's input above its ground pin, at its peak
  double inductor_peak_current = 0;     // A (flyback: primary)
  // Continuous: the inductor (magnetising) current never stops.
  conduction_mode mode = conduction_mode::continuous;
  double duty_cycle = 0;  // share of the period the switch is on
  // Over the measurement window, whole switching cycles: the energy the supply gave and the
  // loads took, as powers, and what the stored energy of the power stage (every capacitor's and
  // inductor's) changed by, as a share of the energy the supply gave.
  double input_power = 0;           // W
  double output_power = 0;          // W
  double stored_energy_change = 0;  // of the input energy over the window, signed
  double efficiency = 0;            // output energy over the input energy less what was stored
  int measured_cycles = 0;          // switching cycles of the measurement window
  double feedback_voltage = 0;      // V, the feedback pin against the chip's ground
  bool in_regulation = false;       // the feedback pin holds the reference, with on-time to spare
  bool current_limited = false;     // the switch current reached the chip's limit
  bool duty_at_maximum = false;     // the switch ran its longest on-time every cycle
  // Start-up from rest, simulated at one corner (`start_up_corner`): the highest output reached,
  // how far it went past the settled level, and the highest switch voltage on the way.
  bool start_up_measured = false;
  double start_up_peak = 0;                      // V, signed like the output
  double start_up_overshoot = 0;                 // V above the settled level (magnitude)
  double start_up_switch_peak_voltage = 0;       // V
  double start_up_chip_supply_peak_voltage = 0;  // V
  std::string start_up_note;  // why the start-up was not measured, when it was run
  corner_waveform waveform;
  double simulated_time = 0;  // s of circuit time this corner took
};

struct loop_point {
  double frequency = 0;  // Hz
  double magnitude_db = 0;
  double phase_deg = 0;  // of the loop gain; the margin is 180 + phase at crossover
};

// One tone of the switched loop measurement: the loop gain at two amplitudes of the injection,
// each fitted with the other tones of its run and a slow drift over whole periods of them and of
// the switching frequency once the injection's own transient had died out.
struct tone_measurement {
  loop_point gain;          // at the first amplitude
  loop_point second;        // at the second amplitude
  double amplitude = 0;     // V, the first; the second is twice it
  int settling_cycles = 0;  // switching cycles let pass before the window (the larger run)
  int window_cycles = 0;    // switching cycles of the window (whole periods of the tone)
  bool settled = false;     // both runs' windows agreed with the windows before them
  bool remeasured = false;  // measured again with more cycles after a failed check
};

// The loop gain of the averaged model at the loop corner.
struct averaged_loop {
  bool computed = false;
  std::string message;  // why not, when not computed
  std::vector<loop_point> points;
  // The swings per volt of the injection at each point of the duty cycle, of the inductor's
  // current (the flyback's magnetising current) and of the regulated output, and the inductor's
  // average current at the operating point: where the measurement's tones take their
  // amplitudes from.
  std::vector<double> duty_response;
  std::vector<double> current_response;  // A per V
  std::vector<double> output_response;   // V per V
  double inductor_current = 0;           // A
  std::optional<double> crossover_hz;
  std::optional<double> phase_margin_deg;
};

struct loop_result {
  // The switched measurement passed its checks: its crossover and margin may be trusted. A
  // measurement that failed them keeps its tones but gives no crossover, no margin and no finding.
  bool measured = false;
  std::string message;       // why not, when not measured
  std::string corner_label;  // where it was measured
  std::vector<loop_point> points;
  std::vector<tone_measurement> tones;  // in frequency order, as `points`
  std::optional<double> crossover_hz;
  std::optional<double> phase_margin_deg;
  averaged_loop averaged;
};

enum class simulation_status { completed, cancelled, timed_out, failed };

struct simulation_result {
  simulation_status status = simulation_status::failed;
  std::string message;     // the first failing run's message (the simulator's own words)
  double set_voltage = 0;  // V: output 1 where its feedback divider sets it
  std::vector<corner_result> corners;  // the four corners, in standard_corners order
  std::size_t start_up_corner = 0;     // the corner whose start-up was simulated
  loop_result loop;
  double elapsed_seconds = 0;
};

struct simulation_options {
  // The whole simulation gives up after this long.
  std::chrono::milliseconds timeout{60000};
  // The analysed crossover frequency: the loop's tones are placed around it, and the slower the
  // loop the longer each corner runs before its settling is judged. None: see
  // `loop_base_crossover`.
  std::optional<double> analysed_crossover_hz;
  bool measure_loop = true;
  bool measure_start_up = true;
  // Worker processes at once; 0: `default_workers()`.
  unsigned workers = 0;
};

// As many worker processes as the machine has processors, or the number
// QXDESIGN_SIMULATION_WORKERS gives.
unsigned default_workers();

// The crossover the loop's tones are placed around when the analysis gave none.
double loop_base_crossover(const converter_circuit& c, const simulation_options& options);

// The corner whose start-up is simulated: the highest input at minimum load, where the output
// rises fastest into the least load to take the overshoot, and the switch holds off the most.
std::size_t start_up_corner_index();

// The corner the loop analysis describes: the highest input at full load for buck and boost, the
// lowest input at full load for buck-boost and flyback (their loop rules take the duty cycle at
// the lowest input).
std::size_t loop_corner_index(converter_kind kind);

// Runs everything on the calling thread. `progress` (0 to 1) and `cancel` may be null.
simulation_result simulate(const converter_circuit& c, const simulation_options& options,
                           std::atomic<double>* progress = nullptr,
                           const std::atomic<bool>* cancel = nullptr);

// The same simulation on a thread of its own: the caller polls `progress` and `finished`, may
// `cancel`, and takes the result once finished. Destroying a running job cancels it and waits.
class simulation_job {
 public:
  simulation_job(converter_circuit c, simulation_options options);
  ~simulation_job();
  simulation_job(const simulation_job&) = delete;
  simulation_job& operator=(const simulation_job&) = delete;

  double progress() const { return progress_.load(); }
  bool finished() const { return finished_.load(); }
  void cancel() { cancel_ = true; }
  // Blocks until the simulation is over.
  const simulation_result& wait();
  // Only once finished() answers true.
  const simulation_result& result() const { return result_; }

 private:
  std::atomic<double> progress_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  simulation_result result_;
  std::thread worker_;
};

}  // namespace qx::simulation
