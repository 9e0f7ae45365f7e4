// Scan speed over a large output-capacitor catalogue whose only fitting record is the last.
// The catalogue is named by QX_BENCH_CATALOGUE (bench/run_all makes it).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench_catalogue.hpp"

namespace {

void scan_large_esr_catalogue(benchmark::State& state) {
  const char* path = std::getenv("QX_BENCH_CATALOGUE");
  if (!path) {
    state.SkipWithError("QX_BENCH_CATALOGUE names no catalogue (bench/run_all makes one)");
    return;
  }
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  if (error) {
    state.SkipWithError("the catalogue named by QX_BENCH_CATALOGUE cannot be read");
    return;
  }
  const auto criteria = qx::bench::esr_window_criteria();
  for (auto _ : state) {
    qx::catalogue_scan scan = qx::scan_catalogue(path, criteria);
    if (!scan.chosen || scan.sources.size() != 1 || scan.sources[0].part_number != "BM-FITS") {
      state.SkipWithError("the scan did not choose the last record");
      return;
    }
    benchmark::DoNotOptimize(scan);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace

BENCHMARK(scan_large_esr_catalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
