#pragma once

#include <functional>

#include "report/part_list.hpp"
#include "schematic/canvas.hpp"

namespace qx {

// The schematic printout with its prompt line: "Printing schematic.  Press ESC to cancel...",
// the bit image, then the prompt line cleared.
void print_schematic(const schematic_bitmap& bitmap);
// The same, where a printer that renders pages gets the schematic upright, drawn by `draw` as
// the report's page draws it; the bit image, from `bitmap` (made only when it is wanted), goes
// to a printer of the byte stream.
void print_schematic(const std::function<const schematic_bitmap&()>& bitmap,
                     const std::function<void(schematic_canvas&)>& draw);

// The bitmap as Epson single-density bit image, turned a quarter clockwise: 80 bands of 8 dots,
// each one byte column of the bitmap from the bottom row up, at 8/72-inch line spacing, which is
// set to 1/6 inch again at the end. ESC between bands cancels the rest. A printer that cannot be
// written to stops the printout with a message; the result is then false.
bool print_schematic_bitmap(const schematic_bitmap& bitmap);

// The part list: its title line and an empty line, then with its prompt line ("Printing part
// list.  Press ESC to cancel...") "Circuit Parameters" with the inputs and the circuit results,
// "Component List" with every component, then the parts without a value (U1, a flyback's T1).
// ESC between the entries of the inputs, the results or the components skips the rest of them.
// A printer that cannot be written to stops the printout with a message; the result is then
// false.
bool print_part_list(const part_list& list);

}  // namespace qx
