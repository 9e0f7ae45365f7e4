#include "platform/graphics.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "platform/framebuffer.hpp"
#include "platform/terminal.hpp"

namespace qx {
namespace {

// The default graphics mode: 640 x 480 pixels, whatever the terminal shows it at.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// The PNG file pattern of one kind of picture and how many of them were written so far.
struct picture_files {
  std::string pattern;
  int written = 0;
};

struct graphics_settings {
  picture_files schematic;
  picture_files bode;
  picture_files waveform;
  picture_files efficiency;
  int forced_error = graphics_ok;

  picture_files& files(picture_kind kind) {
    switch (kind) {
      case picture_kind::bode:
        return bode;
      case picture_kind::waveform:
        return waveform;
      case picture_kind::efficiency:
        return efficiency;
      case picture_kind::schematic:
        break;
    }
    return schematic;
  }
};

graphics_settings& settings() {
  static graphics_settings s;
  return s;
}

}  // namespace

void configure_graphics(const graphics_options& options) {
  graphics_settings& s = settings();
  s.schematic = {options.picture_file, 0};
  s.bode = {options.bode_picture_file, 0};
  s.waveform = {options.waveform_picture_file, 0};
  s.efficiency = {options.efficiency_picture_file, 0};
  s.forced_error = graphics_ok;
  const std::string& text = options.forced_error;
  if (!text.empty()) {
    int code = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    // Text that is not a whole number still asks for a failure: the general one.
    if (ec != std::errc() || end != text.data() + text.size()) code = graphics_not_started;
    s.forced_error = code;
  }
}

std::string graphics_error_message(int code) {
  switch (code) {
    case graphics_ok:
      return "No error";
    case graphics_not_started:
      return "Graphics not started";
    case graphics_no_display:
      return "No graphics display found";
    case graphics_driver_missing:
      return "Display driver file not found";
    case graphics_driver_invalid:
      return "Display driver file not valid";
    case graphics_no_memory:
      return "Not enough memory to start graphics";
    case graphics_mode_invalid:
      return "Graphics mode not supported by the display";
    default:
      return "Graphics error code " + std::to_string(code);
  }
}

std::string next_picture_file(picture_kind kind) {
  picture_files& files = settings().files(kind);
  if (files.pattern.empty()) return {};
  return picture_file_name(files.pattern, ++files.written);
}

std::string picture_file_name(std::string_view pattern, int number) {
  std::string name;
  std::string digits = std::to_string(number);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
      name += digits;
      ++i;
    } else {
      name += pattern[i];
    }
  }
  return name;
}

graphics_start start_graphics(Terminal& terminal, picture_kind kind) {
  graphics_settings& s = settings();
  graphics_start result;
  if (s.forced_error != graphics_ok) {
    result.error_code = s.forced_error;
    return result;
  }
  picture_files& files = s.files(kind);
  std::string file;
  if (!files.pattern.empty()) file = picture_file_name(files.pattern, files.written + 1);
  try {
    result.graphics =
        std::make_unique<FramebufferGraphics>(&terminal, kDefaultWidth, kDefaultHeight, file);
  } catch (const std::bad_alloc&) {
    result.error_code = graphics_no_memory;
    return result;
  }
  if (!file.empty()) ++files.written;
  return result;
}

picture_shown show_graphics_picture(Terminal& terminal, picture_kind kind,
                                    const std::function<void(Graphics&)>& draw) {
  picture_shown shown;
  graphics_start start = start_graphics(terminal, kind);
  if (!start.graphics) {
    shown.error_code = start.error_code;
    return shown;
  }
  shown.started = true;
  draw(*start.graphics);
  start.graphics->wait_for_key();
  start.graphics->back_to_text();
  shown.picture_error = start.graphics->picture_error();
  return shown;
}

}  // namespace qx
