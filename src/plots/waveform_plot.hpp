#pragma once

#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "plots/plot_drawing.hpp"
#include "plots/waveform_data.hpp"

namespace qx {

// The largest number of panels one picture holds (one per operating corner); further panels are
// left out.
inline constexpr std::size_t most_waveform_panels = 4;

// The scale of one trace: its strip of the panel and the values at its top and bottom edges,
// rounded out to whole steps of 1, 2, 2.5 or 5 times a power of ten.
struct trace_scale {
  plot_rect strip;
  double low = -1;
  double high = 1;
  double step = 0.5;

  double y_of(double value) const;
};

// Where one panel is drawn: its share of the screen, the strips of its traces one under another
// (as many as have room), and the time axis they share.
struct waveform_panel_axes {
  plot_rect area;
  double start_s = 0;
  double end_s = 1;
  double time_step_s = 0.1;  // the dotted time grid, whole steps from the start
  std::vector<trace_scale> traces;
  int label_cells = 7;  // the characters of the widest label left of the strips

  double x_of_time(double seconds) const;
};

std::vector<waveform_panel_axes> waveform_plot_axes(const std::vector<waveform_panel>& panels,
                                                    int max_x, int max_y);

// The scale label of a value, for example "1.25A", "-500mV" or "5.020V": the unit's scale letter
// chosen by the larger end of the scale, as many decimals as its step needs.
std::string trace_scale_label(const trace_scale& scale, double value, const std::string& unit);

// The waveform picture on the graphics screen: up to four panels, each with its title, one strip
// per trace with its own scale and unit, a time axis, and the prompt on the bottom line.
void draw_waveform_plot(Graphics& graphics, const std::vector<waveform_panel>& panels);

// Shows the picture through the graphics presenter (and writes it to the waveform PNG files when
// they were asked for).
picture_shown show_waveform_plot(Terminal& terminal, const std::vector<waveform_panel>& panels);

// Draws the picture as the 640 x 480 screen shows it and writes it as a PNG, without a terminal;
// false with `error` set when the file cannot be written.
bool write_waveform_png(const std::string& path, const std::vector<waveform_panel>& panels,
                        std::string& error);

}  // namespace qx
