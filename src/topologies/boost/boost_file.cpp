// The boost's section of a design file: its fields one per line after the keyword, then the
// three columns and the regulator as records. The loop data and the duty cycle at Vinmin are
// not stored: they are computed again.

#include "topologies/boost/boost_file.hpp"

#include "model/record_binding.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/converter_file.hpp"
#include "topologies/boost/boost_rules.hpp"

namespace qx::boost {
namespace {

using enum appfunction;

using rows = single_output_rows<design, &output_option, &diode_drop>;

field_table<design> make_fields() {
  field_table<design> table = rows::requirement_fields();
  table.insert(
      table.end(),
      {
          rows::real("Ilmin", [](design& d) -> double& { return d.req.ilmin; }),
          rows::real("Vripple", [](design& d) -> double& { return d.req.vripple; }),
          rows::real("L", [](design& d) -> double& { return d.inductor.inductance; }),
          rows::real("E*T", [](design& d) -> double& { return d.inductor.et_rating; }),
          rows::real("Rc", [](design& d) -> double& { return d.lim.rc; }),
          rows::real("Cc", [](design& d) -> double& { return d.lim.cc; }),
          rows::r1(),
          rows::r2(),
          rows::real("Cout", [](design& d) -> double& { return d.lim.cout_min; }),
          rows::real("ESRmax", [](design& d) -> double& { return d.lim.esr_max; }),
          rows::real("Cin", [](design& d) -> double& { return d.lim.cin; }),
          rows::real("worst input", [](design& d) -> double& { return d.inductor.worst_vin; }),
          rows::real("Iripple", [](design& d) -> double& { return d.inductor.cap_ripple_current; }),
          rows::real("ripple current",
                     [](design& d) -> double& { return d.inductor.ripple_current; }),
          rows::real("peak current", [](design& d) -> double& { return d.inductor.peak_current; }),
          rows::real("switch limit", [](design& d) -> double& { return d.inductor.switch_limit; }),
          rows::real("duty cycle at Vinmax",
                     [](design& d) -> double& { return d.inductor.min_duty_cycle; }),
          rows::flag("custom inductor",
                     [](design& d) -> bool& { return d.inductor.custom_inductor; }),
          rows::diode_drop_row(),
          rows::real("junction temperature",
                     [](design& d) -> double& { return d.results.thermal.junction_temp; }),
      });
  return table;
}

}  // namespace

const field_table<design>& file_fields() {
  return table_made_once<design, make_fields>();
}

const file_shape<design>& file_shape_of(const design&) {
  static const file_shape<design> shape = {
      "BOOST",
      table_of_every_design<design, make_fields>,
      [](const record_reader&, const std::vector<value_record>& column, int, design& d) {
        // The column shows E*T after L unless the inductance was typed.
        d.inductor.et_listed = column.size() > 1 && column[1].name == "E*T";
      },
      [](std::string_view name) { return name == "Cin" || name == "Cc"; },
      [](record_reader& in, const field_reading& reading, design& d) {
        d.chosen.regulator = read_regulator(in, "Vout", reading, d.req.vout, d.req.vout);
      },
  };
  return shape;
}

input_rows input_rows_of(requirements& r) {
  input_rows rows = common_input_rows(r.common);
  rows.push_back(real_input("Vout", r.vout, "V", af_pos, "Nominal output voltage"));
  rows.push_back(real_input("Ilmax", r.ilmax, "A", af_pos, "Maximum load current"));
  rows.push_back(real_input("Ilmin", r.ilmin, "A", af_ge_zero, "Guaranteed minimum load current"));
  rows.push_back(rectifier_input("Diode", r.diode, "Rectifier diode type (Schottky or Fast)"));
  rows.push_back(real_input("Vripple", r.vripple, "V", af_ge_zero,
                            "Maximum voltage ripple at output (defaults to 1% of Vout)"));
  return rows;
}

std::vector<value_record> limit_records(const design& d, limit_stage stage) {
  std::vector<value_record> records;
  if (stage == limit_stage::none) return records;
  records.push_back(
      real_record("L", d.inductor.inductance, "H", af_pos, '>', "Minimum output inductor value"));
  if (d.inductor.et_listed)
    records.push_back(real_record("E*T", d.inductor.et_rating, "V*S", af_false, '=',
                                  "Minimum E*T (voltage * time) rating of output inductor"));
  if (stage == limit_stage::inductor) return records;
  const limits& l = d.lim;
  if (adjustable(d)) add_divider_limit_records(records, l.r1, l.r2);
  records.push_back(
      real_record("Cout", l.cout_min, "F", af_pos, '>', "Minimum output capacitor value"));
  records.push_back(real_record("Iripple", d.inductor.cap_ripple_current, "A", af_false, '=',
                                "Minimum output capacitor ripple current rating"));
  records.push_back(real_record("ESRmax", l.esr_max, "Ohm", af_pos, '<',
                                "Maximum output capacitor equivalent series resistance"));
  records.push_back(
      real_record("Rc", l.rc, "Ohm", af_pos, '<', "Nominal compensation resistor value"));
  records.push_back(
      real_record("Cc", l.cc, "F", af_pos, '>', "Nominal compensation capacitor value"));
  records.push_back(
      real_record("Cin", l.cin, "F", af_pos, '>', "Nominal input filter capacitor value"));
  return records;
}

component_rows component_rows_of(parts& p, const design& d) {
  component_rows rows = {output_capacitor_row("Cout", p.cout), input_capacitor_row(p.cin),
                         compensation_capacitor_row(p.cc), inductor_row(p.inductor)};
  if (adjustable(d)) add_divider_rows(rows, p.r1, p.r2);
  rows.push_back(compensation_resistor_row(p.rc));
  rows.push_back(rectifier_row("D1", p.diode));
  return rows;
}

}  // namespace qx::boost
