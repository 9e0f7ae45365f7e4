#pragma once

// How the alternatives of a design are ranked and told apart: what a reviewed set of parts
// weighs, and which of the design's findings it clears.

#include <string>
#include <vector>

#include "model/finding.hpp"
#include "model/part.hpp"

namespace qx::alternatives {

// What one reviewed set of parts weighs: fewest failures first, then fewest cautions, then the
// highest worst-case efficiency, then the fewest parts, then the fewest changes from the design.
struct rank_key {
  int fails = 0;
  int cautions = 0;
  // The lower efficiency of the review's two input extremes, as a fraction; the lowest possible
  // when the review could not estimate it.
  double worst_efficiency = 0;
  int parts = 0;
  int changes = 0;  // parts and answers other than the design's
};

// The review shows efficiency to a tenth of a per cent, and its loss estimate is no finer: two
// efficiencies that differ by less rank as equal, so that the part count decides between them.
inline constexpr double efficiency_resolution = 0.001;

bool ranks_before(const rank_key& a, const rank_key& b);

// The key of a review's findings and loss estimates with the design's part count.
rank_key rank_of(const findings& review_findings, const std::vector<double>& efficiencies,
                 int parts);

// How many parts a chosen part is: a bank of capacitors counts each ("2x ", "3x " before the
// part number of its first source), any other part one.
int part_count(const part& p);

// The codes of the design's findings (fails and cautions, notes too) that the other list no
// longer has, in the design's order, each once.
std::vector<std::string> cleared_codes(const findings& design, const findings& alternative);

}  // namespace qx::alternatives
