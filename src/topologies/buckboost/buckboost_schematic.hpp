#pragma once

// The inverting buck-boost converter's schematic, drawn from its model with the chosen parts: the
// same drawing for the dialogue's screen and printout and for pictures and reports made without it.

#include "schematic/canvas.hpp"
#include "topologies/buckboost/buckboost_model.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const buckboost::design& d);

}  // namespace qx
