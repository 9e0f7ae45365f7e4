// Saving and recalling flyback designs.

#include <gtest/gtest.h>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

std::string new_flyback(int outputs, const std::vector<std::string>& inputs) {
  return std::string(past_titles) + "n 2 " + std::to_string(outputs) + "\n" + column_keys(inputs);
}

// A new design with the continuous transformer up to the save question, nothing changed, saved
// as `name`; then no schematic and no printouts.
std::string design_saved_as(int outputs, const std::vector<std::string>& inputs,
                            const std::string& name) {
  return new_flyback(outputs, inputs) + "n c n n n y " + name + "<Enter> <End> n n";
}

// +24 V (adjustable) at 0.2 A with a Schottky diode, −12 V at 0.3 A with a fast one, 10 to 15 V.
const std::vector<std::string> kDual = {"10", "15", "25",  "0",   "24",  "0.2", "0.1",
                                        "S",  "",   "-12", "0.3", "0.1", "F",   ""};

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

TEST(FlybackFile, TwoOutputLayout) {
  TempDir dir;
  program_run run = run_headless(dir.path(), design_saved_as(2, kDual, "a.dsn") + " n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  auto lines = lines_of(read_file(dir / "a.dsn"));
  ASSERT_GT(lines.size(), 60u);
  EXPECT_EQ(lines[0], "FLYBACK");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[2], " 1.0000000000E+01");  // Vinmin
  EXPECT_EQ(lines[5], " 0.0000000000E+00");  // Tamin
  // Twelve per-output lines: Vout, Ilmax, Vripple, Ilmin, diode, diode drop.
  EXPECT_EQ(lines[6], " 2.4000000000E+01");
  EXPECT_EQ(lines[8], " 2.4000000000E-01");  // the 1 % ripple default
  EXPECT_EQ(lines[10], "schottky");
  EXPECT_EQ(lines[11], " 5.0000000000E-01");
  EXPECT_EQ(lines[12], "-1.2000000000E+01");
  EXPECT_EQ(lines[16], "fast");
  EXPECT_EQ(lines[17], " 8.0000000000E-01");
  EXPECT_EQ(lines[18], "ADJ");
  // Eight per-output lines: N, Cout minimum, ESR maximum, secondary peak current. N1 = 1.2 from
  // b = 24.5 × 1.01 / 35 = 0.707 and a = 24.5 × 3/7 / 9.2 = 1.141.
  EXPECT_EQ(lines[19], " 1.2000000000E+00");
  EXPECT_EQ(lines[27], " 4.7000000000E-05");  // Cin
  EXPECT_EQ(lines[28], " 1.0000000000E-06");  // Cin2
  // R1 and R2 follow Cc: (24 / 1.235 − 1) × 2000 and 2000.
  EXPECT_EQ(lines[37], " 3.6866396761E+04");
  EXPECT_EQ(lines[38], " 2.0000000000E+03");
  EXPECT_EQ(lines[46], " 3.1000000000E+00");  // the continuous switch limit
  EXPECT_EQ(lines[48], "FALSE");              // the spare flag
  EXPECT_EQ(lines[49], "TRUE");               // continuous
  EXPECT_EQ(lines[50], "Vinmin");
  // The transformer's record is the last: its name, then its value record and properties.
  std::string file = read_file(dir / "a.dsn");
  auto t1 = file.rfind(
      "\r\nT1\r\nReal\r\n 1.2000000000E+00\r\n\r\naf_false\r\n=\r\n"
      "Primary-to-regulated output turns ratio\r\nLp\r\n");
  ASSERT_NE(t1, std::string::npos) << file;
  EXPECT_GT(t1, file.find("\r\nU1\r\n"));
  EXPECT_TRUE(file.ends_with("N2\r\n 6.2693877551E-01\r\n\r\n\r\n\r\n")) << file.substr(t1);
}

TEST(FlybackFile, FixedOptionWritesNoDividerLines) {
  TempDir dir;
  program_run run = run_headless(
      dir.path(),
      design_saved_as(1, {"10", "15", "25", "0", "12", "0.2", "0.1", "S", ""}, "b.dsn") + " n");
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  auto lines = lines_of(read_file(dir / "b.dsn"));
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[12], "12.0");
  // Cc at index 26, then Rs directly: two lines fewer than with the divider.
  EXPECT_EQ(lines[34], " 3.1000000000E+00");
  EXPECT_EQ(lines[36], "FALSE");
  EXPECT_EQ(lines[37], "TRUE");
  EXPECT_EQ(lines[38], "Vinmin");
  EXPECT_EQ(read_file(dir / "b.dsn").find("\r\nR1\r\n"), std::string::npos);
}

TEST(FlybackFile, SaveRecallAndSaveAgainGivesTheSameDesign) {
  TempDir dir;
  program_run first = run_headless(dir.path(), design_saved_as(2, kDual, "orig.dsn") + " n");
  ASSERT_EQ(first.exit_code, 0) << describe(first);
  // Recall, go through the component step without new inputs, save under another name.
  program_run second =
      run_headless(dir.path(), std::string(past_titles) +
                                   "o orig.dsn <Enter> y n n n n y c o p y . d s n <Enter>"
                                   "<End> n n n");
  ASSERT_EQ(second.exit_code, 0) << describe(second);
  EXPECT_EQ(read_file(dir / "copy.dsn"), read_file(dir / "orig.dsn"));
  // The recalled design shows the columns it was saved with.
  std::string saved = screen_at_prompt(first, "Print circuit on an Epson compatible printer?");
  std::string recalled = screen_at_prompt(second, "Change this design?");
  ASSERT_FALSE(recalled.empty()) << describe(second);
  for (int row = 5; row <= 23; ++row)
    EXPECT_EQ(screen_column(saved, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
        << "row " << row;
  // Its loop is analysed from the recalled fields alone, with the same result.
  std::string before = screen_at_prompt(first, "Perform thermal check?");
  std::string after = screen_at_prompt(second, "Perform thermal check?");
  EXPECT_NE(screen_row(before, 11).find("Cross-over"), std::string::npos) << before;
  EXPECT_EQ(screen_row(before, 11), screen_row(after, 11));
  EXPECT_EQ(screen_row(before, 12), screen_row(after, 12));
}

TEST(FlybackFile, OutputsLineOutsideOneToThreeIsRefused) {
  TempDir dir;
  program_run saved = run_headless(dir.path(), design_saved_as(2, kDual, "good.dsn") + " n");
  ASSERT_EQ(saved.exit_code, 0) << describe(saved);
  std::string file = read_file(dir / "good.dsn");
  ASSERT_TRUE(file.starts_with("FLYBACK\r\n2\r\n"));
  for (const char* count : {"0", "4", "-1"}) {
    std::string bad = file;
    bad.replace(9, 1, count);
    write_file(dir / "bad.dsn", bad);
    program_run run = run_headless(dir.path(), std::string(past_titles) + "o bad.dsn <Enter> x");
    EXPECT_EQ(messages(run), (std::vector<std::string>{"*ack!!! corrupted input file!"}))
        << count << describe(run);
    EXPECT_EQ(screen_row(run.last_screen(), 1), "Create new or recall old design? (N/O)");
  }
}

TEST(FlybackFile, InputCapacitorRatingsFollowVinmax) {
  struct rating_case {
    const char* vinmax;
    const char* vmax;
  };
  for (const auto& c :
       {rating_case{"25", " 3.5000000000E+01"}, rating_case{"30", " 4.0000000000E+01"}}) {
    TempDir dir;
    program_run run = run_headless(
        dir.path(),
        design_saved_as(1, {"10", c.vinmax, "25", "0", "5", "0.5", "0.1", "S", ""}, "c.dsn") +
            " n");
    ASSERT_EQ(run.exit_code, 0) << describe(run);
    std::string file = read_file(dir / "c.dsn");
    for (const char* head : {"Cin\r\nReal\r\n 4.7000000000E-05\r\nF\r\naf_pos\r\n=\r\n"
                             "Input filter capacitor value\r\nVmax\r\n",
                             "Cin2\r\nReal\r\n 1.0000000000E-06\r\nF\r\naf_pos\r\n=\r\n"
                             "Second input filter capacitor value (tantalum)\r\nVmax\r\n"}) {
      std::string expected = std::string(head) + c.vmax + "\r\nV\r\n\r\n";
      EXPECT_NE(file.find(expected), std::string::npos) << expected << "\n" << file;
    }
  }
}

TEST(FlybackFile, RegulatorPartFollowsTheTemperatureRange) {
  struct range_case {
    const char* tamax;
    const char* tamin;
    const char* part;
    const char* note_key;  // the military-range note waits for a key
  };
  const range_case cases[] = {{"25", "-41", "QX3402K-15.0", "x"},
                              {"126", "0", "QX3402K-15.0", "x"},
                              {"125", "-40", "QX4402T-15.0", ""}};
  for (const auto& c : cases) {
    TempDir dir;
    program_run run = run_headless(
        dir.path(), new_flyback(1, {"10", "15", c.tamax, c.tamin, "15", "0.2", "0.1", "S", ""}) +
                        c.note_key + " n c n n n y d . d s n <Enter> <End> n n n");
    ASSERT_EQ(run.exit_code, 0) << describe(run);
    std::string file = read_file(dir / "d.dsn");
    EXPECT_NE(file.find("Regulated output voltage of the switching regulator\r\n\r\nQVX\r\n" +
                        std::string(c.part) + "\r\n\r\n"),
              std::string::npos)
        << c.part;
  }
}

}  // namespace
}  // namespace qx::test
