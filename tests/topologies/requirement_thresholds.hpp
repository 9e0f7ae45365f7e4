#pragma once

// Each converter's requirement checks on both sides of every threshold, as one table: a
// converter's rows instantiate the one test, named after the converter. A value on its boundary
// passes, the one beyond it fails with its code, in the order of the checks.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/finding.hpp"

namespace qx::test {

// One requirement set, the codes its checks give in order, and its figures named when it fails.
struct requirement_threshold_case {
  std::function<findings()> check;
  std::vector<std::string> expected;
  std::string figures;
};

inline void PrintTo(const requirement_threshold_case& c, std::ostream* os) {
  *os << c.figures;
}

// A converter's row: its own requirements and the codes expected of them.
template <class Requirements>
struct requirement_threshold_row {
  Requirements r;
  std::vector<std::string> expected;
};

// The rows as cases of the one test: `check` is the converter's checks of one requirement set,
// `figures` writes the set's inputs and outputs as the failure names them.
template <class Requirements, class Check, class Figures>
std::vector<requirement_threshold_case> requirement_threshold_cases(
    const std::vector<requirement_threshold_row<Requirements>>& rows, Check check,
    Figures figures) {
  std::vector<requirement_threshold_case> cases;
  for (const auto& row : rows) {
    std::ostringstream written;
    figures(written, row.r);
    cases.push_back({[check, r = row.r] { return check(r); }, row.expected, written.str()});
  }
  return cases;
}

class RequirementThresholds : public ::testing::TestWithParam<requirement_threshold_case> {};

}  // namespace qx::test
