#include "platform/terminal_query.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace qx {
namespace {

// CSI ? 2 ; 1 S: the sixel geometry now in force. CSI 16 t: the cell size in pixels. CSI c: the
// primary device attributes.
constexpr std::string_view kSixelGeometryQuestion = "\033[?2;1S";
constexpr std::string_view kCellSizeQuestion = "\033[16t";
constexpr std::string_view kAttributesQuestion = "\033[c";

// The attribute that says the terminal draws sixel graphics.
constexpr int kSixelAttribute = 4;
// XTSMGRAPHICS: item 2 is the sixel geometry, status 0 a success.
constexpr int kSixelGeometryItem = 2;
// The answer to the cell-size question starts with 6.
constexpr int kCellSizeAnswer = 6;

// One control sequence of an answer: CSI, an optional private marker, numbers separated by
// semicolons, and the final character.
struct control_sequence {
  bool private_marker = false;
  std::vector<int> numbers;
  char final = 0;
};

// The control sequence starting at `at` (ESC [), and where the bytes go on after it; none when
// the bytes hold no complete sequence there.
bool read_sequence(std::string_view bytes, std::size_t& at, control_sequence& sequence) {
  std::size_t i = at + 2;
  sequence = {};
  if (i < bytes.size() && bytes[i] == '?') {
    sequence.private_marker = true;
    ++i;
  }
  int number = 0;
  bool digits = false;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (number < 100000) number = number * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      sequence.numbers.push_back(digits ? number : 0);
      number = 0;
      digits = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (digits || !sequence.numbers.empty()) sequence.numbers.push_back(digits ? number : 0);
      sequence.final = c;
      at = i + 1;
      return true;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

std::string terminal_questions() {
  std::string questions(kSixelGeometryQuestion);
  questions += kCellSizeQuestion;
  questions += kAttributesQuestion;
  return questions;
}

terminal_answers parse_terminal_answers(std::string_view bytes) {
  terminal_answers answers;
  std::size_t at = 0;
  while ((at = bytes.find("\033[", at)) != std::string_view::npos) {
    control_sequence s;
    const std::size_t start = at;
    if (!read_sequence(bytes, at, s)) {
      at = start + 1;
      continue;
    }
    const std::vector<int>& n = s.numbers;
    if (s.final == 'c' && s.private_marker) {
      answers.answered = true;
      // The first number is the terminal's class; the rest are its attributes.
      for (std::size_t k = 1; k < n.size(); ++k)
        if (n[k] == kSixelAttribute) answers.sixel = true;
    } else if (s.final == 'S' && s.private_marker && n.size() >= 4 && n[0] == kSixelGeometryItem &&
               n[1] == 0) {
      answers.max_image_width = n[2];
      answers.max_image_height = n[3];
    } else if (s.final == 't' && !s.private_marker && n.size() >= 3 && n[0] == kCellSizeAnswer) {
      answers.cell_height = n[1];
      answers.cell_width = n[2];
    }
  }
  return answers;
}

terminal_answers ask_terminal(int input, int output, std::chrono::milliseconds wait) {
  termios saved{};
  if (!::isatty(input) || !::isatty(output) || ::tcgetattr(input, &saved) != 0) return {};
  // The answers are read as they come, and not echoed onto the screen.
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(input, TCSANOW, &raw) != 0) return {};

  std::string answer;
  const std::string questions = terminal_questions();
  std::string_view left = questions;
  bool written = true;
  while (!left.empty()) {
    const ssize_t n = ::write(output, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (written) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    pollfd ready{input, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(remaining.count()) + 1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready.revents & POLLIN) == 0) break;
    char buffer[256];
    const ssize_t got = ::read(input, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    if (parse_terminal_answers(answer).answered) break;
  }
  // What came back late or half must not reach the program as keys.
  ::tcflush(input, TCIFLUSH);
  ::tcsetattr(input, TCSANOW, &saved);
  return parse_terminal_answers(answer);
}

}  // namespace qx
