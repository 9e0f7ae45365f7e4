#pragma once

// The bill of materials of a design, made from its report, as CSV (RFC 4180: fields separated by
// commas, lines ended by CR LF, a field with a comma, a quote or a line end in double quotes with
// its quotes doubled), for purchasing. A header line, then one line per part in the order of the
// part list: the designator the schematic labels it with, quantity, value with its unit, what the
// part does, its full specification (a catalogue record's ratings; for a part no record fully
// specifies, what to buy or wind it to, from the design review), the maker and part number of
// the first source, the further sources, and where the part comes from.

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "report/design_report.hpp"

namespace qx::cli {

inline constexpr std::string_view bom_header =
    "Designator,Quantity,Value,Description,Specification,Maker,Part number,Second sources,Supply";

// `files`, when given, are the catalogues the design was made from: the makers and part numbers
// of its general-purpose capacitors are looked up there.
std::string bom_csv(const design_report& report, const catalogue_files* files = nullptr);

// One CSV field as RFC 4180 writes it.
std::string csv_field(std::string_view text);

}  // namespace qx::cli
