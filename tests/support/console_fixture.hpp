#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "platform/printer.hpp"
#include "platform/scripted_terminal.hpp"
#include "support/test_files.hpp"

namespace qx::test {

// A console on a scripted terminal and a memory printer, attached for the life of the fixture.
class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::string_view keys = "", int rows = 25, int display_mode = 3);
  ~ScriptedConsole();

  ScriptedTerminal& terminal() { return *terminal_; }
  MemoryPrinter& printer() { return printer_; }
  // More keys in key-script notation.
  void type(std::string_view keys);
  // Row y of the screen as UTF-8 with trailing blanks removed.
  std::string row(int y) const;
  std::string screen() const { return terminal_->screen().dump(); }
  const ScreenModel::Cell& cell(int x, int y) const { return terminal_->screen().cell(x, y); }

 private:
  std::unique_ptr<ScriptedTerminal> terminal_;
  MemoryPrinter printer_;
};

std::vector<ScriptKey> keys(std::string_view script);

}  // namespace qx::test
