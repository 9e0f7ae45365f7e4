#pragma once

#include <string>

#include "platform/graphics.hpp"
#include "plots/efficiency_data.hpp"
#include "plots/plot_drawing.hpp"

namespace qx {

// Where the plot puts things on a screen of a given size: output power across (from 0), the
// efficiency in per cent up, both in whole steps of 1, 2, 2.5 or 5 times a power of ten.
struct efficiency_axes {
  plot_rect area;
  double high_w = 1;
  double step_w = 0.2;
  double low_percent = 50;
  double high_percent = 100;
  double step_percent = 10;

  double x_of_power(double watts) const;
  double y_of_efficiency(double fraction) const;
};

efficiency_axes efficiency_plot_axes(const efficiency_data& data, int max_x, int max_y);

// The efficiency picture on the graphics screen: the title, every curve against output power
// with its input voltage at its right end (the power stage alone dotted), the simulated corners
// as marks, a legend, and the prompt on the bottom line.
void draw_efficiency_plot(Graphics& graphics, const efficiency_data& data);

// Shows the plot through the graphics presenter (and writes it to the efficiency PNG files when
// they were asked for).
picture_shown show_efficiency_plot(Terminal& terminal, const efficiency_data& data);

// Draws the plot as the 640 x 480 screen shows it and writes it as a PNG, without a terminal;
// false with `error` set when the file cannot be written.
bool write_efficiency_png(const std::string& path, const efficiency_data& data, std::string& error);

}  // namespace qx
