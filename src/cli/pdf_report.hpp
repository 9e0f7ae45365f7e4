#pragma once

// The printed report of a design as a PDF: page 1 the schematic drawn by the dialogue's layout
// code as vector paths, page 2 the part list as the printer prints it (with what to buy or wind
// for a part no catalogue record fully specifies) with the loop, the thermal check and every
// finding the report holds, then the design review's pages, the Bode plot of the loop gain and
// the efficiency over load, both as vector paths.

#include <string>
#include <vector>

#include "cli/design_outcome.hpp"
#include "platform/vector_graphics.hpp"
#include "report/design_report.hpp"

namespace qx::cli {

// The report's further lines: the loop, the thermal check and the findings, the requirements'
// and the design review's.
std::vector<document_line> result_lines(const design_report& report);

// Writes the report to `path`; the error, or an empty text when it was written.
std::string write_pdf_report(const std::string& path, paper_size paper,
                             const design_outcome& outcome, const design_report& report);

}  // namespace qx::cli
