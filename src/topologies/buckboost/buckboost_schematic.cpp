#include "topologies/buckboost/buckboost_schematic.hpp"

#include "schematic/layouts.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const buckboost::design& d) {
  draw_step_down_schematic(canvas, d, buckboost_schematic);
}

}  // namespace qx
