#pragma once

// The rules every converter shares: the checks of the common requirements, the feedback divider
// (its limits, its resistors, and after an edit), the regulator part, and the catalogue parts
// every converter chooses alike.

#include <string_view>

#include "catalogue/catalogue.hpp"
#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/finding.hpp"
#include "model/part.hpp"

namespace qx {

// Whether a design's U1 is the adjustable part, with the divider R1, R2 (by its converter's
// output_option, found by the requirements' type).
template <class Design>
bool adjustable(const Design& d) {
  return output_option(d.req) == option_adj;
}

// The common checks in their order, every failing one reported; then, without failing the
// design, the note that the military-range part is required.
findings check_common_requirements(const common_requirements& common);

// A finding of code `code` that fails the design.
finding failure(std::string_view code, std::string_view text);
finding note(std::string_view code, std::string_view text);

// A converter's requirement checks: the common ones first, then each of the converter's own
// rules the requirements break, in the order the converter checks them.
class requirement_checks {
 public:
  explicit requirement_checks(const common_requirements& common)
      : found_(check_common_requirements(common)) {}
  // The rule of code `code` is broken: its failure, with the system's text.
  void fail(std::string_view code, std::string_view text) { found_.push_back(failure(code, text)); }
  const findings& found() const { return found_; }

 private:
  findings found_;
};

// The switch-current check's message: "Maximum switch current of 1.3A exceeded".
finding switch_current_exceeded(double switch_limit);

// The divider's gain G = regulated / 1.235 − 1, so that R1 = G × R2 holds the output at
// `regulated_voltage`; and the divider's limits of an adjustable output: R2 the chips' 2 kOhm,
// R1 = G × R2.
double divider_gain(double regulated_voltage);
double divider_high_leg(double regulated_voltage, double low_leg);
void set_divider_limits(double regulated_voltage, double& high_leg, double& low_leg);
// The divider's resistors R1 and R2, 1 % parts of the catalogue at their limits.
void choose_divider(const catalogue_files& files, findings& notices, double high_leg_limit,
                    double low_leg_limit, part& high_leg, part& low_leg);

// After a component edit of an adjustable design the divider keeps the regulated output at
// `regulated_voltage`: R1 = G × R2 with G = regulated / 1.235 − 1. An edited R2 wins and sets R1,
// otherwise an edited R1 sets R2 (unless G is 0, when R1 is a short and cannot). The part
// recomputed counts as typed and loses its catalogue data.
void reconcile_feedback_divider(part& high_leg, part& low_leg, double regulated_voltage);

// The ESR the loop analysis takes of an output capacitor: its rating, or for a part without one
// (typed by the engineer) the limit `esr_max`.
double loop_esr(const part& capacitor, double esr_max);

// The regulator U1: the output voltage it regulates and the part number of the QVX source, the
// part prefix followed by the option text.
part regulator_part(double output_voltage, std::string_view part_prefix, int output_option);

// The input capacitor's voltage rating: the first multiple of 5 V above 1.2 × Vinmax.
double input_capacitor_voltage(double vinmax);
// An input capacitor: the catalogue's general capacitor of at least `capacitance`, which must
// stand `voltage_rating` (its Vmax rating).
part input_capacitor(const catalogue_files& files, findings& notices, double capacitance,
                     double voltage_rating);
// The inductor of a converter's conduction: at least `inductance` in continuous conduction, at
// most that in discontinuous conduction, carrying `peak_current`.
part inductor_for(const catalogue_files& files, findings& notices, conduction_mode mode,
                  double inductance, double peak_current);
// An output's rectifier of its kind that stands `reverse_voltage` and carries `current`.
part rectifier_for(const catalogue_files& files, findings& notices, rectifier_kind kind,
                   double reverse_voltage, double current);

}  // namespace qx
