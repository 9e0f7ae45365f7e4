#include "shell/app.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "cli/commands.hpp"
#include "console/console.hpp"
#include "model/record_io.hpp"
#include "model/text_encoding.hpp"
#include "platform/curses_terminal.hpp"
#include "platform/data_folder.hpp"
#include "platform/graphics.hpp"
#include "platform/key_script.hpp"
#include "platform/printer.hpp"
#include "platform/program_exit.hpp"
#include "platform/safe_file.hpp"
#include "platform/scripted_terminal.hpp"
#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"
#include "plots/bode_plot.hpp"
#include "plots/waveform_plot.hpp"
#include "report/plot_data.hpp"
#include "report/report_json.hpp"
#include "shell/command_line.hpp"
#include "shell/main_loop.hpp"
#include "simulation/netlist.hpp"

namespace qx {
namespace {

// What the command line asks of the last design once the dialogue is over: its simulation (kept
// with the design for the report), its waveform picture and its netlist. Problems are said on
// standard error; false when a file could not be written.
bool finish_last_design(const command_line& cl, design& last) {
  if (!cl.simulate && cl.netlist_file.empty()) return true;
  design_report report = last.report();
  const std::string& problem = report.simulation_in.problem;
  if (!problem.empty()) {
    std::cerr << "qxdesign: the last design cannot be simulated: " << readable_message(problem)
              << "\n";
    // A netlist asked for and not written is a failure; a simulation that cannot run is said.
    return cl.netlist_file.empty();
  }
  bool written = true;
  if (cl.simulate) {
    // A simulation the review ran on these very parts is kept.
    if (!report.simulation) {
      last.keep_simulation(report, simulate_design(report.simulation_in));
      report = last.report();
    }
    const simulation::simulation_result& r = report.simulation->result;
    if (std::string trouble = incomplete_simulation_text(r); !trouble.empty())
      std::cerr << "qxdesign: " << readable_message(trouble) << "\n";
    const std::string picture = next_picture_file(picture_kind::waveform);
    if (!picture.empty()) {
      std::string error;
      if (!write_waveform_png(picture, waveform_panels_of(r, report.converter), error)) {
        std::cerr << "qxdesign: "
                  << readable_message("unable to write the waveform picture " + picture + ": " +
                                      error)
                  << "\n";
        written = false;
      }
    }
  }
  if (!cl.netlist_file.empty()) {
    std::string error = write_file_saying_why(
        cl.netlist_file, simulation::export_netlist(report.simulation_in.circuit));
    if (!error.empty()) {
      std::cerr << "qxdesign: " << readable_message(error) << "\n";
      written = false;
    }
  }
  return written;
}

}  // namespace

namespace {

constexpr const char* kVersion = "qxdesign 0.1.0";

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

std::unique_ptr<Terminal> open_terminal(const command_line& cl,
                                        std::unique_ptr<std::FILE, file_closer>& screen_log,
                                        std::string& error) {
  if (cl.keys_file.empty()) {
    bool mono = cl.monochrome || std::getenv("NO_COLOR") != nullptr;
    return CursesTerminal::open(mono, error);
  }
  std::ifstream in(cl.keys_file, std::ios::binary);
  if (!in) {
    error = "cannot read the key script '" + cl.keys_file + "'";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::optional<KeyScriptError> script_error;
  auto keys = parse_key_script(text.str(), script_error);
  if (script_error) {
    error = cl.keys_file + ":" + std::to_string(script_error->line) + ": " + script_error->message;
    return nullptr;
  }
  if (!cl.screen_log.empty()) {
    screen_log.reset(std::fopen(cl.screen_log.c_str(), "ab"));
    if (!screen_log) {
      error = "cannot open the screen log '" + cl.screen_log + "'";
      return nullptr;
    }
  }
  int mode = cl.display_mode;
  if (!cl.display_mode_given && (cl.monochrome || std::getenv("NO_COLOR") != nullptr)) mode = 7;
  return std::make_unique<ScriptedTerminal>(std::move(keys), cl.rows, mode, screen_log.get());
}

// The catalogues and readme.doc: in the folder given with -C (the working directory by then),
// else in the working directory when it has a catalogue, else in the user's data folder, else
// where the program was installed. Nothing found anywhere: the working directory, whose missing
// files are then reported as they are read.
void choose_data_folder(const command_line& cl) {
  set_data_folder("");
  if (!cl.directory.empty()) return;
  const std::string_view names[] = {
      capacitor_catalogue,     esr_capacitor_catalogue,          general_capacitor_catalogue,
      inductor_catalogue,      discontinuous_inductor_catalogue, transformer_catalogue,
      resistor_catalogue,      compensation_resistor_catalogue,  fast_diode_catalogue,
      schottky_diode_catalogue};
  std::vector<std::string> folders = {"."};
  for (std::string& folder : shared_data_folders(this_process_environment()))
    folders.push_back(std::move(folder));
  std::string found = first_folder_holding(folders, names);
  if (found != ".") set_data_folder(found);
}

}  // namespace

int run_program(int argc, char** argv) {
  hold_standard_streams();
  // Every output, of a command or of the dialogue, fails and says so at the file-size limit.
  fail_writes_at_the_file_size_limit();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto parsed = parse_command_line(args, error);
  if (!parsed) {
    std::cerr << "qxdesign: " << readable_message(error) << "\n" << short_usage_text();
    return exit_bad_command_line;
  }
  const command_line& cl = *parsed;
  if (cl.help)
    return cli::write_output(std::cout, std::cerr, usage_text()) ? exit_normal : exit_bad_data;
  if (cl.version)
    return cli::write_output(std::cout, std::cerr, std::string(kVersion) + "\n") ? exit_normal
                                                                                 : exit_bad_data;
  if (!cl.directory.empty() && ::chdir(cl.directory.c_str()) != 0) {
    std::cerr << "qxdesign: " << readable_message("cannot work in '" + cl.directory + "'") << "\n";
    return exit_bad_command_line;
  }

  choose_data_folder(cl);
  if (cl.check_catalogues) {
    // The checker reads the catalogues by their names: from the folder they were found in.
    std::string folder = data_folder().empty() ? "." : data_folder();
    std::error_code path_error;
    std::filesystem::path shown =
        data_folder().empty() ? std::filesystem::current_path(path_error)
                              : std::filesystem::absolute(folder, path_error).lexically_normal();
    std::cout << "Checking the catalogues in " << shown.string() << "\n";
    if (!data_folder().empty() && ::chdir(folder.c_str()) != 0) {
      std::cout << folder << ": cannot be read\n";
      return 1;
    }
    const int status = check_catalogues(std::cout);
    return cli::output_written(std::cout, std::cerr) ? status : exit_bad_data;
  }

  // The commands that make designs without the dialogue open no terminal; they find the
  // catalogues where the dialogue does.
  switch (cl.command) {
    case command_kind::design: {
      cli::design_command command = cl.design;
      command.catalogue_folder = data_folder();
      return cli::run_design_command(command, std::cout, std::cerr);
    }
    case command_kind::report:
      return cli::run_report_command(cl.report, std::cout, std::cerr);
    case command_kind::sweep: {
      cli::sweep_command command = cl.sweep;
      command.catalogue_folder = data_folder();
      return cli::run_sweep_command(command, std::cout, std::cerr);
    }
    case command_kind::dialogue:
      break;
  }

  std::string printer_target = "printer.prn";
  if (cl.printer) {
    printer_target = *cl.printer;
  } else if (const char* env = std::getenv("QXDESIGN_PRINTER"); env != nullptr && *env != 0) {
    printer_target = env;
  }

  install_termination_handlers();
  std::unique_ptr<std::FILE, file_closer> screen_log;
  std::unique_ptr<Terminal> term = open_terminal(cl, screen_log, error);
  if (!term) {
    std::cerr << "qxdesign: " << readable_message(error) << "\n";
    return exit_bad_command_line;
  }
  print_format format = format_for_target(printer_target);
  if (cl.print_format == "escp") format = print_format::escp;
  if (cl.print_format == "pdf") format = print_format::pdf;
  if (cl.print_format == "png") format = print_format::png;
  // Pages go on the paper asked for, else on the locale's.
  std::unique_ptr<Printer> printer =
      open_printer(printer_target, format, cl.paper ? *cl.paper : locale_paper());
  attach_console(*term, *printer);
  graphics_options pictures{cl.schematic_png, cl.graphics_error};
  pictures.bode_picture_file = cl.bode_png;
  pictures.efficiency_picture_file = cl.efficiency_png;
  pictures.waveform_picture_file = cl.waveform_png;
  configure_graphics(pictures);

  int code = exit_normal;
  int signal_number = 0;
  std::string report;
  designer_session session;
  try {
    run_designer(session);
  } catch (const program_exit& e) {
    code = e.code();
    signal_number = e.signal_number();
  } catch (const design_file_error& e) {
    // A malformed design file ends the run, but only after the terminal is given back.
    code = exit_bad_data;
    report = "qxdesign: " + e.report();
  } catch (const std::exception& e) {
    // Whatever else goes wrong, the user's terminal is given back first.
    code = exit_bad_data;
    report = std::string("qxdesign: internal error: ") + e.what();
  }
  // The review key refers to the design of this run.
  set_question_key(0, nullptr);
  term->finish(code);
  term->restore();
  // Where the printouts went, on the user's own terminal once it is given back.
  for (const std::string& file : printer->finish())
    std::cerr << "Printouts appended to " << file << "\n";
  if (!report.empty()) std::cerr << readable_message(report) << "\n";
  if (signal_number == 0 && session.last_design && !finish_last_design(cl, *session.last_design) &&
      code == exit_normal)
    code = exit_bad_data;
  if (!cl.report_file.empty() && session.last_design) {
    std::string json = report_json_text(session.last_design->report());
    std::string error = write_file_saying_why(cl.report_file, json);
    if (!error.empty()) {
      std::cerr << "qxdesign: " << readable_message(error) << "\n";
      if (code == exit_normal) code = exit_bad_data;
    }
  }
  if (signal_number != 0) reraise_termination_signal(signal_number);
  return code;
}

}  // namespace qx
