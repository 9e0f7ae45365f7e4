// Printer targets that fail: a full device and a pipe whose command has gone fail the readiness
// test with "Unable to access printer"; a printer that fails in the middle of a printout ends
// that printout with "Printing stopped: the printer cannot be written to".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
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

// The whole program in a child process with the key script `keys` and the printer `target`,
// its screen log coming back on standard output (a pipe, which no file-size limit stops).
program_run run_printing_in_child(const TempDir& dir, const std::string& keys,
                                  std::vector<std::string> printer_args,
                                  std::size_t file_size_limit = static_cast<std::size_t>(-1)) {
  copy_data_files(dir.path());
  write_file(dir / "keys.txt", keys);
  std::vector<std::string> args = {"-C",           dir.path().string(),
                                   "--keys",       (dir / "keys.txt").string(),
                                   "--screen-log", "/dev/stdout"};
  args.insert(args.end(), printer_args.begin(), printer_args.end());
  child_options options;
  options.file_size_limit = file_size_limit;
  options.seconds = 20;
  command_run command = run_command_in_child(args, options);
  program_run run;
  run.exit_code = command.exit_code;
  run.screen_log = command.stdout_text;
  run.stderr_text = command.stderr_text;
  return run;
}

// A printout that stopped on a failed write is not said, at the end, to have been appended: the
// stop was said when it happened. The part list after it finds the printer not ready.
TEST(PrinterFaults, AStoppedPrintoutIsNotSaidToBeAppended) {
  TempDir dir;
  program_run run = run_printing_in_child(dir, kBothPrintouts,
                                          {"--printer", (dir / "printer.prn").string()}, 8192);
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(messages(run), (std::vector<std::string>{kStopped, kReady})) << describe(run);
  EXPECT_EQ(run.stderr_text.find("Printouts appended"), std::string::npos) << run.stderr_text;
  // A printout that went out whole is said.
  TempDir room;
  program_run whole =
      run_printing_in_child(room, kBothPrintouts, {"--printer", (room / "printer.prn").string()});
  EXPECT_EQ(messages(whole), std::vector<std::string>{}) << describe(whole);
  EXPECT_EQ(whole.stderr_text, "Printouts appended to " + (room / "printer.prn").string() + "\n");
}

// Pages for a file whose disk fills up: the printout is not delivered (the printer is not
// ready), the PDF that was there keeps its pages byte for byte, and nothing of the new file is
// left; a PNG page is not left half written either.
TEST(PrinterFaults, PagesOnAFullDiskLeaveTheFileThatWasThere) {
  for (const char* name : {"pages.pdf", "pages.png"}) {
    TempDir dir;
    const std::filesystem::path target = dir / name;
    // The pages of a first run are the file that is there.
    program_run first = run_printing_in_child(dir, kBothPrintouts, {"--printer", target.string()});
    ASSERT_EQ(first.exit_code, 0) << describe(first);
    const std::string before = read_file(target);
    ASSERT_FALSE(before.empty()) << name;
    std::set<std::string> names_before;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names_before.insert(entry.path().filename().string());
    program_run full =
        run_printing_in_child(dir, kBothPrintouts, {"--printer", target.string()}, 2048);
    EXPECT_EQ(full.exit_code, 0) << describe(full);
    EXPECT_EQ(count(messages(full), kReady), 2) << name << describe(full);
    EXPECT_EQ(read_file(target), before) << name;
    std::set<std::string> names_after;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names_after.insert(entry.path().filename().string());
    EXPECT_EQ(names_after, names_before) << name;
  }
}

struct page_device_case {
  std::string name;
  std::string target;
  std::string format;
  int not_ready;  // how many "Unable to access printer" messages: one per printout refused
};
void PrintTo(const page_device_case& c, std::ostream* out) {
  *out << c.name;
}

class PagesOnADevice : public ::testing::TestWithParam<page_device_case> {};

// Pages for a device or a named pipe are written to it as they are, one document or picture per
// printout, and never read back (a device without end would be read for ever); the device stays
// a device. One that takes nothing, or a pipe nobody reads, is a printer that is not ready.
TEST_P(PagesOnADevice, TakesEachPrintoutWhereItIs) {
  const page_device_case& c = GetParam();
  TempDir dir;
  std::string target = c.target;
  if (target == "PIPE") {
    target = (dir / "lp").string();
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  }
  if (!std::filesystem::exists(target)) GTEST_SKIP() << "no " << target << " here";
  program_run run =
      run_printing_in_child(dir, kBothPrintouts, {"--printer", target, "--print-format", c.format});
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(count(messages(run), kReady), c.not_ready) << describe(run);
  EXPECT_EQ(run.stderr_text,
            c.not_ready == 2 ? std::string() : "Printouts appended to " + target + "\n");
  EXPECT_FALSE(std::filesystem::is_regular_file(target));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagesOnADevice,
    ::testing::Values(page_device_case{"pdf_to_a_device_without_end", "/dev/zero", "pdf", 0},
                      page_device_case{"pdf_to_the_null_device", "/dev/null", "pdf", 0},
                      page_device_case{"png_to_a_device_without_end", "/dev/zero", "png", 0},
                      page_device_case{"pdf_to_a_full_device", "/dev/full", "pdf", 2},
                      page_device_case{"png_to_a_full_device", "/dev/full", "png", 2},
                      page_device_case{"pdf_to_a_pipe_nobody_reads", "PIPE", "pdf", 2}),
    [](const auto& info) { return info.param.name; });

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
