#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qx {

class Terminal;

// How the text of out_text sits on its reference point.
enum class text_horizontal { left, centre, right };
enum class text_vertical { bottom, centre, top };

// The graphics screen: a picture of (max_x + 1) x (max_y + 1) pixels drawn with lines,
// rectangles, arcs, circles and text in the 8 x 8 font, shown to the user when it is finished
// and taken down again when a key has been read. y grows downwards on the screen.
class Graphics {
 public:
  virtual ~Graphics() = default;
  Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The largest pixel coordinates of the mode (639 and 479 for 640 x 480).
  virtual int max_x() const = 0;
  virtual int max_y() const = 0;

  virtual void line(int x1, int y1, int x2, int y2) = 0;
  // The four sides as lines, unless the screen draws rectangles of its own.
  virtual void rectangle(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
  }
  // Angles in degrees, counter-clockwise from the positive x direction as the eye sees it, the
  // arc running counter-clockwise from start to end.
  virtual void arc(int x, int y, int start_angle, int end_angle, int radius) = 0;
  virtual void circle(int x, int y, int radius) = 0;
  virtual void set_text_justify(text_horizontal horizontal, text_vertical vertical) = 0;
  // One line of text in the 8 x 8 font at size 1, placed by the justification in force.
  virtual void out_text(int x, int y, std::string_view text) = 0;
  // The request to press a key, placed as out_text places a text: it belongs to the screen
  // alone and means nothing in a picture written as a file, which leaves it out.
  virtual void out_key_prompt(int x, int y, std::string_view text) { out_text(x, y, text); }

  // Shows the finished picture (and writes it as a PNG when that was asked for), then waits for
  // one key read directly from the keyboard; ESC has no special meaning here.
  virtual int wait_for_key() = 0;
  // Back to the text screen, which the caller redraws. Also done when the object goes away.
  virtual void back_to_text() = 0;

  // Empty, or why the picture could not be written as a PNG.
  virtual const std::string& picture_error() const = 0;
};

// What a graphics screen shows. Each kind of picture is written to PNG files of its own.
enum class picture_kind { schematic, bode, waveform, efficiency };

// Settings of the graphics screen taken from the command line.
struct graphics_options {
  // Every schematic shown is also written to this PNG file; "%d" in the name is replaced by the
  // picture's number (1, 2, ...). Empty: no files.
  std::string picture_file;
  // A non-zero graphics error code makes every start fail with that code (so that the failure
  // path can be exercised); the text is the command line's.
  std::string forced_error;
  // The same for the Bode plots and the waveform pictures; each kind counts its own pictures.
  // (Initialised here so that a brace list of the first two settings stays complete.)
  std::string bode_picture_file = {};
  std::string waveform_picture_file = {};
  std::string efficiency_picture_file = {};
};
void configure_graphics(const graphics_options& options);

// Graphics error codes (negative, as the start reports them).
inline constexpr int graphics_ok = 0;
inline constexpr int graphics_not_started = -1;
inline constexpr int graphics_no_display = -2;
inline constexpr int graphics_driver_missing = -3;
inline constexpr int graphics_driver_invalid = -4;
inline constexpr int graphics_no_memory = -5;
inline constexpr int graphics_mode_invalid = -10;

// The message text for a graphics error code.
std::string graphics_error_message(int code);

struct graphics_start {
  std::unique_ptr<Graphics> graphics;  // null when graphics could not start
  int error_code = graphics_ok;
};

// Enters graphics on `terminal` in its default mode (640 x 480) for a picture of `kind`. A
// terminal that a person looks at shows the picture; a headless one shows nothing, but pictures
// are still written as PNG, to the file pattern of their kind.
graphics_start start_graphics(Terminal& terminal, picture_kind kind = picture_kind::schematic);

// The whole life of one graphics screen: start it, draw, show the picture (and write its PNG),
// wait for one key read directly from the keyboard, and go back to the text screen, which the
// caller redraws. The caller tells the user about a start that failed or a picture that could
// not be written.
struct picture_shown {
  bool started = false;
  int error_code = graphics_ok;  // why graphics could not start
  std::string picture_error;     // empty, or why the PNG could not be written
};
picture_shown show_graphics_picture(Terminal& terminal, picture_kind kind,
                                    const std::function<void(Graphics&)>& draw);

// The file the next picture of `kind` written without a graphics screen goes to (a headless
// run's last simulation), counted with those the screens wrote; empty when no file was asked for.
std::string next_picture_file(picture_kind kind);

// The PNG file name of picture `number` under `pattern` ("%d" replaced by the number).
std::string picture_file_name(std::string_view pattern, int number);

// For the implementations of the graphics screen and what draws on it.

// Cuts the segment from (x1, y1) to (x2, y2) to the box [low_x, high_x] x [low_y, high_y];
// false when nothing of it is left.
bool clip_segment_to_box(double& x1, double& y1, double& x2, double& y2, double low_x, double low_y,
                         double high_x, double high_y);

// An arc as Graphics::arc takes it: where it starts (0 to 360 degrees) and how far it runs
// counter-clockwise (0 to 360; equal angles that differ by whole turns are the full circle).
struct arc_extent {
  double start = 0;
  double sweep = 0;
};
arc_extent arc_extent_of(int start_angle, int end_angle);

// Whether some of a ring of `radius` around (x, y) can show on a screen of width x height
// pixels; rings too large to draw are never shown.
bool ring_may_show(int x, int y, int radius, int width, int height);

// Where a text of `length` characters in 8 x 8 cells stands when it is placed at (x, y) with
// these justifications: its left column and top row, and its width in pixels.
struct text_cells {
  long long left = 0;
  long long top = 0;
  long long width = 0;
};
text_cells text_cells_at(int x, int y, std::size_t length, text_horizontal horizontal,
                         text_vertical vertical);

}  // namespace qx
