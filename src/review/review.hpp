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

// How much of the review is made: all of it for a report, or what ranks one set of parts against
// another (the operating point, the findings, the losses at the full-load corners) for a search
// over thousands of sets, without the efficiency over load and the specifications a report
// prints.
enum class review_extent { whole, ranking };

design_review review_design(const built_design& d, review_extent extent = review_extent::whole);

}  // namespace qx::review
