#include "model/design_common.hpp"

#include <algorithm>

#include "model/chip_constants.hpp"
#include "model/enum_names.hpp"

namespace qx {

std::string suffix_to_string(int index) {
  return std::string(
      enum_name(index, std::array<std::string_view, 4>{"5.0", "12.0", "15.0", "ADJ"}));
}

std::optional<int> option_from_text(std::string_view text) {
  for (int option : {option_5v, option_12v, option_15v, option_adj})
    if (text == suffix_to_string(option)) return option;
  return std::nullopt;
}

double forward_drop(rectifier_kind kind) {
  return kind == rectifier_kind::fast ? fast_recovery_drop : schottky_drop;
}

std::string_view diode_file_text(rectifier_kind kind) {
  return kind == rectifier_kind::fast ? "fast" : "schottky";
}

char diode_letter(rectifier_kind kind) {
  return kind == rectifier_kind::fast ? 'F' : 'S';
}

rectifier_kind rectifier_from_letter(char letter) {
  return letter == 'F' ? rectifier_kind::fast : rectifier_kind::schottky;
}

bool military_range_required(const common_requirements& common) {
  return common.tamin < -40 || common.tamax > 125;
}

void reported_results::add(std::string_view name, double value, std::string_view unit) {
  values_.push_back({std::string(name), value, std::string(unit)});
}

void reported_results::replace(std::string_view name, double value, std::string_view unit) {
  remove(name);
  add(name, value, unit);
}

void reported_results::remove(std::string_view name) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const reported_value& v) { return v.name == name; });
  if (it != values_.end()) values_.erase(it);
}

std::optional<double> reported_results::find(std::string_view name) const {
  for (const auto& v : values_)
    if (v.name == name) return v.value;
  return std::nullopt;
}

}  // namespace qx
