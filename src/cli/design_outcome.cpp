#include "cli/design_outcome.hpp"

#include <filesystem>
#include <fstream>

#include "report/converter_reports.hpp"
#include "report/report_json.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_schematic.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_schematic.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_schematic.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_schematic.hpp"

namespace qx::cli {
namespace {

// A design file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestDesignFile = 4 * 1024 * 1024;

template <typename... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

// The part of the report a design that stopped has: what it is and what was asked of it.
design_report stopped_report(const design_outcome& outcome) {
  design_report r;
  std::visit(overloaded{
                 [&](const buck::design& d) {
                   r.converter = converter_kind::buck;
                   r.title = "BUCK CONVERTER";
                   r.requirements = buck::input_records(d);
                 },
                 [&](const boost::design& d) {
                   r.converter = converter_kind::boost;
                   r.title = "BOOST CONVERTER";
                   r.requirements = boost::input_records(d);
                 },
                 [&](const buckboost::design& d) {
                   r.converter = converter_kind::buckboost;
                   r.title = "BUCK BOOST CONVERTER";
                   r.requirements = buckboost::input_records(d);
                 },
                 [&](const flyback::design& d) {
                   r.converter = converter_kind::flyback;
                   r.outputs = d.req.output_count;
                   r.title = std::to_string(d.req.output_count) + " OUTPUT FLYBACK CONVERTER";
                   r.requirements = flyback::input_records(d);
                 },
             },
             outcome.model);
  return r;
}

}  // namespace

design_outcome run_request(const design_request& request, const catalogue_files& files) {
  return std::visit(
      overloaded{
          [&](const buck_request& q) {
            buck::run_result run = buck::run_design(q.requirements, q.answers, files);
            return design_outcome{std::move(run.model), std::move(run.run)};
          },
          [&](const boost_request& q) {
            boost::run_result run = boost::run_design(q.requirements, q.answers, files);
            return design_outcome{std::move(run.model), std::move(run.run)};
          },
          [&](const buckboost_request& q) {
            buckboost::run_result run = buckboost::run_design(q.requirements, q.answers, files);
            return design_outcome{std::move(run.model), std::move(run.run)};
          },
          [&](const flyback_request& q) {
            flyback::run_result run = flyback::run_design(q.requirements, q.answers, files);
            return design_outcome{std::move(run.model), std::move(run.run)};
          },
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
  design_outcome outcome;
  outcome.run.reached = design_stage::designed;
  if (keyword == "BUCK") {
    outcome.model = buck::read_design_file(in);
  } else if (keyword == "BOOST") {
    outcome.model = boost::read_design_file(in);
  } else if (keyword == "BUCKBOOST") {
    outcome.model = buckboost::read_design_file(in);
  } else if (keyword == "FLYBACK") {
    long outputs = in.integer();
    if (outputs < 1 || outputs > flyback::max_outputs)
      in.fail_at_last("a flyback design has 1, 2 or 3 outputs, not " + std::to_string(outputs));
    outcome.model = flyback::read_design_file(in, static_cast<int>(outputs));
  } else {
    in.fail_at_last("not a design file: no converter is called \"" + keyword + "\"");
  }
  return outcome;
}

design_report report_of_outcome(const design_outcome& outcome) {
  return std::visit([](const auto& d) { return report_of(d); }, outcome.model);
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
  write_report_heading(out, stopped_report(outcome));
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
  std::visit(overloaded{
                 [&](const buck::design& d) { buck::write_design_file(out, d); },
                 [&](const boost::design& d) { boost::write_design_file(out, d); },
                 [&](const buckboost::design& d) { buckboost::write_design_file(out, d); },
                 [&](const flyback::design& d) { flyback::write_design_file(out, d); },
             },
             outcome.model);
  return out.contents();
}

void draw_outcome_schematic(schematic_canvas& canvas, const design_outcome& outcome) {
  std::visit([&](const auto& d) { draw_schematic(canvas, d); }, outcome.model);
}

}  // namespace qx::cli
