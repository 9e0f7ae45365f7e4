#pragma once

#include "dialogue/converter_dialogue.hpp"
#include "topologies/flyback/flyback_model.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx {

extern template class converter_dialogue<flyback::design>;

// A flyback converter on the QX4402 (QX3402 for the military range) with one to three outputs
// through a transformer, as the dialogue carries it: the transformer questions and the notes on
// the operating mode, over what every converter's dialogue does.
class flyback_dialogue : public converter_dialogue<flyback::design> {
 public:
  // `outputs` is 1, 2 or 3; anything else is a programming error (std::out_of_range).
  explicit flyback_dialogue(int outputs);

  bool design_magnetics() override;
  bool check_switch_current() override;
  bool check_operating_mode() override;

 protected:
  void complete_inputs() override;

 private:
  bool show_check(const flyback::transformer_check& check);
};

// The per-output entry and message names: the base name and the output number (Vout2, Cout3).
using flyback::output_name;

}  // namespace qx
