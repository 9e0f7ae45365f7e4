#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/console_fixture.hpp"
#include "support/program_run.hpp"

namespace qx::test {

// Keys that get past the two title screens.
inline constexpr std::string_view past_titles = "x x\n";

// Row y (1-based) of a screen as screens() returns it (its first line is the "===" header),
// trailing blanks removed.
std::string screen_row(const std::string& screen, int y);
// Rows from..to of a screen, cut to the columns [first, last] (1-based, inclusive) and trimmed.
std::vector<std::string> screen_column(const std::string& screen, int first_row, int last_row,
                                       int first_column, int last_column);
// The messages shown (row 1 before "...  Press any key to continue"), in order.
std::vector<std::string> messages(const program_run& run);
// Every prompt or message seen on row 1 at a key wait and at the end, in order (consecutive
// repeats once).
std::vector<std::string> row1_texts(const program_run& run);
// The first screen whose row 1 starts with `prefix`, after `from` screens; empty when none.
std::string screen_at_prompt(const program_run& run, std::string_view prefix, std::size_t from = 0);
// The last such screen.
std::string last_screen_at_prompt(const program_run& run, std::string_view prefix);
// How often a prompt starting with `prefix` was put up (a prompt waiting for several keys
// counts once).
int prompt_count(const program_run& run, std::string_view prefix);

// Keys that type each value and Enter, then End: the whole of an input column.
std::string column_keys(const std::vector<std::string>& values);

// The full log and stderr, for failure messages.
std::string describe(const program_run& run);

}  // namespace qx::test
