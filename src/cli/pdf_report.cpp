#include "cli/pdf_report.hpp"

#include "model/notation.hpp"
#include "plots/bode_plot.hpp"
#include "report/plot_data.hpp"
#include "report/review_text.hpp"

namespace qx::cli {
namespace {

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string entry_value(const value_record& r) {
  if (r.value_kind == value_record::kind::real) return put_number_text(r.value) + r.unit;
  const bool first = !r.choice_keys.empty() && r.choice == r.choice_keys.front();
  return first ? r.first_name : r.second_name;
}

// The properties and sources printed under a part, then the empty line.
void add_catalogue_data(std::vector<std::string>& lines, const reported_part& p) {
  if (!p.ratings.empty()) {
    lines.emplace_back("       Properties:");
    for (const rating& r : p.ratings)
      lines.push_back(right_aligned(r.name, 24) + ": " + put_number_text(r.value) + r.unit);
  }
  if (!p.sources.empty()) {
    lines.emplace_back("       Sources:");
    for (const part_source& s : p.sources)
      if (!s.part_number.empty())
        lines.push_back(right_aligned(s.maker, 24) + "    " + s.part_number);
  }
  lines.emplace_back();
}

std::string package_name(int package_kind) {
  return package_kind == package_t ? "T (TO-220)" : "K (TO-3)";
}

}  // namespace

std::vector<std::string> part_list_lines(const design_report& report) {
  std::vector<std::string> lines;
  lines.push_back("        " + report.title);
  lines.emplace_back();
  lines.emplace_back("Circuit Parameters");
  for (const value_record& r : report.requirements)
    lines.push_back(r.name + " :: " + entry_value(r));
  lines.emplace_back();
  for (const reported_value& v : report.circuit_parameters)
    lines.push_back(v.name + " :: " + put_number_text(v.value) + v.unit);
  lines.emplace_back();
  lines.emplace_back();
  lines.emplace_back("Component List");
  // The regulator follows the component column, and a flyback's transformer the regulator:
  // both print without a value.
  const std::size_t without_value =
      identity_of(report.converter).magnetic == magnetic_kind::transformer ? 2 : 1;
  const std::size_t column =
      report.parts.size() >= without_value ? report.parts.size() - without_value : 0;
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    const reported_part& p = report.parts[i];
    if (i < column) {
      lines.push_back(p.name + " :: " + put_number_text(p.value) + p.unit);
    } else {
      lines.push_back(p.name + " :: ");
    }
    add_catalogue_data(lines, p);
  }
  return lines;
}

std::vector<document_line> result_lines(const design_report& report) {
  std::vector<document_line> lines;
  auto body = [&](std::string text) { lines.push_back({line_style::body, std::move(text)}); };
  lines.push_back({line_style::heading, "Loop"});
  const stability_outcome& loop = report.loop.outcome;
  if (loop.found) {
    body("Cross-over :: " + put_number_text(loop.crossover_frequency) + "Hz");
    body("Phase margin :: " + put_number_text(loop.phase_margin) + "Deg");
    if (loop.could_oscillate) body(oscillation_finding().text);
  } else {
    body(crossover_failure_finding(loop.failure).text);
  }
  lines.push_back({line_style::heading, "Thermal check"});
  if (report.thermal.checked) {
    body("Package :: " + package_name(report.thermal.package_kind));
    body("Junction to ambient :: " + put_number_text(report.thermal.theta_ja) + "C/W");
    body("Junction Temp :: " + put_number_text(report.thermal.junction_temp) + "C");
  } else {
    body("Not made");
  }
  lines.push_back({line_style::heading, "Findings"});
  if (report.requirement_findings.empty()) body("None");
  for (const finding& f : report.requirement_findings)
    body(std::string(severity_name(f.level)) + " " + f.code + ": " + f.text);
  return lines;
}

std::string write_pdf_report(const std::string& path, paper_size paper,
                             const design_outcome& outcome, const design_report& report) {
  pdf_document document(path, paper, report.title);
  if (!document.ok()) return document.error();
  document.add_graphics_page("Schematic", [&](Graphics& graphics) {
    schematic_bitmap unused;
    schematic_canvas canvas(&graphics, unused);
    draw_outcome_schematic(canvas, outcome);
  });
  std::vector<document_line> lines = {{line_style::heading, "Part list"}};
  for (std::string& line : part_list_lines(report))
    lines.push_back({line_style::body, std::move(line)});
  for (document_line& line : result_lines(report))
    lines.push_back(std::move(line));
  // Two columns: the part list of a one-output design and its results fit one page.
  document.add_text_pages(lines, 2);
  std::vector<document_line> review;
  for (std::string& line : review_lines(report))
    review.push_back({line_style::body, std::move(line)});
  document.add_text_pages(review);
  const bode_data loop = bode_of(report);
  document.add_graphics_page("Loop gain",
                             [&](Graphics& graphics) { draw_bode_plot(graphics, loop); });
  if (!document.finish()) return document.error();
  return {};
}

}  // namespace qx::cli
