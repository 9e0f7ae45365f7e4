#include "shell/main_loop.hpp"

#include <cctype>

#include "console/console.hpp"
#include "platform/program_exit.hpp"
#include "shell/startup_screens.hpp"

namespace qx {
namespace {

// The create/recall question: 'N' or 'O'.
char ask_create_or_recall() {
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
    if (key == 'N' || key == 'O') return static_cast<char>(key);
  }
}

}  // namespace

void run_designer() {
  display_check();
  show_title_screens();
  clear_work_screen();
  ask_create_or_recall();
  restore_text_mode();
}

}  // namespace qx
