#include "topologies/buckboost/buckboost_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"

namespace qx::buckboost {

design_report report_of(const design& d, const stability_outcome* settled) {
  return converter_report(d, settled);
}

}  // namespace qx::buckboost
