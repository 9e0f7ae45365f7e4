/*
 * Tests a typed number against the rule its cell carries, and turns rules into names and back. A
 * rejected number returns false only after show_refusal has shown the reason, so callers need no
 * message of their own. A name that matches no rule ends the program by an exception.
 */
#include "console/cells/value_checks.hpp"

#include "console/console.hpp"
#include "platform/program_exit.hpp"

namespace qx {
namespace {

// Never returns, so callers need no value after it; the message waits for a key before the exit is
// thrown.
[[noreturn]] void internal_inconsistency(std::string_view message) {
  show_message(message);
  restore_text_mode();
  throw program_exit(exit_normal);
}

}  // namespace

// Zero separates two rules: af_pos refuses 0, af_ge_zero takes it.
bool run_check(appfunction check, double value) {
  switch (check) {
    case appfunction::af_true:
      return true;
    case appfunction::af_pos:
      if (value > 0) return true;
      show_refusal("This value must be > 0");
      return false;
    case appfunction::af_ge_zero:
      if (value >= 0) return true;
      show_refusal("This value must be >= 0");
      return false;
    case appfunction::af_neg:
      if (value < 0) return true;
      show_refusal("This value must be < 0");
      return false;
    case appfunction::af_false:
      show_refusal("This value may not be changed here");
      return false;
  }
  internal_inconsistency("Illegal appfunction passed to af_to_name");
}

std::string af_to_name(appfunction check) {
  std::string_view name = check_name(check);
  if (name.empty()) internal_inconsistency("Illegal appfunction passed to af_to_name");
  return std::string(name);
}

appfunction name_to_af(std::string_view name) {
  if (auto check = check_from_name(name)) return *check;
  std::string message = "Illegal appfunction name passed to name_to_af:";
  message += name;
  internal_inconsistency(message);
}

}  // namespace qx
