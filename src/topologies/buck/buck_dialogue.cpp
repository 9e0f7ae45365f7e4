#include "topologies/buck/buck_dialogue.hpp"

#include "dialogue/inductor_questions.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_report.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"
#include "topologies/buck/buck_schematic.hpp"

namespace qx {

template class converter_dialogue<buck::design>;
template class single_output_dialogue<buck::design>;

bool buck_dialogue::design_magnetics() {
  model.inductor =
      buck::design_inductor(model.req, ask_inductor("input ripple current in Amps..."));
  show_limit_column(limit_stage::inductor);
  return true;
}

}  // namespace qx
