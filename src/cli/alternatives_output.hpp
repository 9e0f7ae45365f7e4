#pragma once

// The alternatives of a finished design as the commands write them: the search over the
// catalogues and the answers the design was not given, the best of the ranked sets each with its
// own full design, and what a part would need where nothing clears a finding.

#include <cstddef>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "cli/design_outcome.hpp"
#include "converters/registry.hpp"
#include "report/json_writer.hpp"

namespace qx::cli {

// One alternative made into a design of its own, with its report.
struct alternative_design {
  alternatives::alternative chosen;
  design_outcome outcome;
  design_report report;
  bool before_design = false;  // it ranks before the design as it is
};

struct found_alternatives {
  alternatives::search_result result;    // every set reviewed, ranked (their designs not made)
  std::vector<alternative_design> best;  // the first `count` of them, made into designs
};

// The search for a finished design, with the first `count` alternatives made into designs.
found_alternatives alternatives_of(const design_outcome& outcome, const catalogue_files& files,
                                   std::size_t count);

// The best `count` sets of catalogue parts for the design as it is answered (no other answers)
// that rank before it, best first, of about `most_sets` reviewed.
std::vector<alternatives::alternative> better_part_sets(const design_outcome& outcome,
                                                        const catalogue_files& files,
                                                        std::size_t count, std::size_t most_sets);
// The member "part_alternatives" of a sweep's alternative: each set's "rank", the "parts" it
// takes in (as the design's "parts" list writes them, with the descriptions of the design's
// own), "clears", "fails", "cautions", "worst_efficiency", "part_count" and "summary".
void write_part_alternatives(json_writer& out, const std::vector<alternatives::alternative>& sets,
                             const design_report& design);

// The member "alternatives" of a design's JSON: how the design itself ranks, how many sets were
// reviewed and whether all were, the best alternatives in rank order (each: "rank",
// "before_design", "choices", "parts" taken in, "clears", "fails", "cautions",
// "worst_efficiency", "part_count", "summary" and its "design"), and the "remedies".
void write_alternatives(json_writer& out, const found_alternatives& found);

}  // namespace qx::cli
