// Sweep speed inside the process, for profiling (bench/run_all times the program itself with
// program_bench): 10,000 step-down designs (100 output voltages by 100 load currents, each with
// the thermal check) from the requirements to their JSON lines, on one core, with the shipped
// catalogues (QX_BENCH_DATA names their folder, data/ by default). The lines go to a stream that
// only counts them. The resident memory is sampled every 500 lines: its growth from
// the first tenth of the sweep to the end shows whether memory stays flat. The stages of one
// design are timed too: the request, the rules, the report, its JSON and the JSON's text.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "cli/design_outcome.hpp"
#include "cli/requests.hpp"
#include "cli/sweep.hpp"
#include "report/report_json.hpp"

namespace {

using qx::cli::given_number;
using qx::cli::given_text;
using qx::cli::given_values;

// Resident memory in bytes, from /proc.
double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Counts the characters and lines written, and samples the resident memory.
class counting_buffer : public std::streambuf {
 public:
  std::size_t characters = 0;
  std::size_t lines = 0;
  std::vector<double> resident;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) count(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    characters += static_cast<std::size_t>(n);
    for (const char* end = s + n; (s = static_cast<const char*>(std::memchr(s, '\n', end - s)));
         ++s)
      line_ended();
    return n;
  }

 private:
  void count(char c) {
    ++characters;
    if (c == '\n') line_ended();
  }
  void line_ended() {
    if (++lines % 500 == 0) resident.push_back(resident_bytes());
  }
};

const char* data_folder() {
  const char* folder = std::getenv("QX_BENCH_DATA");
  return folder != nullptr ? folder : "data";
}

std::vector<qx::cli::sweep_axis> buck_axes() {
  auto one = [](double v) { return std::vector{given_number(v)}; };
  return {{"Vinmin", one(20)},
          {"Vinmax", one(30)},
          {"Tamax", one(50)},
          {"Tamin", one(0)},
          {"Vout", qx::cli::sweep_values("Vout", "3:12.9:0.1")},
          {"Ilmax", qx::cli::sweep_values("Ilmax", "0.01:1:0.01")},
          {"package", {given_text("T")}}};
}

void sweep_10000_designs(benchmark::State& state) {
  const qx::catalogue_files files(data_folder(), qx::catalogue_reading::once);
  const auto axes = buck_axes();
  double growth = 0;
  std::size_t designed = 0;
  for (auto _ : state) {
    counting_buffer counted;
    std::ostream out(&counted);
    qx::cli::sweep_summary summary =
        qx::cli::run_sweep(qx::converter_kind::buck, axes, {}, files, out);
    if (summary.combinations != 10000 || counted.lines != 10000) {
      state.SkipWithError("the sweep did not write 10,000 lines");
      return;
    }
    designed = summary.designed;
    const auto& r = counted.resident;
    if (r.size() >= 10) growth = r.back() - *std::max_element(r.begin(), r.begin() + 2);
    benchmark::DoNotOptimize(counted.characters);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
  state.counters["designed"] = static_cast<double>(designed);
  state.counters["resident_growth_bytes"] = growth;
}

given_values one_design(int i) {
  return {{"Vinmin", given_number(20)},
          {"Vinmax", given_number(30)},
          {"Tamax", given_number(50)},
          {"Tamin", given_number(0)},
          {"Vout", given_number(3 + (i / 100) * 0.1)},
          {"Ilmax", given_number(0.01 + (i % 100) * 0.01)},
          {"package", given_text("T")}};
}

void stage_request(benchmark::State& state) {
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        qx::cli::make_request(qx::converter_kind::buck, one_design(i++ % 10000)));
  state.SetItemsProcessed(state.iterations());
}

void stage_rules(benchmark::State& state) {
  const qx::catalogue_files files(data_folder(), qx::catalogue_reading::once);
  const auto request = qx::cli::make_request(qx::converter_kind::buck, one_design(4321));
  for (auto _ : state)
    benchmark::DoNotOptimize(qx::cli::run_request(request, files));
  state.SetItemsProcessed(state.iterations());
}

void stage_report(benchmark::State& state) {
  const qx::catalogue_files files(data_folder(), qx::catalogue_reading::once);
  const auto outcome = qx::cli::run_request(
      qx::cli::make_request(qx::converter_kind::buck, one_design(4321)), files);
  for (auto _ : state)
    benchmark::DoNotOptimize(qx::cli::report_of_outcome(outcome));
  state.SetItemsProcessed(state.iterations());
}

// The report's JSON as a sweep line carries it, into a buffer kept between designs.
void stage_json(benchmark::State& state) {
  const qx::catalogue_files files(data_folder(), qx::catalogue_reading::once);
  const auto report = qx::cli::report_of_outcome(qx::cli::run_request(
      qx::cli::make_request(qx::converter_kind::buck, one_design(4321)), files));
  std::string text;
  for (auto _ : state) {
    text.clear();
    qx::json_writer out(text);
    qx::write_report(out, report);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The report's JSON indented, as the design command writes it.
void stage_json_text(benchmark::State& state) {
  const qx::catalogue_files files(data_folder(), qx::catalogue_reading::once);
  const auto report = qx::cli::report_of_outcome(qx::cli::run_request(
      qx::cli::make_request(qx::converter_kind::buck, one_design(4321)), files));
  for (auto _ : state)
    benchmark::DoNotOptimize(qx::report_json_text(report));
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(sweep_10000_designs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stage_request)->Unit(benchmark::kMicrosecond);
BENCHMARK(stage_rules)->Unit(benchmark::kMicrosecond);
BENCHMARK(stage_report)->Unit(benchmark::kMicrosecond);
BENCHMARK(stage_json)->Unit(benchmark::kMicrosecond);
BENCHMARK(stage_json_text)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
