// A buck-boost design from the requirements to the printouts, on a small catalogue of its own so
// that the parts it must choose are known.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

void copy_fixture_catalogue(const std::filesystem::path& dir) {
  for (const auto& entry :
       std::filesystem::directory_iterator(source_dir() / "tests/topologies/buckboost/catalogue"))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
    ++n;
  return n;
}

// The n-th screen (from 1) at a key wait whose row 1 starts with `prefix`, each wait counted once.
std::string nth_screen_at_prompt(const program_run& run, std::string_view prefix, int n) {
  bool waiting = false;
  for (const auto& screen : run.screens()) {
    bool at_prompt = screen_row(screen, 1).starts_with(prefix);
    if (at_prompt && !waiting && --n == 0) return screen;
    waiting = at_prompt;
  }
  return {};
}

std::vector<std::string> file_lines(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < file.size();) {
    std::size_t end = file.find("\r\n", pos);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// 12 to 20 V in, -9 V (adjustable) at 0.4 A, fast diode, -10 to 30 C.
//
// Worked out by hand: D = 9.8 / 20.7 = 0.473430, R = 22.5, L = 100 uH (continuous: the valley
// 0.2613 A is below 1.01 × 0.4; the right-half-plane floor is 69.9 uH). F = 0.838358;
// Cout = max(634.1 uF, 1e-9 × 20 × 51 × 1.235 × F / (9 × 100u × 0.8)) = 1.466777 mF;
// Y = 16.417073, Z = 30.2041 mOhm: ESR from 27.18 to 51.35 mOhm; peak 1.215319 A; the capacitor
// carries 1.255824 A; Vripple 64.48 mV; R1 = (9 / 1.235 - 1) × 2000 = 12574.9; the diode must
// stand (20 + 9) × 1.2 = 34.8 V at 0.8 A; Cin 100 uF rated 5 × int(29 / 5) = 25 V.
// With 1500 uF / 40 mOhm and 100 uH: Kl = 264.7675, ω0 = 1359.60, ωr = 131776.8, ωz = 16666.7
// rad/s; crossover 5133.39 Hz, phase margin 30.08 degrees. Thermal: Iavg 0.759633, Ipk 1.255824,
// Iv 0.263442, Psw 61.04 mW, Pq 216.59 mW: 69.17 C with θJA 60 (T, no heat sink), 34.56 C with
// θJA = 1.5 + 1 / (1 / 6.5 + 1 / 67) = 7.43 (K, 5 C/W).
const std::string kScript = std::string(past_titles) +
                            "n 4\n"
                            "12<Enter>20<Enter>30<Enter>-10<Enter>-9<Enter>.4<Enter>F<Enter><End>\n"
                            "y x <Down><Down><Down><Down> 1 0 K <Enter> <End>\n"  // R2 := 10 K
                            "y t n\n"                  // thermal: T package, no heat sink
                            "y n n y k y 5 <Enter>\n"  // modify: thermal with K and 5 C/W
                            "n y b b 1 . d s n <Enter>\n"
                            "x x y y\n"  // schematic shown; both printouts
                            // Recall it, keep everything, save it again.
                            "y o bb1.dsn <Enter> y n n n n y b b 2 . d s n <Enter> <End> n n n\n";

class BuckBoostComplete : public ::testing::Test {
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

TEST_F(BuckBoostComplete, LimitColumn) {
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  EXPECT_EQ(
      screen_column(screen, 5, 13, 29, 53),
      (std::vector<std::string>{"L >  100.00 uH", "ESRmax <   51.35 mOhm", "ESRmin >   27.18 mOhm",
                                "Cout >    1.47 mF", "Vripple =   64.48 mV", "R2 =    2.00 KOhm",
                                "R1 =   12.57 KOhm", "Cin >  100.00 uF", ""}));
}

TEST_F(BuckBoostComplete, ChoosesCatalogueParts) {
  std::string screen = screen_at_prompt(run_, "Change any component values?");
  // Cout: the 6.3 V part is too low, the 16 V part with 60 mOhm is above the window, the one
  // with 40 mOhm fits. L: the 1 A part cannot carry the 1.215 A peak. D1: the 20 V part cannot
  // stand 34.8 V.
  EXPECT_EQ(
      screen_column(screen, 5, 11, 55, 79),
      (std::vector<std::string>{"Cout =    1.50 mF", "Cin =  100.00 uF", "L =  100.00 uH",
                                "R1 =   12.70 KOhm", "R2 =    2.00 KOhm", "D1 =   40.00 V", ""}));
  ASSERT_GE(messages(run_).size(), 1u);
  EXPECT_EQ(messages(run_)[0], "");  // the component-edit warning
}

TEST_F(BuckBoostComplete, EditingR2ReconcilesR1) {
  // R1 = (9 / 1.235 - 1) × 10000 = 62874.49, its catalogue data dropped.
  std::string screen = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_EQ(screen_column(screen, 8, 9, 55, 79),
            (std::vector<std::string>{"R1 =   62.87 KOhm", "R2 =   10.00 KOhm"}));
  std::string file = read_file(dir_ / "bb1.dsn");
  EXPECT_NE(file.find("R1\r\nReal\r\n 6.2874493927E+04\r\nOhm\r\naf_pos\r\n=\r\n"
                      "Resistor value for high leg of output voltage divider\r\n\r\n\r\n"),
            std::string::npos)
      << file;
}

TEST_F(BuckBoostComplete, StabilityBoxAndThermalBoxes) {
  std::string screen = screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_NE(screen_row(screen, 11).find("Cross-over   5.13 KHz"), std::string::npos) << screen;
  EXPECT_NE(screen_row(screen, 12).find("Phase margin  30.08 Deg"), std::string::npos);
  std::string t_package = screen_at_prompt(run_, "Modify this design?");
  EXPECT_NE(screen_row(t_package, 11).find("Junction Temp  69.17 C"), std::string::npos)
      << t_package;
  EXPECT_NE(screen_row(t_package, 12).find("Junction to ambient thermal resistance  60.00 C/W"),
            std::string::npos);
  std::string k_package = nth_screen_at_prompt(run_, "Modify this design?", 2);
  EXPECT_NE(screen_row(k_package, 11).find("Junction Temp  34.56 C"), std::string::npos)
      << k_package;
  EXPECT_NE(screen_row(k_package, 12).find("Junction to ambient thermal resistance   7.43 C/W"),
            std::string::npos);
  EXPECT_EQ(prompt_count(run_, "Will your design use a K (TO-3) or a T (TO-220) package?"), 2);
  auto texts = row1_texts(run_);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Thermal resistance of heat sink (in C/W)?"), 1);
  // Neither loop warns: the margin is positive.
  for (const auto& m : messages(run_))
    EXPECT_NE(m, "This power supply could oscillate");
}

TEST_F(BuckBoostComplete, SavedDesignKeepsPartsSourcesAndTheNegativeRegulator) {
  std::string file = read_file(dir_ / "bb1.dsn");
  EXPECT_TRUE(
      file.starts_with("BUCKBOOST\r\n 1.2000000000E+01\r\n 2.0000000000E+01\r\nfast\r\n"
                       "ADJ\r\n 3.0000000000E+01\r\n-1.0000000000E+01\r\n"
                       "-9.0000000000E+00\r\n"))
      << file;
  EXPECT_NE(file.find("ESR\r\n 4.0000000000E-02\r\nOhm\r\n\r\nMAKERB\r\nCAPB-1500-16\r\n"
                      "MAKERC\r\nCAPC-1500-16\r\n\r\n"),
            std::string::npos);
  // After the thermal check with the K package the regulator is the QX3401K part, carrying the
  // output voltage as it is.
  EXPECT_TRUE(
      file.ends_with("U1\r\nReal\r\n-9.0000000000E+00\r\nV\r\naf_false\r\n=\r\n"
                     "Regulated output voltage of the switching regulator\r\n\r\nQVX\r\n"
                     "QX3401K-ADJ\r\n\r\n"))
      << file;
  // Peak current and capacitor ripple current, lines 20 and 21 of an adjustable design.
  auto lines = file_lines(file);
  ASSERT_GT(lines.size(), 21u);
  EXPECT_EQ(lines[19], " 1.2153186463E+00");
  EXPECT_EQ(lines[20], " 1.2558240346E+00");
}

TEST_F(BuckBoostComplete, RecalledDesignIsTheSameAndSavesTheSame) {
  std::string before = screen_at_prompt(run_, "Print circuit on an Epson compatible printer?");
  std::string recalled = screen_at_prompt(run_, "Change this design?");
  ASSERT_FALSE(recalled.empty()) << describe(run_);
  for (int row = 5; row <= 13; ++row)
    EXPECT_EQ(screen_column(before, row, row, 2, 79), screen_column(recalled, row, row, 2, 79))
        << "row " << row;
  // The recalled design went through the stability check again and was saved unchanged: the
  // same peak current, capacitor ripple current and everything else.
  EXPECT_EQ(read_file(dir_ / "bb2.dsn"), read_file(dir_ / "bb1.dsn"));
  std::string again = last_screen_at_prompt(run_, "Perform thermal check?");
  EXPECT_NE(screen_row(again, 11).find("Cross-over   5.13 KHz"), std::string::npos) << again;
}

TEST_F(BuckBoostComplete, SchematicPicture) {
  std::string png = read_file(dir_ / "schematic1.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR: 640 × 480.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
  // The recalled design skipped its schematic: no second picture.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "schematic2.png"));
}

TEST_F(BuckBoostComplete, PrinterBytes) {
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
      list.starts_with("\r\n        BUCK BOOST CONVERTER\r\n\r\nCircuit Parameters\r\n"
                       "Vinmin ::   12.00 V\r\n"))
      << list;
  for (const char* line :
       {"Vout ::   -9.00 V\r\n", "Diode :: Fast\r\n\r\nVripple ::   64.48 mV\r\n",
        "ESRmax ::   51.35 mOhms\r\n", "ESRmin ::   27.18 mOhms\r\n",
        "Crossover Freq ::    5.13 KHz\r\n", "Phase margin ::   30.08 Deg\r\n",
        "Sink to ambient ::    5.00 C/W\r\n", "Junction to ambient ::    7.43 C/W\r\n",
        "Junction Temp ::   34.56 C\r\n",
        "\r\n\r\nComponent List\r\nCout ::    1.50 mF\r\n       Properties:\r\n"
        "                    Vmax:   16.00 V\r\n",
        "       Sources:\r\n                  MAKERB    CAPB-1500-16\r\n"
        "                  MAKERC    CAPC-1500-16\r\n\r\nCin ::  100.00 uF\r\n"
        "       Properties:\r\n                    Vmax:   25.00 V\r\n",
        "L ::  100.00 uH\r\n       Properties:\r\n                    Imax:    1.50 A\r\n",
        "R1 ::   62.87 KOhm\r\n\r\nR2 ::   10.00 KOhm\r\n\r\nD1 ::   40.00 V\r\n",
        "                  MAKERD    FAST-40\r\n",
        "U1 :: \r\n       Sources:\r\n                     QVX    QX3401K-ADJ\r\n\r\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  EXPECT_TRUE(list.ends_with("QX3401K-ADJ\r\n\r\n"));
  EXPECT_EQ(count_of(list, "U1 :: "), 1);
  // One printout of each kind: the recalled design printed nothing.
  EXPECT_EQ(count_of(bytes, "BUCK BOOST CONVERTER"), 1);
}

TEST_F(BuckBoostComplete, AnotherCircuitIsOffered) {
  EXPECT_EQ(prompt_count(run_, "Do another circuit?"), 2);
}

}  // namespace
}  // namespace qx::test
