#include "topologies/boost/boost_report.hpp"

#include "model/chip_constants.hpp"
#include "report/converter_adapter.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/boost/boost_run.hpp"

namespace qx::boost {

review::built_design built_design_of(const design& d, const stability_outcome& loop) {
  review::built_design b = single_output_built_design(d, d.req.vripple, loop);
  b.outputs[0].ilmin = d.req.ilmin;
  build_step_up_controller(b, switch_drop, d.chosen.rc, d.chosen.cc,
                           step_up_chip::compensation_ramp(slope_compensation), minimum_on_time);
  // The boost is designed for continuous conduction.
  b.assumed_mode = conduction_mode::continuous;
  return b;
}

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(d, settled);
}

std::optional<design> loop_design_at_other_input(const design& d) {
  design at = d;
  at.req.common.vinmax = d.req.common.vinmin;
  at.inductor.min_duty_cycle = d.inductor.duty_cycle;
  return at;
}

}  // namespace qx::boost
