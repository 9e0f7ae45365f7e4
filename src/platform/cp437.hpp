#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// The system's character set is code page 437: box lines, blocks and the glyphs below 32 that a
// PC text screen shows. Screens and dumps present it as Unicode.
char32_t cp437_to_unicode(std::uint8_t code);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

// The UTF-8 text of a string of code-page-437 bytes.
std::string cp437_to_utf8(std::string_view cp437);

// A UTF-8 text in code page 437, for the screen: ASCII as it is, every other character the code
// page has as its byte (µ, Ω, °, θ ...), "?" for one it lacks and for a byte that is no UTF-8.
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace qx
