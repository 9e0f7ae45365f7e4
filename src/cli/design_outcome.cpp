#include "cli/design_outcome.hpp"

#include <filesystem>
#include <fstream>

#include "report/report_json.hpp"

namespace qx::cli {
namespace {

// A design file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestDesignFile = 4 * 1024 * 1024;

}  // namespace

design_outcome run_request(const design_request& request, const catalogue_files& files) {
  // Each request goes through its own converter's design run.
  return std::visit(
      [&](const auto& q) {
        auto run = run_design(q.requirements, q.answers, files);
        return design_outcome{std::move(run.model), std::move(run.run)};
      },
      request);
}

design_outcome read_design(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw usage_error("no design file " + path);
  auto size = std::filesystem::file_size(path, ec);
  if (ec) throw usage_error("cannot read the design file " + path);
  if (size > kLargestDesignFile) throw design_file_error(path, 1, "not a design file: too large");
  std::ifstream file(path, std::ios::binary);
  std::string contents(static_cast<std::size_t>(size), '\0');
  file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!file && !file.eof()) throw usage_error("cannot read the design file " + path);
  contents.resize(static_cast<std::size_t>(file.gcount()));
  record_reader in(path, contents);
  if (in.at_end()) throw design_file_error(path, 1, "an empty file is no design");
  std::string keyword = in.text_line(name_length);
  std::optional<converter_kind> kind = converter_of_keyword(keyword);
  if (!kind) in.fail_at_last("not a design file: no converter is called \"" + keyword + "\"");
  const converter_identity& identity = identity_of(*kind);
  long outputs = 1;
  if (identity.most_outputs > 1) {
    outputs = in.integer();
    if (outputs < 1 || outputs > identity.most_outputs)
      in.fail_at_last("a " + std::string(identity.name) + " design has 1, 2 or 3 outputs, not " +
                      std::to_string(outputs));
  }
  design_outcome outcome{descriptor_of(*kind).read_file(in, static_cast<int>(outputs)), {}};
  outcome.run.reached = design_stage::designed;
  return outcome;
}

design_report report_of_outcome(const design_outcome& outcome) {
  // A design the rules made here keeps the loop they analysed; a recalled one is analysed anew.
  const stability_outcome* settled = outcome.run.loop ? &*outcome.run.loop : nullptr;
  return descriptor_of(outcome.model).report(outcome.model, settled);
}

void write_outcome(json_writer& out, const design_outcome& outcome, const design_report* report) {
  if (outcome.run.designed()) {
    if (report != nullptr) {
      write_report(out, *report);
    } else {
      write_report(out, report_of_outcome(outcome));
    }
    return;
  }
  out.begin_object();
  write_report_heading(out, report_heading(outcome.model));
  findings broken;
  for (const finding& f : outcome.run.shown)
    if (f.level == severity::fail) broken.push_back(f);
  out.text("status", "rule_broken").text("stopped_at", stage_name(outcome.run.reached));
  write_findings(out, "findings", outcome.run.shown);
  write_findings(out, "broken_rules", broken);
  out.end_object();
}

std::string outcome_json_text(const design_outcome& outcome, const design_report* report) {
  std::string text;
  json_writer out(text, json_writer::layout::indented);
  write_outcome(out, outcome, report);
  text += '\n';
  return text;
}

std::string design_file_bytes(const design_outcome& outcome) {
  record_writer out;
  descriptor_of(outcome.model).write_file(out, outcome.model);
  return out.contents();
}

void draw_outcome_schematic(schematic_canvas& canvas, const design_outcome& outcome) {
  descriptor_of(outcome.model).draw_schematic(canvas, outcome.model);
}

}  // namespace qx::cli
