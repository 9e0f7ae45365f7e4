// Random key streams through the whole program, headless, from the first title screen on: every
// topology, every question, the help pager, saving and recalling, the schematic and the
// printouts, until the keys run out. Each input byte is one key code.
//
// Invariants: no crash, hang or sanitizer report; the run ends with 0 (an end or a confirmed
// ESC) or 3 (the keys ran out), never on an internal error; no screen and no printout shows a
// number that is not finite; every design file the run saved recalls to the same bytes, and every
// netlist the review wrote (N) is a whole deck with no number that is not finite in it.
//
// The '/' key is dropped, so that every name typed is a file of the working directory.

#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/design_file.hpp"
#include "fuzz_support.hpp"
#include "model/record_io.hpp"
#include "shell/app.hpp"
#include "shell/design_factory.hpp"

namespace {

using namespace qx;
using namespace qx::fuzz;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped files as they are, to put back whatever a run saved over them.
const std::map<std::string, std::string>& shipped_files() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> f;
    for (const auto& entry : std::filesystem::directory_iterator(workspace()))
      if (entry.is_regular_file()) f[entry.path().filename().string()] = read_all(entry.path());
    return f;
  }();
  return files;
}

// A netlist the review wrote: it begins with the program's title comment.
bool is_netlist(const std::string& bytes) {
  return bytes.starts_with("* qxdesign: ");
}

// A whole deck, and outside its comments no number that is not finite.
void check_netlist(const std::string& name, const std::string& bytes) {
  if (!bytes.ends_with(".end\n")) fail("a netlist that does not end", name + "\n" + bytes);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == '*') continue;
    for (char& c : line)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view word : {"nan", "inf"})
      for (std::size_t at = line.find(word); at != std::string::npos;
           at = line.find(word, at + 1)) {
        const std::size_t after = at + word.size();
        const bool alone =
            (at == 0 || !std::isalnum(static_cast<unsigned char>(line[at - 1]))) &&
            (after == line.size() || !std::isalnum(static_cast<unsigned char>(line[after])));
        if (alone) fail("a netlist with a number that is not finite", name + "\n" + line);
      }
  }
}

// A file the run saved: a design file of qxdesign, which recalls to the same bytes.
void check_design_file(console_session& session, const std::filesystem::path& path,
                       const std::string& name, const std::string& bytes) {
  std::unique_ptr<design> recalled;
  bool recalled_whole = session.run(std::vector<int>(8, 'x'), [&] {
    recalled = load_design_file(path.string(), make_design_for_keyword);
  });
  if (!recalled_whole || !recalled) fail("a saved design does not recall", name + "\n" + bytes);
  if (saved_bytes(*recalled) != bytes)
    fail("a saved design recalls to other columns", bytes + "\n----\n" + saved_bytes(*recalled));
}

// Fails when a screen of the log shows the form of a number that is not finite below row 1.
void check_screen_log(const std::string& log) {
  std::size_t line_start = 0;
  int row = 0;
  while (line_start < log.size()) {
    std::size_t end = log.find('\n', line_start);
    if (end == std::string::npos) end = log.size();
    std::string_view line(log.data() + line_start, end - line_start);
    if (line.starts_with("=== ")) {
      row = 0;
    } else {
      ++row;
      if (row >= 2 && line.find("?.??") != std::string_view::npos)
        fail("a number that is not finite is shown", log.substr(log.rfind("=== ", line_start)));
    }
    line_start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = workspace();
  const auto& shipped = shipped_files();
  static const std::filesystem::path run_dir = [&] {
    std::filesystem::create_directories(dir / "run");
    return dir / "run";
  }();

  std::string script;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '/') continue;
    script += "<Code:" + std::to_string(data[i]) + ">";
  }
  const auto keys_path = run_dir / "keys.txt";
  const auto log_path = run_dir / "screen.log";
  const auto printer_path = run_dir / "printer.prn";
  std::ofstream(keys_path, std::ios::binary | std::ios::trunc) << script;
  std::filesystem::remove(log_path);
  std::filesystem::remove(printer_path);

  std::vector<std::string> args = {
      "qxdesign",           "-C",           dir.string(),      "--keys",
      keys_path.string(),   "--screen-log", log_path.string(), "--printer",
      printer_path.string()};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int code = run_program(static_cast<int>(args.size()), argv.data());
  std::filesystem::current_path(dir);

  if (code != 0 && code != 3) fail("the run ended with exit code " + std::to_string(code));
  check_screen_log(read_all(log_path));
  if (read_all(printer_path).find("?.??") != std::string::npos)
    fail("a number that is not finite is printed");

  // Every file the run wrote is a design file of qxdesign, which recalls to the same bytes, or a
  // netlist the review wrote.
  console_session session;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    if (name.find(".saving-") != std::string::npos)
      fail("a file of an unfinished write is left behind", name);
    std::string bytes = read_all(entry.path());
    auto original = shipped.find(name);
    if (original != shipped.end() && original->second == bytes) continue;
    if (is_netlist(bytes)) {
      check_netlist(name, bytes);
    } else {
      check_design_file(session, entry.path(), name, bytes);
    }
    if (original != shipped.end()) {
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << original->second;
    } else {
      std::filesystem::remove(entry.path());
    }
  }
  return 0;
}
