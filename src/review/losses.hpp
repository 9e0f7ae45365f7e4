#pragma once

// The loss estimate of a built design: at full load at the lowest and at the highest input
// voltage, and over the load from its least to full at both, with the efficiency each gives.

#include <string>
#include <vector>

#include "review/built_design.hpp"
#include "review/operating_point.hpp"

namespace qx::review {

// Every loss of one operating point, in watts.
struct loss_estimate {
  double vin = 0;             // V
  std::vector<double> loads;  // A, one per output
  double output_power = 0;    // W, Σ |Vout_i| × I_i with the outputs the divider gives
  // The switch while it conducts: the saturated drop the duty cycle is made with at its average
  // current, and its resistance at its rms current.
  double switch_conduction = 0;
  // The switch's turn-on and turn-off, from the chip's own loss model at this point's currents.
  double switch_transitions = 0;
  double diode_loss = 0;            // Σ Vd_i × average diode current
  double capacitor_esr_loss = 0;    // Σ Irms² × ESR of the capacitors whose ESR is known
  double inductor_copper_loss = 0;  // Irms² × winding resistance when it is known
  // Flyback: the primary's leakage energy, in the snubber's Rs or in the switch.
  double leakage_loss = 0;
  // The feedback divider across output 1, R1 and R2 (the fixed-voltage part's own inside it):
  // it carries the reference over R2, |Vout| × 1.235 V / R2.
  double divider_loss = 0;
  // The regulator's own supply: its quiescent current, and for the step-up chip the switch's
  // drive, from the chip's own loss model at the junction temperature.
  double regulator_loss = 0;
  double total = 0;
  double efficiency = 0;  // output power / (output power + total), a fraction
  // The power stage alone, as the circuit simulation builds it: its switch turns on and off at
  // once and its chip draws no supply, so neither the transitions nor the regulator's own loss
  // are in it. Output power / (output power + total − transitions − regulator's own).
  double power_stage_efficiency = 0;
  bool regulates = true;  // false: the input cannot make the output here, and nothing is counted
};

// The loss estimate at one input voltage from the least load to full load (every output's load
// in step), the first point the least load, the last full load.
struct efficiency_curve {
  double vin = 0;
  std::vector<loss_estimate> points;
};

struct loss_review {
  double junction_temperature = 0;  // degrees Celsius the regulator's losses are taken at
  bool junction_from_thermal_check = false;
  std::vector<loss_estimate> estimates;  // lowest input, then highest input, both at full load
  std::vector<efficiency_curve> curves;  // lowest input, then highest input
  std::vector<std::string> left_out;     // what the estimate does not contain
};

// The points each efficiency curve has.
inline constexpr int efficiency_curve_points = 21;

// Whether the estimate also goes over the load (the efficiency curves a report plots) or stays at
// the full-load corners, all that ranks one set of parts against another.
enum class loss_extent { corners_and_curves, corners };

loss_review estimate_losses(const built_design& d, const operating_point& op,
                            loss_extent extent = loss_extent::corners_and_curves);

// The losses of one operating point with the junction at `junction_temperature`.
loss_estimate losses_at(const built_design& d, const corner_point& c, double junction_temperature);

}  // namespace qx::review
