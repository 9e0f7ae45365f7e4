#pragma once

// How catalogue files are cut into lines and record lines into numbers. The scan and the
// catalogue check share this, so that the check reports exactly the lines a scan passes over as
// malformed.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>

#include "catalogue/catalogue.hpp"

namespace qx::catalogue_detail {

// A line longer than this is read only this far; a record line whose numbers do not end within
// it is malformed.
inline constexpr std::size_t line_length_limit = std::size_t{1} << 16;
inline constexpr char end_of_file_mark = 26;  // Ctrl-Z

// Reads a file in large blocks, or a file's bytes already in memory, and hands out its lines
// without copying them. A line ends at a line feed; carriage returns before the line feed belong
// to the line end, so files written with CR LF and with LF alone read the same. Ctrl-Z ends the
// file. The same bytes give the same lines either way.
class line_reader {
 public:
  // From `start` on, which must be where a line begins (the first, or one just after a line
  // feed); a block of `block_size` bytes is read at a time (more than the longest line).
  explicit line_reader(std::FILE* file, std::uint64_t start = 0,
                       std::size_t block_size = std::size_t{1} << 20);
  // The bytes must outlive the reader.
  explicit line_reader(std::string_view bytes);
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // The next line without its line end, valid until the next call. `cut` tells that the line
  // was longer than line_length_limit and only its start is given.
  bool next_line(std::string_view& line, bool& cut);
  // True when reading the file failed (a directory, an I/O error).
  bool failed() const { return failed_; }
  // Where the line last given begins in the file or the bytes.
  std::uint64_t line_offset() const { return line_offset_; }

 private:
  bool fill();

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  // The bytes read so far: the buffer, or the bytes in memory.
  const char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t data_offset_ = 0;  // where the buffer's first byte is in the file
  std::uint64_t line_offset_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool skip_to_line_end_ = false;
};

inline bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

enum class number_status { ok, missing, not_a_number, out_of_range };

// The powers of ten that are exact doubles.
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads a decimal real of at most 19 digits with an exponent of at most 22 in magnitude, as
// catalogues write them, from `p` on and answers where it stopped, or null for anything else.
// Such a value is an exact double multiplied or divided by an exact power of ten, so one
// rounding gives the correctly rounded value, the same as from_chars, which reads all the rest.
inline const char* read_short_decimal(const char* p, const char* end, double& value) {
  constexpr std::uint64_t exact_mantissa_limit = std::uint64_t{1} << 53;
  const char* start = p;
  std::uint64_t mantissa = 0;
  while (p != end && static_cast<unsigned>(*p - '0') < 10)
    mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  std::ptrdiff_t digits = p - start;
  int exponent = 0;
  if (p != end && *p == '.') {
    const char* fraction = ++p;
    while (p != end && static_cast<unsigned>(*p - '0') < 10)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    exponent = -static_cast<int>(p - fraction);
    digits += p - fraction;
  }
  if (digits == 0 || digits > 19) return nullptr;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* exponent_start = p;
    int written = 0;
    while (p != end && static_cast<unsigned>(*p - '0') < 10 && p - exponent_start < 3)
      written = written * 10 + (*p++ - '0');
    if (p == exponent_start) return nullptr;
    exponent += negative ? -written : written;
  }
  if (mantissa > exact_mantissa_limit || exponent < -22 || exponent > 22) return nullptr;
  double m = static_cast<double>(mantissa);
  value = exponent < 0 ? m / exact_powers_of_ten[-exponent] : m * exact_powers_of_ten[exponent];
  return p;
}

// Reads the next number of a record line from `p` on: blanks and tabs, then a token that must be
// a plain decimal real as a whole (sign, digits, point, digits, exponent). A token that merely
// begins with a number ("4.7u") is not one. On success `p` is just after the token.
inline number_status read_number(const char*& p, const char* end, double& value) {
  while (p != end && is_separator(*p))
    ++p;
  if (p == end) return number_status::missing;
  const char* digits = p;
  bool negative = false;
  if (*digits == '+' || *digits == '-') {
    negative = *digits == '-';
    ++digits;
  }
  const char* stop = read_short_decimal(digits, end, value);
  if (!stop || (stop != end && !is_separator(*stop))) {
    stop = digits;
    while (stop != end && !is_separator(*stop))
      ++stop;
    // from_chars would also take "inf" and "nan", which no catalogue means.
    if (digits == stop || !((*digits >= '0' && *digits <= '9') || *digits == '.'))
      return number_status::not_a_number;
    auto [used, error] = std::from_chars(digits, stop, value);
    if (error == std::errc::result_out_of_range) return number_status::out_of_range;
    if (error != std::errc() || used != stop) return number_status::not_a_number;
  }
  if (negative) value = -value;
  p = stop;
  return number_status::ok;
}

// A record text split at its first backslash: the maker before it, the part number after it;
// both empty without one.
catalogue_source split_record_text(std::string_view text);

// The scan's answer when nothing fits: the first limit of each criterion.
catalogue_scan limits_of(std::span<const catalogue_criterion> criteria, bool readable);

// The criteria a scan applies: the first ten.
std::span<const catalogue_criterion> at_most_ten(std::span<const catalogue_criterion> criteria);

// A record line that is cut short because it was too long has no trustworthy last number when
// that number reaches the cut.
inline bool ends_inside(bool cut, const char* p, const char* end) {
  return cut && p == end;
}

// The record text: what follows the last number, at most record_text_length characters, without
// its leading blanks and tabs.
std::string_view record_text(const char* after_numbers, const char* line_end);

}  // namespace qx::catalogue_detail
