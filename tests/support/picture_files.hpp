#pragma once

#include <string>

#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"

namespace qx::test {

// A picture written as a file is the screen's picture without the request to press a key: the
// same pixels above the screen's bottom text line, and that line blank where the screen has the
// request. `screen` is the picture as the graphics screen draws it.
void expect_screen_picture_without_key_prompt(const ink_picture& file, const Framebuffer& screen,
                                              const std::string& what);

// The same, for the PNG file at `path`.
void expect_png_without_key_prompt(const std::string& path, const Framebuffer& screen);

// For a picture whose screen form the test cannot draw (a simulation's waveforms): the PNG at
// `path` has a picture above the bottom text line and nothing on it.
void expect_png_bottom_line_blank(const std::string& path);

}  // namespace qx::test
