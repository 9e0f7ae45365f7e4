#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/png_image.hpp"
#include "schematic/canvas.hpp"

namespace qx::test {

// The set pixels of a bitmap, row by row.
std::vector<std::pair<int, int>> set_pixels(const schematic_bitmap& bitmap);
int count_pixels(const schematic_bitmap& bitmap);
// The rectangle as text, '#' for a set pixel (for failure reports).
std::string picture_text(const schematic_bitmap& bitmap, int x1, int y1, int x2, int y2);

ink_picture bitmap_picture(const schematic_bitmap& bitmap);

// Compares the bitmap with the reviewed golden PNG tests/schematic/golden/NAME.png (black ink on
// white). With QX_UPDATE_GOLDEN=1 in the environment the golden file is written instead.
// Returns an empty text when they agree, else what differs (and writes the drawing beside the
// temporary directory as qx-NAME.actual.png for a look).
std::string compare_with_golden(const schematic_bitmap& bitmap, const std::string& name);

}  // namespace qx::test
