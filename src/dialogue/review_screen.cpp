#include "dialogue/review_screen.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "alternatives/alternatives_text.hpp"
#include "console/console.hpp"
#include "platform/cp437.hpp"
#include "platform/safe_file.hpp"
#include "platform/terminal.hpp"
#include "plots/bode_plot.hpp"
#include "plots/efficiency_plot.hpp"
#include "plots/waveform_plot.hpp"
#include "report/plot_data.hpp"
#include "report/review_text.hpp"
#include "simulation/netlist.hpp"

namespace qx {
namespace {

constexpr std::string_view kInstruction =
    "Review: A alternatives, B Bode, E efficiency, S simulate, W waves, N net, End";
constexpr std::string_view kAlternativesInstruction =
    "Alternatives: 1 to 5 takes that one into the design, PgUp/PgDn move, End back";

// The progress bar is redrawn this often while the simulation runs.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
constexpr int kBarWidth = 40;

void draw_page(const std::vector<std::string>& lines, std::size_t top,
               std::string_view instruction = kInstruction) {
  set_colours(colours().help);
  clear_screen();
  show_prompt(instruction);
  set_colours(colours().help);
  const std::size_t page = static_cast<std::size_t>(std::max(1, screen_rows() - 1));
  for (std::size_t i = 0; i < page && top + i < lines.size(); ++i) {
    go_to(1, static_cast<int>(i) + 2);
    // The review's texts are UTF-8 (µ, Ω, °); the screen shows its own character set.
    write_text(utf8_to_cp437(lines[top + i]));
  }
}

void draw_progress(double progress) {
  set_colours(colours().notice);
  const int m = screen_rows() / 2;
  draw_box(15, m - 2, 66, m + 2);
  go_to(17, m - 1);
  write_text("Simulating the four corners and the loop...");
  const int filled = std::clamp(static_cast<int>(progress * kBarWidth + 0.5), 0, kBarWidth);
  std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] ";
  std::string percent = std::to_string(static_cast<int>(progress * 100 + 0.5));
  bar += std::string(percent.size() < 3 ? 3 - percent.size() : 0, ' ') + percent + " %";
  go_to(17, m);
  write_text(bar);
  go_to(17, m + 1);
  write_text("ESC stops the simulation");
}

// Runs the simulation as a job and shows its progress until it is done or ESC stops it. Keys
// other than ESC typed meanwhile are kept for afterwards.
simulation_outcome run_with_progress(const simulation_input& input) {
  simulation::simulation_job job(input.circuit, simulation_options_of(input));
  bool key_kept = false;
  while (!job.finished()) {
    draw_progress(job.progress());
    terminal().present();
    std::this_thread::sleep_for(kProgressInterval);
    if (!key_kept && key_waiting()) {
      const int key = read_raw_key();
      if (key == key_escape) {
        job.cancel();
      } else {
        put_back_key(key);
        key_kept = true;
      }
    }
  }
  return outcome_of(input, job.wait());
}

void simulate(design& d, const design_report& report) {
  if (!report.simulation_in.problem.empty()) {
    show_message("This design cannot be simulated: " + report.simulation_in.problem);
    return;
  }
  simulation_outcome outcome = run_with_progress(report.simulation_in);
  const simulation::simulation_result& r = outcome.result;
  d.keep_simulation(report, std::move(outcome));
  if (r.status == simulation::simulation_status::failed)
    show_message("The simulation failed: " + r.message);
  else if (r.status == simulation::simulation_status::timed_out)
    show_message("The simulation stopped at its time limit");
  else if (r.status == simulation::simulation_status::cancelled)
    show_message("The simulation was stopped");
}

void show_waveforms(const design_report& report) {
  if (!report.simulation) {
    show_message("No simulation yet: S simulates the design");
    return;
  }
  const std::vector<waveform_panel> panels =
      waveform_panels_of(report.simulation->result, report.converter);
  if (panels.empty()) {
    show_message("The simulation kept no waveforms");
    return;
  }
  picture_shown shown = show_waveform_plot(terminal(), panels);
  if (!shown.started) {
    show_message("Graphics error: " + graphics_error_message(shown.error_code));
  } else if (!shown.picture_error.empty()) {
    show_message("Unable to write the waveform picture " + shown.picture_error);
  }
}

// The prompt row holds 79 characters: it never runs into the frame below it.
constexpr std::size_t kPromptRoom = 79;

// Where a file went: its full path, since the name typed may be relative to a folder the
// engineer no longer has in mind; as typed when the full path does not fit the prompt row, and
// its end after "..." when neither does.
std::string written_where(const std::string& lead, const std::string& name) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(name, ec);
  const std::size_t room = kPromptRoom - lead.size();
  std::string where = ec ? name : full.lexically_normal().string();
  if (where.size() > room) where = name;
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  return lead + where;
}

// Writes the netlist to a file the engineer names; answers where it went, or nothing.
std::string write_netlist_file(const design_report& report) {
  if (!report.simulation_in.problem.empty()) {
    show_message("This design cannot be simulated: " + report.simulation_in.problem);
    return {};
  }
  std::string name = ask_save_name("Please enter the file name for the netlist... ");
  if (name.empty()) return {};
  std::error_code ec;
  if (std::filesystem::exists(name, ec) && !ask_yes_no("File \"" + name + "\" exists.  Overwrite?"))
    return {};
  std::string error =
      write_file_safely(name, simulation::export_netlist(report.simulation_in.circuit));
  if (!error.empty()) {
    show_message(error);
    return {};
  }
  return written_where("Netlist written to ", name);
}

void show_efficiency(const design_report& report) {
  if (report.review.losses.curves.empty()) {
    show_message("No efficiency to plot: the design could not be reviewed");
    return;
  }
  picture_shown shown = show_efficiency_plot(terminal(), efficiency_of(report));
  if (!shown.started) {
    show_message("Graphics error: " + graphics_error_message(shown.error_code));
  } else if (!shown.picture_error.empty()) {
    show_message("Unable to write the efficiency picture " + shown.picture_error);
  }
}

// A page of lines that scrolls with the arrows and the page keys, drawn again whenever the
// terminal changes its height; answers the first key it does not take itself.
class paged_lines {
 public:
  paged_lines(std::vector<std::string> lines, std::string_view instruction)
      : lines_(std::move(lines)), instruction_(instruction) {
    set_screen([this] { draw(); });
  }
  void replace(std::vector<std::string> lines, std::size_t top) {
    lines_ = std::move(lines);
    top_ = top;
  }
  // A notice of what the last key did, on the top row in the instruction's place until the next
  // key: it waits for none, so that no key is taken from what follows.
  void notice(std::string text) { notice_ = std::move(text); }
  int next_key() {
    for (;;) {
      draw();
      const int key = read_raw_key();
      notice_.clear();
      // A page is as long as the screen is now (the terminal may have changed its height
      // while the key was awaited).
      const std::size_t page = page_rows();
      const std::size_t last = last_top();
      if (key == key_down) {
        top_ = std::min(top_ + 1, last);
      } else if (key == key_up) {
        if (top_ > 0) --top_;
      } else if (key == key_page_down) {
        top_ = std::min(top_ + page, last);
      } else if (key == key_page_up) {
        top_ = top_ > page ? top_ - page : 0;
      } else if (key == key_home) {
        top_ = 0;
      } else {
        return key;
      }
    }
  }

 private:
  static std::size_t page_rows() {
    return static_cast<std::size_t>(std::max(1, screen_rows() - 1));
  }
  std::size_t last_top() const {
    return lines_.size() > page_rows() ? lines_.size() - page_rows() : 0;
  }
  void draw() {
    // A taller screen shows more of the end: the page is kept full.
    top_ = std::min(top_, last_top());
    draw_page(lines_, top_, notice_.empty() ? instruction_ : std::string_view(notice_));
  }
  std::vector<std::string> lines_;
  std::string_view instruction_;
  std::string notice_;
  std::size_t top_ = 0;
};

// The alternatives of the design: the best that rank before it, each with what it clears, and
// what a part would need where nothing clears a finding; a number takes that one into the
// design. True when one was taken.
bool show_alternatives(design& d) {
  show_prompt("Please wait while the catalogues are searched for other parts.");
  terminal().present();
  const design_alternatives found = d.find_alternatives();
  const std::vector<std::size_t> shown = alternatives::shown_alternatives(found.result);
  screen_scope over_review;
  paged_lines page(alternatives::alternatives_lines(found.result, shown), kAlternativesInstruction);
  for (;;) {
    const int key = page.next_key();
    if (key == key_end || key == key_escape) return false;
    if (key >= '1' && key < '1' + static_cast<int>(shown.size())) {
      const std::size_t number = static_cast<std::size_t>(key - '1');
      if (!d.take_alternative(found, shown[number])) return false;
      show_message("Alternative " + std::to_string(number + 1) + " is taken into the design");
      return true;
    }
  }
}

}  // namespace

bool show_design_review(design& d) {
  design_report report = d.report();
  bool changed = false;
  // The review is a view over the dialogue's screen, drawn again from its lines whenever the
  // terminal changes its height; the screen it was opened over is set again after it.
  screen_scope over_dialogue;
  paged_lines page(review_lines(report), kInstruction);
  for (;;) {
    // The review's own keys; ESC here is no request to leave the program.
    int key = page.next_key();
    if (key == key_end || key == key_escape) break;
    key = key < 128 ? std::toupper(key) : key;
    if (key == 'A' && show_alternatives(d)) {
      changed = true;
      report = d.report();
      page.replace(review_lines(report), 0);
    }
    if (key == 'B') {
      picture_shown shown = show_bode_plot(terminal(), bode_of(report));
      if (!shown.started) {
        show_message("Graphics error: " + graphics_error_message(shown.error_code));
      } else if (!shown.picture_error.empty()) {
        show_message("Unable to write the Bode plot picture " + shown.picture_error);
      }
    }
    if (key == 'S') {
      simulate(d, report);
      report = d.report();
      std::vector<std::string> lines = review_lines(report);
      // The simulation's section is at the end: show it from its heading.
      std::size_t top = lines.size();
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("CIRCUIT SIMULATION", 0) == 0) top = i;
      page.replace(std::move(lines), top);
    }
    if (key == 'W') show_waveforms(report);
    if (key == 'E') show_efficiency(report);
    if (key == 'N') page.notice(write_netlist_file(report));
  }
  return changed;
}

}  // namespace qx
