#pragma once

// The flyback converter as data: what the engineer asks for (one to three outputs), the
// transformer, the limit values with the compensation and the snubber, the chosen parts and
// what the loop and thermal checks found. Every screen column, the schematic, the part list and
// the design file are views of it. Output 1 is regulated and positive; per-output arrays are
// indexed 0 to 2 for outputs 1 to 3.

#include <array>
#include <string>
#include <string_view>

#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/part.hpp"
#include "topologies/flyback/flyback_equations.hpp"

namespace qx::flyback {

// The per-output names: the base name and the output number (Vout2, Cout3).
std::string output_name(std::string_view base, int output_index);

struct output_requirement {
  double vout = 0;     // V, signed
  double ilmax = 0;    // A
  double ilmin = 0;    // A
  double vripple = 0;  // V; 1 % of |Vout| when none is given
  rectifier_kind diode = rectifier_kind::schottky;
};

struct requirements {
  common_requirements common;
  int output_count = 1;
  std::array<output_requirement, max_outputs> outputs{};
};

// The flyback regulator comes as 12 V, 15 V and adjustable parts; output 1 decides.
int output_option(const requirements& r);
double diode_drop(const requirements& r, int output_index);
// The outputs as the equations take them, with the turns ratios.
outputs output_data(const requirements& r, const per_output& turns);

// Where the transformer comes from: none yet, the catalogue's standard part, or designed here
// (from the engineer's Lp and N1, or for continuous or discontinuous conduction).
enum class transformer_source { none, standard, designed };

// The transformer and the checks of the switch it drives. A pass of the input cycle starts
// from the last one: the standard transformer leaves the conduction as it was.
struct transformer_design {
  transformer_source source = transformer_source::none;
  part standard_part;  // the catalogue's record, when standard
  per_output turns{};  // N_i, secondary turns per primary turn
  double lp = 0;       // H, primary inductance
  conduction_mode mode = conduction_mode::discontinuous;
  double duty_cycle = 0;
  double peak_current = 0;  // A, primary
  double switch_limit = 0;
  double output_power = 0;      // W, Σ |Vout| × Ilmax
  double min_output_power = 0;  // W, Σ |Vout| × Ilmin
  double reflected_current = 0;
  double reflected_voltage = 0;
  double runaway_turns = 0;
  double runaway_voltage = 0;
  double switch_voltage = 0;  // V at Vinmax
  bool spare_flag = false;    // carried through the design file; nothing sets it
};

// The limit values. The snubber's keep their last values when a design needs none.
struct limits {
  per_output secondary_peak_current{};
  per_output esr_max{};
  per_output cout_min{};
  double rc = 0;
  double cc = 0;
  double r1 = 0;  // the divider of the adjustable part
  double r2 = 0;
  double rs = 0;
  double cs = 0;
  double clamp_voltage = 0;
  double snubber_power = 0;
  double cin = 0;
  double cin2 = 0;
  // The snubber is part of the design: its limits are listed and its parts chosen.
  bool with_snubber = false;
};

// The chosen parts; R1 and R2 only for the adjustable part, the snubber only when needed.
struct parts {
  std::array<part, max_outputs> cout{};
  std::array<part, max_outputs> diode{};
  part cin;
  part cin2;
  part cc;
  part r1;
  part r2;
  part rc;
  part ds;
  part rs;
  part cs;
  part regulator;
};

struct design {
  static constexpr converter_kind kind = converter_kind::flyback;
  requirements req;
  transformer_design transformer;
  limits lim;
  parts chosen;
  loop_model loop;
  design_results results;
};

}  // namespace qx::flyback
