// The command line of the commands that make designs without the dialogue: each input is a list
// of arguments, one a line, then (after a zero byte) the bytes of a requirements file r.json; a
// saved design d.dsn is there to report on. Whatever the arguments are (design, report, sweep,
// their options and outputs, the program's own options), run_program runs them with the
// workspace as its folder.
//
// Kept out, so that an input stays quick and harmless: the dialogue (its target is another), a
// simulation (--simulate, --waveform-png), a printer command ('|'), a path out of the workspace
// ('/', '..'), a thread count (--jobs); a sweep is held to 16 designs.
//
// Invariants: no crash, hang or sanitizer report; the exit status is one the program documents
// (0, 1, 2, 4); a command line refused (2) writes nothing on standard output; what a command
// writes on standard output is JSON (one document, or one a line for a sweep); every line on
// standard error is the program's own ("qxdesign..."), UTF-8, and short enough to read (a value
// is never echoed whole); no file of an unfinished write is left behind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "model/text_encoding.hpp"
#include "shell/app.hpp"
#include "shell/command_line.hpp"

namespace {

using namespace qx;
using namespace qx::fuzz;

// The longest message line the program writes, in bytes: its cut (longest_message_characters,
// a path the system takes twice over), each character at most four bytes, and "qxdesign: ".
constexpr std::size_t kLongestMessageLine = 4 * longest_message_characters + 16;
constexpr const char* kMostSweepDesigns = "16";

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files the workspace starts with, to put back whatever a run wrote over them.
const std::map<std::string, std::string>& fixture_files() {
  static const std::map<std::string, std::string> files = [] {
    const std::filesystem::path& dir = workspace();
    std::filesystem::copy_file(std::filesystem::path(QX_SOURCE_DIR) / "tests/files/golden/buck.dsn",
                               dir / "d.dsn", std::filesystem::copy_options::overwrite_existing);
    std::map<std::string, std::string> f;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file()) f[entry.path().filename().string()] = read_all(entry.path());
    return f;
  }();
  return files;
}

bool kept_out(const std::string& arg) {
  return arg.find('|') != std::string::npos || arg.find("..") != std::string::npos ||
         arg.find("--simulate") != std::string::npos ||
         arg.find("--waveform-png") != std::string::npos || arg.find("--jobs") != std::string::npos;
}

bool is_json(const std::string& text) {
  return nlohmann::json::accept(text);
}

// Standard output of a command: one JSON document, or one on every line.
bool is_json_output(const std::string& out) {
  if (is_json(out)) return true;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) return false;  // a sweep's every line ends
    if (!is_json(out.substr(start, end - start))) return false;
    start = end + 1;
  }
  return !out.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = workspace();
  const auto& fixtures = fixture_files();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string arguments = input.substr(0, zero);
  const std::string requirements = zero == std::string::npos ? "" : input.substr(zero + 1);
  std::ofstream(dir / "r.json", std::ios::binary | std::ios::trunc) << requirements;

  std::vector<std::string> args = {"qxdesign", "-C", dir.string()};
  bool sweep = false;
  std::size_t start = 0;
  while (start <= arguments.size()) {
    std::size_t end = arguments.find('\n', start);
    if (end == std::string::npos) end = arguments.size();
    std::string arg = arguments.substr(start, end - start);
    start = end + 1;
    std::erase(arg, '/');
    if (kept_out(arg)) continue;
    sweep = sweep || arg == "sweep";
    args.push_back(arg);
    if (end == arguments.size()) break;
  }
  // The last of a value given twice counts: this one.
  if (sweep) {
    args.push_back("--max-designs");
    args.push_back(kMostSweepDesigns);
  }
  // The dialogue is another target's: a command line that would start it is only parsed.
  std::string error;
  std::vector<std::string> parsed_args(args.begin() + 1, args.end());
  std::optional<command_line> cl = parse_command_line(parsed_args, error);
  if (cl && cl->command == command_kind::dialogue && !cl->help && !cl->version &&
      !cl->check_catalogues)
    return 0;

  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  std::streambuf* saved_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* saved_err = std::cerr.rdbuf(err.rdbuf());
  const int code = run_program(static_cast<int>(args.size()), argv.data());
  std::cout.rdbuf(saved_out);
  std::cerr.rdbuf(saved_err);
  std::cout.clear();
  std::cerr.clear();
  std::filesystem::current_path(dir);

  const std::string stdout_text = out.str();
  const std::string stderr_text = err.str();
  const std::string run = "arguments:\n" + arguments + "\n---- stderr:\n" + stderr_text;
  if (code != 0 && code != 1 && code != 2 && code != 4)
    fail("an exit status the program does not document: " + std::to_string(code), run);
  if (code == 2 && !stdout_text.empty()) fail("a refused command line wrote its output", run);
  const bool command = cl && cl->command != command_kind::dialogue && !cl->help && !cl->version;
  if (command && !stdout_text.empty() && !is_json_output(stdout_text))
    fail("a command's output is not JSON", run + "\n---- stdout:\n" + stdout_text.substr(0, 4000));
  if (!is_utf8(stderr_text)) fail("a message that is not UTF-8", run);
  std::size_t line_start = 0;
  while (line_start < stderr_text.size()) {
    std::size_t end = stderr_text.find('\n', line_start);
    if (end == std::string::npos) end = stderr_text.size();
    std::string_view line(stderr_text.data() + line_start, end - line_start);
    if (!line.starts_with("qxdesign")) fail("a message that is not the program's", run);
    if (line.size() > kLongestMessageLine) fail("a message too long to read", run.substr(0, 4000));
    line_start = end + 1;
  }

  // Nothing of an unfinished write is left; whatever the run wrote goes, and the fixtures are
  // put back as they were.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".saving-") != std::string::npos)
      fail("a file of an unfinished write is left behind", name + "\n" + run);
    auto fixture = fixtures.find(name);
    if (fixture == fixtures.end()) {
      std::filesystem::remove_all(entry.path());
    } else if (!entry.is_regular_file() || read_all(entry.path()) != fixture->second) {
      std::filesystem::remove_all(entry.path());
      std::ofstream(entry.path(), std::ios::binary) << fixture->second;
    }
  }
  return 0;
}
