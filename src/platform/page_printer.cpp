#include "platform/page_printer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/page_drawing.hpp"
#include "platform/pdf_append.hpp"
#include "platform/png_image.hpp"
#include "platform/safe_file.hpp"

namespace qx {
namespace {

namespace fs = std::filesystem;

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
  PagePrinter(std::string target, print_format format, paper_size paper)
      : target_(std::move(target)), format_(format), paper_(paper) {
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

  bool print_picture(const std::function<void(Graphics&)>& draw) override {
    // The picture takes a sheet of its own, after what the stream has printed so far.
    take_stream_pages();
    recorded_drawing picture;
    drawing_recorder recorder(picture);
    draw(recorder);
    sheets_.emplace_back(std::move(picture));
    return true;
  }

  bool end_printout() override {
    take_stream_pages();
    std::vector<printed_sheet> sheets = std::move(sheets_);
    sheets_.clear();
    if (sheets.empty()) return true;
    return format_ == print_format::pdf ? deliver_pdf(sheets) : deliver_png(sheets);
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

  // The pages the byte stream has filled, ended and moved to the sheets of the printout.
  void take_stream_pages() {
    pages_.end_page();
    for (printed_page& page : pages_.take_pages())
      sheets_.emplace_back(std::move(page));
  }

  bool deliver_pdf(const std::vector<printed_sheet>& sheets) {
    std::string document = render_pdf(sheets, paper_);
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

  bool deliver_png(const std::vector<printed_sheet>& sheets) {
    for (const printed_sheet& sheet : sheets) {
      std::string image = render_png(sheet, paper_);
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
  paper_size paper_;
  bool to_command_ = false;
  bool in_place_ = false;  // a device or a named pipe
  std::string command_;
  bool usable_ = false;
  escp_interpreter pages_;
  std::vector<printed_sheet> sheets_;  // the printout's sheets so far, in order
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

page_sheet page_sheet::of(paper_size paper) {
  const paper_dimensions points = paper_points(paper);
  page_sheet sheet;
  sheet.width_points = points.width;
  sheet.height_points = points.height;
  // Whole pixels that cover the whole sheet (A4 is 2976.4 by 4209.4 of them).
  constexpr double kPointsPerInch = 72;
  sheet.png_width = static_cast<int>(std::ceil(points.width / kPointsPerInch * png_dots_per_inch));
  sheet.png_height =
      static_cast<int>(std::ceil(points.height / kPointsPerInch * png_dots_per_inch));
  return sheet;
}

std::string render_pdf(const std::vector<printed_sheet>& sheets, paper_size paper) {
  std::string why;
  const page_drawing* library = page_drawing_library(why);
  return library != nullptr ? library->render_pdf(sheets, page_sheet::of(paper)) : std::string();
}

std::string render_png(const printed_sheet& printed, paper_size paper) {
  std::string why;
  const page_drawing* library = page_drawing_library(why);
  if (library == nullptr) return {};
  const page_sheet sheet = page_sheet::of(paper);
  const std::vector<std::uint8_t> grey = library->render_grey(printed, sheet);
  if (grey.empty()) return {};
  return encode_grey_png(sheet.png_width, sheet.png_height, grey);
}

std::unique_ptr<Printer> open_page_printer(const std::string& target, print_format format,
                                           paper_size paper) {
  return std::make_unique<PagePrinter>(target, format, paper);
}

}  // namespace qx
