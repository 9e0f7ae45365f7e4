#pragma once

// Helpers of the robustness tests: real design files of each topology, written by the program
// from the key scripts the fuzz targets start from, and single dialogue steps run in-process on
// a scripted console whose screens are logged.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/design.hpp"
#include "platform/printer.hpp"
#include "platform/scripted_terminal.hpp"
#include "support/program_run.hpp"

namespace qx::test {

// A seed dialogue of tests/fuzz/seeds and the first design file it saves.
struct topology_case {
  std::string name;       // the key script's name: buck, boost, buckboost, flyback2 ...
  std::string keyword;    // the design file's first line
  std::string file_name;  // the file the script saves first
};
// How a test list names a case.
inline void PrintTo(const topology_case& c, std::ostream* out) {
  *out << c.name;
}
// The topologies this build has, each with a dialogue that saves a design.
std::vector<topology_case> topology_cases();
// The key script tests/fuzz/seeds/<name>.keys.
std::string seed_script(std::string_view name);
// Runs the seed dialogue in a fresh directory and answers the bytes of the file it saved first
// (empty, with a test failure, when it saved none).
std::string saved_design_file(const topology_case& c);

// One dialogue step on a console of its own: the keys wait, `step` runs; the screen at every key
// wait is logged. A key script that runs out or an exit ends the step.
struct step_run {
  bool ran_out = false;  // the step wanted more keys than it was given
  bool exited = false;   // an exit was confirmed or an internal inconsistency ended the run
  program_run log;       // screen_log filled; messages(log) lists the messages shown
  std::string last_screen;
};
step_run run_step(std::string_view keys, const std::function<void()>& step,
                  Printer* printer = nullptr);

// Runs the whole program headless in a child process whose files may grow to `file_size_limit`
// bytes at most (the file-size limit of the session), as if the file system filled up there. The
// screen log comes back through a pipe, which has no such limit; the printer is `printer`. With
// `unprivileged` a run as root drops to the user nobody first, so that file permissions stop it
// as they stop an engineer (`dir` must then be open to everyone). `while_running`, when given, is
// called every few milliseconds while the program runs (to read what it writes into a pipe). A
// run that takes longer than kHeadlessRunLimit is killed, with whatever it started, and fails.
program_run run_headless_limited(const std::filesystem::path& dir, std::string_view keys,
                                 std::size_t file_size_limit,
                                 const std::string& printer = "/dev/null",
                                 bool unprivileged = false,
                                 const std::function<void()>& while_running = {});
inline constexpr std::chrono::seconds kHeadlessRunLimit{60};
inline constexpr std::size_t no_file_size_limit = static_cast<std::size_t>(-1);

// The design in `bytes`, recalled in-process (null when the recall refused it with a message). A
// malformed file throws design_file_error.
std::unique_ptr<design> recall_bytes(const std::string& bytes);

// Every value in the design's lists is finite.
::testing::AssertionResult all_values_finite(const design& d);

// The bytes save_design writes.
std::string saved_bytes(const design& d);

}  // namespace qx::test
