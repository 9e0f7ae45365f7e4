#include "model/converter.hpp"

namespace qx {
namespace {

constexpr std::array<converter_identity, converter_kind_count> kIdentities = {{
    {converter_kind::buck, "buck", "buck", "BUCK", '3', "BUCK CONVERTER",
     regulator_family::step_down, magnetic_kind::inductor, 1},
    {converter_kind::boost, "boost", "boost", "BOOST", '1', "BOOST CONVERTER",
     regulator_family::step_up, magnetic_kind::inductor, 1},
    {converter_kind::buckboost, "buckboost", "buck-boost", "BUCKBOOST", '4', "BUCK BOOST CONVERTER",
     regulator_family::step_down, magnetic_kind::inductor, 1},
    {converter_kind::flyback, "flyback", "flyback", "FLYBACK", '2', "OUTPUT FLYBACK CONVERTER",
     regulator_family::step_up, magnetic_kind::transformer, 3},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kIdentities.size(); ++i)
        if (static_cast<std::size_t>(kIdentities[i].kind) != i) return false;
      return true;
    }(),
    "the identities stand in the order of their kinds");

template <class Matches>
std::optional<converter_kind> find_converter(Matches matches) {
  for (const converter_identity& identity : kIdentities)
    if (matches(identity)) return identity.kind;
  return std::nullopt;
}

}  // namespace

const std::array<converter_identity, converter_kind_count>& converter_identities() {
  return kIdentities;
}

const converter_identity& identity_of(converter_kind kind) {
  return kIdentities[static_cast<std::size_t>(kind)];
}

bool uses_step_down_chip(converter_kind kind) {
  return identity_of(kind).family == regulator_family::step_down;
}

std::optional<converter_kind> converter_named(std::string_view name) {
  return find_converter([&](const converter_identity& c) { return c.name == name; });
}

std::optional<converter_kind> converter_of_keyword(std::string_view keyword) {
  return find_converter([&](const converter_identity& c) { return c.keyword == keyword; });
}

std::optional<converter_kind> converter_of_menu_key(char key) {
  return find_converter([&](const converter_identity& c) { return c.menu_key == key; });
}

std::string_view mode_name(conduction_mode mode) {
  return mode == conduction_mode::continuous ? "continuous" : "discontinuous";
}

std::string part_list_title(converter_kind kind, int outputs) {
  const converter_identity& identity = identity_of(kind);
  std::string title;
  if (identity.most_outputs > 1) title = std::to_string(outputs) + " ";
  title += identity.title;
  return title;
}

}  // namespace qx
