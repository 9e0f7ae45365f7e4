#pragma once

#include <string>
#include <string_view>

namespace qx {

// The validity check of a value the user types. A check that rejects has already told the user
// why. Values set by the program never pass through it.
enum class appfunction { af_true, af_pos, af_ge_zero, af_neg, af_false };

bool run_check(appfunction check, double value);
// "af_true", "af_pos", ... An unknown check is an internal inconsistency that ends the program.
std::string af_to_name(appfunction check);
// The check of that exact name; any other text ends the program with a message (exit code 0).
appfunction name_to_af(std::string_view name);

}  // namespace qx
