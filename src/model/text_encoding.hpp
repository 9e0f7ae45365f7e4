#pragma once

// Texts that come from files and the command line are taken as UTF-8; a byte that does not belong
// to a valid UTF-8 character (a catalogue saved in an old code page, a file cut in the middle of
// a character) must never reach a reader of the program's output as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

// The length of the well-formed UTF-8 character at the start of `text` (not empty), or 0 when
// none starts there; `valid` is then how many of its bytes make the longest start of a
// well-formed character, which one replacement character stands for (at least the first).
std::size_t utf8_character_length(std::string_view text, std::size_t& valid);

// True when the bytes are UTF-8 as a whole: no stray continuation byte, no character cut short,
// no overlong form, no surrogate, nothing beyond U+10FFFF.
bool is_utf8(std::string_view text);

// The text with every byte that does not belong to a valid UTF-8 character replaced by the
// replacement character U+FFFD.
std::string with_replacement_characters(std::string_view text);

// A text echoed into a message: its first `most` characters, "..." after them when it is
// longer, bytes that are not UTF-8 as U+FFFD, control characters written as \t, \r, \n or \xHH.
inline constexpr std::size_t echoed_characters = 60;
std::string echoed_text(std::string_view text, std::size_t most = echoed_characters);

// A message as it goes to standard error: bytes that are not UTF-8 as U+FFFD, control
// characters made visible as echoed_text makes them, and no longer than a path the system takes
// twice over (a message that names a path longer than any file can have is cut).
inline constexpr std::size_t longest_message_characters = 8192;
std::string readable_message(std::string_view text);

}  // namespace qx
