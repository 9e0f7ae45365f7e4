#include "platform/page_printer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
  std::string why;
  const page_drawing* library = page_drawing_library(why);
  return library != nullptr ? library->render_pdf(pages) : std::string();
}

std::string render_png(const printed_page& page) {
  std::string why;
  const page_drawing* library = page_drawing_library(why);
  if (library == nullptr) return {};
  const std::vector<std::uint8_t> grey = library->render_grey(page);
  if (grey.empty()) return {};
  return encode_grey_png(page_sheet::png_width, page_sheet::png_height, grey);
}

std::unique_ptr<Printer> open_page_printer(const std::string& target, print_format format) {
  return std::make_unique<PagePrinter>(target, format);
}

}  // namespace qx
