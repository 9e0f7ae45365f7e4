#pragma once

// The search over the catalogues for a finished design: every part each reader could have chosen
// for each position, every set of them reviewed as the design would be built with it, and the
// sets ranked; where no set clears a finding, what a part would need to.

#include <cstddef>
#include <string>
#include <vector>

#include "alternatives/ranking.hpp"
#include "catalogue/catalogue.hpp"
#include "model/finding.hpp"
#include "model/part.hpp"
#include "rules/stability.hpp"
#include "topologies/boost/boost_model.hpp"
#include "topologies/buck/buck_model.hpp"
#include "topologies/buckboost/buckboost_model.hpp"
#include "topologies/flyback/flyback_model.hpp"

namespace qx::alternatives {

// A part taken in place of the design's, at the position of that name in the component column.
struct part_change {
  std::string name;  // "Cout", "L", "Cout2"
  part chosen;
};

// An answer given otherwise than the design's, by the name a design without the dialogue takes
// it under ("Diode", "package", "heatsink"), with its value as text ("F", "K", "8.5").
struct choice_change {
  std::string name;
  std::string value;
  std::string shown;  // as the review lists it: "fast rectifier D1", "package K"
};

// The design made again with other answers, its parts chosen by the readers: a starting point of
// the search beside the design itself.
template <class Design>
struct base_design {
  std::vector<choice_change> choices;
  Design model;
};

// What a review of a set of parts found.
struct reviewed_set {
  findings review_findings;
  std::vector<double> efficiencies;  // at the lowest and the highest input
  stability_outcome loop;
  rank_key rank;
};

// One other set of parts, reviewed.
struct alternative {
  // 0 for the design itself, else 1 + the index of the base it starts from.
  std::size_t base = 0;
  std::vector<choice_change> choices;  // the base's answers
  std::vector<part_change> changes;    // parts other than the base's, in column order
  reviewed_set review;
  std::vector<std::string> clears;  // the codes of the design's findings it no longer has
};

// A value a part would need: at `part`, its capacitance, ESR, inductance or a rating from `least`
// to `most` (0 or infinity where the range is open), with the part's other values as the design
// has them.
struct needed_value {
  std::string part;      // "Cout", "L"
  std::string quantity;  // "capacitance", "ESR", "inductance", "voltage rating" ...
  std::string unit;      // "F", "Ohm", "H", "V", "A"
  double least = 0;
  double most = 0;
};

// What a part would need to clear a finding that no set of catalogue parts clears; nothing
// when no part can (a duty cycle the input and output voltages set).
struct remedy {
  std::string code;
  std::vector<needed_value> needs;
  std::string text;
};

struct search_result {
  reviewed_set design;              // the design with its own parts
  std::vector<alternative> ranked;  // every other set, best first (ties in catalogue order)
  std::vector<remedy> remedies;     // for each finding of the design no alternative clears
  std::size_t reviewed = 0;         // sets reviewed, the design's own among them
  // The search reviewed every combination, or (far too many) kept at each position the parts
  // that rank best when it alone changes.
  bool exhaustive = true;
  findings notices;  // catalogues that could not be read
};

// The sets a search reviews at most: the design's own answers take half of them (all, without
// other answers), the other answers share the rest; beyond its share, each position of a base
// keeps only the parts that rank best when it alone changes.
inline constexpr std::size_t most_sets_per_design = 12000;

// The search for each converter's model as it stands (limits settled, parts chosen), from the
// design and from each base, reviewing about `most_sets` sets at most.
search_result search(const buck::design& d, const catalogue_files& files,
                     const std::vector<base_design<buck::design>>& bases = {},
                     std::size_t most_sets = most_sets_per_design);
search_result search(const buckboost::design& d, const catalogue_files& files,
                     const std::vector<base_design<buckboost::design>>& bases = {},
                     std::size_t most_sets = most_sets_per_design);
search_result search(const boost::design& d, const catalogue_files& files,
                     const std::vector<base_design<boost::design>>& bases = {},
                     std::size_t most_sets = most_sets_per_design);
search_result search(const flyback::design& d, const catalogue_files& files,
                     const std::vector<base_design<flyback::design>>& bases = {},
                     std::size_t most_sets = most_sets_per_design);

// The alternative's parts taken into the design of its base (the design itself for base 0),
// each as the catalogue reader would have chosen it; the loop settled anew with them, and the
// thermal check, when one was made, made again with its answers.
void take(buck::design& d, const alternative& a);
void take(buckboost::design& d, const alternative& a);
void take(boost::design& d, const alternative& a);
void take(flyback::design& d, const alternative& a);

// A one-line account of an alternative for the review screen and the reports: the parts and
// answers it takes, its phase margin and what it clears ("Cout 470 uF Wurth Elektronik
// 865080562016: phase margin 40 deg, clears low_phase_margin").
std::string summary_line(const alternative& a);

}  // namespace qx::alternatives
