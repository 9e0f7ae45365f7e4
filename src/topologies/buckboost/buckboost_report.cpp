#include "topologies/buckboost/buckboost_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"

namespace qx::buckboost {

review::built_design built_design_of(const design& d, const stability_outcome& loop) {
  // The conduction the loop model decided from the chosen inductor.
  review::built_design b = single_output_built_design(converter_kind::buckboost, d, d.lim.vripple,
                                                      output_option(d.req) == option_adj, loop);
  b.assumed_mode = d.loop.model.mode;
  b.controller.switch_drop = switch_drop;
  b.controller.amplifier_gain = d.lim.option_gain;
  return b;
}

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(converter_kind::buckboost, d, settled);
}

}  // namespace qx::buckboost
