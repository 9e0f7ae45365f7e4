#include "platform/page_printer.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/cp437.hpp"
#include "platform/pdf_append.hpp"
#include "platform/png_image.hpp"
#include "platform/safe_file.hpp"

namespace qx {
namespace {

namespace fs = std::filesystem;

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
void draw_page(cairo_t* cr, const printed_page& page) {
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

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Runs the command with the document on its standard input; true when it took all of it and
// ended well.
bool pipe_document(const std::string& command, const std::string& document) {
  std::FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  bool written = write_all(::fileno(pipe), document);
  int status = ::pclose(pipe);
  return written && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool folder_writable(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// A regular file with pages in it already. Anything else (a device, a pipe) is never read: a
// device such as /dev/zero would be read for ever.
bool has_content(const fs::path& path) {
  struct stat target {};
  return ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) && target.st_size > 0;
}

// A target that is there and no regular file or folder: a device or a named pipe, which takes
// each printout where it is.
bool written_in_place(const std::string& path) {
  struct stat target {};
  return ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

// A PDF the printouts can be appended to: none yet, or one that reads as a PDF.
bool appendable_pdf(const fs::path& path) {
  return !has_content(path) || readable_pdf(path.string());
}

class PagePrinter : public Printer {
 public:
  PagePrinter(std::string target, print_format format)
      : target_(std::move(target)), format_(format) {
    to_command_ = !target_.empty() && target_[0] == '|';
    if (to_command_) {
      command_ = target_.substr(1);
      usable_ = !command_.empty();
    } else if (target_.empty()) {
      usable_ = false;
    } else if (format_ == print_format::pdf) {
      fs::path path(target_);
      in_place_ = written_in_place(target_);
      std::error_code error;
      if (in_place_) {
        usable_ = ::access(path.c_str(), W_OK) == 0;
      } else {
        // A file that is there must take the pages: a PDF that can be read, and written.
        usable_ = !fs::is_directory(path, error) && folder_writable(path) && appendable_pdf(path) &&
                  (!fs::exists(path) || ::access(path.c_str(), W_OK) == 0);
      }
    } else {
      const std::string first = png_page_file_name(target_, 1);
      in_place_ = written_in_place(first);
      if (in_place_) {
        target_ = first;
        usable_ = ::access(first.c_str(), W_OK) == 0;
      } else {
        usable_ = folder_writable(fs::path(first));
      }
    }
  }

  bool write(std::string_view bytes) override {
    if (!usable_) return false;
    pages_.feed(bytes);
    return true;
  }

  void begin_printout() override { pages_.end_page(); }

  bool end_printout() override {
    pages_.end_page();
    std::vector<printed_page> pages = pages_.take_pages();
    if (pages.empty()) return true;
    return format_ == print_format::pdf ? deliver_pdf(pages) : deliver_png(pages);
  }

  std::vector<std::string> finish() override {
    end_printout();
    return files_;
  }

 private:
  void note_file(const std::string& name) {
    for (const std::string& f : files_)
      if (f == name) return;
    files_.push_back(name);
  }

  bool deliver_pdf(const std::vector<printed_page>& pages) {
    std::string document = render_pdf(pages);
    if (document.empty()) return false;
    if (to_command_) return pipe_document(command_, document);
    if (in_place_) {
      // Each printout is a document of its own on a device: nothing there is read back.
      if (!write_whole_file(target_, document).written()) return false;
      note_file(target_);
      return true;
    }
    std::error_code error;
    fs::path path(target_);
    // A link is followed: the file it names gets the pages.
    fs::path real = fs::exists(path, error) ? fs::canonical(path, error) : path;
    if (error) real = path;
    if (has_content(real)) {
      std::optional<std::string> appended = pdf_with_pages_appended(real.string(), document);
      if (!appended) return false;
      document = std::move(*appended);
    }
    if (!write_whole_file(real.string(), document).written()) return false;
    note_file(target_);
    return true;
  }

  bool deliver_png(const std::vector<printed_page>& pages) {
    for (const printed_page& page : pages) {
      std::string image = render_png(page);
      if (image.empty()) return false;
      if (to_command_) {
        if (!pipe_document(command_, image)) return false;
        continue;
      }
      if (in_place_) {
        if (!write_whole_file(target_, image).written()) return false;
        note_file(target_);
        continue;
      }
      // The next name that is free: pages already there are never written over.
      for (;;) {
        std::string name = png_page_file_name(target_, next_png_number_++);
        const file_write result = write_whole_file(name, image, existing_file::keep);
        if (result.written()) {
          note_file(name);
          break;
        }
        if (result.problem != file_write::fault::exists) return false;
      }
    }
    return true;
  }

  std::string target_;
  print_format format_;
  bool to_command_ = false;
  bool in_place_ = false;  // a device or a named pipe
  std::string command_;
  bool usable_ = false;
  escp_interpreter pages_;
  std::vector<std::string> files_;
  int next_png_number_ = 1;
};

}  // namespace

std::string png_page_file_name(const std::string& target, int number) {
  std::string digits = std::to_string(number);
  if (auto at = target.find("%d"); at != std::string::npos) {
    std::string name = target;
    name.replace(at, 2, digits);
    return name;
  }
  if (number == 1) return target;
  fs::path path(target);
  fs::path numbered = path;
  numbered.replace_filename(path.stem().string() + "-" + digits + path.extension().string());
  return numbered.string();
}

std::string render_pdf(const std::vector<printed_page>& pages) {
  std::string document;
  {
    cairo_ptr<cairo_surface_t> surface(cairo_pdf_surface_create_for_stream(
        append_to_string, &document, page_sheet::width_points, page_sheet::height_points));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "qxdesign printout");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "qxdesign");
    cairo_ptr<cairo_t> cr(cairo_create(surface.get()));
    for (const printed_page& page : pages) {
      draw_page(cr.get(), page);
      cairo_show_page(cr.get());
    }
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  }
  return document;
}

std::string render_png(const printed_page& page) {
  // The ink as coverage (A8), turned into grey on white for the file.
  cairo_ptr<cairo_surface_t> surface(
      cairo_image_surface_create(CAIRO_FORMAT_A8, page_sheet::png_width, page_sheet::png_height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  {
    cairo_ptr<cairo_t> cr(cairo_create(surface.get()));
    const double scale = page_sheet::png_dots_per_inch / 72.0;
    cairo_scale(cr.get(), scale, scale);
    draw_page(cr.get(), page);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(page_sheet::png_width) *
                                 page_sheet::png_height);
  for (int y = 0; y < page_sheet::png_height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = grey.data() + static_cast<std::size_t>(y) * page_sheet::png_width;
    for (int x = 0; x < page_sheet::png_width; ++x)
      out[x] = static_cast<std::uint8_t>(255 - row[x]);
  }
  return encode_grey_png(page_sheet::png_width, page_sheet::png_height, grey);
}

std::unique_ptr<Printer> open_page_printer(const std::string& target, print_format format) {
  return std::make_unique<PagePrinter>(target, format);
}

}  // namespace qx
