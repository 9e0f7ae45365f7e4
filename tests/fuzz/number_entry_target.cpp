// Random key bytes at the two number editors: the in-place editor of a table cell
// (real_value::edit, started by the first key) and the prompt-line editor ask_number. The first
// byte picks the editor, the cell's check and its width; the rest are the keys.
//
// Invariants: no crash, hang or sanitizer report; the edit ends only in the documented ways;
// every number it leaves is finite; a value that changed passes its check; the cell editor writes
// nothing outside its cell (and row 1 for the exit question), the prompt editor nothing outside
// row 1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cells/value.hpp"
#include "console/cells/value_checks.hpp"
#include "console/console.hpp"
#include "fuzz_support.hpp"
#include "platform/keys.hpp"

namespace {

using namespace qx;
using namespace qx::fuzz;

constexpr appfunction kChecks[] = {appfunction::af_true, appfunction::af_pos,
                                   appfunction::af_ge_zero, appfunction::af_false,
                                   appfunction::af_neg};

// The checks without their messages.
bool passes(appfunction check, double v) {
  switch (check) {
    case appfunction::af_true:
      return true;
    case appfunction::af_pos:
      return v > 0;
    case appfunction::af_ge_zero:
      return v >= 0;
    case appfunction::af_neg:
      return v < 0;
    case appfunction::af_false:
      return false;
  }
  return false;
}

// Rows 2 to 25 filled with a pattern the editors must leave alone outside their fields.
void fill_screen() {
  for (int y = 2; y <= 25; ++y) {
    go_to(1, y);
    write_text(std::string(80, static_cast<char>('a' + y % 26)));
  }
}

void check_untouched(const ScriptedTerminal& terminal, int x1, int x2, int y, bool whole_rows) {
  for (int row = 2; row <= 24; ++row) {
    std::string text = terminal.screen().row_text(row);
    for (int x = 1; x <= 80; ++x) {
      if (!whole_rows && row == y && x >= x1 && x <= x2) continue;
      if (text[static_cast<std::size_t>(x - 1)] != static_cast<char>('a' + row % 26))
        fail("an editor wrote outside its field", "row " + std::to_string(row) + ": " + text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  console_session session;
  std::vector<int> keys;
  for (std::size_t i = 1; i < size; ++i)
    keys.push_back(data[i]);
  const bool prompt_editor = data[0] & 1;
  const appfunction check = kChecks[(data[0] >> 1) % std::size(kChecks)];
  const int width = 1 + (data[0] >> 4) % 26;  // cells are 26 wide; narrower ones too
  const int x = 28, y = 7;

  if (prompt_editor) {
    double result = 0;
    bool ended = session.run(keys, [&] {
      fill_screen();
      result = ask_number("Thermal resistance of heat sink (in C/W)? ");
    });
    if (ended && !std::isfinite(result)) fail("ask_number gave a number that is not finite");
    check_untouched(session.terminal(), 0, 0, 0, false);
    return 0;
  }

  real_value value(1.5, "Ohm", check);
  int key = keys.front();
  keys.erase(keys.begin());
  bool changed = false;
  bool ended = session.run(keys, [&] {
    fill_screen();
    changed = value.edit(key, x, y, width);
  });
  if (!std::isfinite(value.value)) fail("the cell editor left a number that is not finite");
  if (changed && !passes(check, value.value))
    fail("the cell editor stored a value its check refuses");
  if (!changed && value.value != 1.5) fail("the cell editor changed a value it reports unchanged");
  if (ended && changed && key != key_enter && key != key_up && key != key_down)
    fail("the cell editor ended on another key", std::to_string(key));
  check_untouched(session.terminal(), x, x + width - 1, y, false);
  return 0;
}
