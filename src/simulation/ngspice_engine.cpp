#include "simulation/ngspice_engine.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <ngspice/sharedspice.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#ifndef QX_NGSPICE_LIBRARY
#define QX_NGSPICE_LIBRARY "libngspice.so.0"
#endif

namespace qx::simulation {
namespace {

using clock = std::chrono::steady_clock;

// The waiting thread wakes at once when the observer halts the run or the run ends; it looks
// this often for a cancellation and the deadline. A halted run may take `stop_grace` to stop.
constexpr auto poll_interval = std::chrono::milliseconds(5);
constexpr auto stop_grace = std::chrono::seconds(5);
// The simulator's messages kept for a failure report.
constexpr std::size_t kept_messages = 200;

// The signals the program handles itself. The library installs its own SIGINT handler when it
// starts and around its commands; the program's handlers are put back after every call.
constexpr std::array<int, 6> guarded_signals = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGFPE, SIGBUS};

class signal_guard {
 public:
  signal_guard() {
    for (std::size_t i = 0; i < guarded_signals.size(); ++i)
      sigaction(guarded_signals[i], nullptr, &saved_[i]);
  }
  ~signal_guard() {
    for (std::size_t i = 0; i < guarded_signals.size(); ++i)
      sigaction(guarded_signals[i], &saved_[i], nullptr);
  }
  signal_guard(const signal_guard&) = delete;
  signal_guard& operator=(const signal_guard&) = delete;

 private:
  std::array<struct sigaction, guarded_signals.size()> saved_{};
};

// What one run collects from the library's callbacks, which come from its threads.
struct run_context {
  run_observer* observer = nullptr;
  std::mutex messages_mutex;
  std::vector<std::string> messages;  // the latest lines the simulator wrote
  std::atomic<bool> halt_requested{false};
  std::atomic<bool> thread_exited{true};
  // Wakes the waiting thread when either of the two above changes.
  std::mutex wake_mutex;
  std::condition_variable wake;
  void notify() {
    std::lock_guard lock(wake_mutex);
    wake.notify_all();
  }
  std::atomic<bool> exit_requested{false};  // the library wants to be detached
  std::vector<double> values;
  bool names_sent = false;
  decltype(&ngSpice_SetBkpt) set_breakpoint = nullptr;
};

std::atomic<run_context*> active_run{nullptr};

int on_output(char* text, int, void*) {
  run_context* run = active_run.load();
  if (!run || !text) return 0;
  std::lock_guard lock(run->messages_mutex);
  if (run->messages.size() >= kept_messages) run->messages.erase(run->messages.begin());
  run->messages.emplace_back(text);
  return 0;
}

int on_status(char*, int, void*) {
  return 0;
}

int on_exit(int, NG_BOOL, NG_BOOL, int, void*) {
  if (run_context* run = active_run.load()) run->exit_requested = true;
  return 0;
}

int on_init_data(pvecinfoall info, int, void*) {
  run_context* run = active_run.load();
  if (!run || !run->observer || !info) return 0;
  std::vector<std::string> names;
  for (int i = 0; i < info->veccount; ++i)
    names.emplace_back(info->vecs[i] && info->vecs[i]->vecname ? info->vecs[i]->vecname : "");
  run->observer->vectors(names);
  run->values.assign(names.size(), 0.0);
  run->names_sent = true;
  return 0;
}

int on_data(pvecvaluesall data, int, int, void*) {
  run_context* run = active_run.load();
  if (!run || !run->observer || !run->names_sent || !data) return 0;
  std::size_t count = std::min<std::size_t>(run->values.size(), std::max(data->veccount, 0));
  for (std::size_t i = 0; i < count; ++i)
    run->values[i] = data->vecsa[i] ? data->vecsa[i]->creal : 0.0;
  if (run->observer->point(run->values) && !run->halt_requested.exchange(true)) run->notify();
  double breakpoint = run->observer->breakpoint();
  if (breakpoint > 0 && run->set_breakpoint) run->set_breakpoint(breakpoint);
  return 0;
}

int on_thread(NG_BOOL exited, int, void*) {
  if (run_context* run = active_run.load()) {
    run->thread_exited = exited;
    run->notify();
  }
  return 0;
}

// The simulator, when it starts, runs the commands of a .spiceinit file in the working folder,
// which is the engineer's design folder: a file that came with a folder of designs could run
// programs ("shell"). It starts in an empty folder of its own, and the working folder is given
// back at once. False when no such folder could be made: the simulator is then not started.
// The folder is made where temporary files go: TMPDIR when it names a folder that takes one,
// else /tmp, else /var/tmp. A TMPDIR that does not exist is passed over, not an end of the run.
bool start_in_empty_folder(const std::function<void()>& start, std::string& why) {
  std::vector<std::string> places;
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != 0)
    places.emplace_back(tmpdir);
  places.emplace_back("/tmp");
  places.emplace_back("/var/tmp");
  std::string pattern;
  bool made = false;
  for (const std::string& place : places) {
    pattern = place + "/qxdesign-ngspice-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      made = true;
      break;
    }
  }
  if (!made) {
    why = "no empty folder could be made to start the simulator in (TMPDIR, /tmp, /var/tmp)";
    return false;
  }
  const int working_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool started = false;
  if (working_folder >= 0 && chdir(pattern.c_str()) == 0) {
    start();
    started = true;
    if (fchdir(working_folder) != 0) {
      why = "the working folder could not be taken up again after the simulator started";
      started = false;
    }
  } else {
    why = "the simulator could not be started in an empty folder";
  }
  if (working_folder >= 0) close(working_folder);
  rmdir(pattern.c_str());
  return started;
}

// The library, loaded once and again after it asked to be detached.
class ngspice_library {
 public:
  static ngspice_library& instance() {
    static ngspice_library library;
    return library;
  }

  std::mutex& run_mutex() { return run_mutex_; }

  // Loads and initialises the library; `why` says what went wrong when it answers false.
  bool ready(std::string& why) {
    if (stuck_) {
      why = "the simulator is still busy with a run it could not stop";
      return false;
    }
    if (handle_ && !needs_reload_) return true;
    if (handle_) {
      dlclose(handle_);
      handle_ = nullptr;
    }
    signal_guard guard;
    handle_ = dlopen(QX_NGSPICE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* error = dlerror();
      why = std::string("the ngspice library could not be loaded") +
            (error ? std::string(": ") + error : std::string());
      return false;
    }
    init_ = reinterpret_cast<decltype(&ngSpice_Init)>(dlsym(handle_, "ngSpice_Init"));
    circ_ = reinterpret_cast<decltype(&ngSpice_Circ)>(dlsym(handle_, "ngSpice_Circ"));
    command_ = reinterpret_cast<decltype(&ngSpice_Command)>(dlsym(handle_, "ngSpice_Command"));
    vector_ = reinterpret_cast<decltype(&ngGet_Vec_Info)>(dlsym(handle_, "ngGet_Vec_Info"));
    breakpoint_ = reinterpret_cast<decltype(&ngSpice_SetBkpt)>(dlsym(handle_, "ngSpice_SetBkpt"));
    if (!init_ || !circ_ || !command_ || !vector_ || !breakpoint_) {
      dlclose(handle_);
      handle_ = nullptr;
      why = "the ngspice library lacks its shared-library interface";
      return false;
    }
    if (!start_in_empty_folder(
            [&] {
              init_(on_output, on_status, on_exit, on_data, on_init_data, on_thread, nullptr);
            },
            why)) {
      // Started or not, the library is loaded again before the next run.
      needs_reload_ = true;
      return false;
    }
    needs_reload_ = false;
    return true;
  }

  void command(const char* text) {
    signal_guard guard;
    std::string copy(text);
    command_(copy.data());
  }

  int load_circuit(std::vector<std::string>& lines) {
    signal_guard guard;
    std::vector<char*> pointers;
    for (std::string& line : lines)
      pointers.push_back(line.data());
    pointers.push_back(nullptr);
    return circ_(pointers.data());
  }

  // A vector of the last run into `real` or, when the simulator keeps it complex, `complex`.
  void read_vector(const std::string& name, run_outcome& outcome) {
    std::string copy(name);
    pvector_info info = vector_(copy.data());
    if (!info || info->v_length < 0) return;
    if (info->v_realdata) {
      outcome.vectors[name].assign(info->v_realdata, info->v_realdata + info->v_length);
    } else if (info->v_compdata) {
      std::vector<std::complex<double>>& values = outcome.complex_vectors[name];
      values.reserve(static_cast<std::size_t>(info->v_length));
      for (int i = 0; i < info->v_length; ++i)
        values.emplace_back(info->v_compdata[i].cx_real, info->v_compdata[i].cx_imag);
    }
  }

  decltype(&ngSpice_SetBkpt) breakpoint_setter() const { return breakpoint_; }

  void mark_for_reload() { needs_reload_ = true; }
  void mark_stuck() { stuck_ = true; }

 private:
  ngspice_library() = default;

  std::mutex run_mutex_;
  void* handle_ = nullptr;
  bool needs_reload_ = false;
  bool stuck_ = false;
  decltype(&ngSpice_Init) init_ = nullptr;
  decltype(&ngSpice_Circ) circ_ = nullptr;
  decltype(&ngSpice_Command) command_ = nullptr;
  decltype(&ngGet_Vec_Info) vector_ = nullptr;
  decltype(&ngSpice_SetBkpt) breakpoint_ = nullptr;
};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The simulator's complaints among its messages: error lines and the notes of an aborted run.
std::string complaints(run_context& run) {
  std::lock_guard lock(run.messages_mutex);
  std::string text;
  for (const std::string& raw : run.messages) {
    std::string line = raw;
    for (const char* prefix : {"stderr ", "stdout "})
      if (line.rfind(prefix, 0) == 0) line.erase(0, std::strlen(prefix));
    bool complaint =
        line.find("rror") != std::string::npos || line.find("too small") != std::string::npos ||
        line.find("aborted") != std::string::npos || line.find("singular") != std::string::npos ||
        line.find("cannot recover") != std::string::npos;
    if (complaint && line.find("can't find the initialization file") == std::string::npos) {
      if (!text.empty()) text += "\n";
      text += line;
    }
  }
  return text;
}

}  // namespace

// The leak checker of a sanitizer build calls this for its suppressions: ngspice keeps, and
// loses track of, allocations of every circuit it has parsed; they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libngspice\n";
}

bool simulator_available(std::string* why) {
  ngspice_library& library = ngspice_library::instance();
  std::lock_guard lock(library.run_mutex());
  std::string reason;
  bool ok = library.ready(reason);
  if (why) *why = reason;
  return ok;
}

run_outcome run_netlist(const std::string& netlist_text, const std::vector<std::string>& wanted,
                        run_observer* observer, const run_limits& limits) {
  ngspice_library& library = ngspice_library::instance();
  std::lock_guard lock(library.run_mutex());
  // Whatever the library's threads did to them, the program's handlers are back when the run
  // is over.
  signal_guard guard;
  run_outcome outcome;
  if (!library.ready(outcome.message)) {
    outcome.status = run_status::failed;
    return outcome;
  }
  run_context run;
  run.observer = observer;
  run.set_breakpoint = library.breakpoint_setter();
  active_run = &run;

  std::vector<std::string> lines = split_lines(netlist_text);
  int refused = library.load_circuit(lines);
  std::string load_complaints = complaints(run);
  if (refused || run.exit_requested || !load_complaints.empty()) {
    outcome.status = run_status::failed;
    outcome.message =
        load_complaints.empty() ? "the simulator refused the netlist" : load_complaints;
    if (run.exit_requested)
      library.mark_for_reload();
    else
      library.command("remcirc");
    active_run = nullptr;
    return outcome;
  }

  run.thread_exited = false;
  library.command("bg_run");
  bool halt_sent = false;
  run_status stop_reason = run_status::finished;
  clock::time_point halt_time{};
  while (!run.thread_exited) {
    {
      std::unique_lock lock(run.wake_mutex);
      run.wake.wait_for(lock, poll_interval, [&] {
        return run.thread_exited.load() || (!halt_sent && run.halt_requested.load());
      });
    }
    if (run.thread_exited) break;
    if (halt_sent) {
      if (clock::now() - halt_time > stop_grace) break;
      continue;
    }
    if (run.halt_requested)
      stop_reason = run_status::halted;
    else if (limits.cancel && limits.cancel->load())
      stop_reason = run_status::cancelled;
    else if (clock::now() > limits.deadline)
      stop_reason = run_status::timed_out;
    else
      continue;
    library.command("bg_halt");
    halt_sent = true;
    halt_time = clock::now();
  }
  if (!run.thread_exited) {
    // The run would not stop: the library stays busy, and no further run may start.
    library.mark_stuck();
    active_run = nullptr;
    outcome.status = stop_reason;
    outcome.message = "the simulator could not be stopped";
    return outcome;
  }

  std::string run_complaints = complaints(run);
  if (run.exit_requested) {
    outcome.status = run_status::failed;
    outcome.message = run_complaints.empty() ? "the simulator stopped on an error" : run_complaints;
    library.mark_for_reload();
    active_run = nullptr;
    return outcome;
  }
  outcome.status = stop_reason;
  if (stop_reason == run_status::finished && !run_complaints.empty()) {
    outcome.status = run_status::failed;
    outcome.message = run_complaints;
  }
  for (const std::string& name : wanted)
    library.read_vector(name, outcome);
  if (outcome.status != run_status::failed && !outcome.vectors.count("time") &&
      !outcome.complex_vectors.count("frequency")) {
    outcome.status = run_status::failed;
    outcome.message = run_complaints.empty() ? "the simulator produced no results" : run_complaints;
  }
  library.command("destroy all");
  library.command("remcirc");
  active_run = nullptr;
  return outcome;
}

}  // namespace qx::simulation
