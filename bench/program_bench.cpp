// The program as an engineer runs it, one process per run: how long it takes to start
// (--version), to make one design from the command line without page outputs and the same design
// by key script; sweeps of 10,000 designs of each converter to /dev/null, on one job and on
// eight; a sweep of 1,000,000 step-down designs on eight jobs with its resident memory sampled
// from outside; one design against a 10,000,000-record output-capacitor catalogue, by command and
// by key script, and a sweep of 1,000 designs against it, with the largest resident memory of
// each.
//
// QX_BENCH_PROGRAM names the program (default: the one built beside this benchmark), so that two
// builds can be measured back to back; QX_BENCH_DATA the catalogue folder (default data);
// QX_BENCH_LARGE_DATA a folder holding the large catalogue and the other nine (bench/run_all
// makes one; without it those runs are skipped). A program that does not know --jobs has its
// eight-job runs skipped.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

std::string environment_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? value : fallback;
}

std::string program() {
  return environment_or("QX_BENCH_PROGRAM", QX_BENCH_DEFAULT_PROGRAM);
}

std::string data_folder() {
  return environment_or("QX_BENCH_DATA", "data");
}

// A scratch folder with the catalogues and the help file of the data folder, for the runs that
// may leave files behind (the dialogue opens its printer file there); removed at the end.
class scratch_folder {
 public:
  scratch_folder() {
    namespace fs = std::filesystem;
    path_ = fs::temp_directory_path() / ("qx-program-bench-" + std::to_string(::getpid()));
    fs::create_directories(path_);
    for (const auto& entry : fs::directory_iterator(data_folder()))
      if (entry.path().extension() == ".cmp" || entry.path().filename() == "readme.doc")
        fs::copy_file(entry.path(), path_ / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
  }
  ~scratch_folder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

std::string work_folder() {
  static const scratch_folder folder;
  return folder.path();
}

// One finished run of the program.
struct run_result {
  bool started = false;
  int status = -1;  // the exit status, or -1 when it ended by a signal
  double seconds = 0;
  double largest_resident_bytes = 0;               // the kernel's high-water mark of the process
  std::vector<std::pair<double, double>> samples;  // (seconds since start, resident bytes)
};

// The resident memory of a running process, from /proc; nothing once it has gone.
std::optional<double> resident_bytes_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  return std::nullopt;
}

// Runs the program with `args`, its standard output and error to /dev/null; with `sample_every`
// the resident memory is read that often while it runs.
run_result run_program(const std::vector<std::string>& args,
                       std::optional<std::chrono::milliseconds> sample_every = std::nullopt) {
  run_result result;
  std::vector<std::string> all = {program()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const clock_type::time_point start = clock_type::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  result.started = true;
  int status = 0;
  rusage usage{};
  for (;;) {
    if (sample_every) {
      pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) break;
      if (std::optional<double> resident = resident_bytes_of(pid))
        result.samples.emplace_back(
            std::chrono::duration<double>(clock_type::now() - start).count(), *resident);
      std::this_thread::sleep_for(*sample_every);
    } else if (::wait4(pid, &status, 0, &usage) == pid) {
      break;
    }
  }
  result.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.largest_resident_bytes = static_cast<double>(usage.ru_maxrss) * 1024;
  return result;
}

// Every run reports the same counters (a report in CSV has one header for all): the largest
// resident memory, its growth over a long sweep and the size of the catalogue a run reads.
void report_counters(benchmark::State& state, double largest, double growth = 0,
                     double catalogue = 0) {
  state.counters["largest_resident_bytes"] = largest;
  state.counters["resident_growth_bytes"] = growth;
  state.counters["catalogue_bytes"] = catalogue;
}

// Runs the program once per iteration and times it from outside.
void time_runs(benchmark::State& state, const std::vector<std::string>& args, int expected_status,
               double items_per_run = 0, double catalogue_bytes = 0) {
  double largest = 0;
  for (auto _ : state) {
    run_result r = run_program(args);
    if (!r.started) {
      state.SkipWithError("the program could not be started");
      return;
    }
    if (r.status != expected_status) {
      state.SkipWithError(("the program ended with " + std::to_string(r.status)).c_str());
      return;
    }
    state.SetIterationTime(r.seconds);
    largest = std::max(largest, r.largest_resident_bytes);
  }
  report_counters(state, largest, 0, catalogue_bytes);
  if (items_per_run > 0)
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items_per_run));
}

// Whether the program takes --jobs: older builds refuse it as a bad command line.
bool program_knows_jobs() {
  static const bool knows = [] {
    run_result r = run_program({"-C", data_folder(), "sweep", "buck", "--set", "Vinmin=20", "--set",
                                "Vinmax=30", "--set", "Tamax=50", "--set", "Tamin=0", "--set",
                                "Vout=5", "--set", "Ilmax=0.5", "--jobs", "1"});
    return r.started && r.status == 0;
  }();
  return knows;
}

const std::vector<std::string> kBuckDesign = {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10",
                                              "Vout=5.5",  "Ilmax=.8",  "Diode=F"};
// The same design through the dialogue: the standard inductor, no thermal check, no schematic
// printed, not saved, no further circuit.
constexpr const char* kBuckKeys =
    "x x n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End> y n n n n x x "
    "n n n\n";

std::vector<std::string> design_args(const std::string& folder) {
  std::vector<std::string> args = {"-C", folder, "design", "buck"};
  for (const std::string& s : kBuckDesign) {
    args.push_back("--set");
    args.push_back(s);
  }
  return args;
}

std::vector<std::string> key_script_args(const std::string& folder) {
  const std::string keys = folder + "/bench-keys.txt";
  std::ofstream(keys) << kBuckKeys;
  return {"-C", folder, "--keys", keys};
}

void start_up(benchmark::State& state) {
  time_runs(state, {"--version"}, 0);
}

void design_command(benchmark::State& state) {
  time_runs(state, design_args(work_folder()), 0);
}

void key_script_design(benchmark::State& state) {
  time_runs(state, key_script_args(work_folder()), 0);
}

// 10,000 designs of each converter, every one of them finished.
struct swept_converter {
  const char* name;
  std::vector<std::string> sets;
};
const swept_converter kSweeps[] = {
    {"buck",
     {"Vinmin=20", "Vinmax=30", "Tamax=50", "Tamin=0", "Vout=3:12.9:0.1", "Ilmax=0.01:1:0.01",
      "package=T"}},
    {"boost",
     {"Vinmin=5", "Vinmax=9", "Tamax=40", "Tamin=0", "Vout=12:21.9:0.1", "Ilmax=0.004:0.4:0.004",
      "Ilmin=0.002", "package=T"}},
    {"buckboost",
     {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0", "Vout=-3:-12.9:-0.1",
      "Ilmax=0.003:0.3:0.003", "package=T"}},
    {"flyback",
     {"Vinmin=10", "Vinmax=15", "Tamax=25", "Tamin=0", "Vout1=3:12.9:0.1", "Ilmax1=0.01:1:0.01",
      "Ilmin1=0.005", "transformer=discontinuous", "package=T"}},
};

std::vector<std::string> sweep_args(const swept_converter& c, int jobs) {
  std::vector<std::string> args = {"-C", data_folder(), "sweep", c.name};
  for (const std::string& s : c.sets) {
    args.push_back("--set");
    args.push_back(s);
  }
  if (jobs > 0) {
    args.push_back("--jobs");
    args.push_back(std::to_string(jobs));
  }
  return args;
}

// jobs 0: the program's own default is not asked for; the one-job run of an older build that
// has no --jobs.
void sweep(benchmark::State& state, const swept_converter& c, int jobs) {
  if (jobs > 1 && !program_knows_jobs()) {
    state.SkipWithError("the program has no --jobs");
    return;
  }
  time_runs(state, sweep_args(c, program_knows_jobs() ? jobs : 0), 0, 10000);
}

// A million step-down designs on eight jobs: the resident memory over the run, from the end of
// its first tenth to its end.
void sweep_memory(benchmark::State& state) {
  if (!program_knows_jobs()) {
    state.SkipWithError("the program has no --jobs");
    return;
  }
  swept_converter million = {"buck",
                             {"Vinmin=20", "Vinmax=30", "Tamax=50", "Tamin=0", "Vout=3:12.99:0.01",
                              "Ilmax=0.001:1:0.001", "package=T"}};
  double growth = 0;
  double largest = 0;
  for (auto _ : state) {
    run_result r = run_program(sweep_args(million, 8), std::chrono::milliseconds(20));
    if (!r.started || r.status != 0 || r.samples.size() < 20) {
      state.SkipWithError("the million-design sweep did not run through");
      return;
    }
    state.SetIterationTime(r.seconds);
    const double tenth = r.seconds / 10;
    double early = 0;
    for (const auto& [at, bytes] : r.samples)
      if (at <= tenth) early = std::max(early, bytes);
    double late = 0;
    for (const auto& [at, bytes] : r.samples)
      if (at > tenth) late = std::max(late, bytes);
    growth = late - early;
    largest = r.largest_resident_bytes;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000000);
  report_counters(state, largest, growth);
}

std::string large_folder(benchmark::State& state) {
  const std::string folder = environment_or("QX_BENCH_LARGE_DATA", "");
  if (folder.empty())
    state.SkipWithError("QX_BENCH_LARGE_DATA names no folder (bench/run_all makes one)");
  return folder;
}

void large_catalogue(benchmark::State& state, bool by_key_script) {
  const std::string folder = large_folder(state);
  if (folder.empty()) return;
  time_runs(state, by_key_script ? key_script_args(folder) : design_args(folder), 0);
}

// A sweep of 1,000 step-down designs on eight jobs against the large catalogue: the index it
// builds once, shared by the jobs, against the file's size.
void large_catalogue_sweep(benchmark::State& state) {
  const std::string folder = large_folder(state);
  if (folder.empty()) return;
  if (!program_knows_jobs()) {
    state.SkipWithError("the program has no --jobs");
    return;
  }
  std::vector<std::string> args = {"-C", folder, "sweep", "buck", "--jobs", "8"};
  for (const char* s : {"Vinmin=20", "Vinmax=25", "Tamax=30", "Tamin=-10", "Vout=3:12.9:0.1",
                        "Ilmax=0.1:1:0.1", "Diode=F"}) {
    args.push_back("--set");
    args.push_back(s);
  }
  std::error_code error;
  const auto catalogue_bytes = std::filesystem::file_size(folder + "/esrcap.cmp", error);
  time_runs(state, args, 0, 1000, error ? 0 : static_cast<double>(catalogue_bytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("start_up", start_up)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  benchmark::RegisterBenchmark("design_command", design_command)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  benchmark::RegisterBenchmark("key_script_design", key_script_design)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  for (const swept_converter& c : kSweeps)
    for (int jobs : {1, 8})
      benchmark::RegisterBenchmark(
          (std::string("sweep/") + c.name + "/jobs:" + std::to_string(jobs)).c_str(), sweep, c,
          jobs)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(1);
  benchmark::RegisterBenchmark("sweep_memory/buck/1000000/jobs:8", sweep_memory)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("large_catalogue/design_command", large_catalogue, false)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("large_catalogue/key_script", large_catalogue, true)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("large_catalogue/sweep_1000/jobs:8", large_catalogue_sweep)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
