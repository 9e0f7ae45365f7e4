#include "dialogue/printouts.hpp"

#include <string>
#include <string_view>

#include "console/console.hpp"

namespace qx {
namespace {

// ESC "A" 8, ESC "2", ESC "A" 8: 8/72-inch line spacing, said both ways that Epson-compatible
// printers understand it, then a line end.
constexpr char kGraphicsSpacing[] = {27, 65, 8, 27, 50, 27, 65, 8, 13, 10};
// The same for the usual 12/72 (1/6) inch.
constexpr char kTextSpacing[] = {27, 65, 12, 27, 50, 27, 65, 12, 13, 10};
// ESC "K" 224 1: single-density bit image of 224 + 256 = 480 columns.
constexpr char kBandStart[] = {27, 75, static_cast<char>(224), 1};

constexpr std::string_view kPrinterStopped = "Printing stopped: the printer cannot be written to";

template <std::size_t N>
std::string_view bytes_of(const char (&bytes)[N]) {
  return std::string_view(bytes, N);
}

bool printer_stopped() {
  show_message(kPrinterStopped);
  return false;
}

}  // namespace

void print_schematic(const schematic_bitmap& bitmap) {
  show_prompt("Printing schematic.  Press ESC to cancel...");
  print_schematic_bitmap(bitmap);
  show_prompt("");
}

void print_schematic(const std::function<const schematic_bitmap&()>& bitmap,
                     const std::function<void(schematic_canvas&)>& draw) {
  show_prompt("Printing schematic.  Press ESC to cancel...");
  const bool drawn = print_picture([&draw](Graphics& graphics) {
    schematic_bitmap unused;
    schematic_canvas canvas(&graphics, unused);
    draw(canvas);
  });
  if (!drawn) print_schematic_bitmap(bitmap());
  show_prompt("");
}

bool print_schematic_bitmap(const schematic_bitmap& bitmap) {
  if (!print_text(bytes_of(kGraphicsSpacing))) return printer_stopped();
  std::string band;
  band.reserve(sizeof kBandStart + bitmap_height + 2);
  for (int column = 0; column < bitmap_row_bytes; ++column) {
    band.assign(bytes_of(kBandStart));
    // The bottom row first: the schematic's left edge runs along the top of the paper.
    for (int row = bitmap_height - 1; row >= 0; --row)
      band += static_cast<char>(
          bitmap.bytes[static_cast<std::size_t>(row * bitmap_row_bytes + column)]);
    band += "\r\n";
    if (!print_text(band)) return printer_stopped();
    if (key_waiting() && read_raw_key() == key_escape) break;
  }
  if (!print_text(bytes_of(kTextSpacing))) return printer_stopped();
  return true;
}

bool print_part_list(const part_list& list) {
  auto entry = [](const part_list_entry& lines) {
    for (const std::string& line : lines)
      print_line(line);
  };
  // Each entry whole; ESC between two entries leaves out the rest of them.
  auto entries = [&](const std::vector<part_list_entry>& all) {
    for (const part_list_entry& e : all) {
      entry(e);
      if (printer_failed()) return false;
      if (key_waiting() && read_key() == key_escape) break;
    }
    return true;
  };
  print_line(list.title);
  print_line();
  show_prompt("Printing part list.  Press ESC to cancel...");
  bool printed = print_line(circuit_parameters_heading) && entries(list.inputs) && print_line() &&
                 entries(list.circuit_results) && print_line() && print_line() &&
                 print_line(component_list_heading) && entries(list.components);
  for (const part_list_entry& e : list.without_value) {
    if (!printed) break;
    entry(e);
    printed = !printer_failed();
  }
  if (!printed) printer_stopped();
  show_prompt("");
  return printed;
}

}  // namespace qx
