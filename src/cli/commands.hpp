#pragma once

// The commands that make designs without the dialogue: design one from its requirements, report
// on a saved design, sweep requirements over lists and ranges. Each writes JSON to `out` and its
// messages to `err` (each line "qxdesign: ..."), and answers the exit status: 0 done, 1 a
// design file malformed or an output that could not be written, 2 a command that cannot be
// carried out as given, 4 a design that breaks a rule.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/vector_graphics.hpp"

namespace qx::cli {

// What is made of a finished design besides its JSON.
struct output_files {
  std::string design_file;     // --save: the design file the dialogue recalls
  std::string schematic_png;   // the schematic as the dialogue's picture (%d gives 1)
  std::string bode_png;        // the Bode plot of the loop gain (%d gives 1)
  std::string efficiency_png;  // the efficiency over load (%d gives 1)
  std::string bom_csv;         // the bill of materials
  std::string pdf;             // the printed report
  bool simulate = false;       // the circuit simulation, in the JSON and the PDF
  std::string netlist;         // the SPICE netlist of the design
  std::string waveform_png;    // the simulated waveforms (%d gives 1); needs simulate
  paper_size paper = paper_size::a4;
};

struct design_command {
  std::string converter;                 // buck, boost, buckboost, flyback
  std::string catalogue_folder;          // where the catalogues are (empty: the working folder)
  std::vector<std::string> assignments;  // --set NAME=VALUE, in order
  std::string requirements_file;         // JSON; --set wins over it for the same name
  output_files outputs;
  // --alternatives N: the JSON carries the best N other sets of parts and answers.
  std::size_t alternatives = 0;
};
int run_design_command(const design_command& command, std::ostream& out, std::ostream& err);

struct report_command {
  std::string design_file;
  output_files outputs;  // the design file is not written again
};
int run_report_command(const report_command& command, std::ostream& out, std::ostream& err);

struct sweep_command {
  std::string converter;
  std::string catalogue_folder;
  std::vector<std::string> assignments;  // NAME=LIST
  std::string requirements_file;
  bool alternatives = false;
  bool best = false;
  std::optional<std::size_t> most_designs;  // --max-designs: the sweep's limit, when another
  std::size_t jobs = 0;  // --jobs: the threads that make the designs; 0: the machine's cores
};
// INT, TERM or HUP stop the sweep after the line being written: the lines written so far are
// whole, and the program then ends by that signal.
int run_sweep_command(const sweep_command& command, std::ostream& out, std::ostream& err);

// Flushes what went to standard output; false, with the reason on `err`, when it could not all
// be written (a full disk, a closed output): the command then ends with exit status 1.
bool output_written(std::ostream& out, std::ostream& err);
// Writes the text and flushes it, as output_written tells.
bool write_output(std::ostream& out, std::ostream& err, std::string_view text);
void report_unwritable_output(std::ostream& err);

// "a4" or "letter"; nothing for anything else.
std::optional<paper_size> paper_named(std::string_view name);

}  // namespace qx::cli
