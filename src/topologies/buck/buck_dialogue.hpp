#pragma once

#include "dialogue/converter_dialogue.hpp"
#include "topologies/buck/buck_model.hpp"

namespace qx {

extern template class converter_dialogue<buck::design>;
extern template class single_output_dialogue<buck::design>;

// A step-down converter on the QX4401 (QX3401 for the military range), as the dialogue carries
// it: the inductor questions over what every converter's dialogue does.
class buck_dialogue : public single_output_dialogue<buck::design> {
 public:
  using single_output_dialogue::single_output_dialogue;
  bool design_magnetics() override;
};

}  // namespace qx
