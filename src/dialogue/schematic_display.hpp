#pragma once

#include <functional>
#include <memory>

#include "platform/graphics.hpp"
#include "schematic/canvas.hpp"

namespace qx {

// Enters graphics for a schematic and clears `bitmap` for it. When graphics cannot start, the
// text screen is cleared, "Graphics error: " and the reason are shown as a message, the bitmap
// is left as it was and null is returned.
std::unique_ptr<Graphics> start_schematic_graphics(schematic_bitmap& bitmap);

// The frame of every schematic display: start graphics (false when it cannot start), clear
// `bitmap`, draw, show the picture (and write its PNG when asked to), wait for one key read
// directly from the keyboard, and go back to the text screen, which the caller redraws.
bool display_schematic(schematic_bitmap& bitmap,
                       const std::function<void(schematic_canvas&)>& draw);

// Draws into a cleared bitmap without showing anything (to print a schematic that was not
// displayed).
void draw_schematic_offscreen(schematic_bitmap& bitmap,
                              const std::function<void(schematic_canvas&)>& draw);

}  // namespace qx
