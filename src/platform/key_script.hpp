#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// One key press of a key script, or a change of the terminal's height between two keys.
struct ScriptKey {
  int code = 0;
  // Typed ahead: the key-waiting test sees it (after `ahead_delay` tests that answer "no key").
  bool ahead = false;
  int ahead_delay = 0;
  // Not a key when above zero: the terminal is made this many rows high before the next key.
  int rows = 0;
};

struct KeyScriptError {
  int line = 0;
  std::string message;
};

// Parses a key script: a line whose first non-blank character is '#' is a comment; blanks, tabs
// and line ends are ignored; every other character is the key with that code; <Name> is a named
// key, <Code:N> the key with code N (0 to 255), <Ahead> or <Ahead:N> marks the next key as typed
// ahead, and <Rows:N> makes the terminal N rows high (8 to 200) as a person resizes it.
std::vector<ScriptKey> parse_key_script(std::string_view text,
                                        std::optional<KeyScriptError>& error);

// The heights a terminal of a key script may be made (as --rows takes them).
inline constexpr int least_script_rows = 8;
inline constexpr int most_script_rows = 200;

// The name of a key as a key script writes it: the character itself when printable, else
// <Name> or <Code:N>.
std::string key_script_name(int code);

}  // namespace qx
