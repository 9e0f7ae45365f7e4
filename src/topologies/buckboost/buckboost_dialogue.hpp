#pragma once

#include "dialogue/converter_dialogue.hpp"
#include "topologies/buckboost/buckboost_model.hpp"

namespace qx {

extern template class converter_dialogue<buckboost::design>;
extern template class single_output_dialogue<buckboost::design>;

// An inverting buck-boost converter on the QX4401 (QX3401 for the military range), as the
// dialogue carries it: its inductor chosen without a question, over what every converter's
// dialogue does.
class buckboost_dialogue : public single_output_dialogue<buckboost::design> {
 public:
  using single_output_dialogue::single_output_dialogue;
  bool design_magnetics() override;
};

}  // namespace qx
