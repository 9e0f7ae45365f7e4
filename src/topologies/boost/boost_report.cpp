#include "topologies/boost/boost_report.hpp"

#include "model/chip_constants.hpp"
#include "report/converter_adapter.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/boost/boost_run.hpp"

namespace qx::boost {

review::built_design built_design_of(const design& d, const stability_outcome& loop) {
  review::built_design b = single_output_built_design(converter_kind::boost, d, d.req.vripple,
                                                      output_option(d.req) == option_adj, loop);
  b.outputs[0].ilmin = d.req.ilmin;
  b.other_parts = {{"Cc", d.chosen.cc.origin, d.chosen.cc.value},
                   {"Rc", d.chosen.rc.origin, d.chosen.rc.value}};
  // The boost is designed for continuous conduction.
  b.assumed_mode = conduction_mode::continuous;
  b.controller.switch_drop = switch_drop;
  b.controller.compensation_resistor = d.chosen.rc.value;
  b.controller.compensation_capacitor = d.chosen.cc.value;
  b.controller.slope_compensation = step_up_chip::compensation_ramp(slope_compensation);
  b.controller.minimum_on_time = minimum_on_time;
  return b;
}

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(converter_kind::boost, d, settled);
}

}  // namespace qx::boost
