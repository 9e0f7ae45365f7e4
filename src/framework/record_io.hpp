#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// A design file line that should hold a number but does not. Carries where it was found so the
// program can report it after giving the terminal back.
class design_file_error : public std::runtime_error {
 public:
  design_file_error(std::string file, int line, std::string text);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& text() const { return text_; }
  // "FILE:LINE: invalid numeric format: TEXT"
  std::string report() const;

 private:
  std::string file_;
  int line_;
  std::string text_;
};

// Longest texts kept when a record is read.
inline constexpr std::size_t name_length = 20;
inline constexpr std::size_t description_length = 80;

// Writes design-file lines, each ended by CR LF, into memory; the file layer puts the bytes on
// disk only when the whole design has been written.
class record_writer {
 public:
  void line(std::string_view text);
  void real(double value);  // the 17-character real form
  void integer(long value);
  void boolean(bool value);  // "TRUE" or "FALSE"
  void character(char c);
  const std::string& contents() const { return contents_; }

 private:
  std::string contents_;
};

// Reads design-file lines. CR LF and LF alone both end a line; a CR before the LF never belongs
// to the text. Reading past the end gives 0 and empty texts.
class record_reader {
 public:
  record_reader(std::string file_name, std::string_view contents);

  // The next line, cut to `max_length` characters.
  std::string text_line(std::size_t max_length);
  // A number token after blanks and line ends; the rest of its line is skipped. A token that is
  // not a number throws design_file_error.
  double real();
  long integer();
  bool boolean();    // the line is "TRUE"
  char character();  // the first character of the line (a blank for an empty line)
  // True when the next line is empty or the file has ended: the end of a list section.
  bool next_line_empty() const;
  void skip_line();
  bool at_end() const { return line_index_ >= lines_.size(); }
  // 1-based number of the line that the next read starts on.
  int line_number() const { return static_cast<int>(line_index_) + 1; }
  const std::string& file_name() const { return file_name_; }

 private:
  std::string file_name_;
  std::vector<std::string> lines_;
  std::size_t line_index_ = 0;
};

// A decimal real number as design files and catalogues write it: sign, digits, point, digits,
// exponent; the whole text must be used.
bool parse_file_real(std::string_view text, double& value);

}  // namespace qx
