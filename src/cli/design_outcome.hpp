#pragma once

// A design made without the dialogue, or recalled from a design file, with what is made of it:
// its report and the report's JSON, the design file, the schematic, the Bode plot's data.

#include <string>
#include <variant>

#include "catalogue/catalogue.hpp"
#include "cli/requests.hpp"
#include "converters/registry.hpp"
#include "model/record_io.hpp"
#include "report/design_report.hpp"
#include "report/json_writer.hpp"
#include "rules/design_steps.hpp"
#include "schematic/canvas.hpp"

namespace qx::cli {

struct design_outcome {
  design_model model;
  // How the design went; a recalled design counts as designed, with no messages.
  design_run run;
};

// The request through its converter's rules.
design_outcome run_request(const design_request& request, const catalogue_files& files);

// A design file as the dialogue recalls it, without a screen. A file that cannot be read is a
// usage_error; one that is malformed anywhere throws design_file_error.
design_outcome read_design(const std::string& path);

// The report of a finished design: only for one that reached design_stage::designed.
design_report report_of_outcome(const design_outcome& outcome);

// The design's JSON, written where `out` stands: the report's for a finished design (the same
// as the dialogue's --report for the same design; `report` is its report), otherwise how far it
// got, every message on the way and the broken rules: the report's "format", "version",
// "converter", "outputs", "title" and "requirements", then "status": "rule_broken",
// "stopped_at" (the step), "findings" and "broken_rules".
void write_outcome(json_writer& out, const design_outcome& outcome, const design_report* report);
// The same indented, with a line end after it, as the design and report commands write it.
std::string outcome_json_text(const design_outcome& outcome, const design_report* report);

// The design file the dialogue's save writes.
std::string design_file_bytes(const design_outcome& outcome);

// The schematic, drawn by the dialogue's layout code.
void draw_outcome_schematic(schematic_canvas& canvas, const design_outcome& outcome);

}  // namespace qx::cli
