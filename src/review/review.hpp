#pragma once

// The design review: what an engineer reads before building a design the rules have passed.
// The operating point with the parts as chosen, a loss estimate, and the findings.

#include <optional>
#include <string>
#include <vector>

#include "review/built_design.hpp"
#include "review/findings.hpp"
#include "review/losses.hpp"
#include "review/operating_point.hpp"

namespace qx::review {

struct design_review {
  // Why the design could not be reviewed (a part value that is not a positive number, ...);
  // empty when it was, and then the rest is filled.
  std::string obstacle;
  operating_point point;
  loss_review losses;
  // The thermal check the junction was judged by, and the loop the review judged.
  std::optional<thermal_check> thermal;
  judged_loop loop;
  // What each part no catalogue record fully specifies must be bought or wound to.
  std::vector<part_specification> specifications;
  qx::findings findings;
};

design_review review_design(const built_design& d);

}  // namespace qx::review
