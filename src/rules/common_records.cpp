#include "rules/common_records.hpp"

#include "model/notation.hpp"
#include "model/record_binding.hpp"

namespace qx {

input_row real_input(std::string_view name, double& field, std::string_view unit, appfunction check,
                     std::string_view description) {
  return {real_record(name, field, unit, check, '=', description), &field, nullptr};
}

input_row rectifier_input(std::string_view name, rectifier_kind& field,
                          std::string_view description) {
  return {choice_record(name, diode_letter(field), "SF", "Schottky", "Fast", description), nullptr,
          &field};
}

input_rows common_input_rows(common_requirements& c) {
  using enum appfunction;
  return {real_input("Vinmin", c.vinmin, "V", af_pos, "Minimum input voltage for this supply"),
          real_input("Vinmax", c.vinmax, "V", af_pos, "Maximum input voltage for this supply"),
          real_input("Tamax", c.tamax, "C", af_true,
                     "Maximum ambient temperature for operating environment"),
          real_input("Tamin", c.tamin, "C", af_true,
                     "Minimum ambient temperature for operating environment")};
}

component_row component_row_of(std::string_view name, std::string_view unit, appfunction check,
                               std::string_view description, part& place) {
  return {component_of(name, unit, check, description, place), &place};
}

component_row output_capacitor_row(std::string_view name, part& place) {
  return component_row_of(name, "F", appfunction::af_pos, "Output capacitor value", place);
}

component_row input_capacitor_row(part& place) {
  return component_row_of("Cin", "F", appfunction::af_pos, "Input filter capacitor value", place);
}

component_row inductor_row(part& place) {
  return component_row_of("L", "H", appfunction::af_pos, "Output inductor value", place);
}

void add_divider_rows(component_rows& rows, part& high_leg, part& low_leg) {
  rows.push_back(component_row_of("R1", "Ohm", appfunction::af_pos,
                                  "Resistor value for high leg of output voltage divider",
                                  high_leg));
  rows.push_back(component_row_of("R2", "Ohm", appfunction::af_pos,
                                  "Resistor value for low leg of output voltage divider", low_leg));
}

component_row compensation_capacitor_row(part& place) {
  return component_row_of("Cc", "F", appfunction::af_pos, "Compensation capacitor value", place);
}

component_row compensation_resistor_row(part& place) {
  return component_row_of("Rc", "Ohm", appfunction::af_pos, "Compensation resistor value", place);
}

component_row rectifier_row(std::string_view name, part& place) {
  return component_row_of(name, "V", appfunction::af_pos,
                          "Reverse breakdown voltage of output diode", place);
}

std::vector<component_record> records_of(const component_rows& rows) {
  std::vector<component_record> records;
  for (const component_row& row : rows)
    records.push_back(row.shown);
  return records;
}

std::vector<part*> parts_of(const component_rows& rows) {
  std::vector<part*> parts;
  for (const component_row& row : rows)
    parts.push_back(row.place);
  return parts;
}

std::vector<std::string> names_of(const component_rows& rows) {
  std::vector<std::string> names;
  for (const component_row& row : rows)
    names.push_back(row.shown.entry.name);
  return names;
}

std::vector<value_record> records_of(const input_rows& rows) {
  std::vector<value_record> records;
  for (const input_row& row : rows)
    records.push_back(row.record);
  return records;
}

void take_inputs(const input_rows& rows, const std::vector<value_record>& shown) {
  for (const input_row& row : rows) {
    const value_record* edited = find_record(shown, row.record.name);
    if (edited == nullptr) continue;
    if (row.real != nullptr) *row.real = edited->value;
    if (row.rectifier != nullptr) *row.rectifier = rectifier_from_letter(edited->choice);
  }
}

void add_divider_limit_records(std::vector<value_record>& records, double high_leg,
                               double low_leg) {
  records.push_back(
      real_record("R2", low_leg, "Ohm", appfunction::af_pos, '=',
                  "Nominal resistor value for low leg of feedback resistive divider"));
  records.push_back(
      real_record("R1", high_leg, "Ohm", appfunction::af_false, '=',
                  "Nominal resistor value for high leg of feedback resistive divider"));
}

component_record regulator_component_record(const part& regulator) {
  return component_of("U1", "V", appfunction::af_false,
                      "Regulated output voltage of the switching regulator", regulator);
}

component_record component_of(std::string_view name, std::string_view unit, appfunction check,
                              std::string_view description, const part& chosen) {
  return part_record(real_record(name, chosen.value, unit, check, '=', description), chosen);
}

part part_of(const component_record& record, bool sourceless_catalogue,
             const std::vector<value_record>* limits) {
  part p;
  p.value = record.entry.value;
  p.ratings = record.properties;
  p.sources = record.sources;
  p.origin =
      !p.sources.empty() || sourceless_catalogue ? part_origin::catalogue : part_origin::stand_in;
  if (p.origin == part_origin::stand_in && limits != nullptr) {
    const value_record* limit = find_record(*limits, record.entry.name);
    if (limit != nullptr && !nearly_equal(limit->value, p.value)) p.origin = part_origin::typed;
  }
  return p;
}

void mark_copies(std::vector<value_record>& records, const field_reading& reading) {
  for (auto& record : records)
    record.value_line = reading.line_of(record.name);
}

std::string output_option_text(int option) {
  return suffix_to_string(option);
}

void check_output_option_text(const std::string& text, const record_reader& in) {
  if (option_from_text(text)) return;
  design_file_error error(in.file_name(), in.last_line_number(),
                          "unknown output option \"" + text + "\" (5.0, 12.0, 15.0 or ADJ)");
  throw error.with_screen_text("Illegal suffix type:" + text, false);
}

void check_option_fits(int option_of_output, const field_reading& reading,
                       std::string_view option_label, const record_reader& in) {
  const std::string& text = reading.text_of(option_label);
  if (option_from_text(text) == option_of_output) return;
  in.fail_at_last("this output voltage needs the output option \"" +
                  suffix_to_string(option_of_output) + "\", line " +
                  std::to_string(reading.line_of(option_label)) + " says \"" + text + "\"");
}

part read_regulator(record_reader& in, std::string_view output_label, const field_reading& reading,
                    double output_voltage, double other_form_of_output) {
  component_record record = read_component_record(in);
  value_record expected = real_record("U1", output_voltage, "V", appfunction::af_false, '=', "");
  expected.value_line = reading.line_of(output_label);
  if (record.entry.value == other_form_of_output) expected.value = other_form_of_output;
  expect_record(in, expected, record.entry);
  return part_of(record);
}

void expect_end_of_file(const record_reader& in) {
  if (!in.at_end()) in.fail_at(in.line_number(), "text after the end of the design");
}

}  // namespace qx
