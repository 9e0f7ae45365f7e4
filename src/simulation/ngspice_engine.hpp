#pragma once

// One transient run of a netlist in ngspice's shared library, in this process. The library keeps
// global state, so runs are serialised here: a second caller waits until the first run is over.
// The library is loaded at the first run; when it asks to be detached after an error it cannot
// recover from, it is unloaded and loaded afresh for the next run.

#include <atomic>
#include <chrono>
#include <complex>
#include <map>
#include <string>
#include <vector>

namespace qx::simulation {

// Watches a run from the simulator's own thread, one accepted time point at a time.
class run_observer {
 public:
  virtual ~run_observer() = default;
  // The vectors' names, in the order `point` gets their values; once, before the first point.
  virtual void vectors(const std::vector<std::string>& names) = 0;
  // One accepted time point. Answers true to halt the run here.
  virtual bool point(const std::vector<double>& values) = 0;
  // After `point`: a time just ahead at which the simulator should place a time point (an event
  // the observer sees coming), or a negative number for none.
  virtual double breakpoint() { return -1; }
};

enum class run_status {
  finished,   // reached its stop time
  halted,     // the observer halted it
  cancelled,  // the caller cancelled it
  timed_out,  // it ran past its deadline
  failed,     // the simulator refused the netlist or gave up (its message says why)
};

struct run_outcome {
  run_status status = run_status::failed;
  std::string message;  // the simulator's own words when it failed; empty otherwise
  // The vectors asked for: a transient's real ones ("time" among them), a small-signal
  // analysis's complex ones ("frequency" among them).
  std::map<std::string, std::vector<double>> vectors;
  std::map<std::string, std::vector<std::complex<double>>> complex_vectors;
};

struct run_limits {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* cancel = nullptr;  // set by the caller to stop the run
};

// Runs `netlist_text` (a whole deck) and reads the vectors `wanted` (names as the netlist's
// .save gives them) once the run is over. `observer` may be null.
run_outcome run_netlist(const std::string& netlist_text, const std::vector<std::string>& wanted,
                        run_observer* observer, const run_limits& limits);

// Whether the simulator's library can be loaded; `why` receives the reason when not.
bool simulator_available(std::string* why = nullptr);

}  // namespace qx::simulation
