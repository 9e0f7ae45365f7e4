#include "rules/step_down_chip.hpp"

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "rules/common_rules.hpp"

namespace qx::step_down_chip {

int option_of(double regulated_voltage) {
  if (nearly_equal(regulated_voltage, 5)) return option_5v;
  if (nearly_equal(regulated_voltage, 12)) return option_12v;
  if (nearly_equal(regulated_voltage, 15)) return option_15v;
  return option_adj;
}

limits limits_of(const output_limits& out, int option, double regulated_voltage, double cin) {
  limits lim;
  lim.option_gain = option_gain(option);
  lim.cout_min = out.cout_min;
  lim.esr_max = out.esr_max;
  lim.esr_min = out.esr_min;
  lim.cap_ripple_current = out.cap_ripple_current;
  lim.vripple = out.vripple;
  if (option == option_adj) set_divider_limits(regulated_voltage, lim.r1, lim.r2);
  lim.cin = cin;
  return lim;
}

part regulator(double output_voltage, bool k_package, int option) {
  return regulator_part(output_voltage, k_package ? "QX3401K-" : "QX4401T-", option);
}

parts catalogue_parts(const part_request& q, const limits& lim, const catalogue_files& files,
                      findings& notices) {
  parts p;
  p.cout = find_esr_capacitor(files, notices, q.output_voltage, lim.cout_min,
                              lim.cap_ripple_current, lim.esr_min, lim.esr_max);
  // The input capacitor must stand the highest input with margin.
  p.cin = input_capacitor(files, notices, lim.cin, input_capacitor_voltage(q.vinmax));
  p.inductor = inductor_for(files, notices, q.mode, q.inductance, q.peak_current);
  if (q.adjustable) choose_divider(files, notices, lim.r1, lim.r2, p.r1, p.r2);
  p.diode = rectifier_for(files, notices, q.diode, q.diode_voltage, q.diode_current);
  return p;
}

}  // namespace qx::step_down_chip
