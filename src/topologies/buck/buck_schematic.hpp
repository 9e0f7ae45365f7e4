#pragma once

// The step-down converter's schematic, drawn from its model with the chosen parts: the same drawing
// for the dialogue's screen and printout and for pictures and reports made without it.

#include "schematic/canvas.hpp"
#include "topologies/buck/buck_model.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const buck::design& d);

}  // namespace qx
