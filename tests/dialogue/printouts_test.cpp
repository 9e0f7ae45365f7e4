#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialogue/printouts.hpp"
#include "platform/printer.hpp"
#include "platform/scripted_terminal.hpp"
#include "schematic/canvas.hpp"
#include "schematic/layouts.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

const std::string kSetUp = {27, 65, 8, 27, 50, 27, 65, 8, 13, 10};
const std::string kRestore = {27, 65, 12, 27, 50, 27, 65, 12, 13, 10};
const std::string kBandStart = {27, 75, static_cast<char>(224), 1};
constexpr std::size_t kBandLength = 4 + 480 + 2;

// The data bytes of band `band` in a printout that starts with the set-up sequence.
std::string band_data(const std::string& printed, int band) {
  return printed.substr(kSetUp.size() + static_cast<std::size_t>(band) * kBandLength + 4, 480);
}

TEST(SchematicPrintout, CompleteSchematicIsEightyBandsBetweenTheSpacingSequences) {
  test::ScriptedConsole console;
  schematic_bitmap bitmap;
  schematic_canvas canvas(nullptr, bitmap);
  buck_schematic(canvas, 10, 20, 100e-6, 0, 0, 150e-6, 330e-6, false, 5, 1, "5.0", false);
  EXPECT_TRUE(print_schematic_bitmap(bitmap));
  const std::string& printed = console.printer().bytes();
  ASSERT_EQ(printed.size(), kSetUp.size() + 80 * kBandLength + kRestore.size());
  EXPECT_EQ(printed.substr(0, kSetUp.size()), kSetUp);
  for (int band = 0; band < 80; ++band) {
    std::size_t start = kSetUp.size() + static_cast<std::size_t>(band) * kBandLength;
    ASSERT_EQ(printed.substr(start, 4), kBandStart) << band;
    ASSERT_EQ(printed.substr(start + 484, 2), "\r\n") << band;
    // Column j of the band is bitmap row 479 - j of byte column `band`.
    std::string data = band_data(printed, band);
    for (int j = 0; j < 480; ++j)
      ASSERT_EQ(static_cast<std::uint8_t>(data[static_cast<std::size_t>(j)]),
                bitmap.bytes[static_cast<std::size_t>((479 - j) * 80 + band)])
          << band << " " << j;
  }
  EXPECT_EQ(printed.substr(printed.size() - kRestore.size()), kRestore);
}

TEST(SchematicPrintout, CornerPixelsLandOnTheRightDots) {
  test::ScriptedConsole console;
  schematic_bitmap bitmap;
  bitmap_pixel(bitmap, 0, 479);
  print_schematic_bitmap(bitmap);
  std::string expected_first(480, '\0');
  expected_first[0] = static_cast<char>(0x80);  // the top dot of the first column
  EXPECT_EQ(band_data(console.printer().bytes(), 0), expected_first);
  for (int band = 1; band < 80; ++band)
    EXPECT_EQ(band_data(console.printer().bytes(), band), std::string(480, '\0'));

  console.printer().clear();
  schematic_bitmap other;
  bitmap_pixel(other, 639, 0);
  print_schematic_bitmap(other);
  std::string expected_last(480, '\0');
  expected_last[479] = 0x01;  // the bottom dot of the last column
  EXPECT_EQ(band_data(console.printer().bytes(), 79), expected_last);
  for (int band = 0; band < 79; ++band)
    EXPECT_EQ(band_data(console.printer().bytes(), band), std::string(480, '\0'));
}

TEST(SchematicPrintout, EscapeTypedAheadStopsAfterThatBandAndRestoresTheSpacing) {
  // The key-waiting test after bands 1 to 9 sees nothing; after the tenth band it sees ESC,
  // read directly: no exit question.
  test::ScriptedConsole console("<Ahead:9><Esc>");
  schematic_bitmap bitmap;
  print_schematic_bitmap(bitmap);
  const std::string& printed = console.printer().bytes();
  EXPECT_EQ(printed.size(), kSetUp.size() + 10 * kBandLength + kRestore.size());
  EXPECT_EQ(printed.substr(printed.size() - kRestore.size()), kRestore);
  EXPECT_EQ(console.terminal().keys_read(), 1u);
  EXPECT_NE(console.row(1), "Are you sure you want to exit? (Y/N)");
}

TEST(SchematicPrintout, OtherKeysTypedAheadAreIgnored) {
  test::ScriptedConsole console("<Ahead:3>x <Ahead>y");
  schematic_bitmap bitmap;
  print_schematic_bitmap(bitmap);
  EXPECT_EQ(console.printer().bytes().size(), kSetUp.size() + 80 * kBandLength + kRestore.size());
  EXPECT_EQ(console.terminal().keys_read(), 2u);
}

// Records row 1 of the screen at the first write: the prompt the printout shows.
class PromptWatchingPrinter : public Printer {
 public:
  explicit PromptWatchingPrinter(test::ScriptedConsole& console) : console_(console) {}
  bool write(std::string_view bytes) override {
    if (writes_++ == 0) prompt = console_.row(1);
    return inner.write(bytes);
  }
  std::string prompt;
  MemoryPrinter inner;

 private:
  test::ScriptedConsole& console_;
  int writes_ = 0;
};

TEST(SchematicPrintout, ShowsItsPromptWhilePrintingAndClearsItAfter) {
  test::ScriptedConsole console;
  PromptWatchingPrinter printer(console);
  qx::console().printer = &printer;
  schematic_bitmap bitmap;
  print_schematic(bitmap);
  EXPECT_EQ(printer.prompt, "Printing schematic.  Press ESC to cancel...");
  EXPECT_EQ(console.row(1), "");
  qx::console().printer = &console.printer();
}

TEST(SchematicPrintout, DeadPrinterStopsThePrintoutWithAMessage) {
  test::ScriptedConsole console("x");
  console.printer().fail_after(kSetUp.size() + 2 * kBandLength + 100);  // dies in band 3
  schematic_bitmap bitmap;
  EXPECT_FALSE(print_schematic_bitmap(bitmap));
  EXPECT_EQ(console.printer().bytes().size(), kSetUp.size() + 2 * kBandLength + 100);
  EXPECT_EQ(console.row(1),
            "Printing stopped: the printer cannot be written to...  Press any key to continue");
  EXPECT_EQ(console.terminal().keys_read(), 1u);

  test::ScriptedConsole at_once("x");
  at_once.printer().fail_after(0);
  EXPECT_FALSE(print_schematic_bitmap(bitmap));
  EXPECT_EQ(at_once.printer().bytes(), "");
}

// A small design's report: two inputs, one result, three components and the regulator.
design_report small_design() {
  design_report r;
  r.converter = converter_kind::buck;
  r.title = "BUCK CONVERTER";
  value_record vinmin;
  vinmin.name = "Vinmin";
  vinmin.value = 10;
  vinmin.unit = "V";
  value_record diode;
  diode.name = "Diode";
  diode.value_kind = value_record::kind::choice;
  diode.choice = 'F';
  diode.choice_keys = "FS";
  diode.first_name = "Fast";
  diode.second_name = "Schottky";
  r.requirements = {vinmin, diode};
  r.circuit_parameters = {{"Fc", 2500, "Hz"}};
  reported_part l1{"L1",
                   "",
                   "",
                   150e-6,
                   "H",
                   part_origin::catalogue,
                   {{"Imax", 2, "A"}},
                   {{"PE", "PE-92108"}, {"CT", ""}}};
  reported_part r1{"R1", "", "", 10e3, "Ohm", part_origin::catalogue, {}, {}};
  reported_part cout{"Cout",
                     "",
                     "",
                     330e-6,
                     "F",
                     part_origin::catalogue,
                     {{"ESR", 0.1, "Ohm"}},
                     {{"NC", ""}, {"SP", ""}}};
  reported_part u1{
      "U1", "", "", 0, "", part_origin::catalogue, {{"Vmax", 40, "V"}}, {{"QVX", "QX4401T-5.0"}}};
  r.parts = {l1, r1, cout, u1};
  return r;
}

const char* const kTitleLines = "        BUCK CONVERTER\r\n\r\n";
const char* const kInputLines =
    "Vinmin ::   10.00 V\r\n"
    "Diode :: Fast\r\n";
const char* const kResultLines = "Fc ::    2.50 KHz\r\n";
const char* const kComponentLines =
    "L1 ::  150.00 uH\r\n"
    "       Properties:\r\n"
    "                    Imax:    2.00 A\r\n"
    "       Sources:\r\n"
    "                      PE    PE-92108\r\n"
    "\r\n"
    "R1 ::   10.00 KOhm\r\n"
    "\r\n"
    "Cout ::  330.00 uF\r\n"
    "       Properties:\r\n"
    "                     ESR:    0.10 Ohm\r\n"
    "       Sources:\r\n"
    "\r\n";
const char* const kRegulatorLines =
    "U1 :: \r\n"
    "       Properties:\r\n"
    "                    Vmax:   40.00 V\r\n"
    "       Sources:\r\n"
    "                     QVX    QX4401T-5.0\r\n"
    "\r\n";

TEST(PartListPrintout, PrintsEverySectionInOrder) {
  // Components without properties print no "Properties:" line; sources without a part number
  // print no line, though the "Sources:" heading stays.
  test::ScriptedConsole console;
  EXPECT_TRUE(print_part_list(part_list_of(small_design())));
  std::string expected = std::string(kTitleLines) + "Circuit Parameters\r\n" + kInputLines +
                         "\r\n" + kResultLines + "\r\n\r\nComponent List\r\n" + kComponentLines +
                         kRegulatorLines;
  EXPECT_EQ(console.printer().bytes(), expected);
  EXPECT_EQ(console.row(1), "");
  // The same lines as the PDF and the bill of materials take them.
  std::string joined;
  for (const std::string& line : part_list_lines(part_list_of(small_design())))
    joined += line + "\r\n";
  EXPECT_EQ(joined, expected);
}

TEST(PartListPrintout, EscapeDuringTheInputColumnSkipsOnlyThatColumn) {
  // ESC typed ahead is seen after the first input; the exit question is answered no.
  test::ScriptedConsole console("<Ahead><Esc> n");
  print_part_list(part_list_of(small_design()));
  std::string expected = std::string(kTitleLines) +
                         "Circuit Parameters\r\nVinmin ::   10.00 V\r\n\r\n" + kResultLines +
                         "\r\n\r\nComponent List\r\n" + kComponentLines + kRegulatorLines;
  EXPECT_EQ(console.printer().bytes(), expected);
  EXPECT_EQ(console.terminal().keys_read(), 2u);
}

TEST(PartListPrintout, EscapeDuringTheComponentsStillPrintsTheRegulator) {
  // Three key-waiting tests pass (the two inputs, the result), the fourth after L1 sees ESC.
  test::ScriptedConsole console("<Ahead:3> <Esc> n");
  print_part_list(part_list_of(small_design()));
  EXPECT_TRUE(console.printer().bytes().ends_with(std::string("Component List\r\n") +
                                                  "L1 ::  150.00 uH\r\n"
                                                  "       Properties:\r\n"
                                                  "                    Imax:    2.00 A\r\n"
                                                  "       Sources:\r\n"
                                                  "                      PE    PE-92108\r\n"
                                                  "\r\n" +
                                                  kRegulatorLines))
      << console.printer().bytes();
}

TEST(PartListPrintout, TheTransformerFollowsTheRegulatorWithoutAValue) {
  test::ScriptedConsole console;
  design_report r = small_design();
  r.converter = converter_kind::flyback;
  r.outputs = 1;
  r.title = "1 OUTPUT FLYBACK CONVERTER";
  r.parts.push_back({"T1", "", "", 1.5, "", part_origin::catalogue, {{"Lp", 200e-6, "H"}}, {}});
  EXPECT_TRUE(print_part_list(part_list_of(r)));
  const std::string& printed = console.printer().bytes();
  EXPECT_TRUE(printed.starts_with("        1 OUTPUT FLYBACK CONVERTER\r\n\r\n"));
  EXPECT_TRUE(printed.ends_with(std::string(kComponentLines) + kRegulatorLines +
                                "T1 :: \r\n"
                                "       Properties:\r\n"
                                "                      Lp:  200.00 uH\r\n"
                                "\r\n"))
      << printed;
}

TEST(PartListPrintout, DeadPrinterStopsAfterTheEntryBeingPrinted) {
  // The message is shown at a key wait, then the prompt line is cleared: the screen log holds it.
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ScriptedTerminal terminal(test::keys("x"), 25, 3, log);
  MemoryPrinter printer;
  attach_console(terminal, printer);
  const std::string title = kTitleLines;
  printer.fail_after(title.size() + 30);  // dies in the first input line
  EXPECT_FALSE(print_part_list(part_list_of(small_design())));
  EXPECT_EQ(printer.bytes(), title + "Circuit Parameters\r\nVinmin :: ");
  EXPECT_EQ(terminal.keys_read(), 1u);
  std::fflush(log);
  std::rewind(log);
  std::string logged;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, log)) > 0;)
    logged.append(buffer, n);
  std::fclose(log);
  EXPECT_NE(logged.find("Printing stopped: the printer cannot be written to...  Press any key to "
                        "continue"),
            std::string::npos)
      << logged;
  qx::console().terminal = nullptr;
  qx::console().printer = nullptr;
}

}  // namespace
}  // namespace qx
