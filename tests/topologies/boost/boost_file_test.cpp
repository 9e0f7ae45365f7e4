// Saving and recalling boost designs.

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"
#include "support/dialogue.hpp"
#include "topologies/boost/boost_dialogue.hpp"
#include "topologies/boost/boost_rules.hpp"

namespace qx::test {
namespace {

std::string new_boost(const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 1\n" + column_keys(inputs);
}

// A new design up to the save question, with the standard inductor and nothing changed.
std::string design_to_save(const std::vector<std::string>& inputs) {
  return new_boost(inputs) + "y n n n\n";
}

// After the save: no schematic, no printouts, and the answer to "Do another circuit?".
constexpr std::string_view kFinish = "<End> n n";

const std::vector<std::string> kFixed = {"5", "6", "25", "0", "12", ".5", ".05", "S", ""};
const std::vector<std::string> kAdjustable = {"10", "12", "30", "-10", "24", ".5", ".05", "F", ""};

std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = file.find("\r\n", pos);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

TEST(BoostFile, FixedOptionWritesNoDividerLines) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), design_to_save(kFixed) + "y a . d s n <Enter>" + std::string(kFinish) + "n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  auto lines = lines_of(read_file(dir / "a.dsn"));
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0], "BOOST");
  EXPECT_EQ(lines[3], "schottky");
  EXPECT_EQ(lines[4], "12.0");
  EXPECT_EQ(lines[9], " 5.0000000000E-02");   // Ilmin
  EXPECT_EQ(lines[10], " 1.2000000000E-01");  // Vripple, the 1 % default
  EXPECT_EQ(lines[11], " 1.7361111111E-04");  // inductance
  EXPECT_EQ(lines[12], " 6.2500000000E-05");  // E*T
  EXPECT_EQ(lines[13], " 2.1782769231E+03");  // Rc
  EXPECT_EQ(lines[14], " 4.8631902068E-07");  // Cc
  EXPECT_EQ(lines[15], " 1.3696168269E-03");  // Cout minimum, no R1 and R2 before it
  EXPECT_EQ(lines[17], " 1.0000000000E-07");  // Cin
  EXPECT_EQ(lines[18], " 6.0000000000E+00");  // Vw
  EXPECT_EQ(lines[23], " 5.7017543860E-01");  // Dmin
  EXPECT_EQ(lines[24], "FALSE");              // standard inductor
  EXPECT_EQ(lines[25], " 5.0000000000E-01");  // diode drop
  EXPECT_EQ(lines[26], " 0.0000000000E+00");  // junction temperature: no thermal check yet
  EXPECT_EQ(lines[27], "Vinmin");             // the input column follows
}

TEST(BoostFile, AdjustableOptionWritesTheDividerAfterCc) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(), design_to_save(kAdjustable) + "y b . d s n <Enter>" + std::string(kFinish) + "n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  auto lines = lines_of(read_file(dir / "b.dsn"));
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[3], "fast");
  EXPECT_EQ(lines[4], "ADJ");
  EXPECT_EQ(lines[15], " 3.6866396761E+04");  // R1 = (24 / 1.235 - 1) × 2000
  EXPECT_EQ(lines[16], " 2.0000000000E+03");  // R2
  EXPECT_EQ(lines[19], " 1.0000000000E-07");  // Cin
  EXPECT_EQ(lines[27], " 8.0000000000E-01");  // diode drop
  EXPECT_EQ(lines[29], "Vinmin");
}

TEST(BoostFile, TypedInductanceWritesNoEtRating) {
  TempDir dir;
  program_run run = run_headless(dir.path(), new_boost(kFixed) +
                                                 "n l 2 2 0 u <Enter> n n n"
                                                 "y c . d s n <Enter>" +
                                                 std::string(kFinish) + "n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  auto lines = lines_of(read_file(dir / "c.dsn"));
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[11], " 2.2000000000E-04");
  EXPECT_EQ(lines[12], " 0.0000000000E+00");
  EXPECT_EQ(lines[24], "TRUE");
}

TEST(BoostFile, RecalledThenSavedIsIdenticalByteForByte) {
  for (const auto& inputs : {kFixed, kAdjustable}) {
    TempDir dir;
    program_run first =
        run_headless(dir.path(), design_to_save(inputs) + "y o r i g . d s n <Enter>" +
                                     std::string(kFinish) + "n");
    ASSERT_EQ(first.exit_code, 0) << describe(first);
    // Recall, change it without changing anything, save under another name.
    program_run second =
        run_headless(dir.path(), std::string(past_titles) +
                                     "o orig.dsn <Enter> y n n n n y c o p y . d s n <Enter>" +
                                     std::string(kFinish) + "n");
    ASSERT_EQ(second.exit_code, 0) << describe(second);
    EXPECT_EQ(read_file(dir / "copy.dsn"), read_file(dir / "orig.dsn"));
    // The columns as recalled equal the columns as saved.
    std::string saved = screen_at_prompt(first, "Print circuit on an Epson compatible printer?");
    std::string recalled = screen_at_prompt(second, "Change this design?");
    for (int row = 5; row <= 23; ++row)
      EXPECT_EQ(screen_column(saved, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
          << "row " << row;
  }
}

TEST(BoostFile, RecalledDesignKeepsItsInputCapacitance) {
  TempDir dir;
  program_run first = run_headless(
      dir.path(), design_to_save(kAdjustable) + "y d . d s n <Enter>" + std::string(kFinish) + "n");
  ASSERT_EQ(first.exit_code, 0) << describe(first);
  // A file whose Cin line and limit record say 0.22 uF: the recalled design writes it back as
  // it was read.
  auto lines = lines_of(read_file(dir / "d.dsn"));
  ASSERT_EQ(lines[19], " 1.0000000000E-07");
  lines[19] = " 2.2000000000E-07";
  ASSERT_EQ(lines[157], "Cin");
  ASSERT_EQ(lines[159], " 1.0000000000E-07");
  lines[159] = " 2.2000000000E-07";
  std::string edited;
  for (const auto& line : lines)
    edited += line + "\r\n";
  write_file(dir / "e.dsn", edited);
  program_run second = run_headless(
      dir.path(), std::string(past_titles) + "o e.dsn <Enter> y n n n n y f . d s n <Enter>" +
                      std::string(kFinish) + "n");
  ASSERT_EQ(second.exit_code, 0) << describe(second);
  EXPECT_EQ(read_file(dir / "f.dsn"), edited);

  // In-process: the field itself.
  ScriptedConsole c;
  boost_dialogue d;
  record_reader in("e.dsn", edited);
  EXPECT_EQ(in.text_line(20), "BOOST");
  d.load_design(in);
  EXPECT_DOUBLE_EQ(d.model.lim.cin, 2.2e-07);
  EXPECT_EQ(boost::output_option(d.model.req), option_adj);
  EXPECT_TRUE(d.model.req.diode == rectifier_kind::fast);
  // The divider is read after Cc.
  EXPECT_NEAR(d.model.lim.r1, 36866.396761, 1e-6);
  EXPECT_DOUBLE_EQ(d.model.lim.r2, 2000);
  EXPECT_DOUBLE_EQ(boost::diode_drop(d.model.req), 0.8);
  EXPECT_EQ(d.component_values->size(), 8u);
  ASSERT_NE(d.regulator_entry, nullptr);
  EXPECT_EQ(d.regulator_entry->source_list.at(0).part_number, "QX4402T-ADJ");
}

TEST(BoostFile, LfLineEndsRecallLikeCrLf) {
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

TEST(BoostFile, UnknownOptionTextEndsTheRun) {
  TempDir dir;
  program_run first = run_headless(
      dir.path(), design_to_save(kFixed) + "y g . d s n <Enter>" + std::string(kFinish) + "n");
  ASSERT_EQ(first.exit_code, 0) << describe(first);
  auto lines = lines_of(read_file(dir / "g.dsn"));
  lines[4] = "5.0x";
  std::string edited;
  for (const auto& line : lines)
    edited += line + "\r\n";
  write_file(dir / "bad.dsn", edited);
  program_run run = run_headless(dir.path(), std::string(past_titles) + "o bad.dsn <Enter>");
  // The file is refused: the screen's message first, then the place and the fault on stderr.
  EXPECT_EQ(run.exit_code, 1) << describe(run);
  EXPECT_NE(run.last_screen().find("Illegal suffix type:5.0x"), std::string::npos) << describe(run);
  EXPECT_EQ(run.stderr_text,
            "qxdesign: bad.dsn:5: unknown output option \"5.0x\" (5.0, 12.0, 15.0 or ADJ)\n");
}

}  // namespace
}  // namespace qx::test
