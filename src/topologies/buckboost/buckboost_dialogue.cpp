#include "topologies/buckboost/buckboost_dialogue.hpp"

#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_report.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"
#include "topologies/buckboost/buckboost_schematic.hpp"

namespace qx {

template class converter_dialogue<buckboost::design>;
template class single_output_dialogue<buckboost::design>;

bool buckboost_dialogue::design_magnetics() {
  model.inductor = buckboost::design_inductor(model.req);
  show_limit_column(limit_stage::inductor);
  return true;
}

}  // namespace qx
