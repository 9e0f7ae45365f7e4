#include "platform/recorded_drawing.hpp"

namespace qx {

void drawing_recorder::line(int x1, int y1, int x2, int y2) {
  keep({kind::line, x1, y1, x2, y2, 0, {}});
}

void drawing_recorder::rectangle(int x1, int y1, int x2, int y2) {
  keep({kind::rectangle, x1, y1, x2, y2, 0, {}});
}

void drawing_recorder::arc(int x, int y, int start_angle, int end_angle, int radius) {
  keep({kind::arc, x, y, start_angle, end_angle, radius, {}});
}

void drawing_recorder::circle(int x, int y, int radius) {
  keep({kind::circle, x, y, radius, 0, 0, {}});
}

void drawing_recorder::set_text_justify(text_horizontal horizontal, text_vertical vertical) {
  keep({kind::justify, static_cast<int>(horizontal), static_cast<int>(vertical), 0, 0, 0, {}});
}

void drawing_recorder::out_text(int x, int y, std::string_view text) {
  keep({kind::text, x, y, 0, 0, 0, std::string(text)});
}

void drawing_recorder::out_key_prompt(int x, int y, std::string_view text) {
  keep({kind::key_prompt, x, y, 0, 0, 0, std::string(text)});
}

void recorded_drawing::replay(Graphics& graphics) const {
  for (const step& s : steps_) {
    switch (s.what) {
      case kind::line:
        graphics.line(s.a, s.b, s.c, s.d);
        break;
      case kind::rectangle:
        graphics.rectangle(s.a, s.b, s.c, s.d);
        break;
      case kind::arc:
        graphics.arc(s.a, s.b, s.c, s.d, s.e);
        break;
      case kind::circle:
        graphics.circle(s.a, s.b, s.c);
        break;
      case kind::justify:
        graphics.set_text_justify(static_cast<text_horizontal>(s.a),
                                  static_cast<text_vertical>(s.b));
        break;
      case kind::text:
        graphics.out_text(s.a, s.b, s.text);
        break;
      case kind::key_prompt:
        graphics.out_key_prompt(s.a, s.b, s.text);
        break;
    }
  }
}

}  // namespace qx
