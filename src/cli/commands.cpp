#include "cli/commands.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/bom.hpp"
#include "cli/design_outcome.hpp"
#include "cli/pdf_report.hpp"
#include "cli/sweep.hpp"
#include "platform/framebuffer.hpp"
#include "platform/graphics.hpp"
#include "platform/program_exit.hpp"
#include "platform/safe_file.hpp"
#include "plots/bode_plot.hpp"
#include "plots/waveform_plot.hpp"
#include "report/plot_data.hpp"
#include "simulation/netlist.hpp"

namespace qx::cli {
namespace {

using json = nlohmann::ordered_json;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

converter_kind converter_of(const std::string& name) {
  std::optional<converter_kind> c = converter_named(name);
  if (!c)
    throw usage_error("unknown converter '" + name +
                      "': the converters are buck, boost, buckboost and flyback");
  return *c;
}

std::pair<std::string, std::string> split_assignment(const std::string& text) {
  std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0)
    throw usage_error("--set takes NAME=VALUE, not '" + text + "'");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// The requirements file: one JSON object of names and values.
json read_requirements(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw usage_error("cannot read the requirements file " + path);
  std::stringstream text;
  text << in.rdbuf();
  json j;
  try {
    j = json::parse(text.str());
  } catch (const json::parse_error& e) {
    std::string why = e.what();
    // The library's own tag before its message says nothing to the engineer.
    if (std::size_t tag = why.find("] "); why.starts_with("[json.") && tag != std::string::npos)
      why = why.substr(tag + 2);
    throw usage_error("the requirements file " + path + " is not JSON: " + why);
  }
  if (!j.is_object())
    throw usage_error("the requirements file " + path +
                      " must hold one JSON object of names and values");
  return j;
}

given_value value_of_json(const std::string& path, const std::string& name, const json& value) {
  if (value.is_number()) return given_number(value.get<double>());
  if (value.is_string()) return given_text(value.get<std::string>());
  throw usage_error("'" + name + "' in " + path + " must be a number or a text, not " +
                    value.dump());
}

template <typename Value>
void set_value(std::vector<std::pair<std::string, Value>>& values, const std::string& name,
               Value value) {
  for (auto& [known, v] : values)
    if (same_name(known, name)) {
      v = std::move(value);
      return;
    }
  values.emplace_back(name, std::move(value));
}

// The --set options' names and values; a name given twice is refused.
std::vector<std::pair<std::string, std::string>> assignments_of(
    const std::vector<std::string>& assignments) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& text : assignments) {
    auto assignment = split_assignment(text);
    for (const auto& [name, value] : out)
      if (same_name(name, assignment.first))
        throw usage_error("'" + assignment.first + "' is given twice");
    out.push_back(std::move(assignment));
  }
  return out;
}

given_values design_values(const std::string& requirements_file,
                           const std::vector<std::string>& assignments) {
  given_values values;
  if (!requirements_file.empty()) {
    const json file = read_requirements(requirements_file);
    for (auto item = file.begin(); item != file.end(); ++item) {
      if (item->is_array())
        throw usage_error("'" + item.key() + "' in " + requirements_file +
                          " is a list: lists are for sweep");
      set_value(values, item.key(), value_of_json(requirements_file, item.key(), item.value()));
    }
  }
  for (const auto& [name, value] : assignments_of(assignments))
    set_value(values, name, given_text(value));
  return values;
}

std::vector<given_value> json_sweep_values(const std::string& path, const std::string& name,
                                           const json& value) {
  if (value.is_string()) return sweep_values(name, value.get<std::string>());
  if (!value.is_array()) return {value_of_json(path, name, value)};
  std::vector<given_value> out;
  for (const json& item : value) {
    if (item.is_string()) {
      for (given_value& v : sweep_values(name, item.get<std::string>()))
        out.push_back(std::move(v));
    } else {
      out.push_back(value_of_json(path, name, item));
    }
  }
  return out;
}

std::vector<sweep_axis> sweep_axes(const sweep_command& command) {
  std::vector<std::pair<std::string, std::vector<given_value>>> values;
  if (!command.requirements_file.empty()) {
    const json file = read_requirements(command.requirements_file);
    for (auto item = file.begin(); item != file.end(); ++item)
      set_value(values, item.key(),
                json_sweep_values(command.requirements_file, item.key(), item.value()));
  }
  for (const auto& [name, value] : assignments_of(command.assignments))
    set_value(values, name, sweep_values(name, value));
  std::vector<sweep_axis> axes;
  for (auto& [name, list] : values)
    axes.push_back({name, std::move(list)});
  return axes;
}

// Writes what the outputs ask for; answers the first error, or nothing.
std::string write_outputs(const output_files& outputs, const design_outcome& outcome,
                          const design_report& report) {
  if (!outputs.design_file.empty()) {
    std::string error = write_file_safely(outputs.design_file, design_file_bytes(outcome));
    if (!error.empty()) return error;
  }
  if (!outputs.schematic_png.empty()) {
    FramebufferGraphics screen(nullptr, 640, 480, picture_file_name(outputs.schematic_png, 1));
    schematic_bitmap unused;
    schematic_canvas canvas(&screen, unused);
    draw_outcome_schematic(canvas, outcome);
    screen.present();
    if (!screen.picture_error().empty())
      return "Unable to write the schematic picture " + screen.picture_error();
  }
  if (!outputs.bode_png.empty()) {
    std::string error;
    const std::string file = picture_file_name(outputs.bode_png, 1);
    if (!write_bode_png(file, bode_of(report), error))
      return "Unable to write the Bode plot " + file + ": " + error;
  }
  if (!outputs.bom_csv.empty()) {
    std::string error = write_file_safely(outputs.bom_csv, bom_csv(report));
    if (!error.empty()) return error;
  }
  if (!outputs.pdf.empty()) {
    std::string error = write_pdf_report(outputs.pdf, outputs.paper, outcome, report);
    if (!error.empty()) return "Unable to write the report " + outputs.pdf + ": " + error;
  }
  if (!outputs.netlist.empty()) {
    if (!report.simulation_in.problem.empty())
      return "no netlist written to " + outputs.netlist + ": the design cannot be simulated";
    std::string error = write_file_safely(outputs.netlist,
                                          simulation::export_netlist(report.simulation_in.circuit));
    if (!error.empty()) return error;
  }
  if (!outputs.waveform_png.empty() && report.simulation) {
    std::string error;
    const std::string file = picture_file_name(outputs.waveform_png, 1);
    if (!write_waveform_png(file, waveform_panels_of(report.simulation->result, report.converter),
                            error))
      return "Unable to write the waveform picture " + file + ": " + error;
  }
  return {};
}

// What the finished design's JSON goes out with: the design and its files, and every caution
// on the way (a catalogue that could not be read, a loop that could oscillate, a junction too
// hot) on standard error.
int finish_design(const design_outcome& outcome, const output_files& outputs, std::ostream& out,
                  std::ostream& err) {
  design_report report = report_of_outcome(outcome);
  const bool simulation_asked = outputs.simulate || !outputs.netlist.empty();
  if (simulation_asked && !report.simulation_in.problem.empty())
    err << "qxdesign: the design cannot be simulated: " << report.simulation_in.problem << '\n';
  else if (outputs.simulate) {
    report.simulation = simulate_design(report.simulation_in);
    if (std::string trouble = incomplete_simulation_text(report.simulation->result);
        !trouble.empty())
      err << "qxdesign: " << trouble << '\n';
    for (const simulation::finding& f : report.simulation->findings)
      err << "qxdesign: simulation " << simulation::severity_name(f.level) << ": " << f.text
          << '\n';
  }
  out << outcome_json_text(outcome, &report);
  out.flush();
  for (const finding& f : outcome.run.shown)
    if (f.level != severity::note)
      err << "qxdesign: " << severity_name(f.level) << ": " << f.text << '\n';
  std::string error = write_outputs(outputs, outcome, report);
  if (!error.empty()) {
    err << "qxdesign: " << error << '\n';
    return exit_bad_data;
  }
  return exit_normal;
}

}  // namespace

std::optional<paper_size> paper_named(std::string_view name) {
  if (same_name(name, "a4")) return paper_size::a4;
  if (same_name(name, "letter")) return paper_size::letter;
  return std::nullopt;
}

int run_design_command(const design_command& command, std::ostream& out, std::ostream& err) {
  try {
    const converter_kind c = converter_of(command.converter);
    const design_request request =
        make_request(c, design_values(command.requirements_file, command.assignments));
    const catalogue_files files(command.catalogue_folder, catalogue_reading::once);
    const design_outcome outcome = run_request(request, files);
    if (outcome.run.designed()) return finish_design(outcome, command.outputs, out, err);
    out << outcome_json_text(outcome, nullptr);
    for (const finding& f : outcome.run.shown)
      if (f.level == severity::fail) err << "qxdesign: rule broken: " << f.text << '\n';
    return exit_rule_broken;
  } catch (const usage_error& e) {
    err << "qxdesign: " << e.what() << '\n';
    return exit_bad_command_line;
  }
}

int run_report_command(const report_command& command, std::ostream& out, std::ostream& err) {
  try {
    const design_outcome outcome = read_design(command.design_file);
    output_files outputs = command.outputs;
    outputs.design_file.clear();
    return finish_design(outcome, outputs, out, err);
  } catch (const usage_error& e) {
    err << "qxdesign: " << e.what() << '\n';
    return exit_bad_command_line;
  } catch (const design_file_error& e) {
    err << "qxdesign: " << e.report() << '\n';
    return exit_bad_data;
  }
}

int run_sweep_command(const sweep_command& command, std::ostream& out, std::ostream& err) {
  try {
    const converter_kind c = converter_of(command.converter);
    const std::vector<sweep_axis> axes = sweep_axes(command);
    const catalogue_files files(command.catalogue_folder, catalogue_reading::once);
    sweep_options options;
    options.alternatives = command.alternatives || command.best;
    options.best = command.best;
    const sweep_summary summary = run_sweep(c, axes, options, files, out);
    out.flush();
    if (summary.designed < summary.combinations) {
      err << "qxdesign: sweep: " << summary.combinations - summary.designed << " of "
          << summary.combinations << " combinations break a rule\n";
      return exit_rule_broken;
    }
    return exit_normal;
  } catch (const usage_error& e) {
    err << "qxdesign: " << e.what() << '\n';
    return exit_bad_command_line;
  }
}

}  // namespace qx::cli
