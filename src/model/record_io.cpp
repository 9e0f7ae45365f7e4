#include "model/record_io.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/notation.hpp"
#include "model/text_encoding.hpp"

namespace qx {
namespace {

// The largest double, 1.7976931348623157E+308, is written with eleven digits as
// 1.7976931349E+308, just beyond what a double holds: read back, it is the largest double again,
// and so is any text up to it. In the form 0.d1 d2 ... x 10^309: the exponent and the digits.
constexpr long kLargestRecordExponent = 309;
constexpr std::string_view kLargestRecordDigits = "17976931349";

// The significant digits (no trailing zeros) of a number 0.d1 d2 ... x 10^309 that is at most
// the largest double's written form.
bool within_largest_record(std::string_view significant) {
  const std::size_t length = std::max(significant.size(), kLargestRecordDigits.size());
  for (std::size_t i = 0; i < length; ++i) {
    const char digit = i < significant.size() ? significant[i] : '0';
    const char limit = i < kLargestRecordDigits.size() ? kLargestRecordDigits[i] : '0';
    if (digit != limit) return digit < limit;
  }
  return true;
}

}  // namespace

design_file_error::design_file_error(std::string file, int line, std::string what_is_wrong)
    : std::runtime_error(what_is_wrong),
      file_(std::move(file)),
      line_(line),
      what_is_wrong_(std::move(what_is_wrong)) {}

design_file_error design_file_error::invalid_number(std::string file, int line,
                                                    std::string_view text) {
  std::string what = "invalid numeric format: \"";
  what += echoed_text(text);
  what += '"';
  return design_file_error(std::move(file), line, std::move(what));
}

design_file_error& design_file_error::with_screen_text(std::string text, bool waits) {
  screen_text_ = std::move(text);
  screen_text_waits_ = waits;
  return *this;
}

std::string design_file_error::report() const {
  return file_ + ":" + std::to_string(line_) + ": " + what_is_wrong_;
}

void record_writer::line(std::string_view text) {
  contents_.append(text);
  contents_ += "\r\n";
}

void record_writer::real(double value) {
  line(real_record_text(value));
}
void record_writer::integer(long value) {
  line(std::to_string(value));
}
void record_writer::boolean(bool value) {
  line(value ? "TRUE" : "FALSE");
}
void record_writer::character(char c) {
  line(std::string_view(&c, 1));
}

record_reader::record_reader(std::string file_name, std::string_view contents)
    : file_name_(std::move(file_name)) {
  std::size_t pos = 0;
  while (pos < contents.size()) {
    std::size_t end = contents.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? contents.size() : end + 1;
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(pos, end - pos);
    if (end < contents.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    pos = next;
  }
  last_line_complete_ = contents.empty() || contents.back() == '\n';
}

void record_reader::fail_at(int line, std::string what_is_wrong) const {
  throw design_file_error(file_name_, line, std::move(what_is_wrong));
}

void record_reader::fail_at_last(std::string what_is_wrong) const {
  fail_at(last_line_, std::move(what_is_wrong));
}

void record_reader::require_line() const {
  if (at_end())
    fail_at(line_number(), "the file ends here, before the design is complete (is it cut short?)");
  if (!last_line_complete_ && line_index_ + 1 == lines_.size())
    fail_at(line_number(), "the last line has no line end (the file is cut short)");
}

std::string record_reader::text_line(std::size_t max_length) {
  require_line();
  last_line_ = line_number();
  std::string text = lines_[line_index_++];
  if (text.size() > max_length) text.resize(max_length);
  return text;
}

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::string_view record_reader::next_number_token(const std::string*& whole_line, bool& alone) {
  for (;;) {
    require_line();
    last_line_ = line_number();
    const std::string& line = lines_[line_index_];
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start]))
      ++start;
    if (start == line.size()) {
      ++line_index_;  // a line end is skipped like a blank
      continue;
    }
    std::size_t end = start;
    while (end < line.size() && !is_blank(line[end]))
      ++end;
    std::size_t rest = end;
    while (rest < line.size() && is_blank(line[rest]))
      ++rest;
    alone = rest == line.size();
    whole_line = &line;
    return std::string_view(line).substr(start, end - start);
  }
}

// A number line holds its number and nothing else: a second token, or a number with a blank or
// a tab in the middle of it, refuses the line. Read as its first part, " 4.7000 00000E-05" would
// silently be 4.7.
void record_reader::refuse_more_than_a_number(const std::string& line) const {
  throw design_file_error(
      file_name_, line_number(),
      "a number line holds one number and nothing else: \"" + echoed_text(line) + "\"");
}

double record_reader::real() {
  const std::string* line = nullptr;
  bool alone = false;
  const std::string_view token = next_number_token(line, alone);
  double value = 0;
  if (!parse_file_real(token, value))
    throw design_file_error::invalid_number(file_name_, line_number(), *line);
  if (!alone) refuse_more_than_a_number(*line);
  ++line_index_;
  return value;
}

long record_reader::integer() {
  const std::string* line = nullptr;
  bool alone = false;
  const std::string_view token = next_number_token(line, alone);
  long value = 0;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last)
    throw design_file_error::invalid_number(file_name_, line_number(), *line);
  if (!alone) refuse_more_than_a_number(*line);
  ++line_index_;
  return value;
}

bool record_reader::boolean() {
  const std::string line = text_line(80);
  if (line == "TRUE") return true;
  if (line == "FALSE") return false;
  // Anything else read as FALSE would turn a damaged flag into a silent change of the design.
  fail_at_last("a flag line is TRUE or FALSE, not \"" + echoed_text(line) + "\"");
}

char record_reader::character() {
  std::string line = text_line(1);
  return line.empty() ? ' ' : line[0];
}

bool record_reader::next_line_empty() const {
  require_line();
  return lines_[line_index_].empty();
}

void record_reader::end_of_section() {
  std::string line = text_line(1);
  if (!line.empty()) fail_at_last("an empty line should end the section here");
}

void record_reader::skip_line() {
  require_line();
  last_line_ = line_number();
  ++line_index_;
}

bool parse_file_real(std::string_view text, double& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponent_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9')
      ++j, ++exponent_digits;
    if (exponent_digits == 0) return false;
    i = j;
  }
  if (i != text.size()) return false;
  std::string plain(text.substr(start));
  if (plain.front() == '.') plain.insert(0, 1, '0');
  double magnitude = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
  if (end != plain.data() + plain.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is not a number this system can use, but for the
    // largest double as the file's 11 digits round it. Which it is follows from the digits and
    // the decimal exponent of the first significant digit.
    const std::size_t e = plain.find_first_of("eE");
    const std::string_view mantissa = std::string_view(plain).substr(0, std::min(e, plain.size()));
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    std::string digits(whole);
    if (point != std::string_view::npos) digits += mantissa.substr(point + 1);
    const std::size_t first_significant = digits.find_first_not_of('0');
    if (first_significant == std::string::npos) {
      magnitude = 0;  // a zero whose exponent is out of range is still zero
    } else {
      // value = 0.d1 d2 d3 ... x 10^exponent, d1 the first significant digit; the exponent is
      // held far from the limits of a long, however many digits it was written with.
      constexpr long kFar = 1'000'000'000;
      long exponent = static_cast<long>(whole.size()) - static_cast<long>(first_significant);
      if (e != std::string::npos) {
        std::string_view written = std::string_view(plain).substr(e + 1);
        const bool negative_exponent = !written.empty() && written.front() == '-';
        if (!written.empty() && (written.front() == '-' || written.front() == '+'))
          written.remove_prefix(1);
        long value_of_written = 0;
        for (char c : written)
          value_of_written = std::min(kFar, value_of_written * 10 + (c - '0'));
        exponent += negative_exponent ? -value_of_written : value_of_written;
      }
      if (exponent <= 0) {
        magnitude = 0;
      } else {
        std::string significant = digits.substr(first_significant);
        while (!significant.empty() && significant.back() == '0')
          significant.pop_back();
        if (exponent != kLargestRecordExponent || !within_largest_record(significant)) return false;
        magnitude = std::numeric_limits<double>::max();
      }
    }
  } else if (ec != std::errc() || !std::isfinite(magnitude)) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace qx
