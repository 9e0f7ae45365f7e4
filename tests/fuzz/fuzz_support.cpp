#include "fuzz_support.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "console/cells/component.hpp"
#include "console/console.hpp"
#include "model/notation.hpp"
#include "model/record_io.hpp"
#include "platform/key_script.hpp"
#include "platform/program_exit.hpp"

namespace qx::fuzz {

namespace {

std::filesystem::path& workspace_path() {
  static std::filesystem::path path;
  return path;
}

// Whether the process is there and running: one that has ended and is only waiting to be
// reaped (a zombie) has ended.
bool process_running(long pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // "PID (NAME) STATE ...": the state follows the name's closing parenthesis.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// Workspaces of targets that were killed (a time-out, a crash, SIGKILL) and so never removed
// their own: any whose process is gone.
void remove_abandoned_workspaces(const std::filesystem::path& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("qxfuzz-")) continue;
    const long pid = std::strtol(name.c_str() + 7, nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (process_running(pid)) continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

const std::filesystem::path& workspace() {
  static const std::filesystem::path dir = [] {
    // A printer pipe or a closed screen must give a failed write, as in the program.
    std::signal(SIGPIPE, SIG_IGN);
    // run_all names a folder of its own for the workspaces and removes it after each target,
    // however the target ended.
    std::filesystem::path base;
    if (const char* named = std::getenv("QX_FUZZ_WORKSPACES"); named != nullptr && *named != 0)
      base = named;
    else
      base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::filesystem::create_directories(base);
    remove_abandoned_workspaces(base);
    std::filesystem::path path = base / ("qxfuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::path data = std::filesystem::path(QX_SOURCE_DIR) / "data";
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      if (!entry.is_regular_file()) continue;
      if (entry.path().extension() == ".cmp" || entry.path().filename() == "readme.doc")
        std::filesystem::copy_file(entry.path(), path / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::current_path(path);
    workspace_path() = path;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(workspace_path(), ec);
    });
    return path;
  }();
  return dir;
}

void fail(std::string_view what, std::string_view detail) {
  std::string report = "broken invariant: " + std::string(what) + "\n" + std::string(detail);
  std::fprintf(stderr, "\n*** %s\n", report.c_str());
  // run_all closes the targets' stderr (the program's own notes would flood the logs) and names
  // a file for the report instead.
  if (const char* file = std::getenv("QX_FUZZ_REPORT"); file != nullptr && *file != 0) {
    if (std::FILE* out = std::fopen(file, "wb")) {
      std::fputs(report.c_str(), out);
      std::fclose(out);
    }
  }
  std::abort();
}

console_session::console_session()
    : terminal_(std::make_unique<ScriptedTerminal>(std::vector<ScriptKey>{}, 25, 3)) {
  workspace();
  attach_console(*terminal_, printer_);
  console().scheme = colour_colour_scheme();
}

console_session::~console_session() {
  console().terminal = nullptr;
  console().printer = nullptr;
}

bool console_session::run(const std::vector<int>& keys, const std::function<void()>& step) {
  std::vector<ScriptKey> script;
  for (int k : keys)
    script.push_back(ScriptKey{k, false, 0});
  // Keys left over from the step before are dropped.
  terminal_ = std::make_unique<ScriptedTerminal>(std::move(script), 25, 3);
  attach_console(*terminal_, printer_);
  try {
    step();
  } catch (const program_exit&) {
    return false;
  }
  return true;
}

void console_session::check_screen(std::string_view where) const {
  // Row 1 may echo a typed name; the rows below it show only the program's own texts.
  std::string screen = terminal_->screen().dump();
  std::size_t below_row_1 = screen.find('\n');
  if (screen.find("?.??", below_row_1) != std::string::npos)
    fail(std::string("a number that is not finite is shown: ") + std::string(where), screen);
}

std::vector<int> repeat(int key, int count) {
  return std::vector<int>(count, key);
}

std::vector<int> keys_of(std::string_view letters) {
  std::vector<int> keys;
  for (char c : letters)
    if (c != ' ') keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

namespace {

void check_entry(const param_entry& entry, std::string_view list, std::string_view where) {
  if (const real_value* r = entry.real()) {
    if (!std::isfinite(r->value))
      fail(std::string(where) + ": a value that is not finite in " + std::string(list), entry.name);
    std::string shown = put_number_text(r->value);
    if (shown.size() != 8 && shown.size() != 9)
      fail(std::string(where) + ": a number wider than its cell in " + std::string(list),
           entry.name + " \"" + shown + "\"");
  }
  if (entry.name.size() > name_length || entry.description.size() > description_length)
    fail(std::string(where) + ": a text longer than its record allows in " + std::string(list),
         entry.name);
}

void check_component(const component_entry& c, std::string_view where) {
  check_entry(c, "the component column", where);
  for (const property_entry& p : c.property_list)
    if (!std::isfinite(p.value))
      fail(std::string(where) + ": a property that is not finite", c.name);
}

}  // namespace

void check_design_values(const design& d, std::string_view where) {
  for (const auto& e : d.input_list->entries())
    check_entry(*e, "the input column", where);
  for (const auto& e : d.limit_list->entries())
    check_entry(*e, "the limit column", where);
  for (std::size_t i = 0; i < d.component_values->size(); ++i)
    check_component(d.component_values->component_at(i), where);
  for (const auto& e : d.circuit_results->entries())
    check_entry(*e, "the circuit results", where);
  if (d.regulator_entry) check_component(*d.regulator_entry, where);
}

std::string saved_bytes(const design& d) {
  record_writer out;
  d.save_design(out);
  return out.contents();
}

std::string put_file(std::string_view name, std::string_view bytes) {
  std::filesystem::path path = workspace() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace qx::fuzz
