#pragma once

// Designs over every combination of lists and ranges of requirements and answers, one JSON line
// per combination; with alternatives, each combination designed with every choice the dialogue
// offers and the designs ranked.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "alternatives/ranking.hpp"
#include "catalogue/catalogue.hpp"
#include "cli/design_outcome.hpp"
#include "cli/requests.hpp"

namespace qx::cli {

// The values of one name over a sweep: a comma-separated list whose items are values or ranges
// FROM:TO:STEP ("3.3,5,12", "0.2:1.2:0.2", "1u:10u:1u,22u", "S,F"). A range runs from FROM by
// STEP as far as TO (within a millionth of a step), each value rounded to 12 significant digits,
// so that 0.2:1.2:0.2 gives 0.6 and not 0.6000000000000001; at most a million values.
std::vector<given_value> sweep_values(std::string_view name, std::string_view text);

struct sweep_axis {
  std::string name;
  std::vector<given_value> values;
};

// The designs a sweep makes unless it is allowed more (--max-designs): at some thousands of
// designs a second, a sweep of this size takes minutes; one far larger is most likely a range
// with a step too small for what was meant.
inline constexpr std::size_t default_most_sweep_designs = 1'000'000;

// How large a sweep is: its combinations, and the designs made of them (with alternatives, each
// combination is designed once for every choice left open).
struct sweep_size {
  std::size_t combinations = 0;
  std::size_t designs = 0;
};

struct sweep_options {
  bool alternatives = false;  // design each combination with every choice left open
  bool best = false;          // of the alternatives, keep the first in rank
  std::size_t most_designs = default_most_sweep_designs;
  // Told the size of the sweep once it is checked, before the first design is made.
  std::function<void(const sweep_size&)> on_size;
  // The threads that make the designs; the lines are the same, in the same order, for any.
  std::size_t jobs = 1;
  // Asked between lines: when it answers true the sweep stops, its lines written so far whole.
  std::function<bool()> stop_requested;
};

struct sweep_summary {
  std::size_t combinations = 0;
  std::size_t designed = 0;    // combinations with a finished design (with alternatives: any)
  bool output_failed = false;  // `out` could not take a line: the sweep stopped there
  bool stopped = false;        // stop_requested ended the sweep before its last line
};

// Every combination of the axes, the last varying fastest, checked as a whole before the first
// design (a usage_error names the first combination refused, or says that the sweep would make
// more than `most_designs` designs); then one JSON line per combination to `out`, until `out`
// fails, made on `options.jobs` threads (each combination wholly on one) and written in order:
//   {"combination": N, "set": {name: value, ...}, "designed": bool, "design": {...}}
// and with alternatives, "alternatives": [{"rank", "choices", "designed", "design",
// "part_alternatives"}, ...] ranked as rank_key says; "part_alternatives" are the best sets of
// other catalogue parts for that design when it has findings (at most
// part_alternatives_per_design, each ranking before it). With `best` only the first, as
// {"combination", "set", "alternatives_considered", "rank", "choices", "designed", "design",
// "part_alternatives"}.
sweep_summary run_sweep(converter_kind c, const std::vector<sweep_axis>& axes,
                        const sweep_options& options, const catalogue_files& files,
                        std::ostream& out);

// The sets of other parts a sweep's alternative lists, as the review screen lists them, and the
// sets its search reviews at most: a sweep makes many designs, and the best sets are found
// within far fewer than a single design's search allows.
inline constexpr std::size_t part_alternatives_per_design = 5;
inline constexpr std::size_t sweep_part_sets_per_design = 200;

// How an alternative ranks: a finished design before one stopped by a broken rule, then as
// alternatives rank (fewest failures, then fewest cautions, then the highest worst-case
// efficiency, then the fewest parts), counting the findings of the requirements, the review and
// a simulation.
struct rank_key {
  bool designed = false;
  alternatives::rank_key review;
};
rank_key rank_of(const design_outcome& outcome, const design_report* report);
bool ranks_before(const rank_key& a, const rank_key& b);

}  // namespace qx::cli
