#include "report/part_list.hpp"

#include "model/notation.hpp"

namespace qx {
namespace {

// The title stands indented on its line.
constexpr const char* kTitleIndent = "        ";

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string entry_value(const value_record& r) {
  if (r.value_kind == value_record::kind::real) return put_number_text(r.value) + r.unit;
  const bool first = !r.choice_keys.empty() && r.choice == r.choice_keys.front();
  return first ? r.first_name : r.second_name;
}

// A part's lines: its value line, the properties and sources under it, then the empty line.
part_list_entry part_entry(const reported_part& p, bool with_value) {
  part_list_entry lines;
  lines.push_back(p.name + " :: " + (with_value ? put_number_text(p.value) + p.unit : ""));
  if (!p.ratings.empty()) {
    lines.emplace_back("       Properties:");
    for (const rating& r : p.ratings)
      lines.push_back(right_aligned(r.name, 24) + ": " + put_number_text(r.value) + r.unit);
  }
  if (!p.sources.empty()) {
    lines.emplace_back("       Sources:");
    for (const part_source& s : p.sources)
      if (!s.part_number.empty())
        lines.push_back(right_aligned(s.maker, 24) + "    " + s.part_number);
  }
  lines.emplace_back();
  return lines;
}

}  // namespace

part_list part_list_of(const design_report& report) {
  part_list list;
  list.title = kTitleIndent + report.title;
  for (const value_record& r : report.requirements)
    list.inputs.push_back({r.name + " :: " + entry_value(r)});
  for (const reported_value& v : report.circuit_parameters)
    list.circuit_results.push_back({v.name + " :: " + put_number_text(v.value) + v.unit});
  // The regulator follows the component column, and a transformer the regulator: both print
  // without a value.
  const std::size_t without_value =
      identity_of(report.converter).magnetic == magnetic_kind::transformer ? 2 : 1;
  const std::size_t column =
      report.parts.size() >= without_value ? report.parts.size() - without_value : 0;
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    if (i < column) {
      list.components.push_back(part_entry(report.parts[i], true));
    } else {
      list.without_value.push_back(part_entry(report.parts[i], false));
    }
  }
  return list;
}

std::vector<std::string> part_list_lines(const part_list& list) {
  std::vector<std::string> lines = {list.title, "", circuit_parameters_heading};
  auto add = [&](const std::vector<part_list_entry>& entries) {
    for (const part_list_entry& entry : entries)
      lines.insert(lines.end(), entry.begin(), entry.end());
  };
  add(list.inputs);
  lines.emplace_back();
  add(list.circuit_results);
  lines.emplace_back();
  lines.emplace_back();
  lines.emplace_back(component_list_heading);
  add(list.components);
  add(list.without_value);
  return lines;
}

}  // namespace qx
