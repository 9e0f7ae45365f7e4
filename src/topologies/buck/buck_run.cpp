#include "topologies/buck/buck_run.hpp"

#include "topologies/buck/buck_rules.hpp"

namespace qx::buck {

bool settle_magnetics(design& d, const answers& a, const catalogue_files&, design_run& run) {
  d.inductor = design_inductor(d.req, a.inductor);
  return switch_current_holds(d, run);
}

run_result run_design(const requirements& r, const answers& a, const catalogue_files& files) {
  return run_steps<design>(r, a, files);
}

}  // namespace qx::buck
