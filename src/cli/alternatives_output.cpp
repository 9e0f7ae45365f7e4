#include "cli/alternatives_output.hpp"

#include <cmath>

#include "report/report_json.hpp"

namespace qx::cli {
namespace {

void write_rank(json_writer& out, const alternatives::rank_key& rank) {
  out.integer("fails", rank.fails)
      .integer("cautions", rank.cautions)
      .number("worst_efficiency", rank.worst_efficiency)
      .integer("part_count", rank.parts);
}

void write_remedy(json_writer& out, const alternatives::remedy& r) {
  out.begin_object().text("code", r.code).text("text", r.text).key("needs").begin_array();
  for (const alternatives::needed_value& n : r.needs) {
    out.begin_object()
        .text("part", n.part)
        .text("quantity", n.quantity)
        .text("unit", n.unit)
        .number("least", n.least);
    if (std::isinf(n.most))
      out.null("most");
    else
      out.number("most", n.most);
    out.end_object();
  }
  out.end_array().end_object();
}

// A part taken in, as the design's parts list writes it: under the design's own part's name,
// description and unit at that position.
reported_part reported_change(const alternatives::part_change& change,
                              const design_report& design) {
  reported_part p;
  p.name = change.name;
  for (const reported_part& own : design.parts)
    if (own.name == change.name) {
      p.description = own.description;
      p.unit = own.unit;
    }
  p.value = change.chosen.value;
  p.origin = change.chosen.origin;
  p.ratings = change.chosen.ratings;
  p.sources = change.chosen.sources;
  return p;
}

}  // namespace

std::vector<alternatives::alternative> better_part_sets(const design_outcome& outcome,
                                                        const catalogue_files& files,
                                                        std::size_t count, std::size_t most_sets) {
  std::vector<alternatives::alternative> out;
  design_alternatives found =
      descriptor_of(outcome.model).find_alternatives(outcome.model, files, most_sets, false);
  for (alternatives::alternative& a : found.result.ranked) {
    if (out.size() == count || !alternatives::ranks_before(a.review.rank, found.result.design.rank))
      break;
    out.push_back(std::move(a));
  }
  return out;
}

void write_part_alternatives(json_writer& out, const std::vector<alternatives::alternative>& sets,
                             const design_report& design) {
  out.key("part_alternatives").begin_array();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const alternatives::alternative& a = sets[i];
    out.begin_object().integer("rank", static_cast<std::int64_t>(i + 1));
    out.key("parts").begin_array();
    for (const alternatives::part_change& change : a.changes)
      write_part(out, reported_change(change, design));
    out.end_array();
    out.key("clears").begin_array();
    for (const std::string& code : a.clears)
      out.text(code);
    out.end_array();
    write_rank(out, a.review.rank);
    out.text("summary", alternatives::summary_line(a)).end_object();
  }
  out.end_array();
}

found_alternatives alternatives_of(const design_outcome& outcome, const catalogue_files& files,
                                   std::size_t count) {
  const converter_descriptor& converter = descriptor_of(outcome.model);
  const design_alternatives search =
      converter.find_alternatives(outcome.model, files, alternatives::most_sets_per_design, true);
  found_alternatives found;
  found.result = search.result;
  for (std::size_t rank = 0; rank < count && rank < search.result.ranked.size(); ++rank) {
    alternative_design a;
    a.chosen = search.result.ranked[rank];
    a.outcome = outcome;
    converter.take_alternative(a.outcome.model, search, rank);
    // Its loop is its own: the report analyses it from the parts taken in.
    a.outcome.run.loop.reset();
    a.report = report_of_outcome(a.outcome);
    a.before_design = alternatives::ranks_before(a.chosen.review.rank, search.result.design.rank);
    found.best.push_back(std::move(a));
  }
  return found;
}

void write_alternatives(json_writer& out, const found_alternatives& found) {
  const alternatives::search_result& r = found.result;
  out.key("alternatives").begin_object();
  out.key("design_rank").begin_object();
  write_rank(out, r.design.rank);
  out.end_object();
  out.integer("sets_reviewed", static_cast<std::int64_t>(r.reviewed))
      .boolean("every_set_reviewed", r.exhaustive)
      .integer("sets_ranked", static_cast<std::int64_t>(r.ranked.size()));
  out.key("ranked").begin_array();
  for (std::size_t i = 0; i < found.best.size(); ++i) {
    const alternative_design& a = found.best[i];
    out.begin_object()
        .integer("rank", static_cast<std::int64_t>(i + 1))
        .boolean("before_design", a.before_design);
    out.key("choices").begin_object();
    for (const alternatives::choice_change& c : a.chosen.choices)
      out.text(c.name, c.value);
    out.end_object();
    // The parts it takes in, as the design's parts list writes them.
    out.key("parts").begin_array();
    for (const alternatives::part_change& change : a.chosen.changes)
      for (const reported_part& p : a.report.parts)
        if (p.name == change.name) write_part(out, p);
    out.end_array();
    out.key("clears").begin_array();
    for (const std::string& code : a.chosen.clears)
      out.text(code);
    out.end_array();
    write_rank(out, a.chosen.review.rank);
    out.text("summary", alternatives::summary_line(a.chosen)).key("design");
    write_outcome(out, a.outcome, &a.report);
    out.end_object();
  }
  out.end_array();
  out.key("remedies").begin_array();
  for (const alternatives::remedy& m : r.remedies)
    write_remedy(out, m);
  out.end_array();
  out.end_object();
}

}  // namespace qx::cli
