#include "shell/design_factory.hpp"

#include <array>

#include "topologies/boost/boost_dialogue.hpp"
#include "topologies/buck/buck_dialogue.hpp"
#include "topologies/buckboost/buckboost_dialogue.hpp"
#include "topologies/flyback/flyback_dialogue.hpp"

namespace qx {
namespace {

using dialogue_maker = std::unique_ptr<design> (*)(int outputs);

// Each converter's dialogue, in the order of the kinds.
constexpr std::array<dialogue_maker, converter_kind_count> kDialogues = {
    [](int) -> std::unique_ptr<design> { return std::make_unique<buck_dialogue>(); },
    [](int) -> std::unique_ptr<design> { return std::make_unique<boost_dialogue>(); },
    [](int) -> std::unique_ptr<design> { return std::make_unique<buckboost_dialogue>(); },
    [](int outputs) -> std::unique_ptr<design> {
      return std::make_unique<flyback_dialogue>(outputs);
    },
};

}  // namespace

std::unique_ptr<design> make_dialogue(converter_kind kind, long outputs) {
  const converter_identity& identity = identity_of(kind);
  if (identity.most_outputs == 1) outputs = 1;
  if (outputs < 1 || outputs > identity.most_outputs) return nullptr;
  return kDialogues[static_cast<std::size_t>(kind)](static_cast<int>(outputs));
}

std::unique_ptr<design> make_design(char topology, int outputs) {
  std::optional<converter_kind> kind = converter_of_menu_key(topology);
  return kind ? make_dialogue(*kind, outputs) : nullptr;
}

std::unique_ptr<design> make_design_for_keyword(std::string_view keyword, long outputs) {
  std::optional<converter_kind> kind = converter_of_keyword(keyword);
  return kind ? make_dialogue(*kind, outputs) : nullptr;
}

}  // namespace qx
