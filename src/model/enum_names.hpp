#pragma once

// The texts of an enumeration's values as one table in the order of the values (which run from
// 0), so that a name and its value stand side by side once.

#include <array>
#include <cstddef>
#include <string_view>

namespace qx {

// The text of `value` in `names`; empty for a value the table does not reach.
template <class Enum, std::size_t N>
constexpr std::string_view enum_name(Enum value, const std::array<std::string_view, N>& names) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : std::string_view();
}

}  // namespace qx
