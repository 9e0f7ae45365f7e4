#include "support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace qx::test {

std::vector<ScriptKey> keys(std::string_view script) {
  std::optional<KeyScriptError> error;
  auto parsed = parse_key_script(script, error);
  if (error) ADD_FAILURE() << "bad key script at line " << error->line << ": " << error->message;
  return parsed;
}

ScriptedConsole::ScriptedConsole(std::string_view script, int rows, int display_mode)
    : terminal_(std::make_unique<ScriptedTerminal>(keys(script), rows, display_mode)) {
  attach_console(*terminal_, printer_);
  console().scheme = display_mode == 7 ? monochrome_colour_scheme() : colour_colour_scheme();
}

ScriptedConsole::~ScriptedConsole() {
  console().terminal = nullptr;
  console().printer = nullptr;
}

void ScriptedConsole::type(std::string_view script) {
  terminal_->append_keys(keys(script));
}

std::string ScriptedConsole::row(int y) const {
  std::string text = terminal_->screen().row_text(y);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

}  // namespace qx::test
