#include "cli/bom.hpp"

#include "model/design_records.hpp"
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

// Where the part comes from and what the buyer does with it.
enum class supply {
  catalogue,          // a catalogue record with its maker and part number
  general_catalogue,  // a record of the general capacitors: its capacitance only
  stand_in,           // no record fitted: the limits stand in
  typed,              // the engineer typed the value
  designed,           // the transformer the design worked out
  // A resistor record gives its resistance and tolerance, never its power: one that dissipates
  // (the snubber's) is bought to the power the review asks of it.
  unrated_resistor,
};

std::string supply_words(supply s) {
  return std::string(
      enum_name(s, std::array<std::string_view, 6>{
                       "catalogue part", "general catalogue part: buy it to the ratings listed",
                       "stand-in: no catalogue part fits; buy one to the ratings listed",
                       "typed by the engineer: buy one to the ratings listed",
                       "designed here: wind it as listed",
                       "catalogue resistance and tolerance; the catalogue gives no power rating: "
                       "buy one rated for the power listed"}));
}

// What the design review says a part must meet, or nothing.
const review::part_specification* specification_of(const design_report& report,
                                                   const std::string& name) {
  for (const review::part_specification& s : report.review.specifications)
    if (s.part == name) return &s;
  return nullptr;
}

supply supply_of(const design_report& report, const reported_part& p) {
  if (p.name == "T1" && report.built.transformer.origin == review::transformer_origin::custom)
    return supply::designed;
  if (p.origin == part_origin::catalogue && p.unit == "Ohm" &&
      specification_of(report, p.name) != nullptr)
    return supply::unrated_resistor;
  switch (p.origin) {
    case part_origin::stand_in:
      return supply::stand_in;
    case part_origin::typed:
      return supply::typed;
    case part_origin::catalogue:
      break;
  }
  // The general catalogue's capacitors come without makers: only their capacitance is read.
  return p.unit == "F" && p.sources.empty() ? supply::general_catalogue : supply::catalogue;
}

// A design file keeps a source without a maker (the snubber's 1N4148, which any maker makes) as
// "none", the line an empty text cannot be: the bill of materials of a recalled design names no
// maker for it either, as that of the design before it was saved.
std::string maker_of(const part_source& source) {
  return source.maker == empty_source_text ? std::string() : source.maker;
}

std::string ratings_text(const reported_part& p) {
  std::string ratings;
  for (const rating& r : p.ratings) {
    if (!ratings.empty()) ratings += "; ";
    ratings += r.name + " " + value_text(r.value, r.unit);
  }
  return ratings;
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

std::string bom_csv(const design_report& report, const catalogue_files* files) {
  std::string out(bom_header);
  out += "\r\n";
  for (const reported_part& p : report.parts) {
    const supply s = supply_of(report, p);
    const review::part_specification* spec = specification_of(report, p.name);
    std::vector<part_source> sources = p.sources;
    if (s == supply::general_catalogue && files != nullptr) {
      findings unused;
      sources = general_capacitor_sources(*files, unused, p.value);
    }
    // A catalogue record's ratings are its specification; a part no record fully specifies is
    // bought or wound to what the review asks of it (a stand-in's "ratings" are only the limits
    // it was looked up with, and read as more than they are).
    std::string specification;
    if (s == supply::catalogue || s == supply::designed || s == supply::unrated_resistor)
      specification = ratings_text(p);
    if (spec != nullptr) {
      if (!specification.empty()) specification += "; ";
      specification += spec->text;
    }
    bank first;
    std::string maker;
    std::string second_sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      bank b = bank_of(sources[i].part_number);
      if (i == 0) {
        first = b;
        maker = maker_of(sources[i]);
        continue;
      }
      if (!second_sources.empty()) second_sources += "; ";
      second_sources += trimmed(maker_of(sources[i]) + " " + b.part_number);
    }
    std::string description = p.description;
    if (first.parts > 1) description += " (" + std::to_string(first.parts) + " in parallel)";
    const std::string fields[] = {p.designator,
                                  std::to_string(first.parts),
                                  value_text(p.value, p.unit),
                                  description,
                                  specification,
                                  maker,
                                  first.part_number,
                                  second_sources,
                                  supply_words(s)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) out += ',';
      out += csv_field(fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace qx::cli
