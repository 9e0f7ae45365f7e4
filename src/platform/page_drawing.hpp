#pragma once

// The page and vector drawing of the printed report and of the printouts rendered as PDF or PNG
// pages is done by cairo, which brings a chain of some twenty libraries (fonts, pixels, X).
// It lives in a small library of ours, qxdesign-pages.so, loaded the first time a page is made,
// so that the program starts, designs and sweeps without it. This is what the library offers;
// both sides are built together, from the same headers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/escp_pages.hpp"
#include "platform/graphics.hpp"
#include "platform/page_printer.hpp"
#include "platform/vector_graphics.hpp"

namespace qx {

// One PDF document being drawn in memory, page by page (see pdf_document).
class pdf_pages {
 public:
  virtual ~pdf_pages() = default;
  // Empty while all is well; otherwise what went wrong, and nothing more is drawn.
  virtual const std::string& error() const = 0;
  virtual void add_graphics_page(std::string_view heading,
                                 const std::function<void(Graphics&)>& draw) = 0;
  virtual void add_text_pages(const std::vector<document_line>& lines, int columns_per_page) = 0;
  virtual int page_count() const = 0;
  virtual int text_columns() const = 0;
  // The document's bytes, once; nothing when it could not be finished (error() says why).
  virtual std::optional<std::string> finish() = 0;
};

// The library's functions. `version` changes whenever this structure or pdf_pages does, so that
// a library left from another build is refused rather than called wrongly.
struct page_drawing {
  int version = 0;
  std::unique_ptr<pdf_pages> (*start_pdf)(const paper_dimensions& paper, const std::string& title);
  // The printouts' sheets as a PDF document on sheets of `sheet`'s size (see render_pdf), and one
  // sheet as 8-bit grey pixels of its png_width by png_height, row by row; empty on failure.
  std::string (*render_pdf)(const std::vector<printed_sheet>& sheets, const page_sheet& sheet);
  std::vector<std::uint8_t> (*render_grey)(const printed_sheet& printed, const page_sheet& sheet);
};
inline constexpr int page_drawing_version = 2;

// The library, loaded at the first call and kept for the run; nothing when it cannot be loaded,
// with `why` saying so.
const page_drawing* page_drawing_library(std::string& why);

// The name the library's table is found by.
inline constexpr const char* page_drawing_entry = "qx_page_drawing";

}  // namespace qx
