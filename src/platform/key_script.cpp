#include "platform/key_script.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "platform/keys.hpp"

namespace qx {
namespace {

struct NamedKey {
  std::string_view name;
  int code;
};

constexpr std::array<NamedKey, 28> kNamedKeys = {{
    {"Enter", key_enter},
    {"Esc", key_escape},
    {"Bksp", key_backspace},
    {"Tab", key_tab},
    {"Space", key_space},
    {"Up", key_up},
    {"Down", key_down},
    {"Left", key_left},
    {"Right", key_right},
    {"PgUp", key_page_up},
    {"PgDn", key_page_down},
    {"Home", key_home},
    {"End", key_end},
    {"Ins", key_insert},
    {"Del", key_delete},
    {"F1", key_f1},
    {"F2", key_f1 + 1},
    {"F3", key_f1 + 2},
    {"F4", key_f1 + 3},
    {"F5", key_f1 + 4},
    {"F6", key_f1 + 5},
    {"F7", key_f1 + 6},
    {"F8", key_f1 + 7},
    {"F9", key_f1 + 8},
    {"F10", key_f10},
    {"Lt", '<'},
    {"Gt", '>'},
    {"Hash", '#'},
}};

std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<ScriptKey> parse_key_script(std::string_view text,
                                        std::optional<KeyScriptError>& error) {
  std::vector<ScriptKey> keys;
  error.reset();
  bool next_ahead = false;
  int next_delay = 0;
  int line_number = 0;
  std::size_t pos = 0;
  auto fail = [&](std::string message) {
    error = KeyScriptError{line_number, std::move(message)};
    return std::vector<ScriptKey>{};
  };
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++line_number;
    pos = end + 1;
    std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == ' ' || c == '\t' || c == '\r') continue;
      int code = -1;
      if (c == '<') {
        std::size_t close = line.find('>', i + 1);
        if (close == std::string_view::npos) return fail("'<' without a closing '>'");
        std::string_view name = line.substr(i + 1, close - i - 1);
        i = close;
        if (name == "Ahead") {
          next_ahead = true;
          next_delay = 0;
          continue;
        }
        if (name.starts_with("Ahead:")) {
          auto n = parse_int(name.substr(6));
          if (!n || *n < 0) return fail("bad <Ahead:N>");
          next_ahead = true;
          next_delay = *n;
          continue;
        }
        if (name.starts_with("Rows:")) {
          auto n = parse_int(name.substr(5));
          if (!n || *n < least_script_rows || *n > most_script_rows)
            return fail("bad <Rows:N>: N must be " + std::to_string(least_script_rows) + " to " +
                        std::to_string(most_script_rows));
          if (next_ahead) return fail("<Ahead> before <Rows:N>: only a key is typed ahead");
          ScriptKey resize;
          resize.rows = *n;
          keys.push_back(resize);
          continue;
        }
        if (name.starts_with("Code:")) {
          auto n = parse_int(name.substr(5));
          if (!n || *n < 0 || *n > 255) return fail("bad <Code:N>: N must be 0 to 255");
          code = *n;
        } else {
          for (const auto& named : kNamedKeys)
            if (named.name == name) code = named.code;
          if (code < 0) return fail("unknown key name <" + std::string(name) + ">");
        }
      } else if (c >= 0x80) {
        return fail("a character outside ASCII; write it as <Code:N>");
      } else {
        code = c;
      }
      keys.push_back(ScriptKey{code, next_ahead, next_delay});
      next_ahead = false;
      next_delay = 0;
    }
    if (end == text.size()) break;
  }
  return keys;
}

std::string key_script_name(int code) {
  for (const auto& named : kNamedKeys)
    if (named.code == code) return "<" + std::string(named.name) + ">";
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "<Code:" + std::to_string(code) + ">";
}

}  // namespace qx
