#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/design_common.hpp"
#include "schematic/canvas.hpp"

namespace qx {

// The schematic of each converter, drawn with its component values in the fixed 640 x 480
// layout. Values are labelled with number_text. The regulator's part label is the family's part
// number ("QX4401-"/"QX4402-", or "QX3401-"/"QX3402-" for the military range) followed by the
// output-voltage option text ("5.0", "12.0", "15.0" or "ADJ"); the feedback divider R1, R2 is
// drawn only for "ADJ".

// The step-up regulator (boost and flyback) with its compensation network and feedback pin.
void stepup_regulator_block(schematic_canvas& canvas, double rc, double cc, double r1, double r2,
                            std::string_view option, bool military);
// The step-down regulator (buck and buck-boost) with the input, Cout and the output line.
void stepdown_regulator_block(schematic_canvas& canvas, double vinmin, double vinmax, double cin,
                              double cout, double vout, double ilmax, std::string_view option,
                              bool military);

void boost_schematic(schematic_canvas& canvas, double vinmin, double vinmax, double cin, double rc,
                     double cc, double r1, double r2, double l, double cout, bool fast_diode,
                     double vout, double ilmax, std::string_view option, bool military);
void buck_schematic(schematic_canvas& canvas, double vinmin, double vinmax, double cin, double r1,
                    double r2, double l, double cout, bool fast_diode, double vout, double ilmax,
                    std::string_view option, bool military);
void buckboost_schematic(schematic_canvas& canvas, double vinmin, double vinmax, double cin,
                         double r1, double r2, double l, double cout, bool fast_diode, double vout,
                         double ilmax, std::string_view option, bool military);

// The layout of a converter on the step-down chip: buck_schematic or buckboost_schematic.
using step_down_layout = void (*)(schematic_canvas& canvas, double vinmin, double vinmax,
                                  double cin, double r1, double r2, double l, double cout,
                                  bool fast_diode, double vout, double ilmax,
                                  std::string_view option, bool military);
// A design on the step-down chip drawn in its layout from its requirements `req` and chosen
// parts `chosen` (its converter's output_option found by the requirements' type); the divider's
// values only for the adjustable part.
template <class Design>
void draw_step_down_schematic(schematic_canvas& canvas, const Design& d, step_down_layout layout) {
  const auto& p = d.chosen;
  const int option = output_option(d.req);
  const bool adjustable = option == option_adj;
  layout(canvas, d.req.common.vinmin, d.req.common.vinmax, p.cin.value, adjustable ? p.r1.value : 0,
         adjustable ? p.r2.value : 0, p.inductor.value, p.cout.value,
         d.req.diode == rectifier_kind::fast, d.req.vout, d.req.ilmax, suffix_to_string(option),
         military_range_required(d.req.common));
}

// Per-output values of a flyback, outputs 1 to 3 (only the first `outputs` are drawn).
using flyback_output_values = std::array<double, 3>;
using flyback_output_flags = std::array<bool, 3>;

// `outputs` other than 1, 2 or 3 draws the regulator and the snubber only.
void flyback_schematic(schematic_canvas& canvas, double vinmin, double vinmax, double cin,
                       double cin2, double rc, double cc, double r1, double r2, double rs,
                       double cs, double lp, int outputs, const flyback_output_values& cout,
                       const flyback_output_flags& fast_diode, const flyback_output_values& vout,
                       const flyback_output_values& ilmax, const flyback_output_values& n,
                       std::string_view option, bool military);

// The regulators' part labels, for example "QX4402-12.0" or "QX3401-ADJ".
std::string stepup_part_label(std::string_view option, bool military);
std::string stepdown_part_label(std::string_view option, bool military);

}  // namespace qx
