// Designs on the shipped catalogues that used to find no part and fell back to the limit values:
// each now shows the catalogue part in the component column and prints it in the part list with
// its ratings and its source. One design per converter, and one per series added since, each a
// requirement of the coverage grid or the most common step-down design.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

// After the component column: no edits, no thermal check, no modification, no save, the
// schematic shown, no schematic printout, the part list printed, no further circuit.
constexpr std::string_view print_part_list_keys = "n n n n x x n y n n n n\n";

struct shipped_part_case {
  const char* label;
  std::string keys;        // from the create question to the component column
  std::string component;   // the component row as the column shows it
  std::string part_block;  // the part list's block of that component
};

void PrintTo(const shipped_part_case& c, std::ostream* out) {
  *out << c.label;
}

// The printed block of one component: from its "name ::" line to the empty line after it.
std::string printed_block(const std::string& bytes, const std::string& name) {
  auto start = bytes.find("\r\n" + name + " :: ");
  if (start == std::string::npos) return "";
  start += 2;
  auto end = bytes.find("\r\n\r\n", start);
  return bytes.substr(start, end == std::string::npos ? std::string::npos : end - start + 2);
}

class ShippedParts : public ::testing::TestWithParam<shipped_part_case> {};

TEST_P(ShippedParts, TheCataloguePartIsShownAndPrintedWithItsRatingsAndSource) {
  const shipped_part_case& c = GetParam();
  TempDir dir;  // the run copies the shipped catalogues into it
  program_run run = run_headless(
      dir.path(), std::string(past_titles) + c.keys + std::string(print_part_list_keys));
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  std::string screen = screen_at_prompt(run, "Change any component values?");
  ASSERT_FALSE(screen.empty()) << describe(run);
  bool shown = false;
  for (const auto& row : screen_column(screen, 5, 14, 55, 79))
    shown = shown || row == c.component;
  EXPECT_TRUE(shown) << c.label << "\n" << screen;
  std::string name = c.component.substr(0, c.component.find(' '));
  EXPECT_EQ(printed_block(run.printer_bytes, name), c.part_block) << c.label;
}

// The parts were found by hand from the limits of each design and the record order:
// - buck, 12-13 V to 5 V at 0.75 A: L >= 263.0 uH at 0.8625 A peak (1.15 x 0.75 A). The
//   270 uH parts in order of current: SRR1280A-271K, Irms 1.20 A < Isat 1.60 A, so 1.2 A.
// - boost, 10-12.5 V to 24 V at 0.75 A: L >= 242.8 uH at 2.219 A peak. At 270 uH SRR1280A-271K
//   (1.2 A) is too weak; PCV-2-274-05 carries half its 5.2 A Isat, 2.6 A.
// - buck-boost, 15-16 V to -9 V at 0.4 A: L >= 103.7 uH at 1.169 A peak. At 120 uH the only part
//   is SRR1280A-121K, Irms = Isat = 1.95 A.
// - flyback, 5-5.5 V to +5 V at 1 A, continuous: Cout1 >= 3098 uF carrying 3.142 A with at most
//   15.9 mOhm. The 3300 uF 10 V FR part carries 2.6 A; the 16 V one, EEU-FR1C332L, 3.63 A with
//   13 mOhm.
// - buck, 10-14 V to 5 V at 1 A: Cout >= 330 uF with its ESR between 62.5 and 125 mOhm. At
//   330 uF every part has too much ESR (WCAP-ASLI 150-360 mOhm, EEU-FR0J331 130 mOhm) or too
//   little (the other FR parts, 22-56 mOhm), and the 390 uF FR parts too little (27-41 mOhm). At
//   470 uF the parts of 6.3-25 V have too much (ASLI 150-280 mOhm, EEU-FR0J471 130 mOhm) or too
//   little (FR, 30-56 mOhm); the first at 35 V by ripple current, 865080562016, has 80 mOhm.
// - buck, 18-40 V to 15 V at 0.5 A: L >= 1.202 mH at 0.575 A peak. The 1.5 mH parts in order of
//   current: MSS1210-155 0.5 A, WE-PD HV 7687709152 0.52 A, WE-TI HV 7687480152 0.55 A, then
//   WE-TI 7447480152, IR 0.68 A above its 0.6 A Isat, so 0.6 A.
// - boost, 20-25 V to 48 V at 0.25 A: L >= 1456 uH at 0.708 A peak. Of the 1.5 mH parts only the
//   WE-PD 1210 7447709152 carries it: IR = Isat = 0.8 A.
// - buck-boost, 4-5 V to -3.3 V at 0.1 A: Cout >= 1193 uF with its ESR between 33.8 and
//   63.8 mOhm. At 1200 uF and 6.3 V the ASLI 865080157015 (160 mOhm) has too much; the next by
//   ripple current, EEU-FR0J122L, 41 mOhm at 1.24 A.
// - buck-boost, 5-7.5 V to -5 V at 0.3 A: Cout >= 3483 uF with its ESR between 20.7 and
//   39.1 mOhm. No single part fits (the FR parts of 3.9-8.2 mF have 12-18 mOhm, the ASLI ones
//   52 mOhm); the first bank that does is two ASLI 865080463017 (2.2 mF, 25 V, 52 mOhm,
//   1.25 A at 120 Hz): 4.4 mF, 26 mOhm, 0.8 x 2 x 1.25 A = 2.0 A.
const shipped_part_case kCases[] = {
    {"buck", "n 3\n12<Enter>13<Enter>50<Enter>0<Enter>5<Enter>.75<Enter>S<Enter><End>\ny\n",
     "L =  270.00 uH",
     "L ::  270.00 uH\r\n"
     "       Properties:\r\n"
     "                    Imax:    1.20 A\r\n"
     "       Sources:\r\n"
     "                  Bourns    SRR1280A-271K\r\n"},
    {"boost",
     "n 1\n10<Enter>12.5<Enter>50<Enter>0<Enter>24<Enter>.75<Enter>0<Enter>S<Enter><Enter>"
     "<End>\ny\nx x n\n",
     "L =  270.00 uH",
     "L ::  270.00 uH\r\n"
     "       Properties:\r\n"
     "                    Imax:    2.60 A\r\n"
     "       Sources:\r\n"
     "               Coilcraft    PCV-2-274-05\r\n"},
    {"buck-boost", "n 4\n15<Enter>16<Enter>50<Enter>0<Enter>-9<Enter>.4<Enter>S<Enter><End>\n",
     "L =  120.00 uH",
     "L ::  120.00 uH\r\n"
     "       Properties:\r\n"
     "                    Imax:    1.95 A\r\n"
     "       Sources:\r\n"
     "                  Bourns    SRR1280A-121K\r\n"},
    {"flyback",
     "n 2 1\n5<Enter>5.5<Enter>50<Enter>0<Enter>5<Enter>1<Enter>0<Enter>S<Enter><Enter>"
     "<End>\nn c\nx x n\n",
     "Cout1 =    3.30 mF",
     "Cout1 ::    3.30 mF\r\n"
     "       Properties:\r\n"
     "                    Vmax:   16.00 V\r\n"
     "                 Iripple:    3.63 A\r\n"
     "                     ESR:   13.00 mOhm\r\n"
     "       Sources:\r\n"
     "               Panasonic    EEU-FR1C332L\r\n"},
    {"buck, Wurth WCAP-ASLI",
     "n 3\n10<Enter>14<Enter>50<Enter>0<Enter>5<Enter>1<Enter>S<Enter><End>\ny\n",
     "Cout =  470.00 uF",
     "Cout ::  470.00 uF\r\n"
     "       Properties:\r\n"
     "                    Vmax:   35.00 V\r\n"
     "                 Iripple:    1.10 A\r\n"
     "                     ESR:   80.00 mOhm\r\n"
     "       Sources:\r\n"
     "        Wurth Elektronik    865080562016\r\n"},
    {"buck, Wurth WE-TI",
     "n 3\n18<Enter>40<Enter>50<Enter>0<Enter>15<Enter>.5<Enter>S<Enter><End>\ny\n",
     "L =    1.50 mH",
     "L ::    1.50 mH\r\n"
     "       Properties:\r\n"
     "                    Imax:    0.60 A\r\n"
     "       Sources:\r\n"
     "        Wurth Elektronik    7447480152\r\n"},
    {"boost, Wurth WE-PD 1210",
     "n 1\n20<Enter>25<Enter>50<Enter>0<Enter>48<Enter>.25<Enter>0<Enter>S<Enter><Enter>"
     "<End>\ny\nx x n\n",
     "L =    1.50 mH",
     "L ::    1.50 mH\r\n"
     "       Properties:\r\n"
     "                    Imax:    0.80 A\r\n"
     "       Sources:\r\n"
     "        Wurth Elektronik    7447709152\r\n"},
    {"buck-boost, Panasonic FR",
     "n 4\n4<Enter>5<Enter>50<Enter>0<Enter>-3.3<Enter>.1<Enter>S<Enter><End>\n",
     "Cout =    1.20 mF",
     "Cout ::    1.20 mF\r\n"
     "       Properties:\r\n"
     "                    Vmax:    6.30 V\r\n"
     "                 Iripple:    1.24 A\r\n"
     "                     ESR:   41.00 mOhm\r\n"
     "       Sources:\r\n"
     "               Panasonic    EEU-FR0J122L\r\n"},
    {"buck-boost, a bank of Wurth WCAP-ASLI",
     "n 4\n5<Enter>7.5<Enter>50<Enter>0<Enter>-5<Enter>.3<Enter>S<Enter><End>\n",
     "Cout =    4.40 mF",
     "Cout ::    4.40 mF\r\n"
     "       Properties:\r\n"
     "                    Vmax:   25.00 V\r\n"
     "                 Iripple:    2.00 A\r\n"
     "                     ESR:   26.00 mOhm\r\n"
     "       Sources:\r\n"
     "        Wurth Elektronik    2x 865080463017\r\n"},
};

INSTANTIATE_TEST_SUITE_P(OnePerConverter, ShippedParts, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* ch = info.param.label; *ch != '\0'; ++ch)
                             if (std::isalnum(static_cast<unsigned char>(*ch)))
                               name += *ch;
                             else if (!name.empty() && name.back() != '_')
                               name += '_';
                           return name;
                         });

}  // namespace
}  // namespace qx::test
