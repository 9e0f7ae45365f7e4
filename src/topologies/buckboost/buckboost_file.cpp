// The buck-boost's section of a design file: its fields one per line after the keyword, then the
// three columns and the regulator as records.

#include "topologies/buckboost/buckboost_file.hpp"

#include "model/record_binding.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/converter_file.hpp"
#include "rules/step_down_records.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"

namespace qx::buckboost {
namespace {

using field = file_field<design>;
using enum appfunction;

using step_down_chip::esr_description;
using step_down_chip::ripple_description;

using rows = single_output_rows<design, &output_option, &diode_drop>;
constexpr auto real_field = &file_rows<design>::real;
constexpr auto flag_field = &file_rows<design>::flag;
constexpr auto mode_field = &file_rows<design>::mode;

field_table<design> make_fields() {
  field_table<design> table = rows::requirement_fields();
  table.insert(
      table.end(),
      {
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
          // The conduction of the last loop analysis; the limit column's L keeps the one the
          // limits assume.
          mode_field("continuous", [](design& d) -> conduction_mode& { return d.loop.model.mode; }),
          rows::diode_drop_row(),
      });
  return table;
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
      step_down_chip::read_limit_column<design>,
      [](std::string_view name) { return name == "Cin"; },
      [](record_reader& in, const field_reading& reading, design& d) {
        // U1 holds the output's magnitude, or the output as it is once the thermal check has run.
        d.chosen.regulator = read_regulator(in, "Vout", reading, -d.req.vout, d.req.vout);
      },
  };
  return shape;
}

input_rows input_rows_of(requirements& r) {
  return step_down_chip::input_column(r, af_neg);
}

std::vector<value_record> limit_records(const design& d, limit_stage stage) {
  const limits& l = d.lim;
  return step_down_chip::limit_column(
      d, stage, [&](std::vector<value_record>& records, bool continuous) {
        records.push_back(real_record("ESRmax", l.esr_max, "Ohm", af_pos, '<', esr_description));
        records.push_back(real_record("ESRmin", l.esr_min, "Ohm", af_false, '>', esr_description));
        records.push_back(
            real_record("Cout", l.cout_min, "F", af_pos, '>', "Minimum output capacitor value"));
        // The ripple follows from the capacitor window in continuous conduction; in
        // discontinuous conduction the user may set it.
        records.push_back(real_record("Vripple", l.vripple, "V", continuous ? af_false : af_pos,
                                      '=', ripple_description));
      });
}

component_rows component_rows_of(parts& p, const design& d) {
  return step_down_chip::component_column(p, d);
}

}  // namespace qx::buckboost
