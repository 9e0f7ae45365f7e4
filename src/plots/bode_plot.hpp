#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "plots/bode_data.hpp"
#include "plots/plot_drawing.hpp"

namespace qx {

// Where the plot puts things on a screen of a given size: the frequency axis (logarithmic) shared
// by the magnitude panel above and the phase panel below, and the scales of both.
struct bode_axes {
  plot_rect magnitude_panel;
  plot_rect phase_panel;
  // Frequency span: the decade at or below the lowest frequency to the highest one.
  double low_hz = 1;
  double high_hz = 10;
  // Magnitude span in dB and its grid step; 0 dB always lies inside.
  double low_db = -20;
  double high_db = 20;
  double db_step = 20;
  // Phase span in degrees and its grid step; -180 degrees (the stability limit) always lies
  // inside.
  double low_deg = -225;
  double high_deg = 0;
  double deg_step = 45;

  // Screen coordinates, unrounded: the curves are drawn from these.
  double x_of_frequency(double hz) const;
  double y_of_magnitude(double db) const;
  double y_of_phase(double deg) const;
};

// The phase curve as drawn: the points' phases made continuous (no jump of 360 degrees between
// neighbours) and moved by whole turns so that the phase at the crossover (or, without one, at
// the lowest frequency) lies in (-360, 0]. The stability limit is then the -180 degree line and
// the phase margin is the phase at the crossover + 180.
std::vector<double> continuous_phase(const bode_data& data);

// The points in frequency order, without those that cannot be drawn (a frequency that is not
// positive, a magnitude or phase that is not finite).
std::vector<bode_point> plottable_points(const bode_data& data);

// What the plot marks at the crossover: its frequency, the phase of the drawn curve there and
// the margin it labels (the data's own margin when it has one).
struct bode_marks {
  double crossover_hz = 0;
  double phase_at_crossover_deg = 0;
  double phase_margin_deg = 0;
};
std::optional<bode_marks> bode_crossover_marks(const bode_data& data);

bode_axes bode_plot_axes(const bode_data& data, int max_x, int max_y);

// The labels of the marks: "fc 1.23 kHz" and "PM 45.0" with the degree sign.
std::string crossover_label(double hz);
std::string phase_margin_label(double degrees);

// The Bode plot on the graphics screen: the title on the top line, magnitude in dB above and
// phase in degrees below against frequency on a logarithmic axis with its decades labelled, the
// crossover and the phase margin marked and labelled with their values, and the prompt on the
// bottom line.
void draw_bode_plot(Graphics& graphics, const bode_data& data);

// Shows the plot through the graphics presenter (and writes it to the Bode PNG files when they
// were asked for).
picture_shown show_bode_plot(Terminal& terminal, const bode_data& data);

// Draws the plot as the 640 x 480 screen shows it and writes it as a PNG, without a terminal;
// false with `error` set when the file cannot be written.
bool write_bode_png(const std::string& path, const bode_data& data, std::string& error);

}  // namespace qx
