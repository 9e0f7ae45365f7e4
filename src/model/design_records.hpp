#pragma once

// The records of a design file's lists: one entry of a column (its name, its value with the
// unit and check, its relation mark and help line) and a component (an entry with the ratings
// and sources of its part). The screen columns are made from the same records, so that what is
// saved and what is shown can't differ.

#include <string>
#include <string_view>
#include <vector>

#include "model/appfunction.hpp"
#include "model/part.hpp"
#include "model/record_io.hpp"

namespace qx {

struct value_record {
  enum class kind { real, choice };
  std::string name;  // at most 20 characters
  kind value_kind = kind::real;
  // A real: its value in SI units, its unit and its check.
  double value = 0;
  std::string unit;
  appfunction check = appfunction::af_pos;
  // A choice of two: the letter chosen, the two letters and the two names.
  char choice = ' ';
  std::string choice_keys;
  std::string first_name;
  std::string second_name;
  char relation = '=';
  std::string description;  // at most 80 characters

  // Where a record read from a file was: its name line, its value line and its relation line.
  int name_line = 0;
  int value_line = 0;
  int relation_line = 0;
};

struct component_record {
  value_record entry;
  std::vector<rating> properties;
  std::vector<int> property_lines;  // the value line of each property, when read
  std::vector<part_source> sources;
};

value_record real_record(std::string_view name, double value, std::string_view unit,
                         appfunction check, char relation, std::string_view description);
value_record choice_record(std::string_view name, char choice, std::string_view keys,
                           std::string_view first_name, std::string_view second_name,
                           std::string_view description);
// The component record of a part shown under `entry`'s name, unit and check.
component_record part_record(value_record entry, const part& chosen);

void write_value_record(record_writer& out, const value_record& record);
// An empty maker or part number would end its section of a design file: it is written as this
// text, and read back as it.
inline constexpr std::string_view empty_source_text = "none";
void write_component_record(record_writer& out, const component_record& record);
// A list section: the records, then the empty line.
void write_value_list(record_writer& out, const std::vector<value_record>& records);
void write_component_list(record_writer& out, const std::vector<component_record>& records);

// Reading throws design_file_error for anything that is not a well-formed record: a value kind
// other than "Real" and "Boolean", a number that is not one, an unknown check name, a section
// that does not end.
value_record read_value_record(record_reader& in);
component_record read_component_record(record_reader& in);
std::vector<value_record> read_value_list(record_reader& in);
std::vector<component_record> read_component_list(record_reader& in);

}  // namespace qx
