#include "review/review.hpp"

namespace qx::review {

design_review review_design(const built_design& d, review_extent extent) {
  design_review r;
  r.obstacle = review_obstacle(d);
  if (!r.obstacle.empty()) return r;
  r.point = compute_operating_point(d);
  const bool whole = extent == review_extent::whole;
  r.losses =
      estimate_losses(d, r.point, whole ? loss_extent::corners_and_curves : loss_extent::corners);
  r.thermal = d.thermal;
  r.loop = loop_to_judge(d);
  if (whole) r.specifications = part_specifications(d, r.point);
  r.findings = review_findings(d, r.point);
  return r;
}

}  // namespace qx::review
