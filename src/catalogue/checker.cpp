#include <array>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "catalogue/catalogue.hpp"
#include "catalogue/record_line.hpp"
#include "model/text_encoding.hpp"

namespace qx {

using catalogue_detail::is_separator;
using catalogue_detail::line_length_limit;
using catalogue_detail::line_reader;
using catalogue_detail::number_status;
using catalogue_detail::read_number;

namespace {

struct catalogue_layout {
  std::string_view file_name;
  std::size_t field_count;
};

constexpr std::array catalogue_layouts{
    catalogue_layout{capacitor_catalogue, 4},
    catalogue_layout{esr_capacitor_catalogue, 4},
    catalogue_layout{general_capacitor_catalogue, 1},
    catalogue_layout{inductor_catalogue, 2},
    catalogue_layout{discontinuous_inductor_catalogue, 2},
    catalogue_layout{transformer_catalogue, 5},
    catalogue_layout{resistor_catalogue, 2},
    catalogue_layout{compensation_resistor_catalogue, 2},
    catalogue_layout{fast_diode_catalogue, 2},
    catalogue_layout{schottky_diode_catalogue, 2},
};

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool starts_a_number(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// A token or text of a line in quotes: its first 40 characters, bytes that are not UTF-8 as
// U+FFFD.
std::string quoted(std::string_view token) {
  constexpr std::size_t shown = 40;
  return "\"" + echoed_text(token, shown) + "\"";
}

// Why a scan would pass over this line, or an empty text when it reads the line as intended.
std::string line_fault(std::string_view line, bool cut, std::size_t field_count) {
  if (line.empty()) return "empty line";
  if (line.front() == '#') return {};
  if (starts_a_number(line.front()))
    return std::string("record line starts with '") + line.front() +
           "', which is dropped before the first number is read; start it with a blank or a tab";
  const char* p = line.data() + 1;
  const char* end = line.data() + line.size();
  auto too_long = [] {
    return "line longer than " + std::to_string(line_length_limit) + " characters";
  };
  for (std::size_t i = 0; i < field_count; ++i) {
    while (p != end && is_separator(*p))
      ++p;
    const char* token_end = p;
    while (token_end != end && !is_separator(*token_end))
      ++token_end;
    std::string_view token(p, static_cast<std::size_t>(token_end - p));
    double value;
    std::string field = "field " + std::to_string(i + 1) + " ";
    switch (read_number(p, end, value)) {
      case number_status::ok:
        break;
      case number_status::missing:
        if (cut) return too_long();
        return "only " + std::to_string(i) + " of " + std::to_string(field_count) +
               " numbers on the line";
      case number_status::not_a_number:
        if (cut && token_end == end) return too_long();
        return field + "is not a number: " + quoted(token);
      case number_status::out_of_range:
        if (cut && token_end == end) return too_long();
        return field + "is out of range: " + quoted(token);
    }
  }
  if (cut && p == end) return too_long();
  // The maker and part number go into the reports, which are UTF-8.
  const std::string_view text = catalogue_detail::record_text(p, end);
  if (!is_utf8(text))
    return "the text is not UTF-8 (the reports show the bytes that are not as U+FFFD): " +
           quoted(text);
  return {};
}

}  // namespace

int check_catalogues(std::ostream& out) {
  bool reported = false;
  for (const auto& layout : catalogue_layouts) {
    std::string name(layout.file_name);
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(name.c_str(), "rb"));
    if (!file) {
      out << name << ": could not open file\n";
      reported = true;
      continue;
    }
    line_reader reader(file.get());
    std::string_view line;
    bool cut = false;
    long line_number = 0;
    while (reader.next_line(line, cut)) {
      ++line_number;
      std::string fault = line_fault(line, cut, layout.field_count);
      if (fault.empty()) continue;
      out << name << ':' << line_number << ": " << fault << '\n';
      reported = true;
    }
    if (reader.failed()) {
      out << name << ": could not read the file to its end\n";
      reported = true;
    }
  }
  return reported ? 1 : 0;
}

}  // namespace qx
