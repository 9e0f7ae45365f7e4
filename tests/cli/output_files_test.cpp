// Every output file of the commands and of the dialogue's run, each against the targets that
// are not what a new file is: a disk that fills during the write (the old file stays whole, no
// part of the new one is left), a device that takes everything, one that takes nothing, a named
// pipe nobody reads (refused at once with its reason, never waited for), a link someone planted
// at the name. The command ends with exit status 1 where the file could not be written; the
// outputs written before it stay.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "cli/cli_support.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kBuck = {"--set", "Vinmin=12", "--set", "Vinmax=15",
                                        "--set", "Tamax=30",  "--set", "Tamin=-10",
                                        "--set", "Vout=5.5",  "--set", "Ilmax=.8"};

// An output and how it is asked for; TARGET stands for the file.
struct output_kind {
  std::string name;
  std::vector<std::string> args;  // after "-C DIR"
  std::string file;               // the target's name in the folder
};
void PrintTo(const output_kind& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> design_with(std::vector<std::string> outputs) {
  std::vector<std::string> args = {"design", "buck"};
  args.insert(args.end(), kBuck.begin(), kBuck.end());
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

const std::string kDialogueKeys = std::string(past_titles) +
                                  "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>"
                                  "F<Enter><End> y n n n <Esc> y";

std::vector<output_kind> output_kinds() {
  return {
      {"design_file", design_with({"--save", "TARGET"}), "out.dsn"},
      {"bill_of_materials", design_with({"--bom", "TARGET"}), "out.csv"},
      {"pdf_report", design_with({"--pdf", "TARGET"}), "out.pdf"},
      {"schematic_picture", design_with({"--schematic-png", "TARGET"}), "out.png"},
      {"bode_picture", design_with({"--bode-png", "TARGET"}), "out.png"},
      {"netlist", design_with({"--netlist", "TARGET"}), "out.cir"},
      {"dialogue_report",
       {"--keys", "KEYS", "--printer", "/dev/null", "--report", "TARGET"},
       "out.json"},
      {"dialogue_netlist",
       {"--keys", "KEYS", "--printer", "/dev/null", "--netlist", "TARGET"},
       "out.cir"},
  };
}

class OutputFiles : public ::testing::TestWithParam<output_kind> {
 protected:
  void SetUp() override {
    copy_data_files(dir_.path());
    write_file(dir_ / "keys.txt", kDialogueKeys);
  }
  // The arguments with TARGET and KEYS filled in.
  std::vector<std::string> args_for(const fs::path& target) const {
    std::vector<std::string> args = {"-C", dir_.path().string()};
    for (const std::string& a : GetParam().args)
      args.push_back(a == "TARGET" ? target.string()
                     : a == "KEYS" ? (dir_ / "keys.txt").string()
                                   : a);
    return args;
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      out.insert(entry.path().filename().string());
    return out;
  }
  TempDir dir_;
};

// Written where it can be: the output is a file of its own, and the command succeeds.
TEST_P(OutputFiles, AreWrittenWhole) {
  const fs::path target = dir_ / GetParam().file;
  command_run run = run_command_in_child(args_for(target), {"/dev/null"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_GT(fs::file_size(target), 100u);
}

// The disk fills up in the middle of the write: exit status 1 with the message, the old file as
// it was, nothing else left in the folder.
TEST_P(OutputFiles, OnAFullDiskLeaveTheOldFileWhole) {
  const fs::path target = dir_ / GetParam().file;
  const std::string old = "the output that was there before\r\n";
  write_file(target, old);
  const std::set<std::string> before = names();
  child_options full;
  full.output = "/dev/null";
  full.file_size_limit = 64;
  command_run run = run_command_in_child(args_for(target), full);
  EXPECT_EQ(run.exit_code, 1) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find(target.string()), std::string::npos) << run.stderr_text;
  EXPECT_EQ(read_file(target), old);
  EXPECT_EQ(names(), before);
}

struct target_kind {
  std::string name;
  int exit_code;
  std::string message;  // part of what standard error says
};

// Devices and named pipes are written in place or refused with the reason, never replaced by a
// regular file, never waited for.
TEST_P(OutputFiles, OnADeviceOrAPipeAreWrittenInPlaceOrRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  const std::vector<std::pair<fs::path, target_kind>> targets = {
      {"/dev/null", {"null_device", 0, ""}},
      {"/dev/full", {"full_device", 1, "No space left on device"}},
      {dir_ / "pipe", {"pipe_without_a_reader", 1, "no program reads the named pipe"}},
  };
  for (const auto& [path, kind] : targets) {
    if (!fs::exists(path)) continue;
    const auto type_before = fs::status(path).type();
    command_run run =
        run_command_in_child(args_for(path), {"/dev/null", static_cast<std::size_t>(-1), 20});
    EXPECT_EQ(run.exit_code, kind.exit_code) << kind.name << ": " << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(kind.message), std::string::npos)
        << kind.name << ": " << run.stderr_text;
    EXPECT_EQ(fs::status(path).type(), type_before) << kind.name;
  }
  EXPECT_EQ(names(),
            (std::set<std::string>{"pipe", "keys.txt", "cap.cmp", "esrcap.cmp", "capgen.cmp",
                                   "ind.cmp", "discind.cmp", "trans.cmp", "res.cmp", "rc.cmp",
                                   "fast.cmp", "schottky.cmp", "readme.doc"}));
}

// A link at the name is replaced by the output, and what it pointed at is left as it was; so is
// a link under the fixed name an older writer used beside it.
TEST_P(OutputFiles, NeverWriteThroughAPlantedLink) {
  const fs::path target = dir_ / GetParam().file;
  const fs::path victim = dir_ / "victim.txt";
  const std::string kept = "not for the program to write\r\n";
  write_file(victim, kept);
  fs::create_symlink(victim, target);
  fs::create_symlink(victim, target.string() + ".part");
  command_run run = run_command_in_child(args_for(target), {"/dev/null"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(read_file(victim), kept);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_GT(fs::file_size(target), 100u);
}

INSTANTIATE_TEST_SUITE_P(EveryOutput, OutputFiles, ::testing::ValuesIn(output_kinds()),
                         [](const auto& info) { return info.param.name; });

// One output that cannot be written ends the command with exit status 1; those written before it
// stay, and the JSON went out first.
TEST(OutputFiles, ThoseWrittenBeforeAFailedOneStay) {
  TempDir dir;
  copy_data_files(dir.path());
  command_run run = run_command_in_child({"-C",        dir.path().string(),
                                          "design",    "buck",
                                          "--set",     "Vinmin=12",
                                          "--set",     "Vinmax=15",
                                          "--set",     "Tamax=30",
                                          "--set",     "Tamin=-10",
                                          "--set",     "Vout=5.5",
                                          "--set",     "Ilmax=.8",
                                          "--save",    (dir / "a.dsn").string(),
                                          "--bom",     (dir / "a.csv").string(),
                                          "--pdf",     (dir / "none" / "a.pdf").string(),
                                          "--netlist", (dir / "a.cir").string()});
  EXPECT_EQ(run.exit_code, 1) << run.stderr_text;
  EXPECT_NE(run.stdout_text.find("\"converter\": \"buck\""), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "a.dsn"));
  EXPECT_TRUE(fs::exists(dir / "a.csv"));
  // The outputs after the one that failed are not made.
  EXPECT_FALSE(fs::exists(dir / "a.cir"));
  EXPECT_NE(run.stderr_text.find("Unable to write the report " + (dir / "none" / "a.pdf").string() +
                                 ": Error opening file"),
            std::string::npos)
      << run.stderr_text;
}

}  // namespace
}  // namespace qx::test
