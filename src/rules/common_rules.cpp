#include "rules/common_rules.hpp"

#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"

namespace qx {

finding failure(std::string_view code, std::string_view text) {
  return {std::string(code), severity::fail, std::string(text)};
}

finding note(std::string_view code, std::string_view text) {
  return {std::string(code), severity::note, std::string(text)};
}

findings check_common_requirements(const common_requirements& c) {
  findings out;
  if (c.vinmin >= c.vinmax)
    out.push_back(failure("vinmin_not_below_vinmax", "Vinmin must be < Vinmax"));
  if (c.tamin > c.tamax) out.push_back(failure("tamin_above_tamax", "Tamin must be <= Tamax"));
  if (c.tamin < -55) out.push_back(failure("tamin_below_range", "Tamin must be > -55C"));
  if (c.tamax > 150) out.push_back(failure("tamax_above_range", "Tamax must be < 150 C"));
  if ((c.tamin >= -55 && c.tamin < -40) || (c.tamax > 125 && c.tamax <= 150))
    out.push_back(
        note("military_part_required", "Note that the Military temp range part is required"));
  return out;
}

finding switch_current_exceeded(double switch_limit) {
  return failure("switch_current_exceeded",
                 "Maximum switch current of " + format_fixed(switch_limit, 3, 1) + "A exceeded");
}

double divider_gain(double regulated_voltage) {
  return regulated_voltage / reference_voltage - 1;
}

double divider_high_leg(double regulated_voltage, double low_leg) {
  return divider_gain(regulated_voltage) * low_leg;
}

void set_divider_limits(double regulated_voltage, double& high_leg, double& low_leg) {
  low_leg = divider_low_leg;
  high_leg = divider_high_leg(regulated_voltage, low_leg);
}

void choose_divider(const catalogue_files& files, findings& notices, double high_leg_limit,
                    double low_leg_limit, part& high_leg, part& low_leg) {
  high_leg = find_resistor(files, notices, high_leg_limit, 1);
  low_leg = find_resistor(files, notices, low_leg_limit, 1);
}

void reconcile_feedback_divider(part& high, part& low, double regulated_voltage) {
  double g = divider_gain(regulated_voltage);
  if (low.edited) {
    high.type_value(g * low.value);
  } else if (high.edited && g > 0) {
    low.type_value(high.value / g);
  }
}

double loop_esr(const part& capacitor, double esr_max) {
  const double esr = capacitor.rating_value("ESR");
  return esr == 0 ? esr_max : esr;
}

part regulator_part(double output_voltage, std::string_view part_prefix, int output_option) {
  part u1;
  u1.value = output_voltage;
  u1.origin = part_origin::catalogue;
  std::string part_number(part_prefix);
  part_number += suffix_to_string(output_option);
  u1.add_source("QVX", part_number);
  return u1;
}

double input_capacitor_voltage(double vinmax) {
  return 5 * std::floor((1.2 * vinmax + 5) / 5);
}

part input_capacitor(const catalogue_files& files, findings& notices, double capacitance,
                     double voltage_rating) {
  part cin = find_general_capacitor(files, notices, capacitance);
  cin.add_rating("Vmax", voltage_rating, "V");
  return cin;
}

part inductor_for(const catalogue_files& files, findings& notices, conduction_mode mode,
                  double inductance, double peak_current) {
  return mode == conduction_mode::continuous
             ? find_inductor(files, notices, inductance, peak_current)
             : find_discontinuous_inductor(files, notices, inductance, peak_current);
}

part rectifier_for(const catalogue_files& files, findings& notices, rectifier_kind kind,
                   double reverse_voltage, double current) {
  return kind == rectifier_kind::fast
             ? find_fast_diode(files, notices, reverse_voltage, current)
             : find_schottky_diode(files, notices, reverse_voltage, current);
}

}  // namespace qx
