#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_files.hpp"

namespace qx::test {

// Runs the whole program in this process, headless: `script` is the key script; the screen log
// and the printer output are returned. The working directory is `dir` (as with -C); the shipped
// catalogues are copied into it when it has none.
struct program_run {
  int exit_code = -1;
  std::string screen_log;
  std::string printer_bytes;
  std::string stderr_text;
  // The JSON report of the run (written unless the test asked for its own --report).
  std::string report_text;
  // The last screen of the log, from its "=== end N" line.
  std::string last_screen() const;
  // Every screen shown at a key wait, in order.
  std::vector<std::string> screens() const;
};
program_run run_headless(const std::filesystem::path& dir, std::string_view script,
                         std::vector<std::string> extra_args = {});

// Runs the program in this process with these arguments (no terminal is opened for options that
// need none, such as --check-catalogues or --help); stdout and stderr are captured.
struct command_run {
  int exit_code = -1;
  std::string stdout_text;
  std::string stderr_text;
};
command_run run_command(std::vector<std::string> args);

// Runs the program with these arguments in a child process, as if started from a shell: with
// standard output to `output` (a pipe whose text comes back in stdout_text when empty, closed
// when "-"), standard error through a pipe, the session's file-size limit at `file_size_limit`
// bytes (as if the disk filled up there: the program's writes then fail) and an alarm that ends a
// run that waits for more than `seconds`. A run ended by a signal fails the test; one that the
// alarm does not end (stopped, or its alarm blocked) is killed with whatever it started a few
// seconds later, and fails too.
struct child_options {
  std::string output;
  std::size_t file_size_limit = static_cast<std::size_t>(-1);
  unsigned seconds = 30;
};
command_run run_command_in_child(std::vector<std::string> args, const child_options& options = {});

}  // namespace qx::test
