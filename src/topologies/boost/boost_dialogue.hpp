#pragma once

#include "dialogue/converter_dialogue.hpp"
#include "topologies/boost/boost_model.hpp"

namespace qx {

extern template class converter_dialogue<boost::design>;
extern template class single_output_dialogue<boost::design>;

// A step-up converter on the QX4402 (QX3402 for the military range), as the dialogue carries
// it: the inductor questions and the notes on the operating mode, over what every converter's
// dialogue does.
class boost_dialogue : public single_output_dialogue<boost::design> {
 public:
  using single_output_dialogue::single_output_dialogue;
  bool design_magnetics() override;
  bool check_operating_mode() override;

 protected:
  void complete_inputs() override;
};

}  // namespace qx
