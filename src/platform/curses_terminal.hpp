#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/terminal.hpp"

namespace qx {

// The terminal for people: ncursesw on the controlling terminal. Code page 437 is shown as
// Unicode, the 16-colour palette as curses colours (or attributes on a monochrome terminal).
class CursesTerminal : public Terminal {
 public:
  // Opens the terminal; on failure returns null and sets `error`.
  static std::unique_ptr<CursesTerminal> open(bool monochrome, std::string& error);
  ~CursesTerminal() override;

  int display_mode() const override { return display_mode_; }
  int read_key() override;
  bool key_waiting() override;
  void present() override;
  void restore() override;

  bool interactive() const override { return true; }
  void suspend_for_raw_output() override;
  void resume_after_raw_output() override;
  int device_columns() const override { return device_columns_; }
  int device_rows() const override { return device_rows_; }

 private:
  struct Impl;
  CursesTerminal(int rows, int columns, int display_mode, std::unique_ptr<Impl> impl);
  std::optional<int> poll_key(int timeout_ms);

  int display_mode_;
  int device_columns_;
  int device_rows_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qx
