#include "robustness_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "dialogue/design_file.hpp"
#include "model/record_io.hpp"
#include "platform/program_exit.hpp"
#include "shell/app.hpp"
#include "shell/design_factory.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

// The test list is read before the test environment is in force; the dialogues that find each
// design's components need the source tree then too.
const bool source_dir_known = [] {
  ::setenv("QX_SOURCE_DIR", QX_ROBUSTNESS_SOURCE_DIR, 0);
  return true;
}();

}  // namespace

std::vector<topology_case> topology_cases() {
  std::vector<topology_case> all = {{"buck", "BUCK", "buck1.dsn"},
                                    {"boost", "BOOST", "boost1.dsn"},
                                    {"buckboost", "BUCKBOOST", "bb1.dsn"},
                                    {"flyback2", "FLYBACK", "fly2.dsn"},
                                    {"flyback3", "FLYBACK", "fly3.dsn"}};
  std::vector<topology_case> present;
  ScriptedConsole console;  // a design lays out its columns on the screen it is made for
  for (auto& c : all)
    if (make_design_for_keyword(c.keyword, c.keyword == "FLYBACK" ? 2 : 0)) present.push_back(c);
  return present;
}

std::string seed_script(std::string_view name) {
  return read_file(source_dir() / "tests/fuzz/seeds" / (std::string(name) + ".keys"));
}

std::string saved_design_file(const topology_case& c) {
  TempDir dir;
  program_run run = run_headless(dir.path(), seed_script(c.name));
  std::string bytes = read_file(dir / c.file_name);
  if (bytes.empty())
    ADD_FAILURE() << c.name << " saved no " << c.file_name << "\n" << describe(run);
  return bytes;
}

step_run run_step(std::string_view keys, const std::function<void()>& step, Printer* printer) {
  step_run result;
  std::FILE* log = std::tmpfile();
  {
    ScriptedTerminal terminal(qx::test::keys(keys), 25, 3, log);
    MemoryPrinter memory;
    Printer& target = printer != nullptr ? *printer : memory;
    attach_console(terminal, target);
    console().scheme = colour_colour_scheme();
    try {
      step();
    } catch (const design_file_error&) {
      console().terminal = nullptr;
      console().printer = nullptr;
      std::fclose(log);
      throw;
    } catch (const program_exit& e) {
      if (e.code() == exit_script_ran_out) {
        result.ran_out = true;
      } else {
        result.exited = true;
      }
    }
    result.last_screen = terminal.screen().dump();
    console().terminal = nullptr;
    console().printer = nullptr;
  }
  std::fflush(log);
  std::rewind(log);
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, log)) > 0)
    result.log.screen_log.append(buffer, n);
  std::fclose(log);
  return result;
}

program_run run_headless_limited(const std::filesystem::path& dir, std::string_view keys,
                                 std::size_t file_size_limit, const std::string& printer,
                                 bool unprivileged, const std::function<void()>& while_running) {
  if (!std::filesystem::exists(dir / "cap.cmp")) copy_data_files(dir);
  TempDir scratch;
  write_file(scratch / "keys.txt", keys);
  std::filesystem::permissions(scratch.path(), std::filesystem::perms::all);
  program_run run;
  int log_pipe[2];
  if (::pipe(log_pipe) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  if (unprivileged) ::fchmod(log_pipe[1], 0666);
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(log_pipe[0]);
    // A group of its own, so that whatever the run starts is ended with it.
    ::setpgid(0, 0);
    if (file_size_limit != no_file_size_limit) {
      rlimit limit{file_size_limit, file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    constexpr uid_t nobody = 65534;
    if (unprivileged && ::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
      ::_exit(101);
    // A process that changed its user may open its own /dev/fd entries only when it says so, and
    // the pipe only when the pipe lets it.
    if (unprivileged) {
      ::prctl(PR_SET_DUMPABLE, 1);
    }
    std::string log = "/dev/fd/" + std::to_string(log_pipe[1]);
    std::vector<std::string> args = {
        "qxdesign",     "-C", dir.string(), "--keys", (scratch / "keys.txt").string(),
        "--screen-log", log,  "--printer",  printer};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(100);
    int code = run_program(static_cast<int>(args.size()), argv.data());
    std::fflush(nullptr);
    ::_exit(code);
  }
  ::close(log_pipe[1]);
  if (child < 0) {
    ::close(log_pipe[0]);
    ADD_FAILURE() << "the program could not be run";
    return run;
  }
  ::setpgid(child, child);  // the child's own call may come later
  // The run is bounded here, not by the child itself: a child that stops, blocks or ignores its
  // signals, or leaves a process behind that holds the log pipe, is killed at the deadline. The
  // child is reaped only after its group was ended, so that the group's number is still its own.
  ::fcntl(log_pipe[0], F_SETFL, ::fcntl(log_pipe[0], F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + kHeadlessRunLimit;
  bool exited = false;
  bool killed = false;
  char buffer[65536];
  for (;;) {
    if (while_running) while_running();
    const ssize_t n = ::read(log_pipe[0], buffer, sizeof buffer);
    if (n > 0) {
      run.screen_log.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    // The end of the log; or the child is gone and its log read to the end (a process it left
    // behind may hold the pipe open, but nothing more of the run can come).
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || exited) break;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      exited = true;
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      killed = true;
      break;
    }
    pollfd wait{log_pipe[0], POLLIN, 0};
    ::poll(&wait, 1, 10);
  }
  // Its output ended: the child is given the rest of its time to end before its group is.
  while (!killed && !exited) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
        info.si_pid == child) {
      exited = true;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      killed = true;
    } else {
      ::poll(nullptr, 0, 10);
    }
  }
  ::close(log_pipe[0]);
  ::kill(-child, SIGKILL);  // the child if it ran too long, and anything the run left behind
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (killed) {
    ADD_FAILURE() << "the program ran past "
                  << std::chrono::duration_cast<std::chrono::seconds>(kHeadlessRunLimit).count()
                  << " s and was killed";
  } else if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the program was killed by signal " << WTERMSIG(status);
  } else {
    run.exit_code = WEXITSTATUS(status);
  }
  return run;
}

std::unique_ptr<design> recall_bytes(const std::string& bytes) {
  TempDir dir;
  write_file(dir / "r.dsn", bytes);
  std::unique_ptr<design> recalled;
  run_step("x x x x",
           [&] { recalled = load_design_file((dir / "r.dsn").string(), make_design_for_keyword); });
  return recalled;
}

namespace {

::testing::AssertionResult finite_list(const param_list& list, std::string_view what) {
  for (const auto& e : list.entries()) {
    if (const real_value* r = e->real(); r != nullptr && !std::isfinite(r->value))
      return ::testing::AssertionFailure() << e->name << " in " << what << " is " << r->value;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult all_values_finite(const design& d) {
  for (auto [list, what] : {std::pair<const param_list*, const char*>{d.input_list.get(), "inputs"},
                            {d.limit_list.get(), "limits"},
                            {d.component_values.get(), "components"},
                            {d.circuit_results.get(), "results"}}) {
    auto r = finite_list(*list, what);
    if (!r) return r;
  }
  for (std::size_t i = 0; i < d.component_values->size(); ++i)
    for (const auto& p : d.component_values->component_at(i).property_list)
      if (!std::isfinite(p.value))
        return ::testing::AssertionFailure()
               << p.name << " of " << d.component_values->component_at(i).name << " is " << p.value;
  return ::testing::AssertionSuccess();
}

std::string saved_bytes(const design& d) {
  record_writer out;
  d.save_design(out);
  return out.contents();
}

}  // namespace qx::test
