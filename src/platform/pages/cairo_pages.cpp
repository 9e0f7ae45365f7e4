// The page and vector drawing that cairo does, in a library of its own (qxdesign-pages.so)
// that the program loads at the first page it makes: the graphics screen drawn as vector paths
// on PDF pages, the report's text pages, and the printouts rendered from the printer's byte
// stream (and the pictures printed beside it) as PDF pages or grey pixels. Only this library
// sees cairo.

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <variant>

#include "platform/cp437.hpp"
#include "platform/page_drawing.hpp"
#include "platform/page_printer.hpp"

namespace qx {
namespace {

// Screen pixels: a stroke about as wide as the screen's one-pixel lines, and the cell and the
// capital height of the 8 x 8 font (its baseline is the cell's last row).
constexpr double kStrokeWidth = 0.8;
constexpr double kCell = 8;
constexpr double kCapitalHeight = 7;
constexpr const char* kMonospaced = "monospace";

// The length of the valid UTF-8 character at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past the last plane are not characters.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// Text for the page: UTF-8 as it is, any other byte read in the screen's character set; control
// characters become blanks and tabs go to the next multiple of eight. Also counts the
// characters.
std::string page_text(std::string_view text, std::size_t& characters) {
  std::string out;
  characters = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      do {
        out += ' ';
        ++characters;
      } while (characters % 8 != 0);
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
      ++characters;
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(text.substr(i));
    if (length == 0) {
      append_utf8(out, cp437_to_unicode(byte));
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
    ++characters;
  }
  return out;
}

// The UTF-8 text split into lines of at most `columns` characters: at the last blank that
// leaves the line at least half full, else at the limit. Continuation lines are indented by two.
std::vector<std::string> wrapped(const std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  std::vector<std::size_t> starts;  // byte offset of every character
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const std::size_t length = utf8_length(std::string_view(text).substr(i));
    i += length == 0 ? 1 : length;
  }
  const std::size_t count = starts.size();
  // An empty line has no characters: its slice is empty.
  auto slice = [&](std::size_t from, std::size_t to) {
    const std::size_t begin = from < count ? starts[from] : text.size();
    const std::size_t end = to < count ? starts[to] : text.size();
    return text.substr(begin, end - begin);
  };
  columns = std::max<std::size_t>(columns, 8);
  std::size_t from = 0;
  std::string indent;
  while (count - from + indent.size() > columns) {
    const std::size_t room = columns - indent.size();
    std::size_t cut = from + room;
    for (std::size_t k = from + room; k > from + room / 2; --k) {
      if (text[starts[k]] == ' ') {
        cut = k;
        break;
      }
    }
    std::string line = indent + slice(from, cut);
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    lines.push_back(line);
    from = cut;
    while (from < count && text[starts[from]] == ' ')
      ++from;
    indent = "  ";
  }
  if (from < count || lines.empty()) lines.push_back(indent + slice(from, count));
  return lines;
}

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Page layout of the document, in points.
constexpr double kMargin = document_margin;
constexpr double kBodySize = 9;
constexpr double kBodyLeading = 12;
constexpr double kHeadingSize = 11;
constexpr double kHeadingLeading = 16;
constexpr double kSpaceAboveHeading = 6;
constexpr double kColumnGap = 18;  // between the text columns of a page
constexpr double kFootSize = 8;
constexpr double kPictureHeadingSize = 12;

class VectorGraphics : public Graphics {
 public:
  // The bottom text line of the screen carries the prompt to press a key, which means nothing on
  // paper: it is left out unless asked for.
  enum class prompt_line { left_out, drawn };

  VectorGraphics(cairo_t* context, page_area area, prompt_line prompt = prompt_line::left_out);
  ~VectorGraphics() override;

  int max_x() const override { return kWidth - 1; }
  int max_y() const override { return kHeight - 1; }
  void line(int x1, int y1, int x2, int y2) override;
  void arc(int x, int y, int start_angle, int end_angle, int radius) override;
  void circle(int x, int y, int radius) override;
  void set_text_justify(text_horizontal horizontal, text_vertical vertical) override {
    horizontal_ = horizontal;
    vertical_ = vertical;
  }
  void out_text(int x, int y, std::string_view text) override;
  int wait_for_key() override { return 0; }
  void back_to_text() override {}
  const std::string& picture_error() const override { return no_error_; }

  // Points per screen pixel, and where the screen's top-left corner lies on the page.
  double scale() const { return scale_; }
  double origin_x() const { return origin_x_; }
  double origin_y() const { return origin_y_; }

 private:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // The centre of screen pixel (x, y) on the page.
  double page_x(double x) const { return origin_x_ + (x + 0.5) * scale_; }
  double page_y(double y) const { return origin_y_ + (y + 0.5) * scale_; }

  cairo_t* context_;
  double scale_ = 1;
  double origin_x_ = 0;
  double origin_y_ = 0;
  prompt_line prompt_;
  text_horizontal horizontal_ = text_horizontal::left;
  text_vertical vertical_ = text_vertical::top;
  std::string no_error_;
};

VectorGraphics::VectorGraphics(cairo_t* context, page_area area, prompt_line prompt)
    : context_(context), prompt_(prompt) {
  const screen_placement placed = screen_placement_in(area);
  scale_ = placed.scale;
  origin_x_ = placed.origin_x;
  origin_y_ = placed.origin_y;
  cairo_t* cr = context_;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, origin_x_, origin_y_, kWidth * scale_, kHeight * scale_);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, kStrokeWidth * scale_);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_select_font_face(cr, kMonospaced, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The face at a size where its capitals stand as tall as the screen font's, widened so that
  // each character takes the whole 8-pixel cell: the characters of a label then stand as close
  // as the screen's, and a reader of the page sees them as one word.
  cairo_set_font_size(cr, 1);
  cairo_text_extents_t capital{}, digit{};
  cairo_text_extents(cr, "H", &capital);
  cairo_text_extents(cr, "0", &digit);
  const double height = capital.height > 0 ? kCapitalHeight / capital.height : kCell * 1.2;
  const double width = digit.x_advance > 0 ? kCell / digit.x_advance : height;
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, width * scale_, height * scale_);
  cairo_set_font_matrix(cr, &size);
}

VectorGraphics::~VectorGraphics() {
  cairo_restore(context_);
}

void VectorGraphics::line(int x1, int y1, int x2, int y2) {
  // Cut to a little more than the screen before they reach the page: the library draws in
  // fixed point and would wrap coordinates far outside.
  double ax = x1, ay = y1, bx = x2, by = y2;
  if (!clip_segment_to_box(ax, ay, bx, by, -2, -2, kWidth + 1, kHeight + 1)) return;
  cairo_t* cr = context_;
  cairo_new_path(cr);
  cairo_move_to(cr, page_x(ax), page_y(ay));
  cairo_line_to(cr, page_x(bx), page_y(by));
  cairo_stroke(cr);
}

void VectorGraphics::arc(int x, int y, int start_angle, int end_angle, int radius) {
  if (radius < 0) return;
  if (radius == 0) {
    line(x, y, x, y);
    return;
  }
  if (!ring_may_show(x, y, radius, kWidth, kHeight)) return;
  const arc_extent extent = arc_extent_of(start_angle, end_angle);
  // The screen's angles run counter-clockwise as the eye sees it; the page's y grows downwards,
  // so they run the other way round there.
  constexpr double radians = std::numbers::pi / 180;
  cairo_t* cr = context_;
  cairo_new_path(cr);
  cairo_arc_negative(cr, page_x(x), page_y(y), radius * scale_, -extent.start * radians,
                     -(extent.start + extent.sweep) * radians);
  cairo_stroke(cr);
}

void VectorGraphics::circle(int x, int y, int radius) {
  arc(x, y, 0, 360, radius);
}

void VectorGraphics::out_text(int x, int y, std::string_view text) {
  // Placed exactly as the screen places its 8 x 8 cells.
  const text_cells cells = text_cells_at(x, y, text.size(), horizontal_, vertical_);
  const long long width = cells.width;
  long long left = cells.left;
  const long long top = cells.top;
  if (left >= kWidth || left + width <= 0) return;
  if (top >= kHeight || top + 8 <= 0) return;
  if (prompt_ == prompt_line::left_out && top >= max_y() - 8) return;
  // Characters wholly left of the screen are dropped so that the positions stay small.
  std::string_view shown = text;
  if (left < -8) {
    const long long hidden = (-left) / 8;
    shown.remove_prefix(static_cast<std::size_t>(hidden));
    left += 8 * hidden;
  }
  if (shown.size() > kWidth / 8 + 2) shown = shown.substr(0, kWidth / 8 + 2);
  if (shown.empty()) return;

  const std::string utf8 = cp437_to_utf8(shown);
  cairo_t* cr = context_;
  const double baseline = origin_y_ + (static_cast<double>(top) + kCapitalHeight) * scale_;
  const double cell = kCell * scale_;
  const double first_cell = origin_x_ + static_cast<double>(left) * scale_;
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};
  const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      font, first_cell, baseline, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &glyph_count,
      &clusters, &cluster_count, &flags);
  if (status == CAIRO_STATUS_SUCCESS && glyph_count == static_cast<int>(shown.size()) &&
      cluster_count == glyph_count) {
    // One glyph per character: each centred in its own cell, and the text kept with the glyphs
    // so that it can be found and copied.
    for (int i = 0; i < glyph_count; ++i) {
      cairo_text_extents_t extents{};
      cairo_scaled_font_glyph_extents(font, &glyphs[i], 1, &extents);
      glyphs[i].x = first_cell + i * cell + (cell - extents.x_advance) / 2;
      glyphs[i].y = baseline;
    }
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count,
                           clusters, cluster_count, flags);
  } else {
    cairo_move_to(cr, first_cell, baseline);
    cairo_show_text(cr, utf8.c_str());
  }
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
  cairo_new_path(cr);
}

// A PDF document drawn in memory page by page.
class cairo_pdf_pages final : public pdf_pages {
 public:
  cairo_pdf_pages(const paper_dimensions& paper_size, const std::string& document_title);
  ~cairo_pdf_pages() override {
    if (context != nullptr) cairo_destroy(context);
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  cairo_pdf_pages(const cairo_pdf_pages&) = delete;
  cairo_pdf_pages& operator=(const cairo_pdf_pages&) = delete;

  const std::string& error() const override { return error_; }
  void add_graphics_page(std::string_view heading,
                         const std::function<void(Graphics&)>& draw) override;
  void add_text_pages(const std::vector<document_line>& lines, int columns_per_page) override;
  int page_count() const override { return pages; }
  int text_columns() const override {
    return static_cast<int>(const_cast<cairo_pdf_pages*>(this)->columns_of(false, kBodySize));
  }
  std::optional<std::string> finish() override;

 private:
  std::string title;
  paper_dimensions paper;
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  cairo_t* context = nullptr;
  int pages = 0;
  bool finished = false;
  std::string error_;

  bool usable() const { return error_.empty() && !finished; }

  void check(const char* doing) {
    if (!error_.empty()) return;
    cairo_status_t status = context != nullptr ? cairo_status(context) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS && surface != nullptr)
      status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS)
      error_ = std::string(doing) + ": " + cairo_status_to_string(status);
  }

  void select_face(bool bold, double size) {
    cairo_select_font_face(context, kMonospaced, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, size);
  }

  void show(double x, double baseline, const std::string& utf8) {
    cairo_move_to(context, x, baseline);
    cairo_show_text(context, utf8.c_str());
    cairo_new_path(context);
  }

  // The title at the foot of the page on the left, its number on the right; then the page is
  // done.
  void end_page() {
    ++pages;
    cairo_t* cr = context;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    select_face(false, kFootSize);
    const double baseline = paper.height - kMargin / 2;
    const std::string number = "Page " + std::to_string(pages);
    // The title is cut where it would run into the page number.
    const std::size_t room = columns_of(false, kFootSize) - number.size() - 2;
    std::size_t characters = 0;
    show(kMargin, baseline, wrapped(page_text(title, characters), room).front());
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, number.c_str(), &extents);
    show(paper.width - kMargin - extents.x_advance, baseline, number);
    cairo_restore(cr);
    cairo_show_page(cr);
    check("Cannot draw the page");
  }

  // The characters of one line between the margins in the monospaced face.
  std::size_t columns_of(bool bold, double size) {
    return columns_in(bold, size, paper.width - 2 * kMargin);
  }
  // The characters of a line `width` points wide.
  std::size_t columns_in(bool bold, double size, double width) {
    double advance = size * 0.6;
    if (context != nullptr) {
      cairo_save(context);
      select_face(bold, size);
      cairo_text_extents_t extents{};
      cairo_text_extents(context, "0", &extents);
      cairo_restore(context);
      if (extents.x_advance > 0) advance = extents.x_advance;
    }
    return static_cast<std::size_t>(std::max(std::floor(width / advance + 1e-9), 8.0));
  }
};

cairo_pdf_pages::cairo_pdf_pages(const paper_dimensions& paper_size,
                                 const std::string& document_title) {
  cairo_pdf_pages& s = *this;
  s.title = document_title;
  s.paper = paper_size;
  // The file is built in memory and written whole at the end, so that a report that cannot be
  // finished never leaves half a file behind.
  s.surface = cairo_pdf_surface_create_for_stream(append_to_string, &s.bytes, s.paper.width,
                                                  s.paper.height);
  s.check("Cannot start the document");
  if (!s.error_.empty()) return;
  // An empty creation date leaves the date out of the file: the same report gives the same
  // bytes whenever it is written.
  cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
  std::size_t characters = 0;
  cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_TITLE,
                                 page_text(s.title, characters).c_str());
  cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, "qxdesign");
  s.context = cairo_create(s.surface);
  s.check("Cannot start the document");
}

void cairo_pdf_pages::add_graphics_page(std::string_view heading,
                                        const std::function<void(Graphics&)>& draw) {
  cairo_pdf_pages& s = *this;
  if (!s.usable()) return;
  cairo_t* cr = s.context;
  if (!heading.empty()) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    s.select_face(true, kPictureHeadingSize);
    std::size_t characters = 0;
    s.show(kMargin, kMargin + kPictureHeadingSize, page_text(heading, characters));
    cairo_restore(cr);
  }
  {
    VectorGraphics graphics(cr, picture_area_on(paper));
    draw(graphics);
  }
  s.end_page();
}

void cairo_pdf_pages::add_text_pages(const std::vector<document_line>& lines,
                                     int columns_per_page) {
  cairo_pdf_pages& s = *this;
  if (!s.usable()) return;
  cairo_t* cr = s.context;
  const int page_columns = std::max(columns_per_page, 1);
  const double gap = page_columns > 1 ? kColumnGap : 0;
  const double column_width =
      (s.paper.width - 2 * kMargin - gap * (page_columns - 1)) / page_columns;
  const std::size_t columns = s.columns_in(false, kBodySize, column_width);
  const std::size_t heading_columns = s.columns_in(true, kHeadingSize, column_width);
  const double first_baseline = kMargin + kHeadingSize;
  const double last_baseline = s.paper.height - kMargin - kBodyLeading;
  double baseline = first_baseline;
  bool page_empty = true;
  // The text column being filled, and whether anything stands in it yet.
  int column = 0;
  bool column_empty = true;
  auto left = [&] { return kMargin + column * (column_width + gap); };
  auto new_page = [&]() {
    s.end_page();
    baseline = first_baseline;
    page_empty = true;
    column = 0;
    column_empty = true;
  };
  auto next_column = [&]() {
    if (column + 1 >= page_columns) {
      new_page();
      return;
    }
    ++column;
    baseline = first_baseline;
    column_empty = true;
  };
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const document_line& line = lines[i];
    std::size_t characters = 0;
    const std::string text = page_text(line.text, characters);
    if (line.style == line_style::heading) {
      // Some room above a heading, and a heading never ends a page: when the line under it
      // would not fit, it goes to the next page.
      if (!column_empty) {
        const bool more_follow = i + 1 < lines.size();
        const double needed = kSpaceAboveHeading + (more_follow ? kHeadingLeading : 0);
        if (baseline + needed > last_baseline) {
          next_column();
        } else {
          baseline += kSpaceAboveHeading;
        }
      }
      s.select_face(true, kHeadingSize);
      for (const std::string& part : wrapped(text, heading_columns)) {
        if (!column_empty && baseline > last_baseline) next_column();
        s.show(left(), baseline, part);
        baseline += kHeadingLeading;
        page_empty = column_empty = false;
      }
      continue;
    }
    s.select_face(false, kBodySize);
    for (const std::string& part : wrapped(text, columns)) {
      if (!column_empty && baseline > last_baseline) next_column();
      s.show(left(), baseline, part);
      baseline += kBodyLeading;
      page_empty = column_empty = false;
    }
  }
  if (!page_empty || lines.empty()) s.end_page();
}

std::optional<std::string> cairo_pdf_pages::finish() {
  if (finished) return std::nullopt;
  finished = true;
  if (context != nullptr) {
    cairo_destroy(context);
    context = nullptr;
  }
  if (surface != nullptr) {
    cairo_surface_finish(surface);
    check("Cannot finish the document");
    cairo_surface_destroy(surface);
    surface = nullptr;
  }
  if (!error_.empty()) return std::nullopt;
  return std::move(bytes);
}

// Across, a bit-image column is 1/60 inch; down, a dot row is 1/72 inch, one point.
constexpr double kPointsPerColumn = 72.0 / 60.0;
// The text of a line sits on a baseline 9/72 inch below the top of the line: the 1/6-inch line
// holds the characters with room below them, as a dot-matrix head prints them.
constexpr double kBaselineBelowLineTop = 9;
constexpr double kCharacterPitchPoints = 7.2;  // 10 characters per inch

struct cairo_closer {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
template <typename T>
using cairo_ptr = std::unique_ptr<T, cairo_closer>;

// The dots of a page as a one-bit mask, one pixel a dot.
cairo_ptr<cairo_surface_t> dot_mask(const printed_page& page) {
  cairo_ptr<cairo_surface_t> mask(cairo_image_surface_create(
      CAIRO_FORMAT_A1, printed_page::dot_columns, printed_page::dot_rows));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(mask.get());
  unsigned char* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  for (int y = 0; y < printed_page::dot_rows; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < printed_page::dot_columns; ++x) {
      if (!page.dot(x, y)) continue;
      // A1 pixels fill 32-bit words in the order of the machine's own bytes.
      const int bit = std::endian::native == std::endian::little ? x % 32 : 31 - x % 32;
      row[x / 32] |= std::uint32_t{1} << bit;
    }
  }
  cairo_surface_mark_dirty(mask.get());
  return mask;
}

// The monospaced font at the size whose characters are 1/10 inch apart.
void select_printer_font(cairo_t* cr) {
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_ptr<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options.get());
  cairo_set_font_size(cr, 1);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "0", &extents);
  double size = extents.x_advance > 0 ? kCharacterPitchPoints / extents.x_advance : 12;
  cairo_set_font_size(cr, size);
}

// The ink of one page, in points from the sheet's corner. The paper is left as it is: white on a
// PDF page, no coverage on a coverage (A8) surface.
void draw_printed_page(cairo_t* cr, const printed_page& page) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_translate(cr, page_sheet::left_margin_points, page_sheet::top_margin_points);

  if (page.has_dots) {
    if (auto mask = dot_mask(page)) {
      cairo_save(cr);
      cairo_scale(cr, kPointsPerColumn, 1);
      cairo_ptr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(mask.get()));
      // Each dot a sharp rectangle, as the pins strike it, not a blur between neighbours.
      cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
      cairo_mask(cr, pattern.get());
      cairo_restore(cr);
    }
  }

  select_printer_font(cr);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  for (const printed_text& run : page.text) {
    std::string utf8 = cp437_to_utf8(run.bytes);
    const double x = run.column_x * kPointsPerColumn;
    const double y = run.line_y + kBaselineBelowLineTop;
    cairo_glyph_t* glyphs = nullptr;
    int glyph_count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int cluster_count = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(font, x, y, utf8.data(), static_cast<int>(utf8.size()),
                                         &glyphs, &glyph_count, &clusters, &cluster_count,
                                         &flags) != CAIRO_STATUS_SUCCESS)
      continue;
    // Every character on its own column of the line, whatever the font's own advance.
    for (int i = 0; i < glyph_count; ++i) {
      glyphs[i].x = x + i * kCharacterPitchPoints;
      glyphs[i].y = y;
    }
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count,
                           clusters, cluster_count, flags);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }
  cairo_restore(cr);
}

// A picture of the graphics screen upright across the sheet, where a report's page puts it
// (without the screen's key prompt, which means nothing on paper).
void draw_picture_sheet(cairo_t* cr, const recorded_drawing& picture, const page_sheet& sheet) {
  cairo_save(cr);
  {
    VectorGraphics graphics(cr, picture_area_on({sheet.width_points, sheet.height_points}));
    picture.replay(graphics);
  }
  cairo_restore(cr);
}

void draw_sheet(cairo_t* cr, const printed_sheet& printed, const page_sheet& sheet) {
  if (const auto* page = std::get_if<printed_page>(&printed)) {
    draw_printed_page(cr, *page);
  } else {
    draw_picture_sheet(cr, std::get<recorded_drawing>(printed), sheet);
  }
}

std::string render_pdf(const std::vector<printed_sheet>& sheets, const page_sheet& sheet) {
  std::string document;
  {
    cairo_ptr<cairo_surface_t> surface(cairo_pdf_surface_create_for_stream(
        append_to_string, &document, sheet.width_points, sheet.height_points));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "qxdesign printout");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "qxdesign");
    cairo_ptr<cairo_t> cr(cairo_create(surface.get()));
    for (const printed_sheet& printed : sheets) {
      draw_sheet(cr.get(), printed, sheet);
      cairo_show_page(cr.get());
    }
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  }
  return document;
}

std::vector<std::uint8_t> render_grey(const printed_sheet& printed, const page_sheet& sheet) {
  // The ink as coverage (A8), turned into grey on white.
  cairo_ptr<cairo_surface_t> surface(
      cairo_image_surface_create(CAIRO_FORMAT_A8, sheet.png_width, sheet.png_height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  {
    cairo_ptr<cairo_t> cr(cairo_create(surface.get()));
    const double scale = page_sheet::png_dots_per_inch / 72.0;
    cairo_scale(cr.get(), scale, scale);
    draw_sheet(cr.get(), printed, sheet);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(sheet.png_width) * sheet.png_height);
  for (int y = 0; y < sheet.png_height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = grey.data() + static_cast<std::size_t>(y) * sheet.png_width;
    for (int x = 0; x < sheet.png_width; ++x)
      out[x] = static_cast<std::uint8_t>(255 - row[x]);
  }
  return grey;
}

std::unique_ptr<pdf_pages> start_pdf(const paper_dimensions& paper, const std::string& title) {
  return std::make_unique<cairo_pdf_pages>(paper, title);
}

const page_drawing kPageDrawing{page_drawing_version, start_pdf, render_pdf, render_grey};

}  // namespace
}  // namespace qx

// The one name the program looks the library up by.
extern "C" __attribute__((visibility("default"))) const qx::page_drawing* qx_page_drawing() {
  return &qx::kPageDrawing;
}
