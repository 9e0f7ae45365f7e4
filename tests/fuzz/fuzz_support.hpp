#pragma once

// Shared pieces of the fuzz targets: a working directory with the shipped catalogues, a console
// on a scripted terminal fed with a few keys at a time, and the invariants every target checks.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/design.hpp"
#include "platform/printer.hpp"
#include "platform/scripted_terminal.hpp"

namespace qx::fuzz {

// A private directory holding copies of the ten catalogues and readme.doc; the process works in
// it from the first call on.
const std::filesystem::path& workspace();

// Reports a broken invariant and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

// A console attached to a scripted terminal and a memory printer for the life of the object.
class console_session {
 public:
  console_session();
  ~console_session();
  // Runs `step` with these keys (key codes) waiting; a key script that runs out, an exit
  // confirmed with ESC and the end an internal inconsistency asks for all end the step. Answers
  // false when the step ended that way.
  bool run(const std::vector<int>& keys, const std::function<void()>& step);
  ScriptedTerminal& terminal() { return *terminal_; }
  MemoryPrinter& printer() { return printer_; }
  // Fails when the screen shows the form a number takes when it is not finite.
  void check_screen(std::string_view where) const;

 private:
  std::unique_ptr<ScriptedTerminal> terminal_;
  MemoryPrinter printer_;
};

// `count` copies of `key`.
std::vector<int> repeat(int key, int count);
std::vector<int> keys_of(std::string_view letters);

// Every value a design holds in its lists is finite, and every shown cell fits its column.
void check_design_values(const design& d, std::string_view where);

// The bytes of a design as save_design writes them.
std::string saved_bytes(const design& d);

// Writes `bytes` to `name` in the workspace and answers its path.
std::string put_file(std::string_view name, std::string_view bytes);

}  // namespace qx::fuzz
