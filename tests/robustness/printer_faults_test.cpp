// Printer targets that fail: a full device and a pipe whose command has gone fail the readiness
// test with "Unable to access printer"; a printer that fails in the middle of a printout ends
// that printout with "Printing stopped: the printer cannot be written to".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "console/console.hpp"
#include "dialogue/printouts.hpp"
#include "robustness_support.hpp"
#include "schematic/canvas.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

const std::string kReady = "Unable to access printer";
const std::string kStopped = "Printing stopped: the printer cannot be written to";

// A buck design, not saved, the schematic skipped, then both printouts asked for.
const std::string kBothPrintouts = std::string(past_titles) +
                                   "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>"
                                   "F<Enter><End> y n n n n <End> y x y x n";

int count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

TEST(PrinterFaults, FullDeviceFailsTheReadinessTest) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  program_run run = run_headless(dir.path(), kBothPrintouts, {"--printer", "/dev/full"});
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(count(messages(run), kReady), 2) << describe(run);
  EXPECT_EQ(prompt_count(run, "Do another circuit?"), 1) << describe(run);
}

TEST(PrinterFaults, ATargetThatCannotBeOpened) {
  TempDir dir;
  program_run run = run_headless(dir.path(), kBothPrintouts,
                                 {"--printer", (dir / "no/such/dir/printer.prn").string()});
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(count(messages(run), kReady), 2) << describe(run);
}

// The printer file reaches the file-size limit in the middle of the schematic: that printout
// stops with its message; the part list then finds the printer not ready.
TEST(PrinterFaults, FileFillsUpDuringTheSchematic) {
  TempDir dir;
  program_run run =
      run_headless_limited(dir.path(), kBothPrintouts, 8192, (dir / "printer.prn").string());
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(messages(run), (std::vector<std::string>{kStopped, kReady})) << describe(run);
  EXPECT_EQ(std::filesystem::file_size(dir / "printer.prn"), 8192u);
}

// A named pipe as the printer with nobody reading it: the program must not wait at start-up for
// a reader that never comes; the printer is simply not ready.
TEST(PrinterFaults, NamedPipeWithoutAReader) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "lp").c_str(), 0666), 0);
  program_run run =
      run_headless_limited(dir.path(), kBothPrintouts, no_file_size_limit, (dir / "lp").string());
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(count(messages(run), kReady), 2) << describe(run);
}

class PipePrinter : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previous_); }
  void (*previous_)(int) = nullptr;
};

TEST_F(PipePrinter, ACommandThatHasEndedFailsTheReadinessTest) {
  std::unique_ptr<Printer> printer = open_printer("|true");
  // `true` reads nothing and ends at once; by now its end of the pipe is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  bool ready = true;
  step_run step = run_step(
      "x", [&] { ready = printer_ready(); }, printer.get());
  EXPECT_FALSE(ready);
  EXPECT_EQ(messages(step.log), (std::vector<std::string>{kReady}));
}

TEST_F(PipePrinter, ACommandThatStopsReadingEndsThePrintout) {
  // The command takes 2000 bytes and goes; a schematic is some 39 000 bytes, so within three
  // printouts the pipe is full and then broken.
  std::unique_ptr<Printer> printer = open_printer("|head -c 2000 >/dev/null");
  schematic_bitmap bitmap;
  bool ready = false;
  run_step(
      "", [&] { ready = printer_ready(); }, printer.get());
  ASSERT_TRUE(ready);
  std::vector<std::string> shown;
  bool stopped = false;
  for (int printout = 0; printout < 3 && !stopped; ++printout) {
    step_run step = run_step(
        "x", [&] { stopped = !print_schematic_bitmap(bitmap); }, printer.get());
    shown = messages(step.log);
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(shown, (std::vector<std::string>{kStopped}));
}

TEST(PrinterFaults, PartListStopsWhereThePrinterFails) {
  std::unique_ptr<design> d = recall_bytes(saved_design_file({"buck", "BUCK", "buck1.dsn"}));
  ASSERT_NE(d, nullptr);
  MemoryPrinter printer;
  printer.fail_after(200);
  step_run step = run_step(
      "x", [&] { d->print_part_list(); }, &printer);
  EXPECT_FALSE(step.ran_out);
  EXPECT_EQ(messages(step.log), (std::vector<std::string>{kStopped}));
  EXPECT_EQ(printer.bytes().size(), 200u);
}

}  // namespace
}  // namespace qx::test
