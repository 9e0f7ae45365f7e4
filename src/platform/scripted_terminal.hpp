#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_script.hpp"
#include "platform/terminal.hpp"

namespace qx {

// A virtual screen fed by a key script: for tests and for reproducing a session. When the script
// runs out while the program waits for a key, the run ends with exit code 3 (it never hangs). A
// change of height in the script is made when the program next waits for or looks for a key.
class ScriptedTerminal : public Terminal {
 public:
  // `screen_log` may be null; otherwise the screen is appended to it at every blocking read.
  ScriptedTerminal(std::vector<ScriptKey> keys, int rows, int display_mode,
                   std::FILE* screen_log = nullptr);

  int display_mode() const override { return display_mode_; }
  int read_key() override;
  bool key_waiting() override;
  void present() override {}
  void restore() override {}
  void finish(int exit_code) override;

  // More keys at the end of the script (tests that feed a dialogue step by step).
  void append_keys(const std::vector<ScriptKey>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  // Keys delivered so far (by blocking reads and typed-ahead reads).
  std::size_t keys_read() const { return delivered_; }
  bool script_exhausted() const { return next_ >= keys_.size(); }
  int bells() const { return bells_; }

 private:
  void log_screen(const std::string& header);
  // Makes the changes of height that come before the next key.
  void take_resizes();

  std::vector<ScriptKey> keys_;
  std::size_t next_ = 0;
  std::size_t delivered_ = 0;
  int display_mode_;
  std::FILE* screen_log_;
  int bells_ = 0;
};

}  // namespace qx
