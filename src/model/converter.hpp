#pragma once

// What a converter is, as every part of the program names it: the kind, and for each kind the
// names it goes by (the command line's, the design file's keyword, the key of the topology
// question, the part list's title), the regulator family it is built on and how many outputs it
// may have. The conduction mode a design assumes is named here too.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

enum class converter_kind { buck, boost, buckboost, flyback };
inline constexpr std::size_t converter_kind_count = 4;

// The regulator chip a converter is built on: the step-down family (QX4401, QX3401 for the
// military range) or the step-up and flyback family (QX4402, QX3402).
enum class regulator_family { step_down, step_up };

// What stores the energy of each cycle: an inductor, or the flyback's transformer, whose
// primary carries the current the switch sees and whose secondaries give the outputs.
enum class magnetic_kind { inductor, transformer };

// How the inductor, or the flyback transformer's primary, carries its current at full load: it
// never falls to zero in continuous conduction, it does in every cycle in discontinuous.
enum class conduction_mode { continuous, discontinuous };
// "continuous" or "discontinuous", as reports and findings name the mode.
std::string_view mode_name(conduction_mode mode);

struct converter_identity {
  converter_kind kind;
  std::string_view name;     // "buckboost": the command line's and the report's name
  std::string_view prose;    // "buck-boost": the name in a sentence or a netlist's title
  std::string_view keyword;  // "BUCKBOOST": the first line of its design files
  char menu_key;             // '4' at the topology question
  std::string_view title;    // "BUCK BOOST CONVERTER": the part list's title
  regulator_family family;
  magnetic_kind magnetic;
  int most_outputs;  // one, or the flyback's three
};

// Every converter in the order of its kind.
const std::array<converter_identity, converter_kind_count>& converter_identities();
const converter_identity& identity_of(converter_kind kind);

// Whether the converter runs on the step-down chip (buck, buck-boost) or the step-up chip.
bool uses_step_down_chip(converter_kind kind);

// The converter of that name, keyword or menu key; nothing for any other.
std::optional<converter_kind> converter_named(std::string_view name);
std::optional<converter_kind> converter_of_keyword(std::string_view keyword);
std::optional<converter_kind> converter_of_menu_key(char key);

// The part list's title of a design with that many outputs: "BUCK CONVERTER",
// "2 OUTPUT FLYBACK CONVERTER" (only a converter with more than one possible output names the
// count).
std::string part_list_title(converter_kind kind, int outputs);

}  // namespace qx
