#include "support/report_check.hpp"

#include <regex>

#include "model/notation.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The screen's form of a report value: the engineering text and the unit for a number, the
// words for a choice.
std::string screen_form(const nlohmann::json& entry) {
  const nlohmann::json& value = entry.at("value");
  if (value.is_string()) return value.get<std::string>();
  return trimmed(put_number_text(value.get<double>()) + entry.value("unit", std::string()));
}

char relation_sign(const nlohmann::json& entry) {
  std::string relation = entry.value("relation", std::string("nominal"));
  if (relation == "at least") return '>';
  if (relation == "at most") return '<';
  return '=';
}

const nlohmann::json* find_named(const nlohmann::json& list, const std::string& name) {
  if (!list.is_array()) return nullptr;
  for (const auto& entry : list)
    if (entry.value("name", std::string()) == name) return &entry;
  return nullptr;
}

struct screen_column_layout {
  const char* title;
  int first_x, last_x;
  std::vector<const char*> report_lists;  // where the report keeps what the column shows
};

}  // namespace

std::string last_list_screen(const std::vector<std::string>& screens) {
  for (auto it = screens.rbegin(); it != screens.rend(); ++it)
    if (screen_row(*it, 3).find("Limit Values") != std::string::npos) return *it;
  return {};
}

report_screen_comparison compare_report_with_screen(const std::string& screen,
                                                    const nlohmann::json& report) {
  report_screen_comparison result;
  if (screen.empty()) return result;
  result.screen_found = true;
  // An entry as the lists draw it: the name right-aligned in eight columns, the relation, the
  // value. Boxes drawn over the lists cut entries; a cut entry does not have this form.
  static const std::regex entry_form(R"(^\s*(\S+) ([=<>]) +(\S+(?: \S+)?)$)");
  const screen_column_layout columns[] = {
      {"Input Parameters", 2, 27, {"requirements"}},
      {"Limit Values", 28, 53, {"limits", "circuit_parameters"}},
      {"Component Values", 54, 79, {"parts"}},
  };
  for (const auto& column : columns) {
    for (const std::string& text : screen_column(screen, 5, 200, column.first_x, column.last_x)) {
      // A box over the lists (the stability or thermal result, an editor) hides part of the
      // row; what is left of it is not compared.
      if (text.find("\xe2\x95") != std::string::npos || text.find("\xe2\x94") != std::string::npos)
        continue;
      std::smatch m;
      if (!std::regex_match(text, m, entry_form)) continue;
      const std::string name = m[1];
      const nlohmann::json* entry = nullptr;
      for (const char* list : column.report_lists)
        if (report.contains(list) && (entry = find_named(report.at(list), name)) != nullptr) break;
      if (entry == nullptr) {
        result.mismatches.push_back(std::string(column.title) + ": " + name +
                                    " is on the screen, not in the report");
        continue;
      }
      ++result.compared;
      std::string expected = name + " " + relation_sign(*entry) + " " + screen_form(*entry);
      std::string shown = name + " " + std::string(m[2]) + " " + std::string(m[3]);
      // A part's relation is always "=" on the screen; its report entry has none.
      if (column.report_lists.front() == std::string("parts"))
        expected = name + " = " + screen_form(*entry);
      if (expected != shown)
        result.mismatches.push_back(std::string(column.title) + ": screen \"" + shown +
                                    "\", report \"" + expected + "\"");
    }
  }
  return result;
}

}  // namespace qx::test
