#include "topologies/buckboost/buckboost_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"

namespace qx::buckboost {

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(d, settled);
}

std::optional<design> loop_design_at_other_input(const design& d) {
  design at = d;
  const double vin = d.req.common.vinmax;
  at.req.common.vinmin = vin;
  at.inductor.duty_cycle = d.inductor.mode == conduction_mode::continuous
                               ? duty_cycle(vin, d.req.vout, diode_drop(d.req))
                               : discontinuous_duty_cycle(vin, d.req.vout, d.req.ilmax,
                                                          diode_drop(d.req), d.inductor.inductance);
  return at;
}

}  // namespace qx::buckboost
