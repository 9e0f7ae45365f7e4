#include "topologies/buck/buck_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"

namespace qx::buck {

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(d, settled);
}

}  // namespace qx::buck
