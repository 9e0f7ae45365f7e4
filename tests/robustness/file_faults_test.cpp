// Saving a design when the file system fails: a missing directory, a full device, a file-size
// limit reached mid-write, a read-only directory, and the directory taken away between the name
// question and the write. Each shows its message, the save question comes back, and the file
// that was there before is unchanged byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include "dialogue/design_file.hpp"
#include "platform/program_exit.hpp"
#include "robustness_support.hpp"
#include "shell/app.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

// A buck design up to "Would you like to save this design?": 12 to 15 V in, 5.5 V at 0.8 A.
const std::string kToSaveQuestion = std::string(past_titles) +
                                    "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>"
                                    "F<Enter><End> y n n n";
// After a failed save: no second attempt, no schematic, no printouts, no other circuit.
const std::string kAfterFailedSave = " x n <End> n n n";

std::string save_as(std::string_view name, bool overwrite) {
  std::string keys = kToSaveQuestion + " y ";
  for (char c : name) {
    keys += c;
    keys += ' ';
  }
  keys += "<Enter>";
  if (overwrite) keys += " y";
  return keys + kAfterFailedSave;
}

const std::string kOldFile = "BUCK\r\nthe design that was saved before\r\n";

void expect_failed_save(const program_run& run, const std::string& message) {
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  auto shown = messages(run);
  EXPECT_NE(std::find(shown.begin(), shown.end(), message), shown.end()) << describe(run);
  // The save question comes back after the message.
  EXPECT_EQ(prompt_count(run, "Would you like to save this design?"), 2) << describe(run);
}

// No temporary file of an unfinished save is left behind.
void expect_no_leftovers(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
}

TEST(SaveFaults, MissingDirectory) {
  TempDir dir;
  program_run run = run_headless(dir.path(), save_as("nodir/a.dsn", false));
  expect_failed_save(run, "Error opening file \"nodir/a.dsn\"");
  EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
}

TEST(SaveFaults, FullDevice) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  program_run run = run_headless(dir.path(), save_as("/dev/full", true));
  expect_failed_save(run, "Error writing file \"/dev/full\"");
}

// The file-size limit of the session stands for a file system that fills up during the write:
// the write fails part of the way through the temporary file.
TEST(SaveFaults, FileSystemFullDuringTheWrite) {
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "keep.dsn", kOldFile);
  // Far less than a design file.
  program_run run = run_headless_limited(dir.path(), save_as("keep.dsn", true), 1024);
  expect_failed_save(run, "Error writing file \"keep.dsn\"");
  EXPECT_EQ(read_file(dir / "keep.dsn"), kOldFile);
  expect_no_leftovers(dir.path());
}

// A named pipe that nobody reads: opening it to write would wait for a reader for ever.
TEST(SaveFaults, NamedPipeWithoutAReader) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.dsn").c_str(), 0666), 0);
  program_run run = run_headless_limited(dir.path(), save_as("pipe.dsn", true), no_file_size_limit);
  expect_failed_save(run, "Error opening file \"pipe.dsn\"");
}

// One that is read gets the design, as a device does. The reader is there before the program
// opens the pipe (opened without waiting for a writer) and reads while the program runs: a pipe
// may hold less than a design file, and a writer then waits for its reader.
TEST(SaveFaults, NamedPipeWithAReader) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.dsn").c_str(), 0666), 0);
  const int reader = ::open((dir / "pipe.dsn").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string received;
  const auto read_pipe = [&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  };
  // Saved, then no schematic, no printouts.
  std::string keys = save_as("pipe.dsn", true);
  keys.replace(keys.size() - kAfterFailedSave.size(), kAfterFailedSave.size(), " <End> n n n");
  program_run run =
      run_headless_limited(dir.path(), keys, no_file_size_limit, "/dev/null", false, read_pipe);
  read_pipe();
  ::close(reader);
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(messages(run), std::vector<std::string>{}) << describe(run);
  EXPECT_EQ(received.substr(0, 6), "BUCK\r\n");
}

TEST(SaveFaults, ReadOnlyDirectory) {
  TempDir dir;
  copy_data_files(dir.path());
  std::filesystem::create_directory(dir / "ro");
  write_file(dir / "ro/keep.dsn", kOldFile);
  using std::filesystem::perms;
  std::filesystem::permissions(dir.path(), perms::all);
  std::filesystem::permissions(dir / "ro", perms::owner_read | perms::owner_exec |
                                               perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec);
  // Root is not stopped by a read-only directory: the program runs as nobody then.
  program_run run = run_headless_limited(dir.path(), save_as("ro/keep.dsn", true),
                                         no_file_size_limit, "/dev/null", true);
  std::filesystem::permissions(dir / "ro", perms::owner_all);
  expect_failed_save(run, "Error opening file \"ro/keep.dsn\"");
  EXPECT_EQ(read_file(dir / "ro/keep.dsn"), kOldFile);
  expect_no_leftovers(dir / "ro");
}

// A scripted terminal that does something to the world when it hands out a given key, as
// another program or person might while the user is still answering.
class hook_terminal : public ScriptedTerminal {
 public:
  hook_terminal(std::string_view keys, std::size_t key_number, std::function<void()> action,
                std::FILE* log)
      : ScriptedTerminal(qx::test::keys(keys), 25, 3, log),
        key_number_(key_number),
        action_(std::move(action)) {}
  int read_key() override {
    int key = ScriptedTerminal::read_key();
    if (keys_read() == key_number_) action_();
    return key;
  }

 private:
  std::size_t key_number_;
  std::function<void()> action_;
};

// Runs save_current_design with the keys; the directory `from` is renamed to `to` when key
// number `key_number` is handed out. Answers the messages shown and the result of the save.
std::pair<bool, std::vector<std::string>> save_with_directory_moved(
    const design& d, std::string_view keys, std::size_t key_number,
    const std::filesystem::path& from, const std::filesystem::path& to) {
  std::FILE* log = std::tmpfile();
  bool saved = true;
  {
    hook_terminal terminal(
        keys, key_number, [&] { std::filesystem::rename(from, to); }, log);
    MemoryPrinter printer;
    attach_console(terminal, printer);
    try {
      saved = save_current_design(d);
    } catch (const program_exit& e) {
      ADD_FAILURE() << "the save ended the program with " << e.code();
    }
    console().terminal = nullptr;
    console().printer = nullptr;
  }
  program_run run;
  std::fflush(log);
  std::rewind(log);
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, log)) > 0)
    run.screen_log.append(buffer, n);
  std::fclose(log);
  return {saved, messages(run)};
}

class DirectoryGoneBeforeTheWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    topology_case buck{"buck", "BUCK", "buck1.dsn"};
    design_ = recall_bytes(saved_design_file(buck));
    ASSERT_NE(design_, nullptr);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    std::filesystem::create_directory(dir_ / "d");
  }
  void TearDown() override { std::filesystem::current_path(cwd_); }
  TempDir dir_;
  std::filesystem::path cwd_;
  std::unique_ptr<design> design_;
};

TEST_F(DirectoryGoneBeforeTheWrite, OverwritingAnExistingFile) {
  write_file(dir_ / "d/keep.dsn", kOldFile);
  // d / k e e p . d s n Enter (11 keys), then Y at the overwrite question: the directory goes
  // away as the Y is typed.
  auto [saved, shown] = save_with_directory_moved(*design_, "d / k e e p . d s n <Enter> y x", 12,
                                                  dir_ / "d", dir_ / "moved");
  EXPECT_FALSE(saved);  // the main loop asks the save question again
  EXPECT_EQ(shown, (std::vector<std::string>{"Error opening file \"d/keep.dsn\""}));
  EXPECT_EQ(read_file(dir_ / "moved/keep.dsn"), kOldFile);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "d"));
  expect_no_leftovers(dir_ / "moved");
}

TEST_F(DirectoryGoneBeforeTheWrite, ANewFile) {
  write_file(dir_ / "d/other.dsn", kOldFile);
  // The directory goes away as the Enter that ends the name is typed.
  auto [saved, shown] = save_with_directory_moved(*design_, "d / n e w . d s n <Enter> x", 10,
                                                  dir_ / "d", dir_ / "moved");
  EXPECT_FALSE(saved);
  EXPECT_EQ(shown, (std::vector<std::string>{"Error opening file \"d/new.dsn\""}));
  EXPECT_EQ(read_file(dir_ / "moved/other.dsn"), kOldFile);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "moved/new.dsn"));
  expect_no_leftovers(dir_ / "moved");
}

}  // namespace
}  // namespace qx::test
