#pragma once

// The alternatives as the review screen and the printed report put them: the best few that rank
// before the design, each with what it takes and clears, and what a part would need where
// nothing clears a finding.

#include <cstddef>
#include <string>
#include <vector>

#include "alternatives/part_search.hpp"

namespace qx::alternatives {

// The review lists this many.
inline constexpr std::size_t alternatives_shown = 5;

// The ranks (0 the best) of the alternatives the review lists: the first `most` of those that
// rank before the design as it is.
std::vector<std::size_t> shown_alternatives(const search_result& r,
                                            std::size_t most = alternatives_shown);

// The text of the alternatives page, each line at most `width` characters: a heading, how the
// design ranks, each alternative shown numbered from 1 with its account, and the remedies.
std::vector<std::string> alternatives_lines(const search_result& r,
                                            const std::vector<std::size_t>& shown,
                                            std::size_t width = 79);

// `text` broken at blanks into lines of at most `width` characters, the lines after the first
// indented by `indent` blanks; a word longer than a line stands on a line of its own.
std::vector<std::string> wrapped(const std::string& text, std::size_t width, std::size_t indent);

}  // namespace qx::alternatives
