#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx {
namespace {

TEST(CommandLine, OptionsAndErrors) {
  std::string error;
  auto cl = parse_command_line({"-C", "data", "--printer=|lp -o raw", "--rows", "50", "--mono",
                                "--keys", "k", "--screen-log", "s", "--display-mode", "7"},
                               error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->directory, "data");
  EXPECT_EQ(*cl->printer, "|lp -o raw");
  EXPECT_EQ(cl->rows, 50);
  EXPECT_TRUE(cl->monochrome);
  EXPECT_EQ(cl->display_mode, 7);
  EXPECT_FALSE(parse_command_line({"--rows", "x"}, error));
  EXPECT_FALSE(parse_command_line({"--bogus"}, error));
  EXPECT_EQ(error, "unknown option '--bogus'");
  EXPECT_FALSE(parse_command_line({"--keys"}, error));
  EXPECT_FALSE(parse_command_line({"--screen-log", "x"}, error));
}

// The paper of printouts as pages: for the dialogue, and for a command's PDF when named before
// it; none when not given (the locale's then), refused when neither A4 nor Letter, and no option
// of the sweep, which prints nothing.
TEST(CommandLine, ThePaperOfPrintouts) {
  std::string error;
  auto cl = parse_command_line({"--paper", "letter", "--printer", "out.pdf"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->paper, paper_size::letter);
  cl = parse_command_line({"--paper", "A4"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->paper, paper_size::a4);
  cl = parse_command_line({}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_FALSE(cl->paper);
  EXPECT_FALSE(parse_command_line({"--paper", "legal"}, error));
  EXPECT_EQ(error, "option --paper needs a4 or letter, not 'legal'");
  cl = parse_command_line({"--paper", "letter", "design", "buck", "--pdf", "r.pdf"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->design.outputs.paper, paper_size::letter);
  // The command's own wins.
  cl = parse_command_line({"--paper", "letter", "report", "d.dsn", "--paper", "a4"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->report.outputs.paper, paper_size::a4);
  EXPECT_FALSE(parse_command_line({"--paper", "a4", "sweep", "buck"}, error));
  EXPECT_EQ(error, "option --paper is not for the sweep command");
}

TEST(CommandLine, BadArgumentsExitWithTwo) {
  test::TempDir dir;
  test::program_run run = test::run_headless(dir.path(), "", {"--rows", "0"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.stderr_text.find("--rows"), std::string::npos);
  test::program_run bad_script = test::run_headless(dir.path(), "x <Nonsense>");
  EXPECT_EQ(bad_script.exit_code, 2);
  EXPECT_NE(bad_script.stderr_text.find(":1: unknown key name <Nonsense>"), std::string::npos)
      << bad_script.stderr_text;
}

TEST(CommandLine, CheckCatalogues) {
  test::TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(test::source_dir() / "data"))
    if (entry.path().extension() == ".cmp")
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  test::command_run clean = test::run_command({"--check-catalogues", "-C", dir.path().string()});
  EXPECT_EQ(clean.exit_code, 0) << clean.stdout_text;
  // It says which folder it checked, and nothing else when every line is sound.
  EXPECT_EQ(clean.stdout_text,
            "Checking the catalogues in " + dir.path().lexically_normal().string() + "\n");
  test::write_file(dir / "fast.cmp", "# header\r\n 100 1 MAKER\\P1\r\n 200 x MAKER\\P2\r\n");
  test::command_run bad = test::run_command({"-C", dir.path().string(), "--check-catalogues"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.stdout_text.find("fast.cmp:3: "), std::string::npos) << bad.stdout_text;
}

TEST(CommandLine, HelpAndVersion) {
  test::command_run help = test::run_command({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.stdout_text.find("--keys FILE"), std::string::npos);
  test::command_run version = test::run_command({"--version"});
  EXPECT_EQ(version.stdout_text, "qxdesign 0.1.0\n");
}

TEST(KeyScript, FormatAndTheScreenLog) {
  test::TempDir dir;
  test::program_run run = test::run_headless(dir.path(), "# a comment\n<Ahead:2> x\n\tx <Esc> n");
  auto screens = run.screens();
  ASSERT_GE(screens.size(), 4u);
  EXPECT_TRUE(screens[0].starts_with("=== key 1: x\n"));
  EXPECT_TRUE(screens[2].starts_with("=== key 3: <Esc>\n"));
  EXPECT_TRUE(screens.back().starts_with("=== end 3\n"));
  // Each screen is a header and 25 rows of 80 characters.
  EXPECT_EQ(std::count(screens[0].begin(), screens[0].end(), '\n'), 26);
}

}  // namespace
}  // namespace qx
