#pragma once

// How catalogue files are cut into lines and record lines into numbers. The scan and the
// catalogue check share this, so that the check reports exactly the lines a scan passes over.

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace qx::catalogue_detail {

// A line longer than this is read only this far; a record line whose numbers do not end within
// it is malformed.
inline constexpr std::size_t line_length_limit = std::size_t{1} << 16;
inline constexpr char end_of_file_mark = 26;  // Ctrl-Z

// Reads a file in large blocks and hands out its lines without copying them. A line ends at a
// line feed; carriage returns before the line feed belong to the line end, so files written with
// CR LF and with LF alone read the same. Ctrl-Z ends the file.
class line_reader {
 public:
  explicit line_reader(std::FILE* file);
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // The next line without its line end, valid until the next call. `cut` tells that the line
  // was longer than line_length_limit and only its start is given.
  bool next_line(std::string_view& line, bool& cut);
  // True when reading the file failed (a directory, an I/O error).
  bool failed() const { return failed_; }

 private:
  bool fill();

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool skip_to_line_end_ = false;
};

inline bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

enum class number_status { ok, missing, not_a_number, out_of_range };

// Reads the next number of a record line from `p` on: blanks and tabs, then a token that must be
// a plain decimal real as a whole (sign, digits, point, digits, exponent). A token that merely
// begins with a number ("4.7u") is not one. On success `p` is just after the token.
inline number_status read_number(const char*& p, const char* end, double& value) {
  while (p != end && is_separator(*p))
    ++p;
  if (p == end) return number_status::missing;
  const char* token = p;
  const char* token_end = p;
  while (token_end != end && !is_separator(*token_end))
    ++token_end;
  const char* digits = token;
  bool negative = false;
  if (*digits == '+' || *digits == '-') {
    negative = *digits == '-';
    ++digits;
  }
  // from_chars would also take "inf" and "nan", which no catalogue means.
  if (digits == token_end || !((*digits >= '0' && *digits <= '9') || *digits == '.'))
    return number_status::not_a_number;
  auto [stop, error] = std::from_chars(digits, token_end, value);
  if (error == std::errc::result_out_of_range) return number_status::out_of_range;
  if (error != std::errc() || stop != token_end) return number_status::not_a_number;
  if (negative) value = -value;
  p = token_end;
  return number_status::ok;
}

// The record text: what follows the last number, at most record_text_length characters, without
// its leading blanks and tabs.
std::string_view record_text(const char* after_numbers, const char* line_end);

}  // namespace qx::catalogue_detail
