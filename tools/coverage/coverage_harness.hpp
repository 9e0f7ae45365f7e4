#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "design/design.hpp"

namespace qx::coverage {

// One requirement of a grid: the input values by entry name, the diode (or other choice) letters,
// and the keys that answer the questions of the inductor or transformer step and of the
// operating-mode notes, as a key script.
struct requirement {
  std::string label;
  std::vector<std::pair<std::string, double>> inputs;
  std::vector<std::pair<std::string, char>> choices;
  std::string magnetics_keys;
  std::string operating_mode_keys;
};

enum class outcome { refused, designed, unanswered_question };

struct case_result {
  outcome result = outcome::refused;
  // The parts that fell back to their limit values, with the catalogue that had none.
  std::vector<catalogue_fallback> fallbacks;
  // The question nobody answered (outcome::unanswered_question).
  std::string question;
};

// Runs the requirement through a fresh design as the input cycle would, without a person:
// messages are dismissed, questions answered from the requirement's keys; then the components
// are selected. A requirement the design refuses (input checks, switch current, the user's
// answer to a note) is `refused`.
case_result run_requirement(const std::function<std::unique_ptr<design>()>& make,
                            const requirement& r);

// Runs the grid and prints every fallback and a summary; the exit code of the tool: 0 when every
// accepted requirement got real parts throughout, 1 otherwise.
int run_grid(const std::string& topology, const std::function<std::unique_ptr<design>()>& make,
             const std::vector<requirement>& grid);

}  // namespace qx::coverage
