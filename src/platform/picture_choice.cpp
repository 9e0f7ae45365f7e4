#include "platform/picture_choice.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qx {
namespace {

// How long tmux is given to say what it lets through: a live server answers in milliseconds.
constexpr int kTmuxAnswerMilliseconds = 1000;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view value_or_empty(char** environment, std::string_view name) {
  const char* value = environment_value(environment, name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

bool has_list_item(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    auto comma = list.find(',');
    if (list.substr(0, comma) == item) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// The pixel protocol of the terminal itself (outside any multiplexer), as its name, its program
// variables or its locale variable say; text where none of them names one.
picture_mode terminal_protocol(char** environment, std::string_view terminal_name) {
  std::string_view program = value_or_empty(environment, "TERM_PROGRAM");
  if (terminal_name == "xterm-kitty" || terminal_name == "xterm-ghostty" ||
      !value_or_empty(environment, "KITTY_WINDOW_ID").empty() || program == "ghostty")
    return picture_mode::kitty;
  if (program == "iTerm.app" || program == "WezTerm" ||
      value_or_empty(environment, "LC_TERMINAL") == "iTerm2")
    return picture_mode::iterm;
  if (starts_with(terminal_name, "foot") || starts_with(terminal_name, "mlterm") ||
      starts_with(terminal_name, "contour") || starts_with(terminal_name, "yaft") ||
      program == "mintty")
    return picture_mode::sixel;
  return picture_mode::text;
}

bool inside_tmux(char** environment) {
  return !value_or_empty(environment, "TMUX").empty();
}

// A multiplexer TMUX does not name: screen, or tmux reached over ssh, which hides its own
// variables but not its terminal names.
bool inside_other_multiplexer(char** environment) {
  std::string_view terminal_name = value_or_empty(environment, "TERM");
  return !inside_tmux(environment) &&
         (!value_or_empty(environment, "STY").empty() || starts_with(terminal_name, "screen") ||
          starts_with(terminal_name, "tmux"));
}

// The protocol as a person names it.
const char* protocol_name(picture_mode mode) {
  switch (mode) {
    case picture_mode::sixel:
      return "sixel";
    case picture_mode::kitty:
      return "kitty";
    case picture_mode::iterm:
      return "iTerm";
    case picture_mode::text:
      break;
  }
  return "text";
}

long long milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

const char* environment_value(char** environment, std::string_view name) {
  if (environment == nullptr) return nullptr;
  for (char** entry = environment; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.size() > name.size() && starts_with(text, name) && text[name.size()] == '=')
      return *entry + name.size() + 1;
  }
  return nullptr;
}

std::optional<picture_setting> parse_picture_setting(std::string_view text) {
  if (text.empty() || text == "auto") return picture_setting::automatic;
  if (text == "sixel") return picture_setting::sixel;
  if (text == "kitty") return picture_setting::kitty;
  if (text == "iterm") return picture_setting::iterm;
  if (text == "text") return picture_setting::text;
  return std::nullopt;
}

std::optional<tmux_report> ask_tmux(char** environment) {
  std::string_view pane = value_or_empty(environment, "TMUX_PANE");
  std::string format = "#{allow-passthrough}|#{client_termfeatures}|#{client_termname}";
  std::vector<std::string> arguments = {"tmux", "display-message", "-p"};
  if (!pane.empty()) {
    arguments.emplace_back("-t");
    arguments.emplace_back(pane);
  }
  arguments.push_back(format);
  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, "tmux", &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    return std::nullopt;
  }

  std::string answer;
  long long deadline = milliseconds_now() + kTmuxAnswerMilliseconds;
  bool finished = false;
  for (;;) {
    long long left = deadline - milliseconds_now();
    if (left <= 0) break;
    pollfd wait{pipe_ends[0], POLLIN, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      finished = true;
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;

  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
    answer.pop_back();
  std::string_view text(answer);
  auto first = text.find('|');
  auto second = first == std::string_view::npos ? first : text.find('|', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::string_view passthrough = text.substr(0, first);
  tmux_report report;
  report.passthrough = passthrough == "1" || passthrough == "on" || passthrough == "all";
  report.sixel = has_list_item(text.substr(first + 1, second - first - 1), "sixel");
  report.client_terminal = std::string(text.substr(second + 1));
  return report;
}

bool should_ask_terminal(char** environment, picture_setting setting) {
  if (setting != picture_setting::automatic && setting != picture_setting::sixel) return false;
  if (inside_tmux(environment) || inside_other_multiplexer(environment)) return false;
  const picture_mode named = terminal_protocol(environment, value_or_empty(environment, "TERM"));
  return named == picture_mode::text || named == picture_mode::sixel;
}

picture_target choose_picture_target(char** environment, picture_setting setting,
                                     const std::optional<tmux_report>& tmux, bool unicode,
                                     const terminal_answers& answers) {
  std::string_view terminal_name = value_or_empty(environment, "TERM");
  const bool in_tmux = inside_tmux(environment);
  const bool in_other_multiplexer = inside_other_multiplexer(environment);
  // The terminal that draws in the end: inside tmux the one its client runs in.
  std::string_view outer_name = terminal_name;
  if (in_tmux) outer_name = tmux ? std::string_view(tmux->client_terminal) : std::string_view();

  picture_target target;
  target.unicode = unicode;
  // The Linux console's fonts have the blocks of the PC character set but no Braille.
  target.strokes = !unicode                           ? stroke_glyphs::ascii
                   : starts_with(outer_name, "linux") ? stroke_glyphs::blocks
                                                      : stroke_glyphs::braille;

  bool tmux_draws_sixels = in_tmux && tmux && tmux->sixel;
  // The size the terminal itself says it shows, for its sixel images.
  auto keep_to_terminal_size = [&] {
    if (target.mode != picture_mode::sixel || in_tmux || in_other_multiplexer) return;
    target.max_image_width = answers.max_image_width;
    target.max_image_height = answers.max_image_height;
  };
  switch (setting) {
    case picture_setting::text:
      target.mode = picture_mode::text;
      return target;
    case picture_setting::sixel:
    case picture_setting::kitty:
    case picture_setting::iterm: {
      const picture_mode asked = setting == picture_setting::sixel   ? picture_mode::sixel
                                 : setting == picture_setting::kitty ? picture_mode::kitty
                                                                     : picture_mode::iterm;
      const bool drawn_by_tmux = asked == picture_mode::sixel && tmux_draws_sixels;
      // A multiplexer that lets nothing through would leave the screen blank: text instead, and
      // the reason above every picture.
      if ((in_tmux && !drawn_by_tmux && !(tmux && tmux->passthrough)) || in_other_multiplexer) {
        target.mode = picture_mode::text;
        target.notice = std::string("As text: ") +
                        (in_tmux ? "tmux lets no " : "this multiplexer lets no ") +
                        protocol_name(asked) + " images through" +
                        (in_tmux ? " (set -g allow-passthrough on)" : "");
        return target;
      }
      target.mode = asked;
      target.tmux_passthrough = in_tmux && !drawn_by_tmux;
      keep_to_terminal_size();
      return target;
    }
    case picture_setting::automatic:
      break;
  }
  if (in_tmux) {
    if (tmux_draws_sixels) {
      target.mode = picture_mode::sixel;
    } else if (tmux && tmux->passthrough) {
      target.mode = terminal_protocol(environment, outer_name);
      target.tmux_passthrough = target.mode != picture_mode::text;
    }
    return target;
  }
  if (in_other_multiplexer) return target;
  target.mode = terminal_protocol(environment, terminal_name);
  // A terminal its variables do not name may still say that it draws sixel images.
  if (target.mode == picture_mode::text && answers.answered && answers.sixel)
    target.mode = picture_mode::sixel;
  keep_to_terminal_size();
  return target;
}

}  // namespace qx
