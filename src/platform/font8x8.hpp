#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qx {

// The 8 x 8 character set of the PC graphics adapters (code page 437): 256 glyphs of 8 bytes,
// indexed by character code x 8, top row first, the most significant bit the leftmost pixel.
// The graphics screen and the schematic bitmap both write text with it.
extern const std::array<std::uint8_t, 2048> font_8x8;

inline std::span<const std::uint8_t, 8> glyph_8x8(unsigned char code) {
  return std::span<const std::uint8_t, 8>(font_8x8.data() + code * 8, 8);
}

}  // namespace qx
