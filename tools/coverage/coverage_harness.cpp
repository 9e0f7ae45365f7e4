#include "coverage/coverage_harness.hpp"

#include <deque>
#include <iostream>
#include <map>
#include <optional>

#include "console/console.hpp"
#include "platform/key_script.hpp"
#include "platform/printer.hpp"
#include "platform/program_exit.hpp"
#include "platform/terminal.hpp"

namespace qx::coverage {
namespace {

// A terminal without a person: keys come from a queue; when it is empty a message is dismissed
// with a filler key, and a question that keeps waiting ends the case.
class unattended_terminal : public Terminal {
 public:
  unattended_terminal() : Terminal(25) {}
  int display_mode() const override { return 3; }
  int read_key() override {
    if (!keys_.empty()) {
      int key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (++fillers_ > 200) throw program_exit(exit_script_ran_out);
    return 'x';
  }
  bool key_waiting() override { return false; }
  void present() override {}
  void restore() override {}

  void queue(const std::string& script) {
    std::optional<KeyScriptError> error;
    for (const auto& key : parse_key_script(script, error))
      keys_.push_back(key.code);
    fillers_ = 0;
  }
  void clear() {
    keys_.clear();
    fillers_ = 0;
  }

 private:
  std::deque<int> keys_;
  int fillers_ = 0;
};

}  // namespace

case_result run_requirement(const std::function<std::unique_ptr<design>()>& make,
                            const requirement& r) {
  unattended_terminal terminal;
  MemoryPrinter printer;
  attach_console(terminal, printer);
  console().scheme = colour_colour_scheme();
  case_result result;
  try {
    std::unique_ptr<design> d = make();
    for (const auto& [name, value] : r.inputs)
      d->input_list->set_real(name, value);
    for (const auto& [name, letter] : r.choices)
      if (param_entry* entry = d->input_list->find_entry(name); entry && entry->choice())
        entry->choice()->current = letter;
    terminal.queue("<End>");
    d->edit_input_list();
    terminal.clear();
    if (!d->check_inputs()) return result;
    terminal.queue(r.magnetics_keys);
    if (!d->design_magnetics()) return result;
    terminal.clear();
    if (!d->check_switch_current()) return result;
    terminal.queue(r.operating_mode_keys);
    if (!d->check_operating_mode()) return result;
    terminal.clear();
    d->compute_limits();
    clear_catalogue_fallbacks();
    d->select_components();
    result.fallbacks = catalogue_fallbacks();
    result.result = outcome::designed;
  } catch (const program_exit&) {
    result.result = outcome::unanswered_question;
    result.question = terminal.screen().row_text(1);
  }
  console().terminal = nullptr;
  console().printer = nullptr;
  return result;
}

int run_grid(const std::string& topology, const std::function<std::unique_ptr<design>()>& make,
             const std::vector<requirement>& grid) {
  int designed = 0;
  int short_of_parts = 0;
  int unanswered = 0;
  std::map<std::string, int> by_component;
  for (const auto& r : grid) {
    case_result result = run_requirement(make, r);
    switch (result.result) {
      case outcome::refused:
        break;
      case outcome::unanswered_question:
        ++unanswered;
        std::cout << r.label << ": unanswered question: " << result.question << "\n";
        break;
      case outcome::designed:
        ++designed;
        if (!result.fallbacks.empty()) ++short_of_parts;
        for (const auto& fallback : result.fallbacks) {
          std::cout << r.label << ": " << fallback.component << " from " << fallback.file
                    << " fell back to its limit values\n";
          ++by_component[fallback.component + " (" + fallback.file + ")"];
        }
        break;
    }
  }
  std::cout << topology << ": " << grid.size() << " requirements, " << designed << " accepted, "
            << short_of_parts << " with parts missing from the catalogues";
  if (unanswered > 0) std::cout << ", " << unanswered << " stopped at a question";
  std::cout << "\n";
  for (const auto& [component, count] : by_component)
    std::cout << "  " << component << ": " << count << "\n";
  return short_of_parts == 0 && unanswered == 0 ? 0 : 1;
}

}  // namespace qx::coverage
