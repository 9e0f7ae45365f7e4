// The buck-boost's section of a design file: its fields one per line after the keyword, then the
// three columns and the regulator as records.

#include "topologies/buckboost/buckboost_file.hpp"

#include "model/record_binding.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/converter_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"

namespace qx::buckboost {
namespace {

using field = file_field<design>;
using enum appfunction;

constexpr std::string_view kEsrDescription =
    "Maximum output capacitor equivalent series resistance";
constexpr std::string_view kRippleDescription =
    "Maximum voltage ripple under full load (defaults to 1% of Vout)";

using rows = single_output_rows<design, &output_option, &diode_drop>;
constexpr auto real_field = &file_rows<design>::real;
constexpr auto flag_field = &file_rows<design>::flag;
constexpr auto mode_field = &file_rows<design>::mode;

field_table<design> make_fields() {
  return {
      real_field("Vinmin", [](design& d) -> double& { return d.req.common.vinmin; }),
      real_field("Vinmax", [](design& d) -> double& { return d.req.common.vinmax; }),
      rows::diode(),
      rows::option(),
      real_field("Tamax", [](design& d) -> double& { return d.req.common.tamax; }),
      real_field("Tamin", [](design& d) -> double& { return d.req.common.tamin; }),
      rows::vout(),
      real_field("Ilmax", [](design& d) -> double& { return d.req.ilmax; }),
      real_field("Vripple", [](design& d) -> double& { return d.lim.vripple; }),
      real_field("L", [](design& d) -> double& { return d.inductor.inductance; }),
      real_field("reserved 1", [](design& d) -> double& { return d.reserved[0]; }),
      rows::r1(),
      rows::r2(),
      real_field("Cout", [](design& d) -> double& { return d.lim.cout_min; }),
      real_field("ESRmax", [](design& d) -> double& { return d.lim.esr_max; }),
      real_field("ESRmin", [](design& d) -> double& { return d.lim.esr_min; }),
      real_field("reserved 2", [](design& d) -> double& { return d.reserved[1]; }),
      real_field("reserved 3", [](design& d) -> double& { return d.reserved[2]; }),
      real_field("peak current", [](design& d) -> double& { return d.inductor.peak_current; }),
      real_field("capacitor ripple current",
                 [](design& d) -> double& { return d.lim.cap_ripple_current; }),
      real_field("option gain", [](design& d) -> double& { return d.lim.option_gain; }),
      real_field("switch limit", [](design& d) -> double& { return d.inductor.switch_limit; }),
      real_field("reserved 4", [](design& d) -> double& { return d.reserved[3]; }),
      real_field("duty cycle", [](design& d) -> double& { return d.inductor.duty_cycle; }),
      flag_field("reserved flag", [](design& d) -> bool& { return d.reserved_flag; }),
      // The conduction of the last loop analysis; the limit column's L keeps the one the limits
      // assume.
      mode_field("continuous", [](design& d) -> conduction_mode& { return d.loop.model.mode; }),
      rows::diode_drop_row(),
  };
}

}  // namespace

const field_table<design>& file_fields() {
  static const field_table<design> table = make_fields();
  return table;
}

const file_shape<design>& file_shape_of(const design&) {
  static const file_shape<design> shape = {
      "BUCKBOOST",
      [](const design&) -> const field_table<design>& { return file_fields(); },
      [](const record_reader& in, const std::vector<value_record>& column, int end_line,
         design& d) {
        // The limit column keeps two things of its own: the conduction the limits assume, in the
        // relation mark of L, and the nominal input capacitance.
        if (column.empty()) in.fail_at(end_line, "the record \"L\" is missing");
        const value_record& inductance = column.front();
        if (inductance.name == "L") {
          if (inductance.relation != '>' && inductance.relation != '<')
            in.fail_at(inductance.relation_line, "relation mark of L must be > or <");
          d.inductor.mode = inductance.relation == '>' ? conduction_mode::continuous
                                                       : conduction_mode::discontinuous;
        }
        if (const value_record* cin = find_record(column, "Cin")) d.lim.cin = cin->value;
      },
      [](std::string_view name) { return name == "Cin"; },
      [](record_reader& in, const field_reading& reading, design& d) {
        // U1 holds the output's magnitude, or the output as it is once the thermal check has run.
        d.chosen.regulator = read_regulator(in, "Vout", reading, -d.req.vout, d.req.vout);
      },
  };
  return shape;
}

input_rows input_rows_of(requirements& r) {
  input_rows rows = common_input_rows(r.common);
  rows.push_back(real_input("Vout", r.vout, "V", af_neg, "Nominal output voltage"));
  rows.push_back(real_input("Ilmax", r.ilmax, "A", af_pos, "Maximum load current"));
  rows.push_back(rectifier_input("Diode", r.diode, "Rectifier diode type (Schottky or Fast)"));
  return rows;
}

std::vector<value_record> limit_records(const design& d, limit_stage stage) {
  std::vector<value_record> records;
  if (stage == limit_stage::none) return records;
  const bool continuous = d.inductor.mode == conduction_mode::continuous;
  records.push_back(real_record("L", d.inductor.inductance, "H", af_pos, continuous ? '>' : '<',
                                "Minimum output inductor value"));
  if (stage == limit_stage::inductor) return records;
  const limits& l = d.lim;
  records.push_back(real_record("ESRmax", l.esr_max, "Ohm", af_pos, '<', kEsrDescription));
  records.push_back(real_record("ESRmin", l.esr_min, "Ohm", af_false, '>', kEsrDescription));
  records.push_back(
      real_record("Cout", l.cout_min, "F", af_pos, '>', "Minimum output capacitor value"));
  // The ripple follows from the capacitor window in continuous conduction; in discontinuous
  // conduction the user may set it.
  records.push_back(real_record("Vripple", l.vripple, "V", continuous ? af_false : af_pos, '=',
                                kRippleDescription));
  if (adjustable(d)) add_divider_limit_records(records, l.r1, l.r2);
  records.push_back(
      real_record("Cin", l.cin, "F", af_pos, '>', "Nominal input filter capacitor value"));
  return records;
}

component_rows component_rows_of(parts& p, const design& d) {
  component_rows rows = {output_capacitor_row("Cout", p.cout), input_capacitor_row(p.cin),
                         inductor_row(p.inductor)};
  if (adjustable(d)) add_divider_rows(rows, p.r1, p.r2);
  rows.push_back(rectifier_row("D1", p.diode));
  return rows;
}

}  // namespace qx::buckboost
