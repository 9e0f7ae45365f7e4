#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// A design file that cannot be taken as it stands: where (file and 1-based line) and what is
// wrong. The program reports it only after giving the terminal back.
class design_file_error : public std::runtime_error {
 public:
  design_file_error(std::string file, int line, std::string what_is_wrong);
  // A number line whose token is not a number.
  static design_file_error invalid_number(std::string file, int line, std::string_view text);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& what_is_wrong() const { return what_is_wrong_; }
  // "FILE:LINE: what is wrong"
  std::string report() const;
  // The text the screen shows before the program ends, where the dialogue has always shown one
  // for this fault; `waits` when it is a message that waits for a key.
  design_file_error& with_screen_text(std::string text, bool waits);
  const std::string& screen_text() const { return screen_text_; }
  bool screen_text_waits() const { return screen_text_waits_; }

 private:
  std::string screen_text_;
  bool screen_text_waits_ = false;
  std::string file_;
  int line_;
  std::string what_is_wrong_;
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
// to the text. A design file is read whole or not at all: reading past its end, or into a last
// line that has no line end (a file cut short), throws design_file_error.
class record_reader {
 public:
  record_reader(std::string file_name, std::string_view contents);

  // The next line, cut to `max_length` characters.
  std::string text_line(std::size_t max_length);
  // A number token after blanks and line ends, alone on its line (blanks may follow it). A token
  // that is not a number, or anything else on its line, throws design_file_error.
  double real();
  long integer();
  // The line is "TRUE" or "FALSE"; any other throws design_file_error.
  bool boolean();
  char character();  // the first character of the line (a blank for an empty line)
  // True when the next line is empty: the end of a list section. At the end of the file it
  // throws, since every list section ends with its empty line.
  bool next_line_empty() const;
  // Reads the empty line that ends a list or record section.
  void end_of_section();
  void skip_line();
  bool at_end() const { return line_index_ >= lines_.size(); }
  // Throws the error `what_is_wrong` at the line the last read started on.
  [[noreturn]] void fail_at_last(std::string what_is_wrong) const;
  [[noreturn]] void fail_at(int line, std::string what_is_wrong) const;
  // 1-based number of the line the last read started on.
  int last_line_number() const { return last_line_; }
  // 1-based number of the line that the next read starts on.
  int line_number() const { return static_cast<int>(line_index_) + 1; }
  const std::string& file_name() const { return file_name_; }

 private:
  std::string file_name_;
  // Throws when no further line can be read.
  void require_line() const;
  // The number token of the next number line (its line is `whole_line`, `alone` when only
  // blanks follow the token); the line is not yet taken.
  std::string_view next_number_token(const std::string*& whole_line, bool& alone);
  [[noreturn]] void refuse_more_than_a_number(const std::string& line) const;
  std::vector<std::string> lines_;
  bool last_line_complete_ = true;
  std::size_t line_index_ = 0;
  int last_line_ = 0;
};

// A decimal real number as design files and catalogues write it: sign, digits, point, digits,
// exponent; the whole text must be used. A number too small for a double is zero; one too large
// is refused, but for the largest double as the 17-character form writes it (1.7976931349E+308),
// which reads back as the largest double.
bool parse_file_real(std::string_view text, double& value);

}  // namespace qx
