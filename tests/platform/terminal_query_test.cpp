// What the program asks a terminal about itself, over a real pseudo-terminal: a terminal that
// answers (with sixel graphics and their size, or without), one that stays silent, and the
// answers read out of the bytes that come back.

#include "platform/terminal_query.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace qx {
namespace {

using namespace std::chrono_literals;

// The primary device attributes xterm gives as a VT340 (4: sixel), its sixel geometry at the
// default 1000 x 1000 of its resources, and a cell of 8 x 16 pixels.
const std::string kVt340Answers = "\033[?2;0;1000;1000S\033[6;16;8t\033[?63;1;2;4;6;9;15;22c";

struct parse_case {
  const char* what;
  std::string bytes;
  bool answered;
  bool sixel;
  int max_width, max_height, cell_width, cell_height;
};

TEST(TerminalQuery, AnswersAreReadOutOfWhatComesBack) {
  const parse_case cases[] = {
      {"a VT340", kVt340Answers, true, true, 1000, 1000, 8, 16},
      {"a VT100", "\033[?1;2c", true, false, 0, 0, 0, 0},
      {"a VT220 without sixel, geometry refused", "\033[?2;3;0S\033[?62;1;6;9;22c", true, false, 0,
       0, 0, 0},
      {"keys typed round the answers", "x\033[?62;4c\033[Ay", true, true, 0, 0, 0, 0},
      {"nothing", "", false, false, 0, 0, 0, 0},
      {"an answer cut short", "\033[?63;1;2;4", false, false, 0, 0, 0, 0},
      {"geometry only", "\033[?2;0;800;480S", false, false, 800, 480, 0, 0},
      // The first number is the terminal's class, not an attribute: 4 there is no sixel.
      {"a class of 4", "\033[?4;1c", true, false, 0, 0, 0, 0},
  };
  for (const parse_case& c : cases) {
    const terminal_answers a = parse_terminal_answers(c.bytes);
    EXPECT_EQ(a.answered, c.answered) << c.what;
    EXPECT_EQ(a.sixel, c.sixel) << c.what;
    EXPECT_EQ(a.max_image_width, c.max_width) << c.what;
    EXPECT_EQ(a.max_image_height, c.max_height) << c.what;
    EXPECT_EQ(a.cell_width, c.cell_width) << c.what;
    EXPECT_EQ(a.cell_height, c.cell_height) << c.what;
  }
}

// The terminal's end of a pseudo-terminal: it collects what the program writes and, once the
// device-attributes question has come, writes `answer` back (nothing when it is empty).
class terminal_end {
 public:
  explicit terminal_end(std::string answer) : answer_(std::move(answer)) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    thread_ = std::thread([this] { serve(); });
  }
  ~terminal_end() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  terminal_end(const terminal_end&) = delete;
  terminal_end& operator=(const terminal_end&) = delete;

  bool open() const { return slave_ >= 0; }
  int program_side() const { return slave_; }
  // What the program wrote, once the terminal has seen the whole question.
  std::string seen() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
    return seen_;
  }

 private:
  void serve() {
    bool answered = false;
    while (!stop_) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 10) <= 0) continue;
      char buffer[256];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      seen_.append(buffer, static_cast<std::size_t>(got));
      if (!answered && !answer_.empty() && seen_.find("\033[c") != std::string::npos) {
        answered = true;
        // Written in two pieces, as a terminal over a slow line may send it.
        const std::size_t half = answer_.size() / 2;
        (void)!::write(master_, answer_.data(), half);
        (void)!::write(master_, answer_.data() + half, answer_.size() - half);
      }
    }
  }

  std::string answer_;
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::string seen_;
  std::thread thread_;
};

TEST(TerminalQuery, ATerminalThatAnswersIsHeardAndItsModesAreKept) {
  terminal_end terminal(kVt340Answers);
  ASSERT_TRUE(terminal.open());
  termios before{};
  ASSERT_EQ(::tcgetattr(terminal.program_side(), &before), 0);
  const auto started = std::chrono::steady_clock::now();
  const terminal_answers a =
      ask_terminal(terminal.program_side(), terminal.program_side(), std::chrono::seconds(10));
  // The answer ends the wait: well before the ten seconds allowed.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_TRUE(a.answered);
  EXPECT_TRUE(a.sixel);
  EXPECT_EQ(a.max_image_width, 1000);
  EXPECT_EQ(a.max_image_height, 1000);
  EXPECT_EQ(a.cell_width, 8);
  EXPECT_EQ(a.cell_height, 16);
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal.program_side(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(terminal.seen(), terminal_questions());
}

TEST(TerminalQuery, ASilentTerminalIsGivenUpOnAfterTheWait) {
  terminal_end terminal("");
  ASSERT_TRUE(terminal.open());
  const terminal_answers a = ask_terminal(terminal.program_side(), terminal.program_side(), 100ms);
  EXPECT_FALSE(a.answered);
  EXPECT_FALSE(a.sixel);
  EXPECT_EQ(terminal.seen(), terminal_questions());
}

TEST(TerminalQuery, WhatIsNoTerminalIsNotAsked) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const terminal_answers a = ask_terminal(pipe_ends[0], pipe_ends[1], 100ms);
  EXPECT_FALSE(a.answered);
  ::close(pipe_ends[1]);
  char byte = 0;
  EXPECT_EQ(::read(pipe_ends[0], &byte, 1), 0) << "a question went down the pipe";
  ::close(pipe_ends[0]);
}

}  // namespace
}  // namespace qx
