// A boost design from the requirements to the printouts, on a small catalogue of its own so that
// the parts it must choose are known.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

void copy_fixture_catalogue(const std::filesystem::path& dir) {
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/boost/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
    ++n;
  return n;
}

// A 10 to 14 V battery up to 24 V (adjustable) at 0.5 A, at least 50 mA, Schottky, -10 to 40 C.
const std::string kScript =
    std::string(past_titles) +
    "n 1\n"
    "10<Enter>14<Enter>40<Enter>-10<Enter>24<Enter>.5<Enter>.05<Enter>S<Enter><Enter><End>\n"
    "y\n"                                                       // standard inductor
    "y x <Down><Down><Down><Down><Down> 1 0 K <Enter> <End>\n"  // R2 := 10 K
    "y t n\n"                                                   // thermal: T, no heat sink
    "y n n y k y 5 <Enter>\n"                                   // modify: K with 5 C/W
    "n y b o o s t 1 . d s n <Enter>\n"
    "x x y y\n"  // schematic shown; both printouts
    "y o boost1.dsn <Enter> n <End> n n n\n";

class BoostComplete : public ::testing::Test {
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

TEST_F(BoostComplete, LimitColumn) {
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  // Vw = 14, D = 14.5 / 23.4, L = 14 × 13.5 × 10.5 / (0.33 × 52000 × 576 × 0.5) = 401.55 uH,
  // E*T = 14 × 10.5 / (24 × 52000) = 117.79 uV·s, R1 = (24 / 1.235 - 1) × 2000,
  // Iripple = 0.575 / (1 - D) = 1.5118 A, ESRmax = 0.24 / 1.5118 = 0.15875,
  // Rc = 6.48 × 576 / (14 × 0.15875) = 1679.39, Cout = 2.05e-6 × 14 × Rc × (192.7447 + 10) /
  // 13824 = 706.89 uF, Cc = 58.5 × 576 × Cout / (Rc² × 10) = 844.55 nF.
  EXPECT_EQ(screen_column(screen, 5, 14, 29, 53),
            (std::vector<std::string>{"L >  401.55 uH", "E*T =  117.79 uV*S", "R2 =    2.00 KOhm",
                                      "R1 =   36.87 KOhm", "Cout >  706.89 uF",
                                      "Iripple =    1.51 A", "ESRmax <    0.16 Ohm",
                                      "Rc <    1.68 KOhm", "Cc >  844.55 nF", "Cin >  100.00 nF"}));
}

TEST_F(BoostComplete, ChoosesCatalogueParts) {
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  // Cout: the 16 V part is too low in voltage, the 680 uF one too small, the next two carry too
  // little ripple or have too much ESR; the 35 V 1000 uF part with 1.8 A and 80 mOhm fits. L: the
  // 470 uH part rated 1 A cannot carry the 1.46 A peak. Rc: the largest at most 1679 Ohm.
  EXPECT_EQ(screen_column(screen, 5, 13, 55, 79),
            (std::vector<std::string>{"Cout =    1.00 mF", "Cin =  100.00 nF", "Cc =    1.00 uF",
                                      "L =  470.00 uH", "R1 =   37.40 KOhm", "R2 =    2.00 KOhm",
                                      "Rc =    1.50 KOhm", "D1 =   40.00 V", ""}));
  EXPECT_GE(messages(run_).size(), 1u);
  EXPECT_EQ(messages(run_)[0], "");  // the component-edit warning
}

TEST_F(BoostComplete, EditingR2ReconcilesR1) {
  // R1 = (24 / 1.235 - 1) × 10000 = 184331.98, its catalogue data dropped.
  std::string screen = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_EQ(screen_column(screen, 9, 10, 58, 79),
            (std::vector<std::string>{"R1 =  184.33 KOhm", "R2 =   10.00 KOhm"}));
  std::string file = read_file(dir_ / "boost1.dsn");
  EXPECT_NE(file.find("R1\r\nReal\r\n 1.8433198381E+05\r\nOhm\r\naf_pos\r\n=\r\n"
                      "Resistor value for high leg of output voltage divider\r\n\r\n\r\n"),
            std::string::npos)
      << file;
}

TEST_F(BoostComplete, StabilityAndThermalBoxes) {
  std::string screen = screen_at_prompt(run_, "Perform thermal check?");
  // With L 470 uH, Cout 1 mF (80 mOhm), Rc 1.5 K and Cc 1 uF the loop crosses over at 457.37 Hz
  // with 71.63 degrees of margin (the right-half-plane zero at 0.5513² × 48 / 470u = 31038 rad/s
  // included).
  EXPECT_EQ(screen_column(screen, 11, 12, 24, 56),
            (std::vector<std::string>{"Cross-over 457.37 Hz", "Phase margin  71.63 Deg"}));
  // T package in free air: θJA = 60; the junction settles at 74.55 C. K with 5 C/W: 7.43 and
  // 44.02 C.
  std::string t_package = screen_at_prompt(run_, "Modify this design?");
  EXPECT_EQ(screen_column(t_package, 11, 12, 13, 66),
            (std::vector<std::string>{"Junction Temp  74.55 C",
                                      "Junction to ambient thermal resistance  60.00 C/W"}));
  std::string k_package = last_screen_at_prompt(run_, "Modify this design?");
  EXPECT_EQ(screen_column(k_package, 11, 12, 13, 66),
            (std::vector<std::string>{"Junction Temp  44.02 C",
                                      "Junction to ambient thermal resistance   7.43 C/W"}));
  EXPECT_EQ(prompt_count(run_, "Will your design use a K (TO-3) or a T (TO-220) package?"), 2);
}

TEST_F(BoostComplete, SavedFileAndRecalledColumns) {
  std::string file = read_file(dir_ / "boost1.dsn");
  // The field block: ADJ lines R1 and R2 after Cc, Cin stored, the junction temperature last.
  EXPECT_TRUE(file.starts_with(
      "BOOST\r\n 1.0000000000E+01\r\n 1.4000000000E+01\r\nschottky\r\nADJ\r\n"
      " 4.0000000000E+01\r\n-1.0000000000E+01\r\n 2.4000000000E+01\r\n 5.0000000000E-01\r\n"
      " 5.0000000000E-02\r\n 2.4000000000E-01\r\n 4.0155157343E-04\r\n 1.1778846154E-04\r\n"
      " 1.6793913323E+03\r\n 8.4454781394E-07\r\n 3.6866396761E+04\r\n 2.0000000000E+03\r\n"
      " 7.0688653202E-04\r\n 1.5875139353E-01\r\n 1.0000000000E-07\r\n 1.4000000000E+01\r\n"
      " 1.5117977528E+00\r\n 2.9333333333E-01\r\n 1.4612734082E+00\r\n 3.1000000000E+00\r\n"
      " 4.4871794872E-01\r\nFALSE\r\n 5.0000000000E-01\r\n 4.4022617736E+01\r\nVinmin\r\n"))
      << file;
  EXPECT_NE(file.find("ESR\r\n 8.0000000000E-02\r\nOhm\r\n\r\nMAKERC\r\nCAPC-1000-35\r\n"
                      "MAKERD\r\nCAPD-1000-35\r\n\r\n"),
            std::string::npos);
  // After the thermal check with the K package the regulator is the QX3402K part.
  EXPECT_TRUE(
      file.ends_with("U1\r\nReal\r\n 2.4000000000E+01\r\nV\r\naf_false\r\n=\r\n"
                     "Regulated output voltage of the switching regulator\r\n\r\nQVX\r\n"
                     "QX3402K-ADJ\r\n\r\n"))
      << file;
  std::string before = screen_at_prompt(run_, "Print circuit on an Epson compatible printer?");
  std::string recalled = screen_at_prompt(run_, "Change this design?");
  ASSERT_FALSE(recalled.empty()) << describe(run_);
  for (int row = 5; row <= 23; ++row)
    EXPECT_EQ(screen_column(before, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
        << "row " << row;
}

TEST_F(BoostComplete, SchematicPicture) {
  std::string png = read_file(dir_ / "schematic1.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The recalled design skipped its schematic: no second picture.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "schematic2.png"));
}

TEST_F(BoostComplete, PrintedSchematicAndPartList) {
  const std::string& bytes = run_.printer_bytes;
  // The readiness line, the line-spacing set-up, 80 bit-image bands, the restoring sequence.
  const std::string setup =
      "\r\n\x1b"
      "A\x08\x1b"
      "2\x1b"
      "A\x08\r\n";
  ASSERT_TRUE(bytes.starts_with(setup));
  std::size_t pos = setup.size();
  bool inked = false;
  for (int band = 0; band < 80; ++band) {
    ASSERT_EQ(bytes.substr(pos, 4), std::string("\x1bK\xe0\x01", 4)) << "band " << band;
    std::string columns = bytes.substr(pos + 4, 480);
    if (columns.find_first_not_of('\0') != std::string::npos) inked = true;
    pos += 4 + 480;
    ASSERT_EQ(bytes.substr(pos, 2), "\r\n");
    pos += 2;
  }
  EXPECT_TRUE(inked);
  const std::string restore =
      "\x1b"
      "A\x0c\x1b"
      "2\x1b"
      "A\x0c\r\n";
  EXPECT_EQ(bytes.substr(pos, restore.size()), restore);
  std::string list = bytes.substr(pos + restore.size());
  EXPECT_TRUE(
      list.starts_with("\r\n        BOOST CONVERTER\r\n\r\nCircuit Parameters\r\n"
                       "Vinmin ::   10.00 V\r\n"))
      << list;
  for (const char* line :
       {"Ilmin ::   50.00 mA\r\nDiode :: Schottky\r\nVripple ::    0.24 V\r\n\r\n"
        "Vripple ::    0.24 V\r\nESRmax ::    0.16 Ohms\r\n"
        "Crossover Freq ::  457.37 Hz\r\nPhase margin ::   71.63 Deg\r\n"
        "Sink to ambient ::    5.00 C/W\r\nJunction to ambient ::    7.43 C/W\r\n"
        "Junction Temp ::   44.02 C\r\n",
        "\r\n\r\nComponent List\r\nCout ::    1.00 mF\r\n       Properties:\r\n"
        "                    Vmax:   35.00 V\r\n                 Iripple:    1.80 A\r\n"
        "                     ESR:   80.00 mOhm\r\n       Sources:\r\n"
        "                  MAKERC    CAPC-1000-35\r\n                  MAKERD    CAPD-1000-35\r\n",
        // 1.2 × 14 = 16.8: the input capacitor must stand 20 V.
        "Cin ::  100.00 nF\r\n       Properties:\r\n                    Vmax:   20.00 V\r\n\r\n"
        "Cc ::    1.00 uF\r\n\r\nL ::  470.00 uH\r\n",
        "R1 ::  184.33 KOhm\r\n\r\nR2 ::   10.00 KOhm\r\n\r\nRc ::    1.50 KOhm\r\n"
        "       Properties:\r\n               Tolerance:    5.00 %\r\n",
        "D1 ::   40.00 V\r\n       Properties:\r\n                   Icont:    1.00 A\r\n"
        "       Sources:\r\n                  MAKERS    SCH-40\r\n",
        "U1 :: \r\n       Sources:\r\n                     QVX    QX3402K-ADJ\r\n\r\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  EXPECT_TRUE(list.ends_with("QX3402K-ADJ\r\n\r\n"));
  EXPECT_EQ(count_of(list, "U1 :: "), 1);
}

TEST_F(BoostComplete, AnotherCircuitIsOffered) {
  EXPECT_EQ(prompt_count(run_, "Do another circuit?"), 2);
}

}  // namespace
}  // namespace qx::test
