#pragma once

// The flyback design's records and its design file: the three columns, the regulator and the
// transformer as records (the screen shows them, the file stores them), the field table of the
// file's block, and what the file holds besides them for the writer and reader of every converter.

#include <string>
#include <vector>

#include "model/design_records.hpp"
#include "model/field_table.hpp"
#include "rules/common_records.hpp"
#include "rules/converter_file.hpp"
#include "topologies/flyback/flyback_model.hpp"

namespace qx::flyback {

// The rows of the input column, made from the requirements' fields.
input_rows input_rows_of(requirements& r);
// The limit column is filled once the limits are known.
std::vector<value_record> limit_records(const design& d);
// The limit column as far as it is filled: nothing, or every limit (the transformer step has no
// column of its own).
std::vector<value_record> limit_records(const design& d, limit_stage stage);
// T1: the catalogue's standard transformer, the one designed here, or none yet.
component_record transformer_record(const design& d);
// The rows of the component column, showing `p` (the design's parts or a copy of them).
component_rows component_rows_of(parts& p, const design& d);

// The lines of the field block after the outputs line, in file order, for a design of that
// many outputs.
const field_table<design>& file_fields(int output_count);

// What the design file holds besides the records.
const file_shape<design>& file_shape_of(const design& d);

}  // namespace qx::flyback
