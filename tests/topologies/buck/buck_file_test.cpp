// Saving and recalling buck designs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

std::string new_buck(const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 3\n" + column_keys(inputs);
}

// A new design up to the save question, with the standard inductor and nothing changed.
std::string design_to_save(const std::vector<std::string>& inputs) {
  return new_buck(inputs) + "y n n n\n";
}

// After the save: no schematic, no printouts, and the answer to "Do another circuit?".
constexpr std::string_view kFinish = "<End> n n";

const std::vector<std::string> kAdjustable = {"12", "15", "30", "-10", "5.5", "0.8", "F"};

TEST(BuckFile, SaveAndRecallGiveTheSameColumns) {
  TempDir dir;
  program_run run =
      run_headless(dir.path(), design_to_save(kAdjustable) + "y d e s i g n 1 . d s n <Enter>" +
                                   std::string(kFinish) + "y o design1.dsn <Enter> n <End> n n n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  // The columns as the output step redraws them (no result box over them).
  std::string saved_screen = screen_at_prompt(run, "Print circuit on an Epson compatible printer?");
  std::string recalled_screen = screen_at_prompt(run, "Change this design?");
  ASSERT_FALSE(recalled_screen.empty()) << describe(run);
  for (int row = 5; row <= 23; ++row)
    EXPECT_EQ(screen_column(saved_screen, row, row, 2, 53),
              screen_column(recalled_screen, row, row, 2, 53))
        << "row " << row;
  std::string file = read_file(dir / "design1.dsn");
  EXPECT_TRUE(file.starts_with("BUCK\r\n")) << file;
  // Every line ends with CR LF and nothing else has a CR or LF.
  std::size_t crlf = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(file[i - 1], '\r');
      ++crlf;
    } else if (file[i] == '\r') {
      ASSERT_LT(i + 1, file.size());
      EXPECT_EQ(file[i + 1], '\n');
    }
  }
  EXPECT_GT(crlf, 50u);
  // Line 4 holds the diode, line 5 the option; the ADJ option writes R1 and R2 after line 14.
  EXPECT_NE(file.find("BUCK\r\n 1.2000000000E+01\r\n 1.5000000000E+01\r\nfast\r\nADJ\r\n"),
            std::string::npos);
}

TEST(BuckFile, FixedOptionWritesNoDividerLines) {
  TempDir dir;
  program_run run =
      run_headless(dir.path(), design_to_save({"12", "15", "25", "0", "5", "1", "S"}) +
                                   "y a . d s n <Enter>" + std::string(kFinish) + "n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  std::string file = read_file(dir / "a.dsn");
  // Lines 2 to 14 (13 fields), then Cout min at line 15 directly.
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = file.find("\r\n", pos);
    lines.push_back(file.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[3], "schottky");
  EXPECT_EQ(lines[4], "5.0");
  EXPECT_EQ(lines[12], " 2.1367521368E-04");  // inductance
  EXPECT_EQ(lines[13], " 0.0000000000E+00");  // reserved
  EXPECT_EQ(lines[14], " 3.3000000000E-04");  // Cout minimum, no R1 and R2 before it
  EXPECT_EQ(lines[23], "FALSE");              // custom inductor
  EXPECT_EQ(lines[24], "TRUE");               // continuous
  EXPECT_EQ(lines[26], "Vinmin");             // the input column follows the diode drop
}

TEST(BuckFile, RecalledThenSavedIsIdenticalByteForByte) {
  TempDir dir;
  program_run first =
      run_headless(dir.path(), design_to_save(kAdjustable) + "y o r i g . d s n <Enter>" +
                                   std::string(kFinish) + "n");
  ASSERT_EQ(first.exit_code, 0) << describe(first);
  // Recall, change it without changing anything, save under another name.
  program_run second =
      run_headless(dir.path(), std::string(past_titles) +
                                   "o orig.dsn <Enter> y n n n n y c o p y . d s n <Enter>" +
                                   std::string(kFinish) + "n");
  ASSERT_EQ(second.exit_code, 0) << describe(second);
  EXPECT_EQ(read_file(dir / "copy.dsn"), read_file(dir / "orig.dsn"));
}

TEST(BuckFile, LfLineEndsRecallLikeCrLf) {
  TempDir dir;
  program_run first =
      run_headless(dir.path(), design_to_save(kAdjustable) + "y c r . d s n <Enter>" +
                                   std::string(kFinish) + "n");
  ASSERT_EQ(first.exit_code, 0) << describe(first);
  std::string crlf = read_file(dir / "cr.dsn");
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  write_file(dir / "lf.dsn", lf);
  program_run second =
      run_headless(dir.path(), std::string(past_titles) +
                                   "o lf.dsn <Enter> y n n n n y b a c k . d s n <Enter>" +
                                   std::string(kFinish) + "n");
  ASSERT_EQ(second.exit_code, 0) << describe(second);
  EXPECT_EQ(read_file(dir / "back.dsn"), crlf);
}

TEST(BuckFile, OverwriteQuestionAndEmptyName) {
  TempDir dir;
  write_file(dir / "old.dsn", "keep me");
  program_run run =
      run_headless(dir.path(), design_to_save(kAdjustable) +
                                   "y o l d . d s n <Enter> n"  // exists: do not overwrite
                                   "y <Enter>" +                // an empty name gives up saving
                                   std::string(kFinish) +
                                   "n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(read_file(dir / "old.dsn"), "keep me");
  EXPECT_EQ(prompt_count(run, "File \"old.dsn\" exists.  Overwrite? (Y/N)"), 1);
  EXPECT_EQ(prompt_count(run, "Would you like to save this design?"), 2);
  int designs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().extension() == ".dsn") ++designs;
  EXPECT_EQ(designs, 1);
}

TEST(BuckFile, FailedSaveKeepsTheOldFileAndAsksAgain) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  write_file(dir / "ro" / "d.dsn", "old design");
  chmod((dir / "ro").c_str(), 0555);
  program_run run =
      run_headless(dir.path(), design_to_save(kAdjustable) + "y r o / d . d s n <Enter> y x n" +
                                   std::string(kFinish) + "n");
  chmod((dir / "ro").c_str(), 0755);
  EXPECT_EQ(read_file(dir / "ro" / "d.dsn"), "old design");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Error opening file \"ro/d.dsn\""}))
      << describe(run);
}

TEST(BuckFile, SaveFailuresAreReportedAndTheQuestionComesBack) {
  TempDir dir;
  program_run run = run_headless(dir.path(), design_to_save(kAdjustable) +
                                                 "y n o d i r / d . d s n <Enter> x"
                                                 "y / d e v / f u l l <Enter> y x n" +
                                                 std::string(kFinish) + "n");
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Error opening file \"nodir/d.dsn\"",
                                                     "Error writing file \"/dev/full\""}))
      << describe(run);
  EXPECT_EQ(prompt_count(run, "Would you like to save this design?"), 3);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(BuckFile, RecallRefusesWhatIsNotADesign) {
  TempDir dir;
  write_file(dir / "lower.dsn", "buck\r\n");
  write_file(dir / "blank.dsn", "BUCK \r\n");
  std::filesystem::create_directory(dir / "folder");
  program_run run = run_headless(dir.path(), std::string(past_titles) +
                                                 "o lower.dsn <Enter> x"
                                                 "o blank.dsn <Enter> x"
                                                 "o missing.dsn <Enter> x"
                                                 "o folder <Enter> x");
  EXPECT_EQ(messages(run), (std::vector<std::string>{
                               "*ack!!! corrupted input file!", "*ack!!! corrupted input file!",
                               "named file does not exist", "named file does not exist"}))
      << describe(run);
  EXPECT_EQ(screen_row(run.last_screen(), 1), "Create new or recall old design? (N/O)");
}

TEST(BuckFile, MalformedNumberEndsTheRunWithAReport) {
  TempDir dir;
  program_run first = run_headless(
      dir.path(), design_to_save(kAdjustable) + "y g . d s n <Enter>" + std::string(kFinish) + "n");
  ASSERT_EQ(first.exit_code, 0) << describe(first);
  std::string file = read_file(dir / "g.dsn");
  // The third line is Vinmax.
  auto third = file.find(" 1.5000000000E+01");
  file.replace(third, 17, "1.5x0");
  write_file(dir / "bad.dsn", file);
  program_run run = run_headless(dir.path(), std::string(past_titles) + "o bad.dsn <Enter>");
  EXPECT_EQ(run.exit_code, 1) << describe(run);
  EXPECT_NE(run.stderr_text.find("bad.dsn:3: invalid numeric format: \"1.5x0\""), std::string::npos)
      << run.stderr_text;
}

TEST(BuckFile, TenDesignsInOneRun) {
  TempDir dir;
  std::string script(past_titles);
  for (int i = 0; i < 10; ++i) {
    script += "n 3\n" + column_keys(kAdjustable) + "y n n n n" + std::string(kFinish);
    script += i < 9 ? " y\n" : " n\n";
  }
  program_run run = run_headless(dir.path(), script);
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(prompt_count(run, "Do another circuit?"), 10);
}

}  // namespace
}  // namespace qx::test
