#pragma once

#include <string>

namespace qx {

// Chooses the colour scheme from the text mode, or ends the program on a 40-column display.
void display_check();
void show_title_screens();
void show_topology_help();
// The readme.doc pager.
void show_readme();

// The 40 × 32 dot picture of the first title screen as its 16 text rows of 40 characters
// (code page 437 blocks).
std::string title_picture_row(int text_row);

}  // namespace qx
