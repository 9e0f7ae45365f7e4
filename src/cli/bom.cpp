#include "cli/bom.hpp"

#include "model/enum_names.hpp"
#include "model/notation.hpp"

namespace qx::cli {
namespace {

std::string trimmed(std::string text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A value as the screens write it, with its unit: "470.00 uF", "2.00 KOhm", "5.50 V".
std::string value_text(double value, std::string_view unit) {
  return trimmed(put_number_text(value) + std::string(unit));
}

// A catalogue record of n equal parts in parallel names the part "2x PART" or "3x PART".
struct bank {
  int parts = 1;
  std::string part_number;
};
bank bank_of(const std::string& part_number) {
  if (part_number.size() > 3 && (part_number[0] == '2' || part_number[0] == '3') &&
      part_number.compare(1, 2, "x ") == 0)
    return {part_number[0] - '0', part_number.substr(3)};
  return {1, part_number};
}

std::string supply_of(part_origin origin) {
  return std::string(enum_name(
      origin, std::array<std::string_view, 3>{
                  "catalogue part", "stand-in: no catalogue part, to be specified to the limits",
                  "typed by the engineer: to be specified"}));
}

}  // namespace

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string bom_csv(const design_report& report) {
  std::string out(bom_header);
  out += "\r\n";
  for (const reported_part& p : report.parts) {
    std::string ratings;
    for (const rating& r : p.ratings) {
      if (!ratings.empty()) ratings += "; ";
      ratings += r.name + " " + value_text(r.value, r.unit);
    }
    bank first;
    std::string maker;
    std::string second_sources;
    for (std::size_t i = 0; i < p.sources.size(); ++i) {
      bank b = bank_of(p.sources[i].part_number);
      if (i == 0) {
        first = b;
        maker = p.sources[i].maker;
        continue;
      }
      if (!second_sources.empty()) second_sources += "; ";
      second_sources += trimmed(p.sources[i].maker + " " + b.part_number);
    }
    std::string description = p.description;
    if (first.parts > 1) description += " (" + std::to_string(first.parts) + " in parallel)";
    const std::string fields[] = {p.name,
                                  std::to_string(first.parts),
                                  value_text(p.value, p.unit),
                                  description,
                                  ratings,
                                  maker,
                                  first.part_number,
                                  second_sources,
                                  supply_of(p.origin)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) out += ',';
      out += csv_field(fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace qx::cli
