#include "model/design_records.hpp"

#include <algorithm>

namespace qx {
namespace {

std::string cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(text.size(), length)));
}

// The rest of a record after its name line.
void read_record_body(record_reader& in, value_record& record) {
  std::string tag = in.text_line(name_length);
  if (tag == "Real") {
    record.value_kind = value_record::kind::real;
    record.value = in.real();
    record.value_line = in.last_line_number();
    record.unit = in.text_line(name_length);
    std::string check = in.text_line(255);
    auto known = check_from_name(check);
    if (!known) {
      design_file_error error(in.file_name(), in.last_line_number(),
                              "unknown check name \"" + check + "\"");
      throw error.with_screen_text("Illegal appfunction name:" + check, true);
    }
    record.check = *known;
  } else if (tag == "Boolean") {
    record.value_kind = value_record::kind::choice;
    record.choice = in.character();
    record.value_line = in.last_line_number();
    record.choice_keys = in.text_line(2);
    record.first_name = in.text_line(name_length);
    record.second_name = in.text_line(name_length);
  } else {
    in.fail_at_last("\"" + tag + "\" is no kind of value (Real or Boolean)");
  }
  record.relation = in.character();
  record.relation_line = in.last_line_number();
  record.description = in.text_line(description_length);
}

}  // namespace

value_record real_record(std::string_view name, double value, std::string_view unit,
                         appfunction check, char relation, std::string_view description) {
  value_record r;
  r.name = cut(name, name_length);
  r.value = value;
  r.unit = cut(unit, name_length);
  r.check = check;
  r.relation = relation;
  r.description = cut(description, description_length);
  return r;
}

value_record choice_record(std::string_view name, char choice, std::string_view keys,
                           std::string_view first_name, std::string_view second_name,
                           std::string_view description) {
  value_record r;
  r.name = cut(name, name_length);
  r.value_kind = value_record::kind::choice;
  r.choice = choice;
  r.choice_keys = cut(keys, 2);
  r.first_name = cut(first_name, name_length);
  r.second_name = cut(second_name, name_length);
  r.description = cut(description, description_length);
  return r;
}

component_record part_record(value_record entry, const part& chosen) {
  component_record r;
  entry.value = chosen.value;
  r.entry = std::move(entry);
  r.properties = chosen.ratings;
  r.sources = chosen.sources;
  return r;
}

void write_value_record(record_writer& out, const value_record& record) {
  out.line(record.name);
  if (record.value_kind == value_record::kind::real) {
    out.line("Real");
    out.real(record.value);
    out.line(record.unit);
    out.line(check_name(record.check));
  } else {
    out.line("Boolean");
    out.character(record.choice);
    out.line(record.choice_keys);
    out.line(record.first_name);
    out.line(record.second_name);
  }
  out.character(record.relation);
  out.line(record.description);
}

void write_component_record(record_writer& out, const component_record& record) {
  write_value_record(out, record.entry);
  for (const auto& property : record.properties) {
    out.line(property.name);
    out.real(property.value);
    out.line(property.unit);
  }
  out.line("");
  for (const auto& source : record.sources) {
    out.line(source.maker.empty() ? empty_source_text : source.maker);
    out.line(source.part_number.empty() ? empty_source_text : source.part_number);
  }
  out.line("");
}

void write_value_list(record_writer& out, const std::vector<value_record>& records) {
  for (const auto& record : records)
    write_value_record(out, record);
  out.line("");
}

void write_component_list(record_writer& out, const std::vector<component_record>& records) {
  for (const auto& record : records)
    write_component_record(out, record);
  out.line("");
}

value_record read_value_record(record_reader& in) {
  value_record record;
  record.name = in.text_line(name_length);
  record.name_line = in.last_line_number();
  read_record_body(in, record);
  return record;
}

component_record read_component_record(record_reader& in) {
  component_record record;
  record.entry = read_value_record(in);
  while (!in.next_line_empty()) {
    rating property;
    property.name = in.text_line(name_length);
    property.value = in.real();
    record.property_lines.push_back(in.last_line_number());
    property.unit = in.text_line(name_length);
    record.properties.push_back(std::move(property));
  }
  in.end_of_section();
  while (!in.next_line_empty()) {
    part_source source;
    source.maker = in.text_line(name_length);
    source.part_number = in.text_line(name_length);
    record.sources.push_back(std::move(source));
  }
  in.end_of_section();
  return record;
}

std::vector<value_record> read_value_list(record_reader& in) {
  std::vector<value_record> records;
  while (!in.next_line_empty())
    records.push_back(read_value_record(in));
  in.end_of_section();
  return records;
}

std::vector<component_record> read_component_list(record_reader& in) {
  std::vector<component_record> records;
  while (!in.next_line_empty())
    records.push_back(read_component_record(in));
  in.end_of_section();
  return records;
}

}  // namespace qx
