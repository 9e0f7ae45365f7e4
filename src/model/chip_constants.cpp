#include "model/chip_constants.hpp"

#include "model/design_common.hpp"
#include "model/notation.hpp"

namespace qx {
namespace {

// The temperature the chips' figures are given at.
constexpr double kReferenceTemperature = 27;  // C

}  // namespace

namespace step_down_chip {

double saturation_resistance(double tj) {
  return max_real((tj - kReferenceTemperature) * 0.006 + 0.2, 0.155);
}

double saturation_voltage(double tj) {
  return 0.776 - (tj - kReferenceTemperature) * 0.00167;
}

double switch_conduction_loss(double i, double d, double tj) {
  return i * i * saturation_resistance(tj) * d + i * saturation_voltage(tj) * d;
}

double option_gain(int output_option) {
  return output_option == option_12v || output_option == option_15v ? 74 : 51;
}

}  // namespace step_down_chip

namespace step_up_chip {

double switch_resistance(double tj) {
  return max_real(0.169, 0.18 * (1 + 0.002114 * (tj - kReferenceTemperature)));
}

double saturation_voltage(double tj) {
  return min_real(0.091, 0.08 * (1 + 0.004141 * (tj - kReferenceTemperature)));
}

double drive_ratio_at_27(double switch_current) {
  return max_real(0.0111 * (1 + 0.125 * switch_current), 0.0125);
}

double drive_ratio(double drive_ratio_27, double tj) {
  return max_real(0.0111, (1 + 0.00437 * (tj - kReferenceTemperature)) * drive_ratio_27);
}

double quiescent_current(double tj) {
  return 0.0075 * (1 + 0.00147 * (tj - kReferenceTemperature));
}

}  // namespace step_up_chip
}  // namespace qx
