#pragma once

// The simulation of a built converter: each of the four corners run to steady state and measured,
// each started up from rest for its overshoot, and the loop gain measured by injection at the
// corner the loop analysis describes. It runs off the caller's thread, reports its progress, can
// be cancelled, gives up at a time-out, and keeps the simulator's own message when a run fails.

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
  double mean_voltage = 0;        // V, signed
  double ripple = 0;              // V peak to peak
  double load_current = 0;        // A, at the measured voltage
  double diode_peak_current = 0;  // A
};

enum class corner_status {
  measured,     // settled and measured
  not_settled,  // measured after the longest run, still drifting (burst mode, oscillation)
  failed,       // the simulator gave up; `message` has its words
  not_run,      // cancelled or timed out before this corner
};

struct corner_result {
  operating_corner corner;
  std::string label;  // "Vin 12.00 V, full load"
  corner_status status = corner_status::not_run;
  std::string message;
  std::vector<output_measurement> outputs;
  double switch_peak_current = 0;    // A
  double inductor_peak_current = 0;  // A (flyback: primary)
  // Continuous: the inductor (magnetising) current never stops.
  conduction_mode mode = conduction_mode::continuous;
  double duty_cycle = 0;         // share of the period the switch is on
  double input_power = 0;        // W
  double output_power = 0;       // W
  double efficiency = 0;         // output over input power
  double feedback_voltage = 0;   // V, the feedback pin against the chip's ground
  bool in_regulation = false;    // the feedback pin holds the reference, with on-time to spare
  bool current_limited = false;  // the switch current reached the chip's limit
  bool duty_at_maximum = false;  // the switch ran its longest on-time every cycle
  // Start-up from rest: the highest output reached and how far it went past the settled level.
  bool start_up_measured = false;
  double start_up_peak = 0;       // V, signed like the output
  double start_up_overshoot = 0;  // V above the settled level (magnitude)
  std::string start_up_note;      // why the start-up was not measured, when it was run
  corner_waveform waveform;
  double simulated_time = 0;  // s of circuit time this corner took
};

struct loop_point {
  double frequency = 0;  // Hz
  double magnitude_db = 0;
  double phase_deg = 0;  // of the loop gain; the margin is 180 + phase at crossover
};

struct loop_result {
  bool measured = false;
  std::string message;       // why not, when not measured
  std::string corner_label;  // where it was measured
  std::vector<loop_point> points;
  std::optional<double> crossover_hz;
  std::optional<double> phase_margin_deg;
};

enum class simulation_status { completed, cancelled, timed_out, failed };

struct simulation_result {
  simulation_status status = simulation_status::failed;
  std::string message;     // the first failing run's message (the simulator's own words)
  double set_voltage = 0;  // V: output 1 where its feedback divider sets it
  std::vector<corner_result> corners;  // the four corners, in standard_corners order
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
};

// The crossover the loop's tones are placed around when the analysis gave none.
double loop_base_crossover(const converter_circuit& c, const simulation_options& options);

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
