#include "support/dialogue.hpp"

namespace qx::test {
namespace {

std::vector<std::string> lines_of(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < screen.size()) {
    std::size_t end = screen.find('\n', pos);
    if (end == std::string::npos) end = screen.size();
    lines.push_back(screen.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// Splits a UTF-8 line into its characters (one screen cell each).
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cells.push_back(line.substr(i, n));
    i += n;
  }
  return cells;
}

constexpr std::string_view kContinue = "...  Press any key to continue";

}  // namespace

std::string screen_row(const std::string& screen, int y) {
  auto lines = lines_of(screen);
  if (y < 1 || static_cast<std::size_t>(y) >= lines.size()) return {};
  return trim_right(lines[static_cast<std::size_t>(y)]);
}

std::vector<std::string> screen_column(const std::string& screen, int first_row, int last_row,
                                       int first_column, int last_column) {
  std::vector<std::string> column;
  auto lines = lines_of(screen);
  for (int y = first_row; y <= last_row; ++y) {
    if (static_cast<std::size_t>(y) >= lines.size()) break;
    auto cells = cells_of(lines[static_cast<std::size_t>(y)]);
    std::string text;
    for (int x = first_column; x <= last_column && static_cast<std::size_t>(x) <= cells.size(); ++x)
      text += cells[static_cast<std::size_t>(x - 1)];
    while (!text.empty() && text.front() == ' ')
      text.erase(0, 1);
    column.push_back(trim_right(text));
  }
  return column;
}

std::vector<std::string> messages(const program_run& run) {
  std::vector<std::string> found;
  // The screen at the end is a message too when the run ended waiting at one.
  for (const auto& screen : run.screens()) {
    std::string row = screen_row(screen, 1);
    auto pos = row.find(kContinue);
    if (pos != std::string::npos && pos + kContinue.size() == row.size())
      found.push_back(row.substr(0, pos));
  }
  return found;
}

std::vector<std::string> row1_texts(const program_run& run) {
  std::vector<std::string> found;
  for (const auto& screen : run.screens()) {
    std::string row = screen_row(screen, 1);
    if (found.empty() || found.back() != row) found.push_back(row);
  }
  return found;
}

std::string screen_at_prompt(const program_run& run, std::string_view prefix, std::size_t from) {
  auto screens = run.screens();
  for (std::size_t i = from; i < screens.size(); ++i)
    if (screen_row(screens[i], 1).starts_with(prefix)) return screens[i];
  return {};
}

std::string last_screen_at_prompt(const program_run& run, std::string_view prefix) {
  auto screens = run.screens();
  for (std::size_t i = screens.size(); i-- > 0;)
    if (screen_row(screens[i], 1).starts_with(prefix)) return screens[i];
  return {};
}

int prompt_count(const program_run& run, std::string_view prefix) {
  int count = 0;
  for (const auto& text : row1_texts(run))
    if (text.starts_with(prefix)) ++count;
  return count;
}

std::string column_keys(const std::vector<std::string>& values) {
  std::string keys;
  for (const auto& value : values) {
    keys += value;
    keys += "<Enter>";
  }
  keys += "<End>\n";
  return keys;
}

std::string describe(const program_run& run) {
  return "exit code " + std::to_string(run.exit_code) + "\nstderr:\n" + run.stderr_text +
         "\nscreen log:\n" + run.screen_log;
}

}  // namespace qx::test
