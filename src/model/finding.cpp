#include "model/finding.hpp"

#include "model/enum_names.hpp"

#include <algorithm>

namespace qx {

std::string_view severity_name(severity level) {
  return enum_name(level, std::array<std::string_view, 3>{"fail", "caution", "note"});
}

bool any_failure(const findings& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const finding& f) { return f.level == severity::fail; });
}

}  // namespace qx
