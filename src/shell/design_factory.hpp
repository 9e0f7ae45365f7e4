#pragma once

#include <memory>
#include <string_view>

#include "dialogue/design.hpp"

namespace qx {

// The converter types by their choice at the topology question (1 boost, 2 flyback, 3 buck,
// 4 buck-boost); null for a type this build does not have.
std::unique_ptr<design> make_design(char topology, int outputs);
// The design a design file's keyword line names.
std::unique_ptr<design> make_design_for_keyword(std::string_view keyword, long outputs);

}  // namespace qx
