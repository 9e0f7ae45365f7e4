#include "cli/commands.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "cli/alternatives_output.hpp"
#include "cli/bom.hpp"
#include "cli/design_outcome.hpp"
#include "cli/pdf_report.hpp"
#include "cli/requests.hpp"
#include "cli/requirements_file.hpp"
#include "cli/sweep.hpp"
#include "model/text_encoding.hpp"
#include "platform/framebuffer.hpp"
#include "platform/graphics.hpp"
#include "platform/program_exit.hpp"
#include "platform/safe_file.hpp"
#include "platform/signals.hpp"
#include "plots/bode_plot.hpp"
#include "plots/efficiency_plot.hpp"
#include "plots/waveform_plot.hpp"
#include "report/plot_data.hpp"
#include "report/report_json.hpp"
#include "simulation/netlist.hpp"

namespace qx::cli {
namespace {

converter_kind converter_of(const std::string& name) {
  std::optional<converter_kind> c = converter_named(name);
  if (!c)
    throw usage_error("unknown converter '" + echoed_text(name) +
                      "': the converters are buck, boost, buckboost and flyback");
  return *c;
}

std::pair<std::string, std::string> split_assignment(const std::string& text) {
  std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0)
    throw usage_error("--set takes NAME=VALUE, not '" + echoed_text(text) + "'");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// A name's place in a list of names and values, by the name without regard to case.
class name_index {
 public:
  std::optional<std::size_t> find(std::string_view name) const {
    auto found = places_.find(lower_case(name));
    if (found == places_.end()) return std::nullopt;
    return found->second;
  }
  void add(std::string_view name, std::size_t place) { places_.emplace(lower_case(name), place); }

 private:
  static std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  std::unordered_map<std::string, std::size_t> places_;
};

// The --set options' names and values; a name given twice is refused.
std::vector<std::pair<std::string, std::string>> assignments_of(
    const std::vector<std::string>& assignments) {
  std::vector<std::pair<std::string, std::string>> out;
  name_index names;
  for (const std::string& text : assignments) {
    auto assignment = split_assignment(text);
    if (names.find(assignment.first))
      throw usage_error("'" + echoed_text(assignment.first) + "' is given twice");
    names.add(assignment.first, out.size());
    out.push_back(std::move(assignment));
  }
  return out;
}

// The values of the file, then those of the options: an option wins over the file for the same
// name.
template <typename Value>
void set_value(std::vector<std::pair<std::string, Value>>& values, name_index& names,
               const std::string& name, Value value) {
  if (std::optional<std::size_t> place = names.find(name)) {
    values[*place].second = std::move(value);
    return;
  }
  names.add(name, values.size());
  values.emplace_back(name, std::move(value));
}

given_values design_values(const std::string& requirements_file,
                           const std::vector<std::string>& assignments) {
  given_values values;
  name_index names;
  if (!requirements_file.empty()) {
    for (file_requirement& r : read_requirements_file(requirements_file)) {
      if (r.is_list)
        throw usage_error("'" + echoed_text(r.name) + "' in " + requirements_file +
                          " is a list: lists are for sweep");
      set_value(values, names, r.name, std::move(r.items.front().value));
    }
  }
  for (const auto& [name, value] : assignments_of(assignments))
    set_value(values, names, name, given_text(value));
  return values;
}

// The values of a name of the file: a text may hold lists and ranges, a number is itself.
std::vector<given_value> file_sweep_values(const file_requirement& r) {
  std::vector<given_value> out;
  for (const file_item& item : r.items) {
    if (!item.is_text) {
      out.push_back(item.value);
      continue;
    }
    for (given_value& v : sweep_values(r.name, item.value.text))
      out.push_back(std::move(v));
  }
  return out;
}

std::vector<sweep_axis> sweep_axes(const sweep_command& command) {
  std::vector<std::pair<std::string, std::vector<given_value>>> values;
  name_index names;
  if (!command.requirements_file.empty()) {
    for (const file_requirement& r : read_requirements_file(command.requirements_file))
      set_value(values, names, r.name, file_sweep_values(r));
  }
  for (const auto& [name, value] : assignments_of(command.assignments))
    set_value(values, names, name, sweep_values(name, value));
  std::vector<sweep_axis> axes;
  for (auto& [name, list] : values)
    axes.push_back({name, std::move(list)});
  return axes;
}

// Writes what the outputs ask for; answers the first error, or nothing.
std::string write_outputs(const output_files& outputs, const design_outcome& outcome,
                          const design_report& report, const catalogue_files& files) {
  if (!outputs.design_file.empty()) {
    std::string error = write_file_saying_why(outputs.design_file, design_file_bytes(outcome));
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
  if (!outputs.efficiency_png.empty()) {
    std::string error;
    const std::string file = picture_file_name(outputs.efficiency_png, 1);
    if (!write_efficiency_png(file, efficiency_of(report), error))
      return "Unable to write the efficiency plot " + file + ": " + error;
  }
  if (!outputs.bom_csv.empty()) {
    std::string error = write_file_saying_why(outputs.bom_csv, bom_csv(report, &files));
    if (!error.empty()) return error;
  }
  if (!outputs.pdf.empty()) {
    std::string error = write_pdf_report(outputs.pdf, outputs.paper, outcome, report);
    if (!error.empty()) return "Unable to write the report " + outputs.pdf + ": " + error;
  }
  if (!outputs.netlist.empty()) {
    if (!report.simulation_in.problem.empty())
      return "no netlist written to " + outputs.netlist + ": the design cannot be simulated";
    std::string error = write_file_saying_why(
        outputs.netlist, simulation::export_netlist(report.simulation_in.circuit));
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
int finish_design(const design_outcome& outcome, const output_files& outputs,
                  const catalogue_files& files, std::ostream& out, std::ostream& err,
                  const found_alternatives* alternatives = nullptr) {
  design_report report = report_of_outcome(outcome);
  const bool simulation_asked = outputs.simulate || !outputs.netlist.empty();
  if (simulation_asked && !report.simulation_in.problem.empty())
    err << "qxdesign: the design cannot be simulated: "
        << readable_message(report.simulation_in.problem) << '\n';
  else if (outputs.simulate) {
    attach_simulation(report, simulate_design(report.simulation_in));
    if (std::string trouble = incomplete_simulation_text(report.simulation->result);
        !trouble.empty())
      err << "qxdesign: " << readable_message(trouble) << '\n';
    for (const finding& f : report.simulation->findings)
      err << "qxdesign: simulation " << severity_name(f.level) << ": " << readable_message(f.text)
          << '\n';
  }
  std::string text;
  if (alternatives == nullptr) {
    text = outcome_json_text(outcome, &report);
  } else {
    json_writer json(text, json_writer::layout::indented);
    json.begin_object();
    write_report_members(json, report);
    write_alternatives(json, *alternatives);
    json.end_object();
    text += '\n';
  }
  if (!write_output(out, err, text)) return exit_bad_data;
  for (const finding& f : outcome.run.shown)
    if (f.level != severity::note)
      err << "qxdesign: " << severity_name(f.level) << ": " << readable_message(f.text) << '\n';
  std::string error = write_outputs(outputs, outcome, report, files);
  if (!error.empty()) {
    err << "qxdesign: " << readable_message(error) << '\n';
    return exit_bad_data;
  }
  return exit_normal;
}

}  // namespace

void report_unwritable_output(std::ostream& err) {
  // The reason is that of the write that failed, when the stream let it through.
  const int reason = errno;
  err << "qxdesign: standard output cannot be written";
  if (reason != 0) err << ": " << std::strerror(reason);
  err << '\n';
}

bool output_written(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return true;
  report_unwritable_output(err);
  return false;
}

bool write_output(std::ostream& out, std::ostream& err, std::string_view text) {
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return output_written(out, err);
}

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
    // One design scans each file as the dialogue does, only as far as its part.
    const catalogue_files files(command.catalogue_folder);
    const design_outcome outcome = run_request(request, files);
    if (outcome.run.designed()) {
      if (command.alternatives == 0)
        return finish_design(outcome, command.outputs, files, out, err);
      const found_alternatives found = alternatives_of(outcome, files, command.alternatives);
      return finish_design(outcome, command.outputs, files, out, err, &found);
    }
    if (!write_output(out, err, outcome_json_text(outcome, nullptr))) return exit_bad_data;
    for (const finding& f : outcome.run.shown)
      if (f.level == severity::fail)
        err << "qxdesign: rule broken: " << readable_message(f.text) << '\n';
    return exit_rule_broken;
  } catch (const usage_error& e) {
    err << "qxdesign: " << readable_message(e.what()) << '\n';
    return exit_bad_command_line;
  }
}

int run_report_command(const report_command& command, std::ostream& out, std::ostream& err) {
  try {
    const design_outcome outcome = read_design(command.design_file);
    output_files outputs = command.outputs;
    outputs.design_file.clear();
    // The catalogues of the working folder, for the makers of the general-purpose capacitors.
    const catalogue_files files({}, catalogue_reading::once);
    return finish_design(outcome, outputs, files, out, err);
  } catch (const usage_error& e) {
    err << "qxdesign: " << readable_message(e.what()) << '\n';
    return exit_bad_command_line;
  } catch (const design_file_error& e) {
    err << "qxdesign: " << readable_message(e.report()) << '\n';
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
    if (command.most_designs) options.most_designs = *command.most_designs;
    options.on_size = [&](const sweep_size& size) {
      err << "qxdesign: sweep: " << size.designs << (size.designs == 1 ? " design" : " designs")
          << " of " << size.combinations
          << (size.combinations == 1 ? " combination" : " combinations") << '\n';
      err.flush();
    };
    options.jobs =
        command.jobs > 0 ? command.jobs : std::max(1u, std::thread::hardware_concurrency());
    options.stop_requested = [] { return pending_termination_signal() != 0; };
    errno = 0;
    sweep_summary summary;
    {
      const termination_watch watch;
      summary = run_sweep(c, axes, options, files, out);
      out.flush();
    }
    if (summary.stopped) reraise_termination_signal(pending_termination_signal());
    if (summary.output_failed || !output_written(out, err)) {
      if (summary.output_failed) report_unwritable_output(err);
      return exit_bad_data;
    }
    if (summary.designed < summary.combinations) {
      err << "qxdesign: sweep: " << summary.combinations - summary.designed << " of "
          << summary.combinations << " combinations break a rule\n";
      return exit_rule_broken;
    }
    return exit_normal;
  } catch (const usage_error& e) {
    err << "qxdesign: " << readable_message(e.what()) << '\n';
    return exit_bad_command_line;
  }
}

}  // namespace qx::cli
