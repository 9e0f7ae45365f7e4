#pragma once

// A converter's design file as every converter writes and reads it: the keyword line (and the
// count of a converter's outputs when it may have more than one), the field block of the
// converter's table, the input, limit and component columns and the regulator as records, then
// what the converter keeps after them. The records are the converter's own (found by its
// design's type); `file_shape` names what its file holds besides them, and each converter gives
// its design's shape as `file_shape_of(design)`.

#include <string>
#include <string_view>
#include <vector>

#include "model/design_records.hpp"
#include "model/field_table.hpp"
#include "model/record_binding.hpp"
#include "model/record_io.hpp"
#include "rules/common_records.hpp"

namespace qx {

template <class Design>
struct file_shape {
  std::string_view keyword;
  const field_table<Design>& (*fields)(const Design& d);
  // What the limit column keeps of its own, taken into the design before the column is checked
  // against the one the design gives (`end_line`: the column's closing line).
  void (*take_limit_column)(const record_reader& in, const std::vector<value_record>& column,
                            int end_line, Design& d);
  // A part of a catalogue that names no makers (a recalled one without sources is still a
  // catalogue part).
  bool (*sourceless)(std::string_view name);
  // The records after the component column (U1, and more for some converters).
  void (*last_records)(record_reader& in, const field_reading& reading, Design& d);
};

// The field table of a converter whose block is the same for every design, made once by `Make`;
// and the same as a file shape's `fields`.
template <class Design, field_table<Design> (*Make)()>
const field_table<Design>& table_made_once() {
  static const field_table<Design> table = Make();
  return table;
}
template <class Design, field_table<Design> (*Make)()>
const field_table<Design>& table_of_every_design(const Design&) {
  return table_made_once<Design, Make>();
}

template <class Design>
void write_converter_file(record_writer& out, const file_shape<Design>& shape, const Design& d) {
  out.line(shape.keyword);
  if constexpr (requires { d.req.output_count; }) out.integer(d.req.output_count);
  write_fields(out, shape.fields(d), d);
  write_value_list(out, input_records(d));
  write_value_list(out, limit_records(d, limit_stage::complete));
  write_component_list(out, component_records(d));
  write_component_record(out, regulator_record(d));
  if constexpr (requires { transformer_record(d); })
    write_component_record(out, transformer_record(d));
}

// Reads the rest of a file whose keyword line (and count of outputs) has been read into `d`, a
// design of that shape; throws design_file_error when the file is malformed anywhere or its
// copies of one value disagree.
template <class Design>
void read_converter_file(record_reader& in, const file_shape<Design>& shape, Design& d) {
  field_reading reading = read_fields(in, shape.fields(d), d);

  std::vector<value_record> inputs = read_value_list(in);
  std::vector<value_record> expected_inputs = input_records(d);
  mark_copies(expected_inputs, reading);
  expect_records(in, expected_inputs, inputs, in.last_line_number());

  std::vector<value_record> limit_column = read_value_list(in);
  const int limits_end = in.last_line_number();
  shape.take_limit_column(in, limit_column, limits_end, d);
  std::vector<value_record> expected_limits = limit_records(d, limit_stage::complete);
  mark_copies(expected_limits, reading);
  expect_records(in, expected_limits, limit_column, limits_end);

  std::vector<component_record> components = read_component_list(in);
  expect_component_names(in, component_names(d), components, in.last_line_number());
  std::vector<part*> in_column = component_parts(d);
  for (std::size_t i = 0; i < in_column.size(); ++i)
    *in_column[i] =
        part_of(components[i], shape.sourceless(components[i].entry.name), &limit_column);
  shape.last_records(in, reading, d);
  expect_end_of_file(in);
}

// The whole design file, keyword line first.
template <class Design>
void write_design_file(record_writer& out, const Design& d) {
  write_converter_file(out, file_shape_of(d), d);
}

// Reads the rest of a file whose keyword line (and count of outputs, for a converter that may
// have more than one) has been read; throws design_file_error when the file is malformed anywhere
// or its copies of one value disagree.
template <class Design>
Design read_design_file(record_reader& in, int output_count = 1) {
  Design d;
  if constexpr (requires { d.req.output_count; }) d.req.output_count = output_count;
  read_converter_file(in, file_shape_of(d), d);
  return d;
}
// The same into a design, with that design's number of outputs.
template <class Design>
void read_design_file(record_reader& in, Design& into) {
  int output_count = 1;
  if constexpr (requires { into.req.output_count; }) output_count = into.req.output_count;
  into = read_design_file<Design>(in, output_count);
}

}  // namespace qx
