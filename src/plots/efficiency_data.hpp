#pragma once

// The efficiency over load as its plot takes it: plain data, for whoever makes it without the
// drawing.

#include <string>
#include <vector>

namespace qx {

// One load of a curve: the output power it delivers and the efficiency there (a fraction).
struct efficiency_point {
  double output_power_w = 0;
  double efficiency = 0;
};

// A curve at one input voltage: the estimate, or the power stage alone (drawn dotted), as the
// circuit simulation builds it.
struct efficiency_series {
  std::string label;  // "Vin 4.5 V"
  bool power_stage_alone = false;
  std::vector<efficiency_point> points;
};

// A simulated corner, drawn as a mark: a ring at the first input voltage, a square at the
// second.
struct efficiency_mark {
  bool second_input = false;
  efficiency_point point;
};

struct efficiency_data {
  std::string title;
  std::vector<efficiency_series> curves;
  std::vector<efficiency_mark> simulated;
};

}  // namespace qx
