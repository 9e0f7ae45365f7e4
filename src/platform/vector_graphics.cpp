#include "platform/vector_graphics.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <optional>
#include <utility>

#include "platform/page_drawing.hpp"
#include "platform/safe_file.hpp"

namespace qx {

paper_dimensions paper_points(paper_size paper) {
  switch (paper) {
    case paper_size::letter:
      return {612, 792};  // 8.5 x 11 inches
    case paper_size::a4:
      break;
  }
  return {595.2756, 841.8898};  // 210 x 297 mm
}

paper_size locale_paper() {
  // The locale as the environment names it, looked at alone: the program's own stays as it is.
  locale_t paper_locale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (paper_locale == static_cast<locale_t>(nullptr)) return paper_size::a4;
  // The paper's width and height in millimetres: whole numbers that the C library hands back in
  // the place of a text, in the first bytes of the pointer.
  auto millimetres = [paper_locale](nl_item item) {
    const char* answer = ::nl_langinfo_l(item, paper_locale);
    unsigned int value = 0;
    std::memcpy(&value, &answer, sizeof value);
    return value;
  };
  const unsigned int width = millimetres(_NL_PAPER_WIDTH);
  const unsigned int height = millimetres(_NL_PAPER_HEIGHT);
  ::freelocale(paper_locale);
  // Letter is 215.9 by 279.4 mm, which the locales give as 216 by 279.
  constexpr unsigned int kLetterWidth = 216, kLetterHeight = 279;
  return width == kLetterWidth && height == kLetterHeight ? paper_size::letter : paper_size::a4;
}

// The pages are drawn by the page library; the file is written here.
struct pdf_document::state {
  std::string path;
  paper_dimensions paper;
  std::unique_ptr<pdf_pages> pages;
  std::string error;  // what stopped the document before the library could draw it
  bool finished = false;
};

pdf_document::pdf_document(const std::string& path, paper_size paper, std::string title)
    : state_(std::make_unique<state>()) {
  state& s = *state_;
  s.path = path;
  s.paper = paper_points(paper);
  std::string why;
  if (const page_drawing* library = page_drawing_library(why)) {
    s.pages = library->start_pdf(s.paper, title);
  } else {
    s.error = "Cannot start the document: " + why;
  }
}

pdf_document::~pdf_document() {
  if (!state_->finished) finish();
}

bool pdf_document::ok() const {
  return error().empty();
}

const std::string& pdf_document::error() const {
  const state& s = *state_;
  if (!s.error.empty() || !s.pages) return s.error;
  return s.pages->error();
}

int pdf_document::page_count() const {
  return state_->pages ? state_->pages->page_count() : 0;
}

page_area pdf_document::picture_area() const {
  return picture_area_on(state_->paper);
}

screen_placement pdf_document::picture_placement() const {
  return screen_placement_in(picture_area());
}

int pdf_document::text_columns() const {
  return state_->pages ? state_->pages->text_columns() : 0;
}

void pdf_document::add_graphics_page(std::string_view heading,
                                     const std::function<void(Graphics&)>& draw) {
  if (state_->pages && !state_->finished) state_->pages->add_graphics_page(heading, draw);
}

void pdf_document::add_text_pages(const std::vector<document_line>& lines, int columns_per_page) {
  if (state_->pages && !state_->finished) state_->pages->add_text_pages(lines, columns_per_page);
}

bool pdf_document::finish() {
  state& s = *state_;
  if (s.finished) return ok();
  s.finished = true;
  if (!s.pages) return false;
  std::optional<std::string> bytes = s.pages->finish();
  if (!bytes) return false;
  // Written whole or not at all: an old report stays as it was until the new one is on the disk.
  const file_write written = write_whole_file(s.path, *bytes);
  if (!written.written()) {
    s.error = write_failure_with_reason(s.path, written);
    return false;
  }
  return true;
}

}  // namespace qx
