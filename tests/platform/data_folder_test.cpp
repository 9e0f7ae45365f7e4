// Where the catalogues and readme.doc are read from: -C, the working directory, the user's data
// folder, the installed tree, in that order; design files stay in the working directory.

#include "platform/data_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx {
namespace {

using test::TempDir;

TEST(DataFolder, FoldersAfterTheWorkingDirectory) {
  data_folder_environment environment{"/data/home", "/home/u", "/opt/qx/bin/qxdesign"};
  auto folders = shared_data_folders(environment);
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], "/data/home/qxdesign");
  EXPECT_EQ(folders[1], "/opt/qx/share/qxdesign");
  EXPECT_EQ(folders[2], QX_TEST_INSTALLED_DATA_FOLDER);
  // Without XDG_DATA_HOME, or with a relative one (which the base-directory rules ignore), the
  // default under the home folder.
  for (const char* xdg : {"", "relative/data"}) {
    environment.xdg_data_home = xdg;
    EXPECT_EQ(shared_data_folders(environment)[0], "/home/u/.local/share/qxdesign") << xdg;
  }
  environment.home.clear();
  EXPECT_EQ(shared_data_folders(environment)[0], "/opt/qx/share/qxdesign");
}

TEST(DataFolder, TheFirstFolderWithACatalogueWins) {
  TempDir empty, help_only, catalogues, later;
  test::write_file(help_only / "readme.doc", "help\r\n");
  test::write_file(catalogues / "rc.cmp", "# none\r\n");
  test::write_file(later / "cap.cmp", "# none\r\n");
  const std::string_view names[] = {"cap.cmp", "rc.cmp"};
  EXPECT_EQ(first_folder_holding({empty.path().string(), help_only.path().string(),
                                  catalogues.path().string(), later.path().string()},
                                 names),
            catalogues.path().string());
  EXPECT_EQ(first_folder_holding({empty.path().string(), "/nonexistent"}, names), "");
  // A folder named like a catalogue is no catalogue.
  std::filesystem::create_directory(empty / "cap.cmp");
  EXPECT_EQ(first_folder_holding({empty.path().string()}, names), "");
}

TEST(DataFolder, FilesAreOpenedInTheFolderInUse) {
  set_data_folder("/some/where");
  EXPECT_EQ(data_file_path("cap.cmp"), "/some/where/cap.cmp");
  set_data_folder("");
  EXPECT_EQ(data_file_path("cap.cmp"), "cap.cmp");
}

// The program started in a folder of its own, without -C, with $HOME and $XDG_DATA_HOME as the
// test sets them; restores both and the working directory.
class StartedWithoutDir : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = std::filesystem::current_path();
    for (auto& [name, value] : saved_env_) {
      const char* v = std::getenv(name);
      value = v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
    // The shipped data is found from the source tree, which must not move with the test's folder.
    ::setenv("QX_SOURCE_DIR", test::source_dir().c_str(), 1);
    ::setenv("HOME", home_.path().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::current_path(work_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(saved_cwd_);
    for (auto& [name, value] : saved_env_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    set_data_folder("");
  }
  std::filesystem::path user_data() const { return home_ / ".local/share/qxdesign"; }

  TempDir work_, home_;
  std::filesystem::path saved_cwd_;
  std::pair<const char*, std::optional<std::string>> saved_env_[2] = {{"HOME", {}},
                                                                      {"XDG_DATA_HOME", {}}};
};

TEST_F(StartedWithoutDir, UserDataFolderWhenTheWorkingDirectoryHasNoCatalogue) {
  std::filesystem::create_directories(user_data());
  test::copy_data_files(user_data());
  test::command_run check = test::run_command({"--check-catalogues"});
  EXPECT_EQ(check.exit_code, 0) << check.stdout_text;
  EXPECT_EQ(check.stdout_text, "Checking the catalogues in " + user_data().string() + "\n");

  // F1 shows the help file from there; a buck picks its parts from there and is saved here.
  test::write_file(work_ / "keys.txt",
                   std::string(test::past_titles) +
                       "<F1> <End> n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>"
                       "F<Enter><End> y n n n y b . d s n <Enter> x x n n n");
  test::command_run run =
      test::run_command({"--keys", "keys.txt", "--screen-log", "screen.log", "--printer", "p.prn"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  std::string log = test::read_file(work_ / "screen.log");
  EXPECT_NE(log.find("qxdesign help file"), std::string::npos);
  EXPECT_EQ(log.find("Could not open file"), std::string::npos);
  // The output capacitor is a catalogue part (in the component column, "Cout ="), not one made
  // from the limits after "Could not open file".
  EXPECT_NE(log.find("Cout = "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(work_ / "b.dsn"));
  EXPECT_FALSE(std::filesystem::exists(user_data() / "b.dsn"));
}

TEST_F(StartedWithoutDir, TheWorkingDirectoryWinsWhenItHasACatalogue) {
  std::filesystem::create_directories(user_data());
  test::copy_data_files(user_data());
  test::copy_data_files(work_.path());
  test::command_run check = test::run_command({"--check-catalogues"});
  EXPECT_EQ(check.stdout_text,
            "Checking the catalogues in " + std::filesystem::current_path().string() + "\n");
}

TEST_F(StartedWithoutDir, XdgDataHomeBeforeTheHomeDefault) {
  TempDir xdg;
  std::filesystem::create_directories(xdg / "qxdesign");
  test::copy_data_files(xdg / "qxdesign");
  std::filesystem::create_directories(user_data());
  test::copy_data_files(user_data());
  ::setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
  test::command_run check = test::run_command({"--check-catalogues"});
  EXPECT_EQ(check.stdout_text, "Checking the catalogues in " + (xdg / "qxdesign").string() + "\n");
}

TEST_F(StartedWithoutDir, GivenDirIsUsedEvenWithoutCatalogues) {
  std::filesystem::create_directories(user_data());
  test::copy_data_files(user_data());
  TempDir given;
  test::command_run check = test::run_command({"-C", given.path().string(), "--check-catalogues"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.stdout_text.find("Checking the catalogues in " + given.path().string() + "\n"),
            std::string::npos);
  EXPECT_NE(check.stdout_text.find("cap.cmp: could not open file"), std::string::npos);
}

}  // namespace
}  // namespace qx
