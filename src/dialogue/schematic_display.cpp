#include "dialogue/schematic_display.hpp"

#include <string>

#include "console/console.hpp"

namespace qx {

std::unique_ptr<Graphics> start_schematic_graphics(schematic_bitmap& bitmap) {
  graphics_start start = start_graphics(terminal());
  if (!start.graphics) {
    set_colours(colours().input);
    clear_screen();
    restore_text_mode();
    show_message("Graphics error: " + graphics_error_message(start.error_code));
    return nullptr;
  }
  bitmap.clear();
  return std::move(start.graphics);
}

bool display_schematic(schematic_bitmap& bitmap,
                       const std::function<void(schematic_canvas&)>& draw) {
  std::unique_ptr<Graphics> graphics = start_schematic_graphics(bitmap);
  if (!graphics) return false;
  schematic_canvas canvas(graphics.get(), bitmap);
  draw(canvas);
  graphics->wait_for_key();
  graphics->back_to_text();
  if (!graphics->picture_error().empty())
    show_message("Unable to write the schematic picture " + graphics->picture_error());
  return true;
}

void draw_schematic_offscreen(schematic_bitmap& bitmap,
                              const std::function<void(schematic_canvas&)>& draw) {
  bitmap.clear();
  schematic_canvas canvas(nullptr, bitmap);
  draw(canvas);
}

}  // namespace qx
