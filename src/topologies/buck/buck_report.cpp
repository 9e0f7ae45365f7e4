#include "topologies/buck/buck_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"

namespace qx::buck {

review::built_design built_design_of(const design& d, const stability_outcome& loop) {
  // The conduction the loop model decided from the chosen inductor.
  review::built_design b = single_output_built_design(converter_kind::buck, d, d.lim.vripple,
                                                      output_option(d.req) == option_adj, loop);
  b.assumed_mode = d.loop.model.mode;
  b.controller.switch_drop = switch_drop;
  b.controller.amplifier_gain = d.lim.option_gain;
  return b;
}

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(converter_kind::buck, d, settled);
}

}  // namespace qx::buck
