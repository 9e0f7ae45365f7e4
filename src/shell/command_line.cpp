#include "shell/command_line.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>

#include "model/text_encoding.hpp"

namespace qx {
namespace {

// The most alternatives a design command writes: each is a whole design of its own.
constexpr std::size_t most_alternatives_asked = 1000;

bool parse_int(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// An option that takes one value; given again, the last one counts.
CLI::Option* value_option(CLI::App& app, const std::string& names, std::string& value) {
  return app.add_option(names, value)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->expected(1);
}

struct output_texts {
  std::string paper;
};

// The options of what is made of a finished design.
void add_outputs(CLI::App& command, cli::output_files& outputs, output_texts& texts,
                 bool with_design_file) {
  if (with_design_file) value_option(command, "--save", outputs.design_file);
  value_option(command, "--schematic-png", outputs.schematic_png);
  value_option(command, "--bode-png", outputs.bode_png);
  value_option(command, "--efficiency-png", outputs.efficiency_png);
  value_option(command, "--bom", outputs.bom_csv);
  value_option(command, "--pdf", outputs.pdf);
  value_option(command, "--paper", texts.paper);
  command.add_flag("--simulate", outputs.simulate);
  value_option(command, "--netlist", outputs.netlist);
  value_option(command, "--waveform-png", outputs.waveform_png);
}

bool check_simulation_outputs(const cli::output_files& outputs, std::string& error) {
  if (!outputs.waveform_png.empty() && !outputs.simulate) {
    error = "option --waveform-png needs --simulate";
    return false;
  }
  return true;
}

bool set_paper(const output_texts& texts, cli::output_files& outputs, std::string& error) {
  if (texts.paper.empty()) return true;
  std::optional<paper_size> paper = cli::paper_named(texts.paper);
  if (!paper) {
    error = "option --paper needs a4 or letter, not '" + echoed_text(texts.paper) + "'";
    return false;
  }
  outputs.paper = *paper;
  return true;
}

// A command's outputs with what was named before the command: the paper (unless the command
// names its own, which `texts` holds), the picture files, the simulation and its netlist; then
// the check that the waveforms have their simulation.
bool take_outputs_named_before(const command_line& cl, const output_texts& texts,
                               cli::output_files& outputs, std::string& error) {
  if (cl.paper) outputs.paper = *cl.paper;
  if (!set_paper(texts, outputs, error)) return false;
  if (outputs.schematic_png.empty()) outputs.schematic_png = cl.schematic_png;
  if (outputs.bode_png.empty()) outputs.bode_png = cl.bode_png;
  if (outputs.efficiency_png.empty()) outputs.efficiency_png = cl.efficiency_png;
  outputs.simulate = outputs.simulate || cl.simulate;
  if (outputs.netlist.empty()) outputs.netlist = cl.netlist_file;
  if (outputs.waveform_png.empty()) outputs.waveform_png = cl.waveform_png;
  return check_simulation_outputs(outputs, error);
}

// More threads than this gain nothing on a designer's machine, and each costs a stack.
constexpr int kMostJobs = 256;

// "--keys: 1 required TEXT missing" and the like: the option named before the colon.
std::string option_of_message(const std::string& message) {
  std::size_t colon = message.find(':');
  return colon == std::string::npos ? message : message.substr(0, colon);
}

}  // namespace

std::string short_usage_text() {
  return "qxdesign --help lists the options and the commands\n";
}

std::string usage_text() {
  return "usage: qxdesign [options]\n"
         "       qxdesign [-C DIR] design CONVERTER [--set NAME=VALUE ...] [--requirements FILE]\n"
         "                [--alternatives N] [outputs]\n"
         "       qxdesign [-C DIR] report FILE.dsn [outputs]\n"
         "       qxdesign [-C DIR] sweep CONVERTER [--set NAME=LIST ...] [--requirements FILE]\n"
         "                [--alternatives] [--best] [--max-designs N] [--jobs N]\n"
         "  -C, --dir DIR           work in DIR: catalogues, readme.doc and design files are "
         "found there\n"
         "  --printer TARGET        file or device to append printer output to, or |command to "
         "pipe it to;\n"
         "                          default $QXDESIGN_PRINTER, else printer.prn in the working "
         "directory\n"
         "  --print-format FORMAT   escp (the Epson byte stream), pdf or png pages; without it a "
         "target\n"
         "                          named *.pdf or *.png gets pages, any other the byte stream\n"
         "  --paper a4|letter       the sheet of printouts as pages (default the locale's "
         "LC_PAPER,\n"
         "                          A4 where it names no Letter paper)\n"
         "  --mono                  monochrome colour scheme (also when NO_COLOR is set)\n"
         "  --keys FILE             headless: keystrokes come from FILE, the screen is a virtual "
         "one\n"
         "  --screen-log FILE       headless: append the screen to FILE at every keystroke wait\n"
         "  --rows N                headless: number of screen rows (default 25)\n"
         "  --display-mode N        headless: the text mode number the display check sees "
         "(default 3)\n"
         "  --schematic-png FILE    write every schematic shown to FILE as a PNG (%d numbers "
         "them)\n"
         "  --bode-png FILE         write every Bode plot shown to FILE as a PNG (%d numbers "
         "them)\n"
         "  --efficiency-png FILE   write every efficiency plot shown (E on the review) to FILE "
         "as a\n"
         "                          PNG (%d numbers them)\n"
         "  --graphics-error N      make graphics fail to start with error code N (for tests)\n"
         "  --report FILE           at the end of the run, write the last design reached to FILE "
         "as JSON\n"
         "  --simulate              at the end of the run, simulate the last design reached "
         "(ngspice);\n"
         "                          --report then carries the simulation\n"
         "  --netlist FILE          at the end of the run, write the last design's SPICE netlist "
         "to "
         "FILE\n"
         "  --waveform-png FILE     write every waveform picture shown (and that of --simulate) to "
         "FILE\n"
         "                          as a PNG (%d numbers them)\n"
         "  --check-catalogues      say which folder holds the catalogues, check the ten files "
         "there\n"
         "                          and list every malformed line\n"
         "  -h, --help              this text\n"
         "  --version               the program's version\n"
         "In the dialogue, F1 at the first two questions shows the help file readme.doc, and F2\n"
         "at any yes/no question once the parts are chosen shows the design review (A there\n"
         "lists the alternatives, E plots the efficiency over load, S simulates the design).\n"
         "\n"
         "Designs without the dialogue, CONVERTER one of buck, boost, buckboost and flyback; the\n"
         "design goes to standard output as JSON (as --report writes it):\n"
         "  design CONVERTER        design from the requirements and answers given by name\n"
         "  report FILE.dsn         the same for a saved design\n"
         "  sweep CONVERTER         design every combination of lists and ranges, one JSON line "
         "each\n"
         "  --set NAME=VALUE        a requirement or answer by the dialogue's name: Vinmin, "
         "Vinmax,\n"
         "                          Tamax, Tamin, Vout, Ilmax, Ilmin, Vripple, Diode (S or F), "
         "inductor\n"
         "                          (standard, L or I) with L or I, package (K or T), heatsink "
         "(C/W);\n"
         "                          a flyback's Vout1 ... Vripple3, outputs, transformer "
         "(standard,\n"
         "                          custom with Lp and N1, continuous, discontinuous). Numbers as "
         "the\n"
         "                          dialogue takes them, a unit after them if wanted (4.7u, "
         "1.5K,\n"
         "                          220uF, 12V). In a sweep, lists and ranges FROM:TO:STEP:\n"
         "                          Vout=3.3,5,12 Ilmax=0.2:1.2:0.2\n"
         "  --requirements FILE     the same as one JSON object of names and values (--set "
         "wins)\n"
         "  --alternatives N        design: the N best other sets of catalogue parts and "
         "answers,\n"
         "                          each with what it clears and its design, in the JSON\n"
         "  --alternatives          sweep: design with every choice left open and the best part\n"
         "                          alternatives of each, ranked\n"
         "  --best                  sweep: only the first-ranked design of each combination\n"
         "  --max-designs N         sweep: make up to N designs (default 1000000); the sweep says "
         "how\n"
         "                          many it makes before the first, and refuses more\n"
         "  --jobs N                sweep: make the designs on N threads (default: one a core);\n"
         "                          the lines are the same, in the same order\n"
         "outputs of design and report:\n"
         "  --save FILE.dsn         the design file, as the dialogue saves it (design only)\n"
         "  --schematic-png FILE    the schematic as a PNG\n"
         "  --bode-png FILE         the Bode plot of the loop gain as a PNG\n"
         "  --efficiency-png FILE   the efficiency over load as a PNG\n"
         "  --bom FILE.csv          the bill of materials as CSV\n"
         "  --pdf FILE.pdf          the report: schematic, part list, design review, Bode plot,\n"
         "                          efficiency over load\n"
         "  --paper a4|letter       the paper of the PDF (default a4)\n"
         "  --simulate              simulate the design (ngspice): in the JSON and the PDF\n"
         "  --netlist FILE          the SPICE netlist of the design\n"
         "  --waveform-png FILE     the simulated waveforms as a PNG (with --simulate)\n"
         "\n"
         "Exit codes: 0 done, 1 a malformed design file or an output that could not be written, "
         "2 a bad\n"
         "command line, 3 a key script that ran out, 4 a design that breaks a rule.\n";
}

std::optional<command_line> parse_command_line(const std::vector<std::string>& args,
                                               std::string& error) {
  command_line cl;
  CLI::App app("", "qxdesign");
  // The help text is the program's own; unknown arguments are reported as the program words it.
  app.set_help_flag();
  app.allow_extras();
  std::string printer, rows, display_mode;
  value_option(app, "-C,--dir", cl.directory);
  CLI::Option* printer_option = value_option(app, "--printer", printer);
  CLI::Option* format_option = value_option(app, "--print-format", cl.print_format);
  std::string paper;
  CLI::Option* paper_option = value_option(app, "--paper", paper);
  CLI::Option* mono_option = app.add_flag("--mono", cl.monochrome);
  CLI::Option* keys_option = value_option(app, "--keys", cl.keys_file);
  CLI::Option* log_option = value_option(app, "--screen-log", cl.screen_log);
  CLI::Option* rows_option = value_option(app, "--rows", rows);
  CLI::Option* mode_option = value_option(app, "--display-mode", display_mode);
  CLI::Option* schematic_option = value_option(app, "--schematic-png", cl.schematic_png);
  CLI::Option* bode_option = value_option(app, "--bode-png", cl.bode_png);
  CLI::Option* efficiency_option = value_option(app, "--efficiency-png", cl.efficiency_png);
  CLI::Option* graphics_option = value_option(app, "--graphics-error", cl.graphics_error);
  CLI::Option* report_option = value_option(app, "--report", cl.report_file);
  CLI::Option* simulate_option = app.add_flag("--simulate", cl.simulate);
  CLI::Option* netlist_option = value_option(app, "--netlist", cl.netlist_file);
  CLI::Option* waveform_option = value_option(app, "--waveform-png", cl.waveform_png);
  CLI::Option* check_option = app.add_flag("--check-catalogues", cl.check_catalogues);
  app.add_flag("-h,--help", cl.help);
  app.add_flag("--version", cl.version);

  // The commands see the program's options too (-C before or after the command).
  auto add_command = [&](const std::string& name) {
    CLI::App* command = app.add_subcommand(name, "");
    command->set_help_flag();
    command->allow_extras();
    command->fallthrough();
    command->add_flag("-h,--help", cl.help);
    return command;
  };
  output_texts design_texts, report_texts;
  CLI::App* design = add_command("design");
  design->add_option("converter", cl.design.converter);
  design->add_option("--set", cl.design.assignments)->allow_extra_args(false);
  value_option(*design, "--requirements", cl.design.requirements_file);
  std::string design_alternatives;
  CLI::Option* design_alternatives_option =
      value_option(*design, "--alternatives", design_alternatives);
  add_outputs(*design, cl.design.outputs, design_texts, true);
  CLI::App* report = add_command("report");
  report->add_option("design_file", cl.report.design_file);
  add_outputs(*report, cl.report.outputs, report_texts, false);
  CLI::App* sweep = add_command("sweep");
  sweep->add_option("converter", cl.sweep.converter);
  sweep->add_option("--set", cl.sweep.assignments)->allow_extra_args(false);
  value_option(*sweep, "--requirements", cl.sweep.requirements_file);
  sweep->add_flag("--alternatives", cl.sweep.alternatives);
  sweep->add_flag("--best", cl.sweep.best);
  std::string most_designs;
  CLI::Option* most_designs_option = value_option(*sweep, "--max-designs", most_designs);
  std::string jobs;
  CLI::Option* jobs_option = value_option(*sweep, "--jobs", jobs);

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    error = "option " + option_of_message(e.what()) + " needs a value";
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return std::nullopt;
  }
  std::vector<std::string> unknown = app.remaining(true);
  if (!unknown.empty()) {
    error = "unknown option '" + echoed_text(unknown.front()) + "'";
    return std::nullopt;
  }

  if (printer_option->count() > 0) cl.printer = printer;
  if (format_option->count() > 0 && cl.print_format != "escp" && cl.print_format != "pdf" &&
      cl.print_format != "png") {
    error =
        "option --print-format needs escp, pdf or png, not '" + echoed_text(cl.print_format) + "'";
    return std::nullopt;
  }
  auto number = [&](const std::string& name, const std::string& text, int& out, int low, int high) {
    if (!parse_int(text, out) || out < low || out > high) {
      error = "option " + name + " needs a number from " + std::to_string(low) + " to " +
              std::to_string(high) + ", not '" + echoed_text(text) + "'";
      return false;
    }
    return true;
  };
  if (paper_option->count() > 0) {
    cl.paper = cli::paper_named(paper);
    if (!cl.paper) {
      error = "option --paper needs a4 or letter, not '" + echoed_text(paper) + "'";
      return std::nullopt;
    }
  }
  if (rows_option->count() > 0 && !number("--rows", rows, cl.rows, 8, 200)) return std::nullopt;
  if (mode_option->count() > 0) {
    if (!number("--display-mode", display_mode, cl.display_mode, 0, 65535)) return std::nullopt;
    cl.display_mode_given = true;
  }

  const std::pair<CLI::App*, command_kind> commands[] = {
      {design, command_kind::design}, {report, command_kind::report}, {sweep, command_kind::sweep}};
  for (const auto& [command, kind] : commands)
    if (command->parsed()) cl.command = kind;
  if (cl.command != command_kind::dialogue && !cl.help) {
    // What only the dialogue uses has no place in a command.
    for (CLI::Option* dialogue_only :
         {printer_option, format_option, mono_option, keys_option, log_option, rows_option,
          mode_option, graphics_option, report_option, check_option})
      if (dialogue_only->count() > 0) {
        error = "option " + dialogue_only->get_name() + " is for the dialogue, not for the " +
                app.get_subcommands().front()->get_name() + " command";
        return std::nullopt;
      }
    const char* converters = "buck, boost, buckboost or flyback";
    if (cl.command == command_kind::design) {
      if (cl.design.converter.empty()) {
        error = std::string("design needs the converter: ") + converters;
        return std::nullopt;
      }
      // A picture file named before the command is the command's.
      if (!take_outputs_named_before(cl, design_texts, cl.design.outputs, error))
        return std::nullopt;
      if (design_alternatives_option->count() > 0) {
        std::size_t count = 0;
        auto [end, ec] =
            std::from_chars(design_alternatives.data(),
                            design_alternatives.data() + design_alternatives.size(), count);
        if (ec != std::errc() || end != design_alternatives.data() + design_alternatives.size() ||
            count == 0 || count > most_alternatives_asked) {
          error = "option --alternatives needs a whole number of alternatives from 1 to " +
                  std::to_string(most_alternatives_asked) + ", not '" +
                  echoed_text(design_alternatives) + "'";
          return std::nullopt;
        }
        cl.design.alternatives = count;
      }
    } else if (cl.command == command_kind::report) {
      if (cl.report.design_file.empty()) {
        error = "report needs the design file";
        return std::nullopt;
      }
      if (!take_outputs_named_before(cl, report_texts, cl.report.outputs, error))
        return std::nullopt;
    } else {
      if (cl.sweep.converter.empty()) {
        error = std::string("sweep needs the converter: ") + converters;
        return std::nullopt;
      }
      for (CLI::Option* picture : {schematic_option, bode_option, efficiency_option,
                                   simulate_option, netlist_option, waveform_option, paper_option})
        if (picture->count() > 0) {
          error = "option " + picture->get_name() + " is not for the sweep command";
          return std::nullopt;
        }
      if (most_designs_option->count() > 0) {
        std::size_t most = 0;
        auto [end, ec] =
            std::from_chars(most_designs.data(), most_designs.data() + most_designs.size(), most);
        if (ec != std::errc() || end != most_designs.data() + most_designs.size() || most == 0) {
          error = "option --max-designs needs a whole number of designs above 0, not '" +
                  echoed_text(most_designs) + "'";
          return std::nullopt;
        }
        cl.sweep.most_designs = most;
      }
      int job_count = 0;
      if (jobs_option->count() > 0) {
        if (!number("--jobs", jobs, job_count, 1, kMostJobs)) return std::nullopt;
        cl.sweep.jobs = static_cast<std::size_t>(job_count);
      }
    }
  }
  if (cl.keys_file.empty() && !cl.screen_log.empty()) {
    error = "--screen-log needs --keys (it logs the virtual screen of a headless run)";
    return std::nullopt;
  }
  return cl;
}

}  // namespace qx
