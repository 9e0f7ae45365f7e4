#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/cells/component.hpp"
#include "console/cells/param_list.hpp"
#include "console/cells/value.hpp"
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

// A small design's lists: two inputs, one result, two components and the regulator.
struct part_list {
  param_list inputs{1, 26, 5, 23, {}, ""};
  param_list results{1, 26, 5, 23, {}, ""};
  component_list components{54, 79, 5, 23, {}, ""};
  std::unique_ptr<component_entry> regulator;

  part_list() {
    inputs.add_entry("Vinmin", new_real_value(10, "V", appfunction::af_pos), "");
    inputs.add_entry("Diode", new_choice_value("FS", "Fast", "Schottky"), "");
    results.add_entry("Fc", new_real_value(2500, "Hz", appfunction::af_true), "");
    auto& l = components.add_component(
        new_component_entry("L1", new_real_value(150e-6, "H", appfunction::af_pos), ""));
    add_property("Imax", 2, "A", l);
    add_source("PE", "PE-92108", l);
    add_source("CT", "", l);
    components.add_component(
        new_component_entry("R1", new_real_value(10e3, "Ohm", appfunction::af_pos), ""));
    auto& c = components.add_component(
        new_component_entry("Cout", new_real_value(330e-6, "F", appfunction::af_pos), ""));
    add_property("ESR", 0.1, "Ohm", c);
    add_source("NC", "", c);
    add_source("SP", "", c);
    regulator = new_component_entry("U1", new_real_value(0, "", appfunction::af_true), "");
    add_property("Vmax", 40, "V", *regulator);
    add_source("QVX", "QX4401T-5.0", *regulator);
  }
};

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
  part_list design;
  EXPECT_TRUE(print_part_list_body(design.inputs, design.results, design.components,
                                   design.regulator.get()));
  std::string expected = std::string("Circuit Parameters\r\n") + kInputLines + "\r\n" +
                         kResultLines + "\r\n\r\nComponent List\r\n" + kComponentLines +
                         kRegulatorLines;
  EXPECT_EQ(console.printer().bytes(), expected);
  EXPECT_EQ(console.row(1), "");
}

TEST(PartListPrintout, EscapeDuringTheInputColumnSkipsOnlyThatColumn) {
  // ESC typed ahead is seen after the first input; the exit question is answered no.
  test::ScriptedConsole console("<Ahead><Esc> n");
  part_list design;
  print_part_list_body(design.inputs, design.results, design.components, design.regulator.get());
  std::string expected = std::string("Circuit Parameters\r\nVinmin ::   10.00 V\r\n\r\n") +
                         kResultLines + "\r\n\r\nComponent List\r\n" + kComponentLines +
                         kRegulatorLines;
  EXPECT_EQ(console.printer().bytes(), expected);
  EXPECT_EQ(console.terminal().keys_read(), 2u);
}

TEST(PartListPrintout, WithoutARegulatorEndsAfterTheComponents) {
  test::ScriptedConsole console;
  PromptWatchingPrinter printer(console);
  qx::console().printer = &printer;
  part_list design;
  print_part_list_body(design.inputs, design.results, design.components, nullptr);
  EXPECT_EQ(printer.prompt, "Printing part list.  Press ESC to cancel...");
  std::string printed = printer.inner.bytes();
  qx::console().printer = &console.printer();
  EXPECT_TRUE(printed.ends_with(kComponentLines));
}

TEST(PartListPrintout, DeadPrinterStopsAfterTheEntryBeingPrinted) {
  // The message is shown at a key wait, then the prompt line is cleared: the screen log holds it.
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ScriptedTerminal terminal(test::keys("x"), 25, 3, log);
  MemoryPrinter printer;
  attach_console(terminal, printer);
  printer.fail_after(30);  // dies in the first input line
  part_list design;
  EXPECT_FALSE(print_part_list_body(design.inputs, design.results, design.components,
                                    design.regulator.get()));
  EXPECT_EQ(printer.bytes(), std::string("Circuit Parameters\r\nVinmin :: "));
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
