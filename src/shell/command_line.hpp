#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"

namespace qx {

// The commands that make designs without the dialogue; none runs the dialogue.
enum class command_kind { dialogue, design, report, sweep };

struct command_line {
  std::string directory;               // -C, --dir
  std::optional<std::string> printer;  // --printer
  std::string print_format;            // --print-format: "escp", "pdf", "png" or empty
  std::optional<paper_size> paper;     // --paper: the sheet of printouts as pages
  bool monochrome = false;             // --mono
  std::string keys_file;               // --keys
  std::string screen_log;              // --screen-log
  int rows = 25;                       // --rows
  int display_mode = 3;                // --display-mode
  bool display_mode_given = false;
  std::string schematic_png;      // --schematic-png
  std::string graphics_error;     // --graphics-error
  std::string report_file;        // --report
  std::string bode_png;           // --bode-png
  std::string efficiency_png;     // --efficiency-png
  bool simulate = false;          // --simulate
  std::string netlist_file;       // --netlist
  std::string waveform_png;       // --waveform-png
  bool check_catalogues = false;  // --check-catalogues
  bool help = false;
  bool version = false;

  command_kind command = command_kind::dialogue;
  cli::design_command design;  // design TOPOLOGY
  cli::report_command report;  // report FILE
  cli::sweep_command sweep;    // sweep TOPOLOGY
};

// Parses the arguments; on error returns nothing and sets `error`.
std::optional<command_line> parse_command_line(const std::vector<std::string>& args,
                                               std::string& error);

std::string usage_text();
// What a mistake on the command line is followed by: where the whole usage is.
std::string short_usage_text();

}  // namespace qx
