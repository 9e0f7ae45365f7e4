#include "platform/printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "platform/page_printer.hpp"
#include "platform/safe_file.hpp"

namespace qx {
namespace {

class FilePrinter : public Printer {
 public:
  // A named pipe that nobody reads would keep the open waiting for ever, before the first
  // screen: it is opened without waiting (and then fails, so the printer is not ready), and the
  // writes wait as usual.
  explicit FilePrinter(const std::string& path)
      : path_(path),
        fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666)) {
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ~FilePrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool write(std::string_view bytes) override {
    if (fd_ < 0 || !write_all(fd_, bytes)) {
      printout_failed_ = true;
      return false;
    }
    if (!bytes.empty()) printout_written_ = true;
    return true;
  }
  void begin_printout() override {
    printout_failed_ = false;
    printout_written_ = false;
  }
  bool end_printout() override {
    // A printout that stopped on a failed write has said so already: it is not said, at the end
    // of the run, to have been appended. One cut short by the end of the run was.
    if (printout_written_ && !printout_failed_) appended_ = true;
    return true;
  }
  std::vector<std::string> finish() override {
    end_printout();
    if (!appended_) return {};
    return {path_};
  }

 private:
  std::string path_;
  int fd_;
  bool printout_written_ = false;
  bool printout_failed_ = false;
  bool appended_ = false;  // a printout went to the file without a failed write
};

class PipePrinter : public Printer {
 public:
  explicit PipePrinter(const std::string& command) : pipe_(::popen(command.c_str(), "w")) {}
  ~PipePrinter() override {
    if (pipe_ != nullptr) ::pclose(pipe_);
  }
  bool write(std::string_view bytes) override {
    return pipe_ != nullptr && write_all(::fileno(pipe_), bytes);
  }

 private:
  std::FILE* pipe_;
};

}  // namespace

print_format format_for_target(const std::string& target) {
  if (!target.empty() && target[0] == '|') return print_format::escp;
  auto ends_with = [&](std::string_view extension) {
    if (target.size() < extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
      char c = target[target.size() - extension.size() + i];
      if (std::tolower(static_cast<unsigned char>(c)) != extension[i]) return false;
    }
    return true;
  };
  if (ends_with(".pdf")) return print_format::pdf;
  if (ends_with(".png")) return print_format::png;
  return print_format::escp;
}

std::unique_ptr<Printer> open_printer(const std::string& target, print_format format) {
  return open_printer(target, format, locale_paper());
}

std::unique_ptr<Printer> open_printer(const std::string& target, print_format format,
                                      paper_size paper) {
  if (format != print_format::escp) return open_page_printer(target, format, paper);
  if (!target.empty() && target[0] == '|') return std::make_unique<PipePrinter>(target.substr(1));
  return std::make_unique<FilePrinter>(target);
}

bool MemoryPrinter::write(std::string_view bytes) {
  if (bytes.size() > fail_after_) {
    bytes_.append(bytes.substr(0, fail_after_));
    fail_after_ = 0;
    return false;
  }
  if (fail_after_ != static_cast<std::size_t>(-1)) fail_after_ -= bytes.size();
  bytes_.append(bytes);
  return true;
}

}  // namespace qx
