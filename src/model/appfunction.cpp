#include "model/appfunction.hpp"

#include "model/enum_names.hpp"

namespace qx {

std::string_view check_name(appfunction check) {
  return enum_name(check, std::array<std::string_view, 5>{"af_true", "af_pos", "af_ge_zero",
                                                          "af_neg", "af_false"});
}

std::optional<appfunction> check_from_name(std::string_view name) {
  for (appfunction check : {appfunction::af_true, appfunction::af_pos, appfunction::af_ge_zero,
                            appfunction::af_neg, appfunction::af_false})
    if (name == check_name(check)) return check;
  return std::nullopt;
}

}  // namespace qx
