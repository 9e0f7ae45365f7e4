#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/screen_model.hpp"

namespace qx {

struct graphics_picture;

// The text console: an 80-column screen of `rows` rows (the terminal's height, followed when it
// changes), keys as one byte each, a key-waiting test, and a restore that leaves the user's
// terminal as it was found. Everything above the platform layer writes through screen() and
// reads keys through here.
class Terminal {
 public:
  explicit Terminal(int rows) : screen_(rows) {}
  virtual ~Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  int rows() const { return screen_.rows(); }

  // The text-mode number the display check sees: 1 for a screen narrower than 80 columns, 3 for
  // colour, 7 for monochrome (headless runs take it from the command line).
  virtual int display_mode() const = 0;

  // Blocks for one key (extended keys as scan code + 128). The screen is brought up to date
  // first. Never returns when no key can come: throws program_exit instead.
  virtual int read_key() = 0;
  // True when a key has been typed ahead and is waiting to be read.
  virtual bool key_waiting() = 0;
  // Brings the device up to date with the screen model.
  virtual void present() = 0;
  // Leaves the terminal as it was found. Safe to call more than once.
  virtual void restore() = 0;
  // Called once when the program ends, with its exit code, before restore().
  virtual void finish(int /*exit_code*/) {}

  // Shows a finished picture over the whole device, redrawn as the device changes size, until
  // take_down_picture(); read_key() still works meanwhile and the screen model is not shown.
  // The picture must outlive its showing. A terminal nobody looks at (a scripted one) ignores it.
  virtual void show_picture(const graphics_picture& /*picture*/) {}
  // Takes the picture off the device and shows the screen model again.
  virtual void take_down_picture() {}

  // Text for the user's own terminal once the screen is given back (a terminal that cannot run
  // the program says why after it has restored the screen).
  void set_parting_text(std::string text) { parting_text_ = std::move(text); }
  const std::string& parting_text() const { return parting_text_; }

  // Called, while a key is awaited or looked for, when the terminal has changed its number of
  // rows: the screen has the new height and is blank, `before` is the screen as it was. The
  // handler draws the screen again, laid out for the new height; without one, what fits is
  // kept from the top.
  using resize_handler = std::function<void(const ScreenModel& before)>;
  void set_resize_handler(resize_handler handler) { resize_handler_ = std::move(handler); }

 protected:
  // The terminal is now `rows` rows high (at least one): the screen follows, and the handler
  // lays it out again. Nothing happens when the height is the same.
  void change_rows(int rows);

 private:
  ScreenModel screen_;
  std::string parting_text_;
  resize_handler resize_handler_;
};

}  // namespace qx
