#pragma once

// The records every converter's columns share: the four common inputs, the rectifier choice,
// the feedback divider's limits and the regulator entry.

#include <string>
#include <string_view>
#include <vector>

#include "model/design_common.hpp"
#include "model/design_records.hpp"
#include "model/field_table.hpp"
#include "model/part.hpp"
#include "model/record_io.hpp"

namespace qx {

// A row of the input column: the record it shows, made from a field of the requirements, and
// that field, which the row's value goes back to once the engineer has edited the column.
struct input_row {
  value_record record;
  double* real = nullptr;               // the field of a real row
  rectifier_kind* rectifier = nullptr;  // the field of a rectifier's choice
};
using input_rows = std::vector<input_row>;

input_row real_input(std::string_view name, double& field, std::string_view unit, appfunction check,
                     std::string_view description);
// The rectifier's choice under `name` ("Diode", "Diode2").
input_row rectifier_input(std::string_view name, rectifier_kind& field,
                          std::string_view description);
// Vinmin, Vinmax, Tamax, Tamin.
input_rows common_input_rows(common_requirements& common);

std::vector<value_record> records_of(const input_rows& rows);
// Each row's field takes the value of the record of the row's name in `shown`; a row `shown`
// has no record of keeps its value.
void take_inputs(const input_rows& rows, const std::vector<value_record>& shown);

// A design's input column, from the rows its converter makes of its requirements
// (`input_rows_of(requirements)`, found by their type).
template <class Design>
std::vector<value_record> input_records(const Design& d) {
  auto shown = d.req;
  return records_of(input_rows_of(shown));
}

// A row of the component column: the part it shows, under its name, unit, check and help line.
struct component_row {
  component_record shown;
  part* place = nullptr;
};
using component_rows = std::vector<component_row>;

component_row component_row_of(std::string_view name, std::string_view unit, appfunction check,
                               std::string_view description, part& place);
// The rows every converter's column words alike: an output capacitor, the input capacitor Cin,
// the inductor L, the divider's two legs (R1, then R2), the compensation parts Cc and Rc, an
// output's rectifier.
component_row output_capacitor_row(std::string_view name, part& place);
component_row input_capacitor_row(part& place);
component_row inductor_row(part& place);
void add_divider_rows(component_rows& rows, part& high_leg, part& low_leg);
component_row compensation_capacitor_row(part& place);
component_row compensation_resistor_row(part& place);
component_row rectifier_row(std::string_view name, part& place);

std::vector<component_record> records_of(const component_rows& rows);
std::vector<part*> parts_of(const component_rows& rows);
std::vector<std::string> names_of(const component_rows& rows);

// A design's component column, from the rows its converter gives for its parts
// (`component_rows_of(parts, design)`, found by the design's type).
template <class Design>
std::vector<component_record> component_records(const Design& d) {
  auto shown = d.chosen;
  return records_of(component_rows_of(shown, d));
}
// The parts of the component column, in its order.
template <class Design>
std::vector<part*> component_parts(Design& d) {
  return parts_of(component_rows_of(d.chosen, d));
}
template <class Design>
std::vector<std::string> component_names(const Design& d) {
  auto shown = d.chosen;
  return names_of(component_rows_of(shown, d));
}
// The regulator U1 as the component column's record.
template <class Design>
component_record regulator_record(const Design& d) {
  return regulator_component_record(d.chosen.regulator);
}

// How far the limit column is filled: nothing yet, the inductor step's entry, or every limit.
enum class limit_stage { none, inductor, complete };
// R2 then R1, the divider of an adjustable output.
void add_divider_limit_records(std::vector<value_record>& records, double high_leg, double low_leg);
// The regulator U1 as the component column's record.
component_record regulator_component_record(const part& regulator);
// A component record under its name, unit, check and help line, holding the part.
component_record component_of(std::string_view name, std::string_view unit, appfunction check,
                              std::string_view description, const part& chosen);
// The part a component record of a design file holds. A recalled part with sources came from a
// catalogue; one without any stood in for a catalogue part, unless `sourceless_catalogue` (the
// general capacitors, whose catalogue names no makers), or unless its value differs from the
// limit of its name in `limits`: a stand-in takes its limit's value, so another value was typed.
part part_of(const component_record& record, bool sourceless_catalogue = false,
             const std::vector<value_record>* limits = nullptr);

// Sets the value line of every record that copies a field of the block (the field of the
// record's name) for the reports of disagreeing copies.
void mark_copies(std::vector<value_record>& records, const field_reading& reading);

// The text row of an output option: written from the design's option, and on reading refused
// when it is none of the four.
std::string output_option_text(int option);
void check_output_option_text(const std::string& text, const record_reader& in);
// The check that the output voltage read fits the option text read before it.
void check_option_fits(int option_of_output, const field_reading& reading,
                       std::string_view option_label, const record_reader& in);

// The rows every single-output converter's field block has (buck, boost, buck-boost), for a
// design whose requirements `req` hold `diode` and `vout` and whose limits `lim` the divider's
// `r1` and `r2`; `OptionOf` and `DropOf` are the converter's output_option and diode_drop.
// Its rows of a real, a flag or a conduction mode are file_rows' own.
template <class Design, auto OptionOf, auto DropOf>
struct single_output_rows : file_rows<Design> {
  using field = file_field<Design>;
  static bool adjustable(const Design& d) { return OptionOf(d.req) == option_adj; }
  static field diode() {
    field f;
    f.label = "Diode";
    f.line_kind = field::kind::text;
    f.write_text = [](const Design& d) { return std::string(diode_file_text(d.req.diode)); };
    f.read_text = [](Design& d, const std::string& text, const record_reader&) {
      d.req.diode = text == "fast" ? rectifier_kind::fast : rectifier_kind::schottky;
    };
    return f;
  }
  static field option() {
    field f;
    f.label = "option";
    f.line_kind = field::kind::text;
    f.write_text = [](const Design& d) { return output_option_text(OptionOf(d.req)); };
    f.read_text = [](Design&, const std::string& text, const record_reader& in) {
      check_output_option_text(text, in);
    };
    return f;
  }
  // The output voltage, which must fit the option read before it.
  static field vout() {
    field f = file_rows<Design>::real("Vout", [](Design& d) -> double& { return d.req.vout; });
    f.verify = [](const Design& d, const field_reading& reading, const record_reader& in) {
      check_option_fits(OptionOf(d.req), reading, "option", in);
    };
    return f;
  }
  // The divider's legs, written only for the adjustable part.
  static field r1() {
    field f = file_rows<Design>::real("R1", [](Design& d) -> double& { return d.lim.r1; });
    f.present = adjustable;
    return f;
  }
  static field r2() {
    field f = file_rows<Design>::real("R2", [](Design& d) -> double& { return d.lim.r2; });
    f.present = adjustable;
    return f;
  }
  // The requirements' rows that open every single-output converter's block, in file order: the
  // input range, the diode, the option, the ambient range, the output and its load.
  static field_table<Design> requirement_fields() {
    using rows = file_rows<Design>;
    return {
        rows::real("Vinmin", [](Design& d) -> double& { return d.req.common.vinmin; }),
        rows::real("Vinmax", [](Design& d) -> double& { return d.req.common.vinmax; }),
        diode(),
        option(),
        rows::real("Tamax", [](Design& d) -> double& { return d.req.common.tamax; }),
        rows::real("Tamin", [](Design& d) -> double& { return d.req.common.tamin; }),
        vout(),
        rows::real("Ilmax", [](Design& d) -> double& { return d.req.ilmax; }),
    };
  }
  // The diode's drop, derived from its kind.
  static field diode_drop_row() {
    field f;
    f.label = "Vd";
    f.derived_real = [](const Design& d) { return DropOf(d.req); };
    return f;
  }
};

// The regulator record read at the end of a file: "U1" holding `output_voltage` (a copy of the
// output line `output_label`) in one of its two forms.
part read_regulator(record_reader& in, std::string_view output_label, const field_reading& reading,
                    double output_voltage, double other_form_of_output);
// Nothing may follow the last record.
void expect_end_of_file(const record_reader& in);

}  // namespace qx
