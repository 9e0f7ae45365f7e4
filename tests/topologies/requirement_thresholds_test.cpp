// The one test of every converter's requirement thresholds; each converter's rules test
// instantiates it with its own rows.

#include "topologies/requirement_thresholds.hpp"

namespace qx::test {
namespace {

TEST_P(RequirementThresholds, RequirementChecksOnBothSidesOfEveryThreshold) {
  const requirement_threshold_case& c = GetParam();
  std::vector<std::string> found;
  for (const auto& f : c.check())
    found.push_back(f.code);
  EXPECT_EQ(found, c.expected) << c.figures;
}

}  // namespace
}  // namespace qx::test
