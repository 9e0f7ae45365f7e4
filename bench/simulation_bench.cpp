// The simulation of designs of every converter, as the review screen would start it: the four
// corners, the start-up where it is worst, the averaged model and the loop's tones, in worker
// processes at once, while this thread polls the progress as an interface redrawing its
// progress bar would. Reports the seconds each design takes, the longest the polling thread
// waited between two polls, and the loop's margin as measured and as the averaged model gives it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "simulation/designs.hpp"
#include "simulation/ngspice_engine.hpp"
#include "simulation/simulation.hpp"

namespace {

using qx::simulation::simulation_job;
using qx::simulation::simulation_options;
using qx::simulation::simulation_status;
namespace test = qx::simulation::test;

void simulate_design(benchmark::State& state, test::design_fixture (*design)()) {
  std::string why;
  if (!qx::simulation::simulator_available(&why)) {
    state.SkipWithError(("no simulator: " + why).c_str());
    return;
  }
  test::design_fixture f = design();
  simulation_options options;
  options.analysed_crossover_hz = f.expected.crossover_hz;
  double longest_gap = 0;
  double polls = 0;
  double margin = 0, averaged = 0;
  bool completed = true;
  for (auto _ : state) {
    simulation_job job(f.circuit, options);
    auto last = std::chrono::steady_clock::now();
    while (!job.finished()) {
      benchmark::DoNotOptimize(job.progress());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      auto now = std::chrono::steady_clock::now();
      longest_gap = std::max(longest_gap, std::chrono::duration<double>(now - last).count());
      last = now;
      ++polls;
    }
    completed = completed && job.result().status == simulation_status::completed;
    margin = job.result().loop.phase_margin_deg.value_or(-999);
    averaged = job.result().loop.averaged.phase_margin_deg.value_or(-999);
  }
  state.counters["longest_poll_gap_ms"] = longest_gap * 1e3;
  state.counters["polls"] = polls;
  state.counters["margin_deg"] = margin;
  state.counters["averaged_margin_deg"] = averaged;
  if (!completed) state.SkipWithError("the simulation did not complete");
}

}  // namespace

BENCHMARK_CAPTURE(simulate_design, buck, test::buck_12_15_to_5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(simulate_design, boost, test::boost_5_9_to_12)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(simulate_design, buckboost, test::buckboost_5_10_to_minus_12)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(simulate_design, flyback, test::flyback_10_15_to_5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(simulate_design, buckboost_continuous, test::buckboost_10_15_to_minus_5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(simulate_design, buckboost_discontinuous, test::buckboost_10_20_to_minus_12)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
