#include "support/program_run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"
#include "support/report_check.hpp"

namespace qx::test {
namespace {

// How long past its alarm a child is given before it is killed from here, and how often a
// running child is looked at.
constexpr std::chrono::seconds kPastTheAlarm{5};
constexpr long long kChildPollMilliseconds = 50;

}  // namespace

std::string program_run::last_screen() const {
  auto pos = screen_log.rfind("=== end ");
  if (pos == std::string::npos) return {};
  return screen_log.substr(pos);
}

std::vector<std::string> program_run::screens() const {
  std::vector<std::string> result;
  std::size_t pos = 0;
  while ((pos = screen_log.find("=== ", pos)) != std::string::npos) {
    auto start = screen_log.find('\n', pos);
    if (start == std::string::npos) break;
    auto next = screen_log.find("\n=== ", start);
    std::size_t end = next == std::string::npos ? screen_log.size() : next + 1;
    result.push_back(screen_log.substr(pos, end - pos));
    pos = end;
  }
  return result;
}

namespace {

// A run that ended as the dialogue ends (not on a key script cut short) leaves its last design's
// lists on the screen: the report must show the same entries.
void check_report(const program_run& run) {
  nlohmann::json report = nlohmann::json::parse(run.report_text, nullptr, false);
  if (report.is_discarded()) {
    ADD_FAILURE() << "the report is not JSON:\n" << run.report_text;
    return;
  }
  if (run.exit_code != 0) return;
  auto comparison = compare_report_with_screen(last_list_screen(run.screens()), report);
  for (const auto& mismatch : comparison.mismatches)
    ADD_FAILURE() << "report and screen differ: " << mismatch;
}

}  // namespace

program_run run_headless(const std::filesystem::path& dir, std::string_view script,
                         std::vector<std::string> extra_args) {
  // The designs pick their parts from the shipped catalogues unless the test brought its own.
  bool has_catalogue = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".cmp") has_catalogue = true;
  if (!has_catalogue) {
    for (const auto& entry : std::filesystem::directory_iterator(source_dir() / "data"))
      if (entry.path().extension() == ".cmp")
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
  }
  TempDir scratch;
  auto keys_path = scratch / "keys.txt";
  auto log_path = scratch / "screen.log";
  auto printer_path = scratch / "printer.prn";
  auto stderr_path = scratch / "stderr.txt";
  write_file(keys_path, script);
  std::vector<std::string> args = {
      "qxdesign",           "-C",           dir.string(),      "--keys",
      keys_path.string(),   "--screen-log", log_path.string(), "--printer",
      printer_path.string()};
  // Every dialogue run also writes its report, which must agree with what the screens showed.
  auto report_path = scratch / "report.json";
  bool report_asked = false;
  for (const auto& a : extra_args)
    if (a == "--report") report_asked = true;
  if (!report_asked) {
    args.push_back("--report");
    args.push_back(report_path.string());
  }
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  auto cwd = std::filesystem::current_path();
  std::fflush(stderr);
  int saved_stderr = dup(fileno(stderr));
  std::FILE* err = std::fopen(stderr_path.c_str(), "wb");
  dup2(fileno(err), fileno(stderr));
  program_run run;
  run.exit_code = run_program(static_cast<int>(args.size()), argv.data());
  std::fflush(stderr);
  dup2(saved_stderr, fileno(stderr));
  close(saved_stderr);
  std::fclose(err);
  std::filesystem::current_path(cwd);
  run.screen_log = read_file(log_path);
  run.printer_bytes = read_file(printer_path);
  run.stderr_text = read_file(stderr_path);
  if (!report_asked && std::filesystem::exists(report_path)) {
    run.report_text = read_file(report_path);
    check_report(run);
  }
  return run;
}

command_run run_command(std::vector<std::string> args) {
  TempDir scratch;
  auto out_path = scratch / "stdout.txt";
  auto err_path = scratch / "stderr.txt";
  args.insert(args.begin(), "qxdesign");
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  auto cwd = std::filesystem::current_path();
  std::fflush(stdout);
  std::fflush(stderr);
  int saved_out = dup(fileno(stdout));
  int saved_err = dup(fileno(stderr));
  std::FILE* out = std::fopen(out_path.c_str(), "wb");
  std::FILE* err = std::fopen(err_path.c_str(), "wb");
  dup2(fileno(out), fileno(stdout));
  dup2(fileno(err), fileno(stderr));
  command_run run;
  run.exit_code = run_program(static_cast<int>(args.size()), argv.data());
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, fileno(stdout));
  dup2(saved_err, fileno(stderr));
  close(saved_out);
  close(saved_err);
  std::fclose(out);
  std::fclose(err);
  std::filesystem::current_path(cwd);
  run.stdout_text = read_file(out_path);
  run.stderr_text = read_file(err_path);
  return run;
}

command_run run_command_in_child(std::vector<std::string> args, const child_options& options) {
  args.insert(args.begin(), "qxdesign");
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int out_pipe[2];
  int err_pipe[2];
  command_run run;
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // A group of its own, so that whatever the run starts is ended with it.
    ::setpgid(0, 0);
    ::alarm(options.seconds);
    if (options.file_size_limit != static_cast<std::size_t>(-1)) {
      rlimit limit{options.file_size_limit, options.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::dup2(err_pipe[1], STDERR_FILENO);
    if (options.output.empty()) {
      ::dup2(out_pipe[1], STDOUT_FILENO);
    } else if (options.output == "-") {
      ::close(STDOUT_FILENO);
    } else {
      const int out = ::open(options.output.c_str(), O_WRONLY);
      ::dup2(out, STDOUT_FILENO);
      ::close(out);
    }
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      ::close(fd);
    const int code = run_program(static_cast<int>(args.size()), argv.data());
    std::cout.flush();
    std::fflush(nullptr);
    ::_exit(code);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (child < 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    ADD_FAILURE() << "the program could not be run";
    return run;
  }
  ::setpgid(child, child);  // the child's own call may come later
  // Both pipes are drained as the child writes, so that neither can fill and stop it. The run is
  // bounded here as well as by the child's alarm: a child that stops, or blocks or ignores the
  // alarm, or leaves a process behind that holds a pipe, is killed a little after its alarm
  // should have ended it. The child is reaped only after its group was ended, so that the
  // group's number is still its own.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds) + kPastTheAlarm;
  pollfd ends[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&run.stdout_text, &run.stderr_text};
  int open_ends = 2;
  bool exited = false;
  bool killed = false;
  char buffer[65536];
  while (open_ends > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      killed = true;
      break;
    }
    // Once the child is gone, what it wrote is in the pipes already: they are read to their end
    // or until they are empty, whoever else still holds them.
    const int wait_ms =
        exited ? 0
               : static_cast<int>(std::min<long long>(
                     kChildPollMilliseconds,
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() +
                         1));
    const int ready = ::poll(ends, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (exited) break;
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == child)
        exited = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(ends[i].fd);
        ends[i].fd = -1;
        --open_ends;
      }
    }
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
  for (pollfd& end : ends)
    if (end.fd >= 0) ::close(end.fd);
  ::kill(-child, SIGKILL);  // the child if it ran too long, and anything the run left behind
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (killed) {
    ADD_FAILURE() << "the program ran past its " << options.seconds
                  << " s and was killed (its alarm did not end it)";
  } else if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the program was ended by signal " << WTERMSIG(status)
                  << (WTERMSIG(status) == SIGALRM ? " (it waited too long)" : "");
  } else {
    run.exit_code = WEXITSTATUS(status);
  }
  return run;
}

}  // namespace qx::test
