#include "review/review.hpp"

namespace qx::review {

design_review review_design(const built_design& d) {
  design_review r;
  r.obstacle = review_obstacle(d);
  if (!r.obstacle.empty()) return r;
  r.point = compute_operating_point(d);
  r.losses = estimate_losses(d, r.point);
  r.thermal = d.thermal;
  r.loop = loop_to_judge(d);
  r.specifications = part_specifications(d, r.point);
  r.findings = review_findings(d, r.point);
  return r;
}

}  // namespace qx::review
