// A buck design from the requirements to the printouts, on a small catalogue of its own so that
// the parts it must choose are known.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

void copy_fixture_catalogue(const std::filesystem::path& dir) {
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/buck/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
}

// Counts the occurrences of `needle` in `text`.
int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
    ++n;
  return n;
}

// 12 to 15 V in, 5.5 V (adjustable) at 0.8 A, fast diode, -10 to 30 C.
const std::string kScript =
    std::string(past_titles) +
    "n 3\n"
    "12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>\n"
    "y\n"                                                 // standard inductor
    "y x <Down><Down><Down><Down> 1 0 K <Enter> <End>\n"  // R2 := 10 K
    "y t n\n"                                             // thermal: T package, no heat sink
    "y n n y k y 5 <Enter>\n"                             // modify: thermal with K and 5 C/W
    "n y b u c k 1 . d s n <Enter>\n"
    "x x y y\n"  // schematic shown; both printouts
    "y o buck1.dsn <Enter> n <End> n n n\n";

class BuckComplete : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_fixture_catalogue(dir_.path());
    run_ = run_headless(dir_.path(), kScript,
                        {"--schematic-png", (dir_ / "schematic%d.png").string()});
    ASSERT_EQ(run_.exit_code, 0) << describe(run_);
  }
  TempDir dir_;
  program_run run_;
};

TEST_F(BuckComplete, ChoosesCatalogueParts) {
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  // Cout: the 4 V part fails, the 16 V 470 uF part with ESR 0.1 in [72.2 m, 144.4 m] fits.
  EXPECT_EQ(screen_column(screen, 5, 10, 55, 79),
            (std::vector<std::string>{"Cout =  470.00 uF", "Cin =   47.00 uF", "L =  330.00 uH",
                                      "R1 =    6.98 KOhm", "R2 =    2.00 KOhm", "D1 =   20.00 V"}));
  EXPECT_TRUE(messages(run_).size() >= 1u);
  EXPECT_EQ(messages(run_)[0], "");  // the component-edit warning
}

TEST_F(BuckComplete, EditingR2ReconcilesR1) {
  // R1 = (5.5 / 1.235 - 1) × 10000 = 34534.4, its catalogue data dropped.
  std::string screen = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_EQ(screen_column(screen, 8, 9, 55, 79),
            (std::vector<std::string>{"R1 =   34.53 KOhm", "R2 =   10.00 KOhm"}));
  std::string file = read_file(dir_ / "buck1.dsn");
  auto r1 = file.find(
      "R1\r\nReal\r\n 3.4534412955E+04\r\nOhm\r\naf_pos\r\n=\r\n"
      "Resistor value for high leg of output voltage divider\r\n\r\n\r\n");
  EXPECT_NE(r1, std::string::npos) << file;
}

TEST_F(BuckComplete, StabilityBoxAndThermalBoxes) {
  std::string screen = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_NE(screen_row(screen, 11).find("Cross-over"), std::string::npos);
  EXPECT_NE(screen_row(screen, 12).find("Phase margin"), std::string::npos);
  std::string t_package = screen_at_prompt(run_, "Modify this design?");
  EXPECT_NE(screen_row(t_package, 11).find("Junction Temp"), std::string::npos);
  EXPECT_NE(screen_row(t_package, 12).find("Junction to ambient thermal resistance  60.00 C/W"),
            std::string::npos);
  EXPECT_EQ(prompt_count(run_, "Will your design use a K (TO-3) or a T (TO-220) package?"), 2);
  auto texts = row1_texts(run_);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Thermal resistance of heat sink (in C/W)?"), 1);
}

TEST_F(BuckComplete, SavedAndRecalledDesignKeepsPartsSourcesAndRegulator) {
  std::string file = read_file(dir_ / "buck1.dsn");
  EXPECT_NE(file.find("ESR\r\n 1.0000000000E-01\r\nOhm\r\n\r\nMAKERB\r\nCAPB-470-16\r\n"
                      "MAKERC\r\nCAPC-470-16\r\n\r\n"),
            std::string::npos);
  // After the thermal check with the K package the regulator is the QX3401K part.
  EXPECT_NE(file.find("U1\r\nReal\r\n 5.5000000000E+00\r\nV\r\naf_false\r\n=\r\n"
                      "Regulated output voltage of the switching regulator\r\n\r\nQVX\r\n"
                      "QX3401K-ADJ\r\n\r\n"),
            std::string::npos);
  std::string before = screen_at_prompt(run_, "Print circuit on an Epson compatible printer?");
  std::string recalled = screen_at_prompt(run_, "Change this design?");
  for (int row = 5; row <= 12; ++row)
    EXPECT_EQ(screen_column(before, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
        << "row " << row;
}

TEST_F(BuckComplete, SchematicPicture) {
  std::string png = read_file(dir_ / "schematic1.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The recalled design skipped its schematic: no second picture.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "schematic2.png"));
}

TEST_F(BuckComplete, PrinterBytes) {
  const std::string& bytes = run_.printer_bytes;
  // The readiness line, the line-spacing set-up, 80 bands, the restoring sequence.
  const std::string setup =
      "\r\n\x1b"
      "A\x08\x1b"
      "2\x1b"
      "A\x08\r\n";
  ASSERT_TRUE(bytes.starts_with(setup));
  std::size_t pos = setup.size();
  for (int band = 0; band < 80; ++band) {
    ASSERT_EQ(bytes.substr(pos, 4), std::string("\x1bK\xe0\x01", 4)) << "band " << band;
    pos += 4 + 480;
    ASSERT_EQ(bytes.substr(pos, 2), "\r\n");
    pos += 2;
  }
  const std::string restore =
      "\x1b"
      "A\x0c\x1b"
      "2\x1b"
      "A\x0c\r\n";
  EXPECT_EQ(bytes.substr(pos, restore.size()), restore);
  std::string list = bytes.substr(pos + restore.size());
  EXPECT_TRUE(
      list.starts_with("\r\n        BUCK CONVERTER\r\n\r\nCircuit Parameters\r\n"
                       "Vinmin ::   12.00 V\r\n"))
      << list;
  for (const char* line :
       {"Diode :: Fast\r\n\r\nVripple ::    0.11 V\r\n", "ESRmin ::   72.18 mOhms\r\n",
        "Crossover Freq :: ", "Phase margin :: ", "Sink to ambient ::    5.00 C/W\r\n",
        "Junction to ambient ::    7.43 C/W\r\n", "Junction Temp :: ",
        "\r\n\r\nComponent List\r\nCout ::  470.00 uF\r\n       Properties:\r\n"
        "                    Vmax:   16.00 V\r\n",
        "       Sources:\r\n                  MAKERB    CAPB-470-16\r\n"
        "                  MAKERC    CAPC-470-16\r\n\r\nCin ::   47.00 uF\r\n",
        "R1 ::   34.53 KOhm\r\n\r\nR2 ::   10.00 KOhm\r\n\r\nD1 ::   20.00 V\r\n",
        "U1 :: \r\n       Sources:\r\n                     QVX    QX3401K-ADJ\r\n\r\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  EXPECT_TRUE(list.ends_with("QX3401K-ADJ\r\n\r\n"));
  EXPECT_EQ(count_of(list, "U1 :: "), 1);
}

TEST_F(BuckComplete, AnotherCircuitIsOffered) {
  EXPECT_EQ(prompt_count(run_, "Do another circuit?"), 2);
}

}  // namespace
}  // namespace qx::test
