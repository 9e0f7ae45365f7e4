// The program on a pseudo-terminal that plays an xterm, as a person starts it there: the
// terminal is asked what it draws before the screen is taken over; one that answers with sixel
// graphics gets the schematic as a sixel image no larger than it says it shows, one that stays
// silent gets the text rendering after a short wait.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/test_files.hpp"

namespace qx::test {
namespace {

// How long any one step may take before the test gives up on the program.
constexpr auto kStepTime = std::chrono::seconds(20);

// An xterm window of 232 x 75 cells of 6 x 13 pixels: room for the picture at twice its size.
constexpr int kColumns = 232, kRows = 75, kCellWidth = 6, kCellHeight = 13;

// The program running on the program's end of a pseudo-terminal; this end plays the terminal.
class program_on_terminal {
 public:
  explicit program_on_terminal(const std::filesystem::path& dir) {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    size.ws_xpixel = kColumns * kCellWidth;
    size.ws_ypixel = kRows * kCellHeight;
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      // An xterm as its variables describe it: nothing names a picture protocol.
      ::clearenv();
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("HOME", dir.c_str(), 1);
      ::execl(QX_PROGRAM, QX_PROGRAM, "--printer", "printer.prn", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~program_on_terminal() {
    if (child_ > 0 && !ended_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  program_on_terminal(const program_on_terminal&) = delete;
  program_on_terminal& operator=(const program_on_terminal&) = delete;

  bool started() const { return child_ > 0 && master_ >= 0; }
  const std::string& output() const { return output_; }

  // Reads what the program writes until `text` has come (after `from`); false when it does not
  // come in time or the program ends first.
  bool wait_for(std::string_view text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + kStepTime;
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  void type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Waits for the program's end; its exit status, or -1.
  int end() {
    const auto deadline = std::chrono::steady_clock::now() + kStepTime;
    int status = 0;
    while (::waitpid(child_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      // Draining the output keeps the program from blocking on a full terminal.
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 50) > 0) {
        char buffer[4096];
        if (::read(master_, buffer, sizeof buffer) <= 0) continue;
      }
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  std::string output_;
};

struct terminal_case {
  const char* what;
  const char* answers;  // to the device-attributes question; null: the terminal stays silent
  const char* image;    // the sixel image's raster attributes; null: the text rendering
};

void PrintTo(const terminal_case& c, std::ostream* out) {
  *out << c.what;
}

class TerminalPictures : public ::testing::TestWithParam<terminal_case> {};

TEST_P(TerminalPictures, TheSchematicIsShownAsTheTerminalSaysItCan) {
  const terminal_case& c = GetParam();
  TempDir dir;
  copy_data_files(dir.path());
  program_on_terminal program(dir.path());
  ASSERT_TRUE(program.started());
  // The question comes before anything else, and before the screen is taken over.
  ASSERT_TRUE(program.wait_for("\033[c")) << program.output();
  EXPECT_EQ(program.output().find("\033[?1049h"), std::string::npos)
      << "the screen was taken over before the terminal was asked";
  if (c.answers != nullptr) program.type(c.answers);
  ASSERT_TRUE(program.wait_for("PRESS ANY KEY TO CONTINUE")) << program.output();
  // A buck of 12 to 15 V to 5 V at 1 A with the standard inductor, nothing changed or saved.
  program.type("xxn3");
  for (const char* value : {"12", "15", "25", "0", "5", "1", "S"}) {
    program.type(value);
    program.type("\r");
  }
  program.type("\033OFynnnn");
  ASSERT_TRUE(program.wait_for("Press any key to display schematic")) << program.output();
  const std::size_t before_picture = program.output().size();
  program.type("x");
  if (c.image != nullptr) {
    ASSERT_TRUE(program.wait_for(c.image, before_picture)) << "no sixel image " << c.image;
  } else {
    ASSERT_TRUE(program.wait_for("Press any key when finished...", before_picture));
    EXPECT_EQ(program.output().find("\033P", before_picture), std::string::npos)
        << "an image went to a terminal that said nothing of images";
    // The strokes as Braille dots (U+2800 to U+28FF).
    EXPECT_NE(program.output().find("\xe2\xa0", before_picture), std::string::npos);
  }
  program.type("q");
  // (Row 1 is redrawn from where it differs: "Pr" of the prompt before stays.)
  ASSERT_TRUE(program.wait_for("circuit on an Epson compatible printer?", before_picture));
  program.type("\033");
  ASSERT_TRUE(program.wait_for("Are you sure you want to exit?", before_picture));
  program.type("y");
  EXPECT_EQ(program.end(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Xterm, TerminalPictures,
    ::testing::Values(
        // A VT340 that shows sixel images of at most 1000 x 1000 pixels: 1:1, where the window
        // has room for twice the size.
        terminal_case{"Vt340AtMost1000", "\033[?2;0;1000;1000S\033[?63;1;2;4;6;9;15;22c",
                      "\033P9;1;0q\"1;1;640;480"},
        // The same without a word on the size: as large as the window allows.
        terminal_case{"Vt340", "\033[?63;1;2;4;6;9;15;22c", "\033P9;1;0q\"1;1;1280;960"},
        // A terminal that answers but draws no sixel graphics, and one that does not answer.
        terminal_case{"Vt220", "\033[?62;1;6;9;22c", nullptr},
        terminal_case{"Silent", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qx::test
