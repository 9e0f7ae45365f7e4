#pragma once

// The step-up converter's schematic, drawn from its model with the chosen parts: the same drawing
// for the dialogue's screen and printout and for pictures and reports made without it.

#include "schematic/canvas.hpp"
#include "topologies/boost/boost_model.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const boost::design& d);

}  // namespace qx
