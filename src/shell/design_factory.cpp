#include "shell/design_factory.hpp"

#include "topologies/boost/boost_dialogue.hpp"
#include "topologies/buck/buck_dialogue.hpp"
#include "topologies/buckboost/buckboost_dialogue.hpp"
#include "topologies/flyback/flyback_dialogue.hpp"

namespace qx {

std::unique_ptr<design> make_design(char topology, int outputs) {
  switch (topology) {
    case '1':
      return std::make_unique<boost_dialogue>();
    case '2':
      if (outputs < 1 || outputs > 3) return nullptr;
      return std::make_unique<flyback_dialogue>(outputs);
    case '3':
      return std::make_unique<buck_dialogue>();
    case '4':
      return std::make_unique<buckboost_dialogue>();
    default:
      return nullptr;
  }
}

std::unique_ptr<design> make_design_for_keyword(std::string_view keyword, long outputs) {
  if (keyword == "BOOST") return make_design('1', 0);
  if (keyword == "FLYBACK") {
    if (outputs < 1 || outputs > 3) return nullptr;
    return make_design('2', static_cast<int>(outputs));
  }
  if (keyword == "BUCK") return make_design('3', 0);
  if (keyword == "BUCKBOOST") return make_design('4', 0);
  return nullptr;
}

}  // namespace qx
