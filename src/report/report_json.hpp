#pragma once

// The report as JSON, the form that tools and scripts read. The fields are described in
// doc/report.md. A field is added where the report's structure has it, with one call of the
// writer in the function that writes its object (write_report, or the write_ function of the
// object it belongs to), and described in doc/report.md; the format's version is raised only
// when a field changes meaning or goes.

#include <string>
#include <string_view>

#include "report/design_report.hpp"
#include "report/json_writer.hpp"

namespace qx {

// The version of the report's format, raised when a field changes meaning or goes.
inline constexpr int report_format_version = 1;

// The report as one JSON object, written where `out` stands.
void write_report(json_writer& out, const design_report& report);
// Its members alone, into an object the caller has opened (and may add to).
void write_report_members(json_writer& out, const design_report& report);
// One part as the "parts" list writes it.
void write_part(json_writer& out, const reported_part& part);
// The report indented, with a line end after it, as the --report file and the design and
// report commands give it.
std::string report_json_text(const design_report& report);

// The members that every design's JSON begins with, finished or not: "format", "version",
// "converter", "outputs", "title" and "requirements", written into the open object.
void write_report_heading(json_writer& out, const design_report& report);
// A member holding a list of findings: code, severity and text of each.
void write_findings(json_writer& out, std::string_view name, const findings& list);

}  // namespace qx
