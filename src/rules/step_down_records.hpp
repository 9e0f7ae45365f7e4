#pragma once

// The columns and file records the converters on the step-down chip (the buck and the inverting
// buck-boost) word alike: the limit column around their output capacitor's records, what that
// column keeps of its own in a design file, and the component column.

#include <string_view>
#include <vector>

#include "model/design_common.hpp"
#include "model/design_records.hpp"
#include "model/record_binding.hpp"
#include "model/record_io.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/step_down_chip.hpp"

namespace qx::step_down_chip {

// The help lines of the output capacitor's ESR window and of the ripple in the limit column.
inline constexpr std::string_view esr_description =
    "Maximum output capacitor equivalent series resistance";
inline constexpr std::string_view ripple_description =
    "Maximum voltage ripple under full load (defaults to 1% of Vout)";

// The input column: the common requirements, the output (positive for the buck, negative for
// the inverting buck-boost: `vout_check`), its load and the rectifier.
template <class Requirements>
input_rows input_column(Requirements& r, appfunction vout_check) {
  input_rows rows = common_input_rows(r.common);
  rows.push_back(real_input("Vout", r.vout, "V", vout_check, "Nominal output voltage"));
  rows.push_back(real_input("Ilmax", r.ilmax, "A", appfunction::af_pos, "Maximum load current"));
  rows.push_back(rectifier_input("Diode", r.diode, "Rectifier diode type (Schottky or Fast)"));
  return rows;
}

// The limit column: after the inductor step only L, whose relation mark says the conduction the
// limits assume (> a minimum in continuous, < a maximum in discontinuous conduction); once every
// limit is known, the output capacitor's records as the converter lists them
// (`capacitor_records(records, continuous)`), the divider of an adjustable output and the
// nominal input capacitance.
template <class Design, class CapacitorRecords>
std::vector<value_record> limit_column(const Design& d, limit_stage stage,
                                       CapacitorRecords capacitor_records) {
  using enum appfunction;
  std::vector<value_record> records;
  if (stage == limit_stage::none) return records;
  const bool continuous = d.inductor.mode == conduction_mode::continuous;
  records.push_back(real_record("L", d.inductor.inductance, "H", af_pos, continuous ? '>' : '<',
                                "Minimum output inductor value"));
  if (stage == limit_stage::inductor) return records;
  capacitor_records(records, continuous);
  if (adjustable(d)) add_divider_limit_records(records, d.lim.r1, d.lim.r2);
  records.push_back(
      real_record("Cin", d.lim.cin, "F", af_pos, '>', "Nominal input filter capacitor value"));
  return records;
}

// What the limit column keeps of its own in a design file: the conduction the limits assume, in
// the relation mark of L, and the nominal input capacitance.
template <class Design>
void read_limit_column(const record_reader& in, const std::vector<value_record>& column,
                       int end_line, Design& d) {
  if (column.empty()) in.fail_at(end_line, "the record \"L\" is missing");
  const value_record& inductance = column.front();
  if (inductance.name == "L") {
    if (inductance.relation != '>' && inductance.relation != '<')
      in.fail_at(inductance.relation_line, "relation mark of L must be > or <");
    d.inductor.mode =
        inductance.relation == '>' ? conduction_mode::continuous : conduction_mode::discontinuous;
  }
  if (const value_record* cin = find_record(column, "Cin")) d.lim.cin = cin->value;
}

// The nominal input capacitor Cin is a general capacitor, whose catalogue names no makers.
inline bool sourceless_part(std::string_view name) {
  return name == "Cin";
}

// The component column, showing `p` (the design's parts or a copy of them): Cout, Cin, L, the
// divider of an adjustable output, the rectifier D1.
template <class Design>
component_rows component_column(parts& p, const Design& d) {
  component_rows rows = {output_capacitor_row("Cout", p.cout), input_capacitor_row(p.cin),
                         inductor_row(p.inductor)};
  if (adjustable(d)) add_divider_rows(rows, p.r1, p.r2);
  rows.push_back(rectifier_row("D1", p.diode));
  return rows;
}

}  // namespace qx::step_down_chip
