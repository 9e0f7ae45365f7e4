// Design files as engineers may hand-edit them: the bytes after one topology's keyword line go
// through the recall, and whatever is recalled is shown, saved, recalled again, analysed, drawn
// and printed as the main loop would. Built once per keyword (QX_FUZZ_KEYWORD).
//
// Invariants: no crash, hang or sanitizer report; a file malformed anywhere is refused with the
// file layer's report of a line of the file and what is wrong there; a recalled design holds only
// finite values whose shown text fits its cell; what is saved recalls to the same bytes; nothing
// shown is a number that is not finite.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "dialogue/design_file.hpp"
#include "fuzz_support.hpp"
#include "model/record_io.hpp"
#include "shell/design_factory.hpp"

#ifndef QX_FUZZ_KEYWORD
#error "QX_FUZZ_KEYWORD names the topology keyword of this target"
#endif

namespace {

using namespace qx;
using namespace qx::fuzz;

// A design recalled from `path`, which holds `bytes`, or null (the user was told why, or the file
// was malformed).
std::unique_ptr<design> recall(console_session& session, const std::string& path,
                               const std::string& bytes, bool& malformed) {
  std::unique_ptr<design> recalled;
  malformed = false;
  session.run(repeat('x', 8), [&] {
    try {
      recalled = load_design_file(path, make_design_for_keyword);
    } catch (const design_file_error& e) {
      malformed = true;
      // The line where the file ends is the one after its last.
      const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
      if (e.file() != path || e.line() < 1 || e.line() > lines || e.what_is_wrong().empty())
        fail("a malformed design file without the place and the fault in its report", e.report());
    }
  });
  return recalled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console_session session;
  std::string file = QX_FUZZ_KEYWORD "\r\n";
  file.append(reinterpret_cast<const char*>(data), size);
  std::string path = put_file("fuzz.dsn", file);
  // A text of the file may itself read "?.??"; the screen is then judged by the values alone.
  const bool file_has_question_mark = file.find('?') != std::string::npos;

  bool malformed = false;
  std::unique_ptr<design> recalled = recall(session, path, file, malformed);
  if (!recalled) return 0;
  check_design_values(*recalled, "after the recall");

  // The three columns as the recall shows them.
  session.run(repeat('x', 4), [&] {
    recalled->input_list->show_list();
    recalled->limit_list->show_list();
    recalled->component_values->show_list();
  });
  if (!file_has_question_mark) session.check_screen("the recalled columns");

  // What is saved recalls to the same file.
  std::string first = saved_bytes(*recalled);
  std::string again_path = put_file("again.dsn", first);
  std::unique_ptr<design> again = recall(session, again_path, first, malformed);
  if (malformed || !again) fail("a saved design does not recall", first);
  std::string second = saved_bytes(*again);
  if (second != first) fail("a saved design recalls to other columns", first + "\n----\n" + second);

  // The steps a recalled design can go through without new inputs: the loop check, the thermal
  // check, the schematic and both printouts.
  session.run(repeat('x', 8), [&] { recalled->check_stability(); });
  check_design_values(*recalled, "after the loop check");
  if (!file_has_question_mark) session.check_screen("the loop check");
  std::vector<int> thermal_answers = keys_of("t y 5");
  thermal_answers.push_back(key_enter);
  for (int k : repeat('x', 8))
    thermal_answers.push_back(k);
  session.run(thermal_answers, [&] { recalled->check_thermal(); });
  check_design_values(*recalled, "after the thermal check");
  if (!file_has_question_mark) session.check_screen("the thermal check");
  session.run(repeat('x', 4), [&] { recalled->show_schematic(); });
  session.run(repeat('x', 4), [&] {
    recalled->print_schematic();
    recalled->print_part_list();
  });
  if (!file_has_question_mark) session.check_screen("the printouts");
  if (session.printer().bytes().find("?.??") != std::string::npos && !file_has_question_mark)
    fail("a number that is not finite is printed", session.printer().bytes());
  return 0;
}
