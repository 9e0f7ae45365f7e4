#pragma once

// The step-down design's records and its design file: the three columns and the regulator as
// records (the screen shows them, the file stores them), the field table of the file's block,
// and the writer and reader built on both.

#include <string>
#include <vector>

#include "model/design_records.hpp"
#include "model/field_table.hpp"
#include "rules/common_records.hpp"
#include "topologies/buck/buck_model.hpp"

namespace qx::buck {

// The rows of the input column, made from the requirements' fields, and their records.
input_rows input_rows_of(requirements& r);
std::vector<value_record> input_records(const design& d);
// The limit column: after the inductor step only its entry; complete once the limits are known.
std::vector<value_record> limit_records(const design& d, limit_stage stage);
std::vector<component_record> component_records(const design& d);
component_record regulator_record(const design& d);
// The parts of the component column, in its order.
std::vector<part*> component_parts(design& d);

// The lines of the field block after the keyword, in file order.
const field_table<design>& file_fields();

// The whole design file, keyword line first.
void write_design_file(record_writer& out, const design& d);
// Reads the rest of a file whose keyword line has been read; throws design_file_error when the
// file is malformed anywhere or its copies of one value disagree.
design read_design_file(record_reader& in);
// The same into a design.
void read_design_file(record_reader& in, design& into);

}  // namespace qx::buck
