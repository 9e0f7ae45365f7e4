#include "shell/main_loop.hpp"

#include <cctype>
#include <memory>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "dialogue/design.hpp"
#include "dialogue/design_file.hpp"
#include "dialogue/review_screen.hpp"
#include "platform/data_folder.hpp"
#include "platform/program_exit.hpp"
#include "platform/terminal.hpp"
#include "shell/design_factory.hpp"
#include "shell/startup_screens.hpp"

namespace qx {
namespace {

void draw_column_header() {
  set_colours(colours().header);
  clear_screen();
  draw_box(1, 2, 80, screen_rows() - 1);
  go_to(2, 3);
  write_text("     Input Parameters            Limit Values            Component Values");
}

void show_columns(const design& current) {
  current.input_list->show_list();
  current.limit_list->show_list();
  current.component_values->show_list();
}

// The framed header of the three columns: from here on the design's screen, its columns
// drawn from the design as it stands whenever the screen is laid out again.
void show_column_header(const design& current) {
  set_screen(
      [&current] {
        draw_column_header();
        show_columns(current);
      },
      status_row::kept);
  draw_column_header();
}

// Once a design has its parts, F2 at any yes/no question opens its review; the screen it was
// opened from, boxes and all, comes back afterwards (laid out again if the terminal changed its
// height meanwhile).
void offer_review(design& current) {
  set_question_key(key_f2, [&current] {
    const ScreenModel before = terminal().screen();
    if (show_design_review(current)) {
      // An alternative was taken: the columns are drawn from the design as it is now, and the
      // result boxes of the parts before it go.
      drop_overlays();
      redraw_screen();
    } else {
      restore_screen(before);
    }
  });
}

void withdraw_review() {
  set_question_key(0, nullptr);
}

// The number of outputs of a new flyback design, 1 to 3.
int ask_outputs() {
  for (;;) {
    show_prompt("How many outputs will the power supply have (1 to 3)? ");
    int count = read_key() - '0';
    if (count >= 1 && count <= 3) return count;
    show_message("Only 1, 2, or three outputs are allowed.");
  }
}

std::unique_ptr<design> create_new_design() {
  for (;;) {
    // The topology help screen is still up, with its offer of the help file.
    char topology = ask_choice_with_help(
        "Design boost(1), flyback(2), buck(3) or buckboost(4) converter?", "1234", [] {
          show_readme();
          show_topology_help();
        });
    int outputs = topology == '2' ? ask_outputs() : 0;
    if (auto created = make_design(topology, outputs)) return created;
    show_message("This converter type is not available in this version");
  }
}

// Shows the help screen and asks until the user creates a design or recalls one.
std::unique_ptr<design> create_or_recall(bool& recalled) {
  show_topology_help();
  for (;;) {
    show_prompt("Create new or recall old design? (N/O)");
    int key = read_key();
    if (key == key_f1) {
      show_readme();
      show_topology_help();
      continue;
    }
    if (key >= 'a' && key <= 'z') key = std::toupper(key);
    if (key == 'N') {
      recalled = false;
      return create_new_design();
    }
    if (key == 'O') {
      if (auto loaded = recall_design(make_design_for_keyword)) {
        recalled = true;
        return loaded;
      }
    }
  }
}

// "Change input parameters?": yes edits the inputs anew, so the components must be chosen anew.
bool change_inputs_step(design& current) {
  if (!ask_yes_no("Change input parameters?")) return false;
  // New inputs have no parts until they are chosen again.
  withdraw_review();
  current.edit_inputs();
  current.limit_list->show_list();
  return true;
}

void draw_edit_warning() {
  set_colours(colours().notice);
  draw_box(15, 8, 65, 15);
  const char* lines[] = {"Please note that editing actual component",
                         "values may impair circuit performace if",
                         "the chosen component values violate the", "limit values."};
  for (int i = 0; i < 4; ++i) {
    go_to(20, 10 + i);
    write_text(lines[i]);
  }
}

void show_edit_warning() {
  add_overlay(draw_edit_warning);
  draw_edit_warning();
  show_message("");
}

void component_step(design& current, bool reselect) {
  if (reselect) {
    show_prompt("Please wait while components are selected.");
    current.select_components();
  }
  offer_review(current);
  current.component_values->show_list();
  if (ask_yes_no("Change any component values?")) {
    show_edit_warning();
    show_columns(current);
    if (current.component_values->edit_list()) {
      current.after_component_edit();
      current.component_values->show_list();
    }
  }
  current.check_stability();
  if (ask_yes_no("Perform thermal check?")) current.check_thermal();
}

void modify_and_save(design& current) {
  while (ask_yes_no("Modify this design?")) {
    show_columns(current);
    bool reselect = change_inputs_step(current);
    component_step(current, reselect);
  }
  while (ask_yes_no("Would you like to save this design?")) {
    if (save_current_design(current)) break;
  }
}

void output_step(design& current) {
  current.show_schematic();
  show_column_header(current);
  show_columns(current);
  if (ask_yes_no("Print circuit on an Epson compatible printer?") && printer_ready()) {
    current.print_schematic();
    printout_done();
  }
  if (ask_yes_no("Print part list?") && printer_ready()) {
    current.print_part_list();
    printout_done();
  }
}

void design_one_circuit(designer_session& session) {
  clear_work_screen();
  bool recalled = false;
  // The design lives for this pass only: nothing of it survives into the next circuit. The
  // session keeps the last one taken up for the reports of the run.
  std::unique_ptr<design> created = create_or_recall(recalled);
  design* current = created.get();
  if (recalled) session.last_design = std::move(created);
  current->use_catalogues(session.catalogues);
  if (!recalled) {
    show_column_header(*current);
    current->edit_inputs();
    session.last_design = std::move(created);
    current->limit_list->show_list();
    component_step(*current, true);
    modify_and_save(*current);
  } else {
    show_column_header(*current);
    show_columns(*current);
    offer_review(*current);
    if (ask_yes_no("Change this design?")) {
      bool reselect = change_inputs_step(*current);
      component_step(*current, reselect);
      modify_and_save(*current);
    }
  }
  output_step(*current);
  withdraw_review();
}

}  // namespace

void run_designer(designer_session& session) {
  withdraw_review();
  display_check();
  show_title_screens();
  // The parts come from the folder the catalogues were found in at start-up.
  session.catalogues = catalogue_files(data_folder());
  do {
    design_one_circuit(session);
  } while (ask_yes_no("Do another circuit?"));
  restore_text_mode();
}

}  // namespace qx
