#pragma once

// The inductor questions of the converters whose inductor the engineer may choose (the buck and
// the boost): "Use standard inductor?", then the inductance or the ripple current, each asked
// until it is a number above zero.

#include <string_view>

#include "rules/design_steps.hpp"

namespace qx {

// `ripple_prompt` is the converter's own prompt for the ripple current.
inductor_answer ask_inductor(std::string_view ripple_prompt);

}  // namespace qx
