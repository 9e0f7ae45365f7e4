#pragma once

#include <string>
#include <string_view>

#include "model/appfunction.hpp"

namespace qx {

// Runs the validity check on a value the user typed. A check that rejects has already told the
// user why, and the key that took the message away is read again next: the first key of the
// number typed anew. Values set by the program never pass through it.
bool run_check(appfunction check, double value);
// "af_true", "af_pos", ... An unknown check is an internal inconsistency that ends the program.
std::string af_to_name(appfunction check);
// The check of that exact name; any other text ends the program with a message (exit code 0).
appfunction name_to_af(std::string_view name);

}  // namespace qx
