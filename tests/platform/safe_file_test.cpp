// The one writer of every output file, target by target: a new file, a file replaced (keeping its
// permissions), a link someone planted, a folder, devices that take everything or nothing, a
// named pipe with and without a reader, a page that must not replace one that is there, a disk
// that fills in the middle of the write. The file that was there is never lost or half written,
// no temporary file is left, and nothing waits for a reader that never comes.

#include "platform/safe_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "support/test_files.hpp"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the file that was there\r\n";
const std::string kNew = "the new bytes\r\n";

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// The write in a child process that an alarm ends after ten seconds (a write that waits for a
// reader for ever fails the test rather than hanging it), with the file-size limit of the child
// at `size_limit` bytes: a file system that fills up during the write.
file_write write_in_child(const fs::path& path, std::string_view bytes,
                          existing_file existing = existing_file::replace,
                          rlim_t size_limit = RLIM_INFINITY) {
  int result_pipe[2];
  EXPECT_EQ(::pipe(result_pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result_pipe[0]);
    ::alarm(10);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      size_limit, size_limit
    };
    if (size_limit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    const file_write w = write_whole_file(path.string(), bytes, existing);
    const std::string report = std::to_string(static_cast<int>(w.problem)) + "\n" + w.reason;
    [[maybe_unused]] ssize_t n = ::write(result_pipe[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(result_pipe[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(result_pipe[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(result_pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  file_write w;
  if (!WIFEXITED(status) || report.empty()) {
    ADD_FAILURE() << "the write did not end within ten seconds";
    w.problem = file_write::fault::writing;
    return w;
  }
  const std::size_t line_end = report.find('\n');
  w.problem = static_cast<file_write::fault>(std::stoi(report.substr(0, line_end)));
  w.reason = report.substr(line_end + 1);
  return w;
}

TEST(SafeFile, ANewFileAndAReplacedOneKeepingItsPermissions) {
  TempDir dir;
  const fs::path made = dir / "made.txt";
  ASSERT_TRUE(write_whole_file(made.string(), kNew).written());
  EXPECT_EQ(read_file(made), kNew);
  const fs::path kept = dir / "kept.txt";
  write_file(kept, kOld);
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(write_whole_file(kept.string(), kNew).written());
  EXPECT_EQ(read_file(kept), kNew);
  EXPECT_EQ(fs::status(kept).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"made.txt", "kept.txt"}));
}

// A link at the target is replaced by the new file, never written through: what it pointed at
// stays as it was. A link under the name an older writer used for its temporary file is passed
// over too.
TEST(SafeFile, NeverWritesThroughAPlantedName) {
  TempDir dir;
  const fs::path victim = dir / "victim.txt";
  write_file(victim, kOld);
  fs::create_symlink(victim, dir / "out.pdf");
  fs::create_symlink(victim, dir / "out.pdf.part");
  fs::create_symlink(victim, dir / ".out.pdf.saving-XXXXXX");
  ASSERT_TRUE(write_whole_file((dir / "out.pdf").string(), kNew).written());
  EXPECT_EQ(read_file(victim), kOld);
  EXPECT_FALSE(fs::is_symlink(dir / "out.pdf"));
  EXPECT_EQ(read_file(dir / "out.pdf"), kNew);
  EXPECT_TRUE(fs::is_symlink(dir / "out.pdf.part"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"victim.txt", "out.pdf", "out.pdf.part",
                                                         ".out.pdf.saving-XXXXXX"}));
}

struct target_case {
  std::string name;
  std::function<fs::path(const TempDir&)> make;  // the target, made in the folder
  file_write::fault fault;
  std::string reason;  // empty: any
};
void PrintTo(const target_case& c, std::ostream* out) {
  *out << c.name;
}

class TargetsThatAreNoRegularFile : public ::testing::TestWithParam<target_case> {};

// Written in place where it can be, refused at once with its reason where it cannot; never
// replaced by a regular file, never waited for.
TEST_P(TargetsThatAreNoRegularFile, AreWrittenInPlaceOrRefused) {
  const target_case& c = GetParam();
  TempDir dir;
  const fs::path target = c.make(dir);
  const auto kind_before = fs::status(target).type();
  const file_write w = write_in_child(target, kNew);
  EXPECT_EQ(w.problem, c.fault) << w.reason;
  if (!c.reason.empty()) {
    EXPECT_EQ(w.reason, c.reason);
  }
  EXPECT_EQ(fs::status(target).type(), kind_before);
  for (const std::string& name : names_in(dir.path()))
    EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
}

fs::path device(const char* path) {
  return fs::path(path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetsThatAreNoRegularFile,
    ::testing::Values(target_case{"null_device", [](const TempDir&) { return device("/dev/null"); },
                                  file_write::fault::none, ""},
                      target_case{"full_device", [](const TempDir&) { return device("/dev/full"); },
                                  file_write::fault::writing, "No space left on device"},
                      target_case{"pipe_without_a_reader",
                                  [](const TempDir& dir) {
                                    ::mkfifo((dir / "pipe").c_str(), 0600);
                                    return dir / "pipe";
                                  },
                                  file_write::fault::opening, "no program reads the named pipe"},
                      target_case{"folder",
                                  [](const TempDir& dir) {
                                    fs::create_directory(dir / "folder");
                                    return dir / "folder";
                                  },
                                  file_write::fault::opening, "it is a folder"},
                      target_case{"missing_folder",
                                  [](const TempDir& dir) { return dir / "none" / "x.png"; },
                                  file_write::fault::opening, "No such file or directory"}),
    [](const auto& info) { return info.param.name; });

// A named pipe with a reader gets the bytes where it is.
TEST(SafeFile, APipeWithAReaderGetsTheBytes) {
  TempDir dir;
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened without waiting, so that the reader is there before the write begins; the bytes wait
  // in the pipe.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(write_in_child(pipe, kNew).written());
  char buffer[256];
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), kNew);
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// The disk fills in the middle of the write (the child's file-size limit): the old file is as it
// was, byte for byte, and the half-written new one is gone.
TEST(SafeFile, AFullDiskKeepsTheOldFileWhole) {
  TempDir dir;
  const fs::path target = dir / "report.pdf";
  write_file(target, kOld);
  const std::string large(64 * 1024, 'x');
  const file_write w = write_in_child(target, large, existing_file::replace, 4096);
  EXPECT_EQ(w.problem, file_write::fault::writing);
  EXPECT_EQ(w.reason, "File too large");
  EXPECT_EQ(read_file(target), kOld);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"report.pdf"}));
  EXPECT_EQ(write_failure_with_reason(target.string(), w),
            "Error writing file \"" + target.string() + "\": File too large");
}

// A page kept: a file of its name that is there is left alone, and the page can take the next
// name.
TEST(SafeFile, APageNeverReplacesOneThatIsThere) {
  TempDir dir;
  const fs::path page = dir / "page-1.png";
  write_file(page, kOld);
  const file_write w = write_whole_file(page.string(), kNew, existing_file::keep);
  EXPECT_EQ(w.problem, file_write::fault::exists);
  EXPECT_EQ(read_file(page), kOld);
  ASSERT_TRUE(write_whole_file((dir / "page-2.png").string(), kNew, existing_file::keep).written());
  EXPECT_EQ(read_file(dir / "page-2.png"), kNew);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"page-1.png", "page-2.png"}));
}

}  // namespace
}  // namespace qx::test
