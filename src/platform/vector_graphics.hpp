#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.hpp"

namespace qx {

// A rectangle on a page in points (1/72 inch), y growing downwards from the top edge.
struct page_area {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Where the 640 x 480 graphics screen lies when it is drawn as vector paths into an area: fitted
// with its proportions kept and centred there. `scale` is points per screen pixel; the origin is
// the screen's top-left corner on the page. The drawing (the page library's) strokes lines,
// rectangles, arcs and circles in black and sets texts in real font text in a monospaced face,
// each character centred in the 8 x 8 cell the screen gives it, so that a page can be searched
// and its texts copied; nothing is drawn outside the screen's area, and the bottom text line,
// the prompt to press a key, is left out.
struct screen_placement {
  double scale = 1;
  double origin_x = 0;
  double origin_y = 0;
};
inline screen_placement screen_placement_in(const page_area& area) {
  constexpr double width = 640;
  constexpr double height = 480;
  screen_placement p;
  p.scale = std::max(std::min(area.width / width, area.height / height), 1e-6);
  p.origin_x = area.left + (area.width - width * p.scale) / 2;
  p.origin_y = area.top + (area.height - height * p.scale) / 2;
  return p;
}

// Paper sizes of a printed report.
enum class paper_size { a4, letter };
struct paper_dimensions {
  double width = 0;  // points
  double height = 0;
};
paper_dimensions paper_points(paper_size paper);
// The paper of the locale (LC_PAPER, as LC_ALL and LANG give it): Letter where the locale's paper
// is 8.5 by 11 inches, A4 for every other locale and where there is none.
paper_size locale_paper();

// The layout of a document's pages, in points: the margin on every side, and the room a
// graphics page leaves under its heading before the screen.
inline constexpr double document_margin = 48;
inline constexpr double picture_heading_room = 24;
// Where the graphics pages of a document on this paper put the screen: across the page between
// the margins, under the heading, in the screen's proportions.
inline page_area picture_area_on(const paper_dimensions& paper) {
  const double width = paper.width - 2 * document_margin;
  return {document_margin, document_margin + picture_heading_room, width, width * 3 / 4};
}

// A line of a text page: body text in a monospaced face, or a heading in bold over what follows.
enum class line_style { body, heading };
struct document_line {
  line_style style = line_style::body;
  std::string text;
};

// A PDF document written page by page: pictures of the graphics screen (the schematic, the Bode
// plot) and pages of text (the part list, the operating point, the findings). Every page carries
// the document's title and its page number at the foot. The file holds no date, so that the
// same report gives the same bytes.
class pdf_document {
 public:
  // Starts the file; ok() is false, with error() saying why, when it cannot be created.
  pdf_document(const std::string& path, paper_size paper, std::string title);
  ~pdf_document();
  pdf_document(const pdf_document&) = delete;
  pdf_document& operator=(const pdf_document&) = delete;

  bool ok() const;
  const std::string& error() const;

  // One page: the heading (when not empty) at the top and under it the graphics screen as
  // `draw` draws it, across the width of the page.
  void add_graphics_page(std::string_view heading, const std::function<void(Graphics&)>& draw);
  // Text lines from the top of a new page, going on to further pages when one is full (no lines:
  // one page with only its foot). A line wider than the page goes on in the next line, indented.
  // A heading never ends a page. Text is UTF-8; a byte that does not start a valid UTF-8
  // character is taken in the screen's character set. With more than one column per page the
  // lines fill the columns of a page from left to right, each as a page of its own width.
  void add_text_pages(const std::vector<document_line>& lines, int columns_per_page = 1);

  int page_count() const;
  // Where graphics pages put the screen, the screen's scale and origin there, and the characters
  // a text line holds.
  page_area picture_area() const;
  screen_placement picture_placement() const;
  int text_columns() const;

  // Writes the rest of the file and closes it; false, with error() set, when it could not be
  // written. Done by the destructor when not done before.
  bool finish();

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace qx
