#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.hpp"

namespace qx {

// What was drawn on a graphics screen, kept to be drawn again later on another one: a picture
// printed on a page is drawn when its page is rendered, after the printout has moved on.
class recorded_drawing {
 public:
  // Draws everything again, in the order it was drawn, on `graphics`.
  void replay(Graphics& graphics) const;
  bool empty() const { return steps_.empty(); }

 private:
  friend class drawing_recorder;
  enum class kind { line, rectangle, arc, circle, justify, text, key_prompt };
  struct step {
    kind what;
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    std::string text;
  };
  std::vector<step> steps_;
};

// A graphics screen of the default 640 x 480 that keeps what is drawn on it in a
// recorded_drawing; nothing is ever shown, and a key wait answers at once.
class drawing_recorder : public Graphics {
 public:
  explicit drawing_recorder(recorded_drawing& into) : into_(into) {}

  int max_x() const override { return kWidth - 1; }
  int max_y() const override { return kHeight - 1; }
  void line(int x1, int y1, int x2, int y2) override;
  void rectangle(int x1, int y1, int x2, int y2) override;
  void arc(int x, int y, int start_angle, int end_angle, int radius) override;
  void circle(int x, int y, int radius) override;
  void set_text_justify(text_horizontal horizontal, text_vertical vertical) override;
  void out_text(int x, int y, std::string_view text) override;
  void out_key_prompt(int x, int y, std::string_view text) override;
  int wait_for_key() override { return 0; }
  void back_to_text() override {}
  const std::string& picture_error() const override { return no_error_; }

 private:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  using kind = recorded_drawing::kind;
  void keep(recorded_drawing::step step) { into_.steps_.push_back(std::move(step)); }

  recorded_drawing& into_;
  std::string no_error_;
};

}  // namespace qx
