// Two- and three-output flyback designs from the requirements to the printouts, on a small
// catalogue of their own so that the parts they must choose are known.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

void copy_fixture_catalogue(const std::filesystem::path& dir) {
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/flyback/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
    ++n;
  return n;
}

// The part list: the printer bytes after the schematic's closing line-spacing sequence.
std::string part_list_of(const std::string& bytes) {
  const std::string restore =
      "\x1b"
      "A\x0c\x1b"
      "2\x1b"
      "A\x0c\r\n";
  auto pos = bytes.find(restore);
  return pos == std::string::npos ? std::string() : bytes.substr(pos + restore.size());
}

class FlybackComplete : public ::testing::Test {
 protected:
  void run(const std::string& script) {
    copy_fixture_catalogue(dir_.path());
    run_ =
        run_headless(dir_.path(), script, {"--schematic-png", (dir_ / "schematic%d.png").string()});
    ASSERT_EQ(run_.exit_code, 0) << describe(run_);
  }
  TempDir dir_;
  program_run run_;
};

// +12 V and −12 V at 0.3 A from 10 to 15 V: the catalogue's standard transformer (150 uH,
// N = 0.8) is taken; thermal check with the T package in free air.
const std::string kDualScript = std::string(past_titles) +
                                "n 2 2\n"
                                "10<Enter>15<Enter>25<Enter>0<Enter>"
                                "12<Enter>.3<Enter>.1<Enter>S<Enter><Enter>"
                                "-12<Enter>.3<Enter>.1<Enter>F<Enter><Enter><End>\n"
                                "n\n"      // take the standard transformer
                                "n\n"      // no component edits
                                "y t n\n"  // thermal: T package, no heat sink
                                "n y f l y 2 . d s n <Enter>\n"
                                "x x y y\n"  // schematic shown; both printouts
                                "y o fly2.dsn <Enter> n <End> n n n\n";

TEST_F(FlybackComplete, TwoOutputsWithTheStandardTransformer) {
  run(kDualScript);
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  // Cout: ≥ 270 uF, ESR ≤ 97.5 mOhm, 1.23 A ripple, 12 V: the 10 V part fails, the 16 V 330 uF
  // one fits. Diodes: 1.2 × (12 + 22.5 × 0.8) = 36 V and 0.6 A. Rc ≤ 1600 gives 1.5 K; Cc ≥
  // 296 nF gives 330 nF; the switch at 12.5 / 0.8 + 15 = 30.6 V needs the snubber.
  EXPECT_EQ(
      screen_column(screen, 5, 18, 55, 79),
      (std::vector<std::string>{"Cout1 =  330.00 uF", "Diode1 =   40.00 V", "Cout2 =  330.00 uF",
                                "Diode2 =   50.00 V", "Cin =   47.00 uF", "Cin2 =    1.00 uF",
                                "Cc =  330.00 nF", "Rc =    1.50 KOhm", "Ds =  100.00 V",
                                "Rs =    2.00 KOhm", "Cs =   47.00 nF", "", "", ""}))
      << describe(run_);
  EXPECT_EQ(screen_column(screen, 5, 6, 29, 53),
            (std::vector<std::string>{"Rc <    1.60 KOhm", "Cc >  296.16 nF"}));
  // The stability box, then the thermal box: Tj 58.39 C with θJA = 2 + 58.
  std::string stability = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_NE(screen_row(stability, 11).find("Cross-over"), std::string::npos) << stability;
  EXPECT_NE(screen_row(stability, 12).find("Phase margin"), std::string::npos);
  std::string thermal = screen_at_prompt(run_, "Modify this design?");
  EXPECT_NE(screen_row(thermal, 11).find("Junction Temp  58.39 C"), std::string::npos) << thermal;
  EXPECT_NE(screen_row(thermal, 12).find("Junction to ambient thermal resistance  60.00 C/W"),
            std::string::npos);
}

TEST_F(FlybackComplete, TwoOutputFileKeepsTheCatalogueTransformer) {
  run(kDualScript);
  std::string file = read_file(dir_ / "fly2.dsn");
  EXPECT_TRUE(file.starts_with("FLYBACK\r\n2\r\n"));
  EXPECT_TRUE(
      file.ends_with("Lp\r\n 1.5000000000E-04\r\nH\r\n\r\nMAKERT\r\nTR-12-15\r\n"
                     "MAKERU\r\nTU-12\r\n\r\n"))
      << file;
  EXPECT_NE(file.find("Regulated output voltage of the switching regulator\r\n\r\nQVX\r\n"
                      "QX4402T-12.0\r\n\r\n"),
            std::string::npos);
  std::string before = screen_at_prompt(run_, "Print circuit on an Epson compatible printer?");
  std::string recalled = screen_at_prompt(run_, "Change this design?");
  ASSERT_FALSE(recalled.empty()) << describe(run_);
  for (int row = 5; row <= 23; ++row)
    EXPECT_EQ(screen_column(before, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
        << "row " << row;
}

TEST_F(FlybackComplete, TwoOutputPrintoutEndsWithTheTransformer) {
  run(kDualScript);
  std::string list = part_list_of(run_.printer_bytes);
  EXPECT_TRUE(
      list.starts_with("\r\n        2 OUTPUT FLYBACK CONVERTER\r\n\r\nCircuit Parameters\r\n"
                       "Vinmin ::   10.00 V\r\n"))
      << list;
  for (const char* line :
       {"Vripple2 ::    0.12 V\r\n\r\nVripple1 ::    0.12 V\r\nESRmax1 ::   97.50 mOhms\r\n"
        "Vripple2 ::    0.12 V\r\nESRmax2 ::   97.50 mOhms\r\nCrossover Freq :: ",
        "Junction Temp ::   58.39 C\r\n",
        "Ds ::  100.00 V\r\n       Sources:\r\n                            1N4148\r\n\r\n",
        "U1 :: \r\n       Sources:\r\n                     QVX    QX4402T-12.0\r\n\r\n"
        "T1 :: \r\n       Properties:\r\n                     Vin:   15.00 V\r\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  EXPECT_TRUE(
      list.ends_with("       Sources:\r\n                  MAKERT    TR-12-15\r\n"
                     "                  MAKERU    TU-12\r\n\r\n"))
      << list;
  EXPECT_EQ(count_of(list, "T1 :: "), 1);
  EXPECT_GT(list.find("T1 :: "), list.find("U1 :: "));
}

// +5 V (adjustable) at 1 A, −12 V at 0.2 A with a fast diode and +12 V at 0.2 A from 10 to
// 15 V, continuous: N1 = 0.3, N2 = 12.8 × 0.3 / 5.5 = 0.698, N3 = 12.5 × 0.3 / 5.5 = 0.682,
// Lp = 328.48 uH. R2 is edited to 10 K; thermal with the K package on a 5 C/W heat sink.
const std::string kTripleScript =
    std::string(past_titles) +
    "n 2 3\n"
    "10<Enter>15<Enter>25<Enter>0<Enter>"
    "5<Enter>1<Enter>.2<Enter>S<Enter>.05<Enter>"
    "-12<Enter>.2<Enter>.05<Enter>F<Enter><Enter>"
    "12<Enter>.2<Enter>.05<Enter>S<Enter><Enter><End>\n"
    "n c\n"
    "y x <Down><Down><Down><Down><Down><Down><Down><Down><Down><Down> 1 0 K <Enter> <End>\n"
    "y k y 5 <Enter>\n"
    "n y f l y 3 . d s n <Enter>\n"
    "x x y y\n"
    "y o fly3.dsn <Enter> n <End> n n n\n";

TEST_F(FlybackComplete, ThreeOutputsChooseTheirParts) {
  run(kTripleScript);
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  // Cout1 ≥ 3.30 mF with ESR ≤ 15.26 mOhm and 3.28 A: only the 6.3 V 4.7 mF part. Cout2 and
  // Cout3 (≥ 610 and 639 uF, ≤ 0.15 Ohm): the 680 uF part. D1 (14.1 V, 2 A) the 3 A Schottky;
  // D2 (33.3 V, 0.4 A) the 50 V fast diode; D3 (32.8 V, 0.4 A) the 1 A Schottky. R1 ≥ 6.10 K
  // at 1 % gives 6.19 K; Rc ≤ 1.78 K gives 1.5 K; Rs ≥ 962.67 Ohm at 5 % gives 1 K.
  EXPECT_EQ(
      screen_column(screen, 5, 19, 55, 79),
      (std::vector<std::string>{"Cout1 =    4.70 mF", "Diode1 =   40.00 V", "Cout2 =  680.00 uF",
                                "Diode2 =   50.00 V", "Cout3 =  680.00 uF", "Diode3 =   40.00 V",
                                "Cin =   47.00 uF", "Cin2 =    1.00 uF", "Cc =    1.00 uF",
                                "R1 =    6.19 KOhm", "R2 =    2.00 KOhm", "Rc =    1.50 KOhm",
                                "Ds =  100.00 V", "Rs =    1.00 KOhm", "Cs =  100.00 nF"}))
      << describe(run_);
  EXPECT_EQ(screen_column(screen, 17, 19, 29, 53),
            (std::vector<std::string>{"Lp >  328.48 uH", "N1 =    0.30", "N2 =    0.70"}));
}

TEST_F(FlybackComplete, ThreeOutputEditThermalFileAndPrintout) {
  run(kTripleScript);
  // R1 = (5 / 1.235 − 1) × 10000 = 30.49 K after the edit of R2, outside the stability box.
  std::string edited = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_EQ(screen_column(edited, 14, 15, 58, 79),
            (std::vector<std::string>{"R1 =   30.49 KOhm", "R2 =   10.00 KOhm"}));
  // θJA = 1.5 + 1 / (1 / 6.5 + 1 / 67) = 7.43; Tj settles at 31.46 C.
  std::string thermal = screen_at_prompt(run_, "Modify this design?");
  EXPECT_NE(screen_row(thermal, 11).find("Junction Temp  31.46 C"), std::string::npos) << thermal;
  // The K package gives the QX3402K part whatever the temperature range.
  std::string file = read_file(dir_ / "fly3.dsn");
  EXPECT_TRUE(file.starts_with("FLYBACK\r\n3\r\n"));
  EXPECT_NE(file.find("QVX\r\nQX3402K-ADJ\r\n"), std::string::npos);
  EXPECT_NE(file.find("R1\r\nReal\r\n 3.0485829960E+04\r\nOhm\r\n"), std::string::npos) << file;
  std::string before = screen_at_prompt(run_, "Print circuit on an Epson compatible printer?");
  std::string recalled = screen_at_prompt(run_, "Change this design?");
  for (int row = 5; row <= 23; ++row)
    EXPECT_EQ(screen_column(before, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
        << "row " << row;

  std::string list = part_list_of(run_.printer_bytes);
  EXPECT_TRUE(list.starts_with("\r\n        3 OUTPUT FLYBACK CONVERTER\r\n\r\n")) << list;
  for (const char* line :
       {"Vripple3 ::    0.12 V\r\n\r\nVripple1 ::   50.00 mV\r\nESRmax1 ::   15.26 mOhms\r\n",
        "Sink to ambient ::    5.00 C/W\r\nJunction to ambient ::    7.43 C/W\r\n"
        "Junction Temp ::   31.46 C\r\n",
        "Cin ::   47.00 uF\r\n       Properties:\r\n                    Vmax:   20.00 V\r\n\r\n"
        "Cin2 ::    1.00 uF\r\n       Properties:\r\n                    Vmax:   20.00 V\r\n\r\n",
        "R1 ::   30.49 KOhm\r\n\r\nR2 ::   10.00 KOhm\r\n\r\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  EXPECT_TRUE(
      list.ends_with("U1 :: \r\n       Sources:\r\n                     QVX    QX3402K-ADJ\r\n\r\n"
                     "T1 :: \r\n       Properties:\r\n                      Lp:  328.48 uH\r\n"
                     "            Ipeakprimary:    2.31 A\r\n                      N1:    0.30 \r\n"
                     "                      N2:    0.70 \r\n                      N3:    0.68 \r\n"
                     "\r\n"))
      << list;
}

TEST_F(FlybackComplete, SchematicPictures) {
  run(kTripleScript);
  std::string png = read_file(dir_ / "schematic1.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The recalled design skipped its schematic.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "schematic2.png"));
  // The schematic printout: 80 bands of 480 columns before the part list.
  std::string list = part_list_of(run_.printer_bytes);
  EXPECT_EQ(run_.printer_bytes.size() - list.size(), 2u + 10u + 80u * (4u + 480u + 2u) + 10u);
}

TEST(FlybackRectifiers, ReverseVoltageAskedOfTheCatalogue) {
  TempDir dir;
  copy_fixture_catalogue(dir.path());
  // +12 V and −12 V at 0.2 A from 10 to 20 V on a typed 300 uH with N1 = 1.5, so N2 = 1.5 too.
  // Each diode must stand 1.2 × (12 + (20 + 7.5) × 1.5) = 63.9 V: beyond the 40 V Schottky
  // parts of this catalogue, so the entries show what was asked. The runaway note is declined.
  program_run run =
      run_headless(dir.path(), std::string(past_titles) +
                                   "n 2 2\n10<Enter>20<Enter>25<Enter>0<Enter>"
                                   "12<Enter>.2<Enter>.1<Enter>S<Enter><Enter>"
                                   "-12<Enter>.2<Enter>.1<Enter>S<Enter><Enter><End>\n"
                                   "y 3 0 0 u <Enter> 1 . 5 <Enter> x n");
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Note: possible short circuit runaway"}))
      << describe(run);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  EXPECT_EQ(screen_column(screen, 7, 8, 55, 79),
            (std::vector<std::string>{"Cout2 =  330.00 uF", "Diode2 =   63.90 V"}));
}

}  // namespace
}  // namespace qx::test
