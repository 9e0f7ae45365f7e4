#pragma once

// What the tests of the designs made without the dialogue share: a table of requirements and
// answers per converter, written both as the command's --set options and as the dialogue's key
// script that gives the same inputs and answers.

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.hpp"

namespace qx::test {

struct cli_case {
  std::string name;
  std::string converter;  // buck, boost, buckboost, flyback
  int outputs = 1;        // a flyback's
  // The input column in its order, as typed; an empty text leaves the entry as it is.
  std::vector<std::pair<std::string, std::string>> inputs;
  // The answers by name (inductor, L, I, transformer, Lp, N1, package, heatsink).
  std::vector<std::pair<std::string, std::string>> answers;
  // The flyback catalogue of the tests, which has a standard transformer for +-12 V.
  bool flyback_fixture_catalogue = false;
  // The catalogue offers the standard transformer for these requirements.
  bool standard_offered = false;
};

// Tests name a case by its name.
void PrintTo(const cli_case& c, std::ostream* out);

// The --set options of the case.
std::vector<std::string> set_options(const cli_case& c);
// The value of an answer, or an empty text.
std::string answer(const cli_case& c, const std::string& name);

// The dialogue's keys for the case, from the title screens to the end of the program: the
// design, the answers, "Modify the input parameters?" answered no when `asks_modify`, the save
// to `save_as` (none when empty), the schematic shown, the part list printed.
std::string dialogue_keys(const cli_case& c, bool asks_modify, const std::string& save_as);

// A working directory with the case's catalogues.
void prepare_directory(const cli_case& c, const std::filesystem::path& dir);

// Runs the command in `dir` (with -C).
command_run run_in(const std::filesystem::path& dir, std::vector<std::string> args);

}  // namespace qx::test
