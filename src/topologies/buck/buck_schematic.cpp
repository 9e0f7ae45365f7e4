#include "topologies/buck/buck_schematic.hpp"

#include "schematic/layouts.hpp"
#include "topologies/buck/buck_rules.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const buck::design& d) {
  draw_step_down_schematic(canvas, d, buck_schematic);
}

}  // namespace qx
