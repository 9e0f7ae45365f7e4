#pragma once

#include <memory>
#include <string_view>

#include "dialogue/design.hpp"
#include "model/converter.hpp"

namespace qx {

// The dialogue of a converter with that many outputs (a converter of one output takes any
// count); null for a count the converter cannot have.
std::unique_ptr<design> make_dialogue(converter_kind kind, long outputs);
// The converter chosen at the topology question (1 boost, 2 flyback, 3 buck, 4 buck-boost); null
// for a key that names none.
std::unique_ptr<design> make_design(char topology, int outputs);
// The design a design file's keyword line names.
std::unique_ptr<design> make_design_for_keyword(std::string_view keyword, long outputs);

}  // namespace qx
