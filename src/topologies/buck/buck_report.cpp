#include "topologies/buck/buck_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buck/buck_equations.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"

namespace qx::buck {

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(d, settled);
}

std::optional<design> loop_design_at_other_input(const design& d) {
  design at = d;
  const double vin = d.req.common.vinmin;
  at.req.common.vinmax = vin;
  at.inductor.duty_cycle = duty_cycle(vin, d.req.vout, diode_drop(d.req));
  return at;
}

}  // namespace qx::buck
