#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.hpp"

namespace qx {

// The printer: a byte stream opened once at start-up. Bytes go out unchanged (raw), so the
// Epson control sequences of the printouts reach the printer as they are.
class Printer {
 public:
  virtual ~Printer() = default;
  // Writes every byte or reports failure (an unwritable file, a full disk, a closed pipe).
  virtual bool write(std::string_view bytes) = 0;
  // A printout begins (before its readiness test) and ends. A printer that renders pages starts
  // each printout on a sheet of its own and hands the pages on when it ends; false when they
  // could not be.
  virtual void begin_printout() {}
  virtual bool end_printout() { return true; }
  // A printer that renders pages draws a picture of the graphics screen (as `draw` draws it) on
  // a sheet of its own, upright, and says true; a printer of the byte stream says false, and the
  // picture is sent to it as a bit image.
  virtual bool print_picture(const std::function<void(Graphics&)>& /*draw*/) { return false; }
  // Once, when the run ends: hands on what is still open and names the files printouts were
  // appended to during the run (none for a command).
  virtual std::vector<std::string> finish() { return {}; }
};

// How printouts are written: the byte stream, or rendered as pages.
enum class print_format { escp, pdf, png };

// The format a target gets without --print-format: pages for a file named *.pdf or *.png, the
// byte stream for every other target.
print_format format_for_target(const std::string& target);

// The sheet printouts rendered as pages are printed on.
enum class paper_size;

// A printer target from the command line: "|command" pipes the printouts to the command run by
// the shell; anything else is a file or device they are appended to. A target that cannot be
// opened gives a printer whose writes fail, so the readiness test reports it when it is used.
// Pages are rendered on `paper`.
std::unique_ptr<Printer> open_printer(const std::string& target, print_format format,
                                      paper_size paper);
std::unique_ptr<Printer> open_printer(const std::string& target, print_format format);
inline std::unique_ptr<Printer> open_printer(const std::string& target) {
  return open_printer(target, format_for_target(target));
}

// Collects the bytes in memory (tests).
class MemoryPrinter : public Printer {
 public:
  bool write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  // From this many more bytes on, writes fail (a full device in the middle of a printout).
  void fail_after(std::size_t byte_count) { fail_after_ = byte_count; }

 private:
  std::string bytes_;
  std::size_t fail_after_ = static_cast<std::size_t>(-1);
};

}  // namespace qx
