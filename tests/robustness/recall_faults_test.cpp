// Recalling files that are not what a design file should be: a directory, an unreadable file, an
// empty one, a real design file cut short after every one of its lines, and one whose CR LF line
// ends were turned into LF. Never a crash: a recalled design, the documented message and the
// create/recall question again, or a file refused as a whole.

#include <gtest/gtest.h>
#include <unistd.h>

#include "dialogue/design_file.hpp"
#include "model/record_io.hpp"
#include "robustness_support.hpp"
#include "shell/design_factory.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

// Recalls `name` in `dir` through the dialogue, then ends at the create/recall question.
program_run recall_in_dialogue(const TempDir& dir, std::string_view name) {
  std::string keys = std::string(past_titles) + "o ";
  for (char c : name) {
    keys += c;
    keys += ' ';
  }
  return run_headless(dir.path(), keys + "<Enter> x <Esc> y");
}

void expect_refused(const program_run& run, const std::string& message) {
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(messages(run), (std::vector<std::string>{message})) << describe(run);
  EXPECT_EQ(prompt_count(run, "Create new or recall old design? (N/O)"), 2) << describe(run);
}

TEST(RecallFaults, ADirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir / "adir");
  expect_refused(recall_in_dialogue(dir, "adir"), "named file does not exist");
}

TEST(RecallFaults, AMissingFile) {
  TempDir dir;
  expect_refused(recall_in_dialogue(dir, "none.dsn"), "named file does not exist");
}

TEST(RecallFaults, AnUnreadableFile) {
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "locked.dsn", "BUCK\r\n");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(dir / "locked.dsn", std::filesystem::perms::none);
  // Root reads every file: the program runs as nobody then.
  program_run run =
      run_headless_limited(dir.path(), std::string(past_titles) + "o locked.dsn <Enter> x <Esc> y",
                           no_file_size_limit, "/dev/null", true);
  expect_refused(run, "named file does not exist");
}

TEST(RecallFaults, AnEmptyFile) {
  TempDir dir;
  write_file(dir / "empty.dsn", "");
  expect_refused(recall_in_dialogue(dir, "empty.dsn"), "*ack!!! corrupted input file!");
}

class EveryTopology : public ::testing::TestWithParam<topology_case> {};

std::vector<std::string> lines_with_ends(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = file.find('\n', pos);
    end = end == std::string::npos ? file.size() : end + 1;
    lines.push_back(file.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// A file cut short after any of its lines is refused as a whole, at the line where it ends;
// an empty one has no keyword and is refused with the message. The whole file recalls to itself.
TEST_P(EveryTopology, TruncatedAtEveryLine) {
  std::string file = saved_design_file(GetParam());
  ASSERT_FALSE(file.empty());
  auto lines = lines_with_ends(file);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(recall_bytes(""), nullptr);
  std::string cut;
  for (std::size_t kept = 1; kept < lines.size(); ++kept) {
    SCOPED_TRACE("the first " + std::to_string(kept) + " lines");
    cut += lines[kept - 1];
    try {
      recall_bytes(cut);
      ADD_FAILURE() << "recalled";
    } catch (const design_file_error& e) {
      EXPECT_EQ(e.line(), static_cast<int>(kept) + 1);
      EXPECT_EQ(e.what_is_wrong(),
                "the file ends here, before the design is complete (is it cut short?)");
    }
  }
  std::unique_ptr<design> whole = recall_bytes(file);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(saved_bytes(*whole), file);
}

TEST_P(EveryTopology, LineFeedsAloneRecallTheSameDesign) {
  std::string file = saved_design_file(GetParam());
  std::string lf;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) lf += file[i];
  ASSERT_LT(lf.size(), file.size());
  std::unique_ptr<design> recalled = recall_bytes(lf);
  ASSERT_NE(recalled, nullptr);
  EXPECT_EQ(saved_bytes(*recalled), file);
}

TEST_P(EveryTopology, RecalledThroughTheDialogueAndSavedAgain) {
  TempDir dir;
  write_file(dir / "a.dsn", saved_design_file(GetParam()));
  // Recall, change nothing, save as b.dsn, no schematic, no printouts.
  program_run run = run_headless(dir.path(), std::string(past_titles) +
                                                 "o a . d s n <Enter> y n n n n y b . d s n "
                                                 "<Enter> <End> n n n");
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(read_file(dir / "b.dsn"), read_file(dir / "a.dsn")) << describe(run);
}

INSTANTIATE_TEST_SUITE_P(Designs, EveryTopology, ::testing::ValuesIn(topology_cases()),
                         [](const auto& info) { return info.param.name; });

// A recalled file with a check name the program does not know is refused as every malformed file
// is, whatever key dismisses its message: exit status 1 and the file and line on standard error.
// An exit confirmed at the message ends the run the same way, and so does the report command.
TEST(RecallFaults, AnUnknownCheckNameEndsWithItsLineWhicheverKeyFollows) {
  TempDir dir;
  copy_data_files(dir.path());
  std::string bytes = read_file(source_dir() / "tests/files/golden/buck.dsn");
  const std::size_t at = bytes.find("\r\naf_pos\r\n");
  ASSERT_NE(at, std::string::npos);
  const int line = static_cast<int>(std::count(bytes.begin(), bytes.begin() + at, '\n')) + 2;
  bytes.replace(at, 10, "\r\naf_bogus\r\n");
  write_file(dir / "b.dsn", bytes);
  const std::string report =
      "qxdesign: b.dsn:" + std::to_string(line) + ": unknown check name \"af_bogus\"\n";
  for (const char* after_message : {"x", "<Enter>", "<Esc> n", "<Esc> y"}) {
    program_run run = run_headless(
        dir.path(), std::string(past_titles) + "o b.dsn<Enter>" + after_message + " x <Esc> y");
    EXPECT_EQ(run.exit_code, 1) << after_message << describe(run);
    const std::vector<std::string> shown = messages(run);
    ASSERT_FALSE(shown.empty()) << after_message << describe(run);
    EXPECT_EQ(shown.front(), "Illegal appfunction name:af_bogus") << after_message;
    EXPECT_NE(run.stderr_text.find(report), std::string::npos) << after_message << run.stderr_text;
  }
  command_run command = run_command({"-C", dir.path().string(), "report", "b.dsn"});
  EXPECT_EQ(command.exit_code, 1);
  EXPECT_EQ(command.stderr_text, report);
}

}  // namespace
}  // namespace qx::test
