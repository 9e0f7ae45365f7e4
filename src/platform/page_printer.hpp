#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/escp_pages.hpp"
#include "platform/printer.hpp"
#include "platform/recorded_drawing.hpp"
#include "platform/vector_graphics.hpp"

namespace qx {

// The sheet the pages are rendered on, A4 or Letter, the printable area of printed_page 0.25
// inch from its left and top edges (8 by 10.5 inches: it fits both).
struct page_sheet {
  double width_points = 0;
  double height_points = 0;
  static constexpr double left_margin_points = 18;
  static constexpr double top_margin_points = 18;
  // PNG pages: 360 dots per inch, so that a bit-image dot (1/60 by 1/72 inch) is 6 by 5 pixels.
  static constexpr int png_dots_per_inch = 360;
  int png_width = 0;
  int png_height = 0;

  static page_sheet of(paper_size paper);
};

// One sheet of a printout: what the byte stream put on it, or a picture of the graphics screen
// drawn upright across the sheet as a report's page draws it.
using printed_sheet = std::variant<printed_page, recorded_drawing>;

// The printouts rendered as pages on sheets of `paper`, from the same byte stream the printer
// gets, one document per printout: to a PDF file (the pages appended to those it has), to PNG
// files (one a page, numbered by "%d" in the name, or "-2", "-3" ... before the extension
// without one, never over a file that is there), or to a command run for each document (a PNG
// page each) with the document on its standard input. A schematic printed to it is drawn
// upright from the drawing, not from its bit image turned on its side.
std::unique_ptr<Printer> open_page_printer(const std::string& target, print_format format,
                                           paper_size paper);

// The sheets as one PDF document, and one sheet as a PNG image (8-bit grey); empty on failure.
std::string render_pdf(const std::vector<printed_sheet>& sheets, paper_size paper);
std::string render_png(const printed_sheet& sheet, paper_size paper);

// The file name of PNG page `number` (from 1) of a target.
std::string png_page_file_name(const std::string& target, int number);

}  // namespace qx
