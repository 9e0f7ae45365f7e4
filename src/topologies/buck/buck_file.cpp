// The buck's section of a design file: its fields one per line after the keyword, then the
// three columns and the regulator as records.

#include "topologies/buck/buck_file.hpp"

#include "model/record_binding.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/converter_file.hpp"
#include "rules/step_down_records.hpp"
#include "topologies/buck/buck_rules.hpp"

namespace qx::buck {
namespace {

using enum appfunction;

using step_down_chip::esr_description;
using step_down_chip::ripple_description;

using rows = single_output_rows<design, &output_option, &diode_drop>;

field_table<design> make_fields() {
  field_table<design> table = rows::requirement_fields();
  table.insert(
      table.end(),
      {
          rows::real("Vripple", [](design& d) -> double& { return d.lim.vripple; }),
          rows::real("ripple current",
                     [](design& d) -> double& { return d.inductor.ripple_current; }),
          rows::real("peak current", [](design& d) -> double& { return d.inductor.peak_current; }),
          rows::real("L", [](design& d) -> double& { return d.inductor.inductance; }),
          rows::real("reserved 1", [](design& d) -> double& { return d.reserved[0]; }),
          rows::r1(),
          rows::r2(),
          rows::real("Cout", [](design& d) -> double& { return d.lim.cout_min; }),
          rows::real("ESRmax", [](design& d) -> double& { return d.lim.esr_max; }),
          rows::real("ESRmin", [](design& d) -> double& { return d.lim.esr_min; }),
          rows::real("reserved 2", [](design& d) -> double& { return d.reserved[1]; }),
          rows::real("option gain", [](design& d) -> double& { return d.lim.option_gain; }),
          rows::real("reserved 3", [](design& d) -> double& { return d.reserved[2]; }),
          rows::real("capacitor ripple current",
                     [](design& d) -> double& { return d.lim.cap_ripple_current; }),
          rows::real("switch limit", [](design& d) -> double& { return d.inductor.switch_limit; }),
          rows::real("duty cycle", [](design& d) -> double& { return d.inductor.duty_cycle; }),
          rows::flag("custom inductor",
                     [](design& d) -> bool& { return d.inductor.custom_inductor; }),
          // The conduction of the last loop analysis; the limit column's L keeps the one the
          // limits assume.
          rows::mode("continuous", [](design& d) -> conduction_mode& { return d.loop.model.mode; }),
          rows::diode_drop_row(),
      });
  return table;
}

}  // namespace

const field_table<design>& file_fields() {
  return table_made_once<design, make_fields>();
}

const file_shape<design>& file_shape_of(const design&) {
  static const file_shape<design> shape = {
      "BUCK",
      table_of_every_design<design, make_fields>,
      step_down_chip::read_limit_column<design>,
      step_down_chip::sourceless_part,
      [](record_reader& in, const field_reading& reading, design& d) {
        d.chosen.regulator = read_regulator(in, "Vout", reading, d.req.vout, d.req.vout);
      },
  };
  return shape;
}

input_rows input_rows_of(requirements& r) {
  return step_down_chip::input_column(r, af_pos);
}

std::vector<value_record> limit_records(const design& d, limit_stage stage) {
  const limits& l = d.lim;
  return step_down_chip::limit_column(
      d, stage, [&](std::vector<value_record>& records, bool continuous) {
        records.push_back(
            real_record("Cout", l.cout_min, "F", af_pos, '>', "Minimum output capacitor value"));
        records.push_back(real_record("ESRmax", l.esr_max, "Ohm", af_pos, '<', esr_description));
        if (continuous) {
          records.push_back(real_record("ESRmin", l.esr_min, "Ohm", af_pos, '>', esr_description));
          records.push_back(
              real_record("Vripple", l.vripple, "V", af_false, '=', ripple_description));
        } else {
          records.push_back(
              real_record("Vripple", l.vripple, "V", af_pos, '=', ripple_description));
        }
      });
}

component_rows component_rows_of(parts& p, const design& d) {
  return step_down_chip::component_column(p, d);
}

}  // namespace qx::buck
