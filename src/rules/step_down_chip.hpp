#pragma once

// What the converters on the step-down chip (the buck and the inverting buck-boost) share: the
// limit values and the parts as their designs hold them, the limits from the output capacitor's,
// the regulator U1, the catalogue parts, and the steps of the design run that follow their
// rules alike. A converter takes the steps into its namespace by using-declarations; they call
// its own rules, found by its design's type.

#include "catalogue/catalogue.hpp"
#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/finding.hpp"
#include "model/part.hpp"
#include "rules/thermal.hpp"

namespace qx::step_down_chip {

// The output capacitor's limits, as the converter's equations give them.
struct output_limits {
  double cout_min = 0;
  double esr_max = 0;
  double esr_min = 0;
  double cap_ripple_current = 0;
  double vripple = 0;
};

// The limit values of the parts.
struct limits {
  double option_gain = 0;  // K
  double cout_min = 0;
  double esr_max = 0;
  double esr_min = 0;
  double cap_ripple_current = 0;
  double vripple = 0;
  double r1 = 0;  // the divider of the adjustable part
  double r2 = 0;
  double cin = 0;
};

// The chosen parts; R1 and R2 only for the adjustable part.
struct parts {
  part cout;
  part cin;
  part inductor;
  part r1;
  part r2;
  part diode;
  part regulator;
};

// The regulator's option for an output regulated at `regulated_voltage` (the output's
// magnitude): the 5, 12 and 15 V parts, else the adjustable one.
int option_of(double regulated_voltage);

// The limits of a design of output option `option` regulating `regulated_voltage` (the output's
// magnitude): the option's gain K, the output capacitor's, the divider of the adjustable part and
// the nominal input capacitance `cin`.
limits limits_of(const output_limits& out, int option, double regulated_voltage, double cin);

// U1 regulating `output_voltage`: the military part (the K package) or the commercial one (T).
part regulator(double output_voltage, bool k_package, int option);

// What the catalogue search asks besides the limits.
struct part_request {
  double output_voltage = 0;  // the output capacitor's working voltage (the output's magnitude)
  double vinmax = 0;          // the input capacitor stands it with margin
  conduction_mode mode = conduction_mode::continuous;  // the inductor's conduction
  double inductance = 0;
  double peak_current = 0;
  bool adjustable = false;  // the divider
  rectifier_kind diode = rectifier_kind::schottky;
  double diode_voltage = 0;  // the rectifier's reverse voltage
  double diode_current = 0;
};
// The parts chosen from the catalogues but U1; `notices` gathers the catalogues that could not
// be read.
parts catalogue_parts(const part_request& request, const limits& lim, const catalogue_files& files,
                      findings& notices);
// The parts of a design of requirements `r` and inductor step `d` regulating `output_voltage`
// (the output's magnitude, the output capacitor's working voltage): the rectifier standing
// `diode_voltage` and carrying twice the load, and U1 of the range.
template <class Requirements, class Inductor>
parts select_parts(const Requirements& r, const Inductor& d, const limits& lim,
                   double output_voltage, double diode_voltage, const catalogue_files& files,
                   findings& notices) {
  part_request q;
  q.output_voltage = output_voltage;
  q.vinmax = r.common.vinmax;
  q.mode = d.mode;
  q.inductance = d.inductance;
  q.peak_current = d.peak_current;
  const int option = option_of(output_voltage);
  q.adjustable = option == option_adj;
  q.diode = r.diode;
  q.diode_voltage = diode_voltage;
  q.diode_current = 2 * r.ilmax;
  parts p = catalogue_parts(q, lim, files, notices);
  p.regulator = regulator(output_voltage, military_range_required(r.common), option);
  return p;
}

// The limits of the inductor step's design, the conduction the loop assumes until it is
// analysed, and the circuit parameters the limits give.
template <class Design>
void settle_limits(Design& d) {
  d.lim = compute_limits(d.req, d.inductor);
  d.loop.model.mode = d.inductor.mode;
  d.results.reported.add("Vripple", d.lim.vripple, "V");
  d.results.reported.add("ESRmax", d.lim.esr_max, "Ohms");
  d.results.reported.add("ESRmin", d.lim.esr_min, "Ohms");
}

// The junction temperature with θJA.
template <class Design>
junction_estimate junction_of(const Design& d, double theta_ja) {
  return junction_temperature(d.req, d.inductor, d.loop, theta_ja);
}

// U1 of the package the thermal check settled.
template <class Design>
void fit_regulator_to_package(Design& d) {
  d.chosen.regulator = regulator_for_package(d.req, d.results.thermal.package_kind);
}

}  // namespace qx::step_down_chip
