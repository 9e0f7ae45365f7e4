#include "platform/scripted_terminal.hpp"

#include "platform/program_exit.hpp"

namespace qx {

ScriptedTerminal::ScriptedTerminal(std::vector<ScriptKey> keys, int rows, int display_mode,
                                   std::FILE* screen_log)
    : Terminal(rows),
      keys_(std::move(keys)),
      display_mode_(display_mode),
      screen_log_(screen_log) {}

void ScriptedTerminal::take_resizes() {
  while (next_ < keys_.size() && keys_[next_].rows > 0)
    change_rows(keys_[next_++].rows);
}

int ScriptedTerminal::read_key() {
  take_resizes();
  bells_ += screen().take_bells();
  if (next_ >= keys_.size()) {
    std::fputs("qxdesign: the key script ran out while the program waited for a key\n", stderr);
    throw program_exit(exit_script_ran_out);
  }
  int code = keys_[next_].code;
  if (screen_log_ != nullptr)
    log_screen("=== key " + std::to_string(delivered_ + 1) + ": " + key_script_name(code));
  ++next_;
  ++delivered_;
  return code;
}

bool ScriptedTerminal::key_waiting() {
  take_resizes();
  if (next_ >= keys_.size()) return false;
  ScriptKey& key = keys_[next_];
  if (!key.ahead) return false;
  if (key.ahead_delay > 0) {
    --key.ahead_delay;
    return false;
  }
  return true;
}

void ScriptedTerminal::finish(int exit_code) {
  if (screen_log_ != nullptr) {
    log_screen("=== end " + std::to_string(exit_code));
    std::fflush(screen_log_);
  }
}

void ScriptedTerminal::log_screen(const std::string& header) {
  std::fwrite(header.data(), 1, header.size(), screen_log_);
  std::fputc('\n', screen_log_);
  std::string screen_text = screen().dump();
  std::fwrite(screen_text.data(), 1, screen_text.size(), screen_log_);
}

}  // namespace qx
