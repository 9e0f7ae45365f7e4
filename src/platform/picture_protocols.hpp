#pragma once

#include <string>
#include <string_view>

#include "platform/framebuffer.hpp"

namespace qx {

// The escape sequences of the three pixel protocols for a one-colour picture, ink white on black
// paper as on a graphics adapter. Each draws the image with its top-left corner at the cursor and
// leaves the cursor where the protocol leaves it (below the image for sixel and iTerm, where it
// was for kitty).

// A sixel image: two colour registers, every pixel painted (paper too, so that a light terminal
// background does not show through), run-length coded, pixels square.
std::string sixel_image(const Framebuffer& image);

// The id under which the kitty terminal keeps the picture's image, so that it can be removed with
// its data.
inline constexpr int kitty_picture_id = 4401;

// A kitty image sent as PNG (f=100) in chunks, shown at the cursor shifted by the pixel offsets
// (each less than a cell), without moving the cursor and without replies.
std::string kitty_image(std::string_view png, int x_offset, int y_offset);
// Deletes the image and frees its data in the terminal (the capital I of the delete request).
std::string kitty_removal();

// An iTerm inline image of exactly width x height pixels from PNG data.
std::string iterm_image(std::string_view png, int width, int height);

// The data in standard base64 (RFC 4648, "=" padding, no line breaks), as kitty and iTerm take
// their pictures.
std::string base64(std::string_view data);

// A sequence wrapped for tmux to pass on to the terminal outside it (allow-passthrough).
std::string tmux_passthrough(std::string_view sequence);

// The picture as a 1-bit PNG (palette black, white); empty if it cannot be encoded.
std::string png_bytes(const Framebuffer& image);

}  // namespace qx
