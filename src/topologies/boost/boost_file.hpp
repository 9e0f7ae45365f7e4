#pragma once

// The step-up design's records and its design file: the three columns and the regulator as
// records (the screen shows them, the file stores them), the field table of the file's block,
// and what the file holds besides them for the writer and reader of every converter.

#include <string>
#include <vector>

#include "model/design_records.hpp"
#include "model/field_table.hpp"
#include "rules/common_records.hpp"
#include "rules/converter_file.hpp"
#include "topologies/boost/boost_model.hpp"

namespace qx::boost {

// The rows of the input column, made from the requirements' fields.
input_rows input_rows_of(requirements& r);
// The limit column: after the inductor step only its entry; complete once the limits are known.
std::vector<value_record> limit_records(const design& d, limit_stage stage);
// The rows of the component column, showing `p` (the design's parts or a copy of them).
component_rows component_rows_of(parts& p, const design& d);

// The lines of the field block after the keyword, in file order.
const field_table<design>& file_fields();

// What the design file holds besides the records.
const file_shape<design>& file_shape_of(const design& d);

}  // namespace qx::boost
