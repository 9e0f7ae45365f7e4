#include "cli/pdf_report.hpp"

#include "model/notation.hpp"
#include "plots/bode_plot.hpp"
#include "plots/efficiency_plot.hpp"
#include "report/part_list.hpp"
#include "report/plot_data.hpp"
#include "report/review_text.hpp"

namespace qx::cli {
namespace {

std::string package_name(int package_kind) {
  return package_kind == package_t ? "T (TO-220)" : "K (TO-3)";
}

// The part list as the printer has it, each part no catalogue record fully specifies followed by
// what to buy or wind.
std::vector<std::string> specified_part_list_lines(const design_report& report) {
  part_list list = part_list_of(report);
  std::size_t index = 0;
  for (std::vector<part_list_entry>* entries : {&list.components, &list.without_value}) {
    for (part_list_entry& entry : *entries) {
      const reported_part& p = report.parts[index++];
      if (p.origin == part_origin::catalogue) continue;
      std::vector<std::string> specify;
      for (const review::part_specification& spec : report.review.specifications)
        if (spec.part == p.name) specify.push_back("       Specify: " + spec.text);
      entry.insert(entry.begin() + 1, specify.begin(), specify.end());
    }
  }
  return part_list_lines(list);
}

}  // namespace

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
    // The junction as the thermal model computes it: the check's own result entry is taken to
    // the package's limit when that is exceeded.
    const std::optional<review::thermal_check>& t = report.review.thermal;
    const double junction = t ? t->junction_temperature : report.thermal.junction_temp;
    body("Junction Temp :: " + put_number_text(junction) + "C");
    if (t && t->junction_temperature > t->tj_max)
      body("Above the package's Tjmax of " + put_number_text(t->tj_max) + "C");
  } else {
    body("Not made");
  }
  // Every finding: the requirements' and the design review's, which the pages after this one
  // set out.
  lines.push_back({line_style::heading, "Findings"});
  const findings& reviewed = report.review.findings;
  if (report.requirement_findings.empty() && reviewed.empty()) body("None");
  for (const findings* list : {&report.requirement_findings, &reviewed})
    for (const finding& f : *list)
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
  for (std::string& line : specified_part_list_lines(report))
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
  const efficiency_data efficiency = efficiency_of(report);
  document.add_graphics_page("Efficiency over load", [&](Graphics& graphics) {
    draw_efficiency_plot(graphics, efficiency);
  });
  if (!document.finish()) return document.error();
  return {};
}

}  // namespace qx::cli
