#pragma once

// Simulated waveforms as the waveform picture takes them: plain data, for whoever makes it
// without the drawing.

#include <string>
#include <vector>

namespace qx {

// One quantity over time, for example the inductor current in A.
struct waveform_trace {
  std::string name;
  std::string unit;
  std::vector<double> values;  // one per sample time of its panel
};

// The waveforms of one operating point (for example "Vin 7.00 V, full load") over a few
// switching cycles, all sampled at the same times.
struct waveform_panel {
  std::string title;
  std::vector<double> time_s;
  std::vector<waveform_trace> traces;
};

}  // namespace qx
