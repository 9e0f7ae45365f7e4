#include "schematic/layouts.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "model/notation.hpp"

namespace qx {
namespace {

constexpr std::string_view kFinishedPrompt = "Press any key when finished...";
constexpr std::string_view kAdjustableOption = "ADJ";

// Part numbers of the regulator families; the military-range parts differ only in the prefix.
constexpr std::string_view kStepUpPart = "QX4402-";
constexpr std::string_view kStepUpMilitaryPart = "QX3402-";
constexpr std::string_view kStepDownPart = "QX4401-";
constexpr std::string_view kStepDownMilitaryPart = "QX3401-";

std::string value(double v) {
  return number_text(v);
}

bool adjustable(std::string_view option) {
  return option == kAdjustableOption;
}

diode_kind diode_kind_of(bool fast_diode) {
  return fast_diode ? diode_kind::plain : diode_kind::schottky;
}

// A regulator pin number, centred on its point.
void pin(schematic_canvas& c, int number, int x, int y) {
  char digit[2] = {static_cast<char>('0' + number), 0};
  c.text_centered(x, y, digit);
}

void vin_label(schematic_canvas& c, int x, int y, double vinmin, double vinmax) {
  c.text_left3(x, y, "Vin", ">" + value(vinmin), "<" + value(vinmax));
}

void vout_label(schematic_canvas& c, int x, int y, std::string_view name, double vout,
                double ilmax) {
  c.text_left3(x, y, name, value(vout) + "V", value(ilmax) + "A");
}

// The output side of a boost: inductor, rectifier "D" and the output capacitor.
void boost_output_stage(schematic_canvas& c, double l, double cout, bool fast_diode, double vout,
                        double ilmax) {
  c.inductor_symbol(176, 192, 280, 192);
  c.text_centered2(228, 184, "L", value(l));
  c.junction_dot(280, 192);
  c.diode_symbol(280, 192, 416, 192, diode_direction::forward, diode_kind_of(fast_diode));
  c.text_centered(348, 180, "D");
  c.junction_dot(416, 192);
  c.wire(416, 192, 568, 192);
  c.junction_dot(568, 192);
  vout_label(c, 580, 192, "Vout", vout, ilmax);
  c.capacitor_symbol(504, 192, 504, 264, plus_sign::near_first, capacitor_kind::polarised);
  c.text_left2(520, 228, "Cout", value(cout));
  c.junction_dot(504, 192);
  c.ground_symbol(504, 264);
}

// The feedback divider of a step-down chip's adjustable output, from the feedback line to ground.
void step_down_divider(schematic_canvas& c, double r1, double r2) {
  c.wire(360, 280, 472, 280);
  c.junction_dot(472, 280);
  c.resistor_symbol(472, 216, 472, 280);
  c.text_left2(480, 248, "R1", value(r1));
  c.resistor_symbol(472, 280, 472, 344);
  c.text_left2(480, 312, "R2", value(r2));
  c.wire(472, 344, 472, 360);
  c.ground_symbol(472, 360);
}

// The catch diode, the inductor and the feedback of a buck.
void buck_output_stage(schematic_canvas& c, double l, bool fast_diode, double r1, double r2,
                       std::string_view option) {
  c.ground_symbol(176, 360);
  c.ground_symbol(280, 360);
  c.diode_symbol(360, 136, 360, 232, diode_direction::forward, diode_kind_of(fast_diode));
  c.text_left(380, 184, "D1");
  c.inductor_symbol(360, 136, 472, 136);
  c.text_centered2(416, 128, "L1", value(l));
  c.junction_dot(472, 136);
  c.wire(472, 136, 472, 216);
  if (adjustable(option)) {
    step_down_divider(c, r1, r2);
  } else {
    c.wire(360, 280, 472, 280);
    c.wire(472, 216, 472, 280);
  }
}

// The inductor to ground and the reversed rectifier of an inverting converter.
void buckboost_output_stage(schematic_canvas& c, double l, bool fast_diode, double r1, double r2,
                            std::string_view option) {
  c.wire(176, 360, 440, 360);
  c.junction_dot(280, 360);
  c.wire(440, 360, 440, 136);
  c.junction_dot(440, 136);
  c.inductor_symbol(360, 136, 360, 232);
  c.text_left2(372, 184, "L1", value(l));
  c.diode_symbol(360, 136, 472, 136, diode_direction::reverse, diode_kind_of(fast_diode));
  c.text_centered(416, 124, "D1");
  if (adjustable(option)) {
    c.junction_dot(472, 136);
    c.wire(472, 136, 472, 216);
    step_down_divider(c, r1, r2);
  } else {
    c.wire(360, 280, 360, 312);
    c.ground_symbol(360, 312);
  }
}

// The input filter, the primary winding and the first output's rectifier and capacitor.
void flyback_input_stage(schematic_canvas& c, bool fast_diode_1, double vinmin, double vinmax,
                         double cin, double cin2, double lp) {
  c.wire(176, 192, 176, 40);
  c.wire(176, 40, 296, 40);
  c.wire(56, 40, 176, 40);
  c.junction_dot(176, 40);
  c.capacitor_symbol(80, 72, 80, 128, plus_sign::near_first, capacitor_kind::polarised);
  c.text_left2(16, 92, "Cin", value(cin));
  c.ground_symbol(80, 128);
  c.wire(80, 40, 80, 72);
  c.junction_dot(80, 40);
  c.junction_dot(56, 40);
  c.junction_dot(176, 192);
  vin_label(c, 0, 40, vinmin, vinmax);
  c.wire(80, 192, 176, 192);
  c.capacitor_symbol(80, 192, 80, 248, plus_sign::near_first, capacitor_kind::polarised);
  c.text_left2(16, 228, "Cin2", value(cin2));
  c.primary_winding_symbol(296, 40, 296, 136, 5);
  c.text_centered(312, 48, "T1");
  c.text_left2(242, 82, "Lp", value(lp));
  c.wire(296, 136, 280, 136);
  c.wire(280, 136, 280, 192);
  c.diode_symbol(328, 40, 416, 40, diode_direction::forward, diode_kind_of(fast_diode_1));
  c.text_centered(372, 28, "D1");
  c.junction_dot(416, 40);
  c.wire(416, 40, 568, 40);
  c.junction_dot(568, 40);
  c.wire(416, 40, 416, 192);
  c.capacitor_symbol(504, 40, 504, 112, plus_sign::near_first, capacitor_kind::polarised);
  c.junction_dot(504, 40);
  c.ground_symbol(504, 112);
}

void flyback_single_output(schematic_canvas& c, double cout, double vout, double ilmax, double n) {
  c.text_left2(520, 76, "Cout", value(cout));
  vout_label(c, 580, 40, "Vout", vout, ilmax);
  c.text_left2(340, 92, "N1", value(n));
  c.secondary_winding_symbol(328, 40, 328, 136, 5, winding_dot::bottom);
  c.wire(328, 136, 344, 136);
  c.wire(344, 136, 344, 152);
  c.ground_symbol(344, 152);
  c.core_symbol(312, 68, 312, 108);
}

// A negative output takes its winding reversed: the dot, the rectifier and the capacitor's plus
// sign all turn round.
winding_dot output_dot(double vout) {
  return vout > 0 ? winding_dot::top : winding_dot::bottom;
}
diode_direction output_diode(double vout) {
  return vout > 0 ? diode_direction::forward : diode_direction::reverse;
}
plus_sign output_plus(double vout) {
  return vout > 0 ? plus_sign::near_first : plus_sign::near_second;
}

// A flyback secondary's rectifier and output on the row `y` of its diode: D<number> from the
// winding's end to the output's rail, its capacitor Cout<number> to ground below it and the
// output's label; `turns_label` drawn after the diode's name when given (N3 beside its winding).
void flyback_secondary_output(schematic_canvas& c, int y, std::string_view number, double cout,
                              bool fast_diode, double vout, double ilmax,
                              std::optional<double> turns_label = std::nullopt) {
  const std::string digit(number);
  c.diode_symbol(328, y, 416, y, output_diode(vout), diode_kind_of(fast_diode));
  c.text_centered(372, y - 12, "D" + digit);
  if (turns_label) c.text_left2(340, 178, "N" + digit, value(*turns_label));
  c.wire(416, y, 568, y);
  c.junction_dot(568, y);
  vout_label(c, 580, y, "Vout" + digit, vout, ilmax);
  c.capacitor_symbol(504, y, 504, y + 72, output_plus(vout), capacitor_kind::polarised);
  c.text_left2(520, y + 36, "Cout" + digit, value(cout));
  c.junction_dot(504, y);
  c.ground_symbol(504, y + 72);
}

void flyback_outputs_1_2(schematic_canvas& c, double cout1, double vout1, double ilmax1, double n1,
                         double cout2, bool fast_diode_2, double vout2, double ilmax2, double n2) {
  c.text_left2(520, 76, "Cout1", value(cout1));
  vout_label(c, 580, 40, "Vout1", vout1, ilmax1);
  c.text_left2(340, 68, "N1", value(n1));
  c.text_left2(390, 110, "N2", value(n2));
  c.wire(328, 40, 328, 56);
  c.secondary_winding_symbol(328, 56, 328, 88, 3, winding_dot::bottom);
  c.junction_dot(328, 88);
  c.secondary_winding_symbol(328, 88, 328, 120, 3, output_dot(vout2));
  c.core_symbol(312, 60, 312, 116);
  c.wire(328, 120, 328, 136);
  flyback_secondary_output(c, 136, "2", cout2, fast_diode_2, vout2, ilmax2);
  c.wire(328, 88, 368, 88);
  c.wire(368, 88, 368, 96);
  c.ground_symbol(368, 96);
}

void flyback_output_3(schematic_canvas& c, double cout3, bool fast_diode_3, double vout3,
                      double ilmax3, double n3) {
  c.wire(344, 88, 344, 152);
  c.junction_dot(344, 88);
  c.wire(344, 152, 328, 152);
  c.secondary_winding_symbol(328, 152, 328, 232, 3, output_dot(vout3));
  c.core_symbol(312, 116, 312, 204);
  flyback_secondary_output(c, 232, "3", cout3, fast_diode_3, vout3, ilmax3, n3);
}

// The RC snubber and its diode across the primary.
void flyback_snubber(schematic_canvas& c, double rs, double cs) {
  c.resistor_symbol(176, 98, 240, 98);
  c.text_centered2(208, 90, "Rs", value(rs));
  c.junction_dot(176, 98);
  c.wire(240, 98, 240, 154);
  c.capacitor_symbol(176, 154, 240, 154, plus_sign::near_second, capacitor_kind::plain);
  c.text_centered2(208, 138, "Cs", value(cs));
  c.junction_dot(240, 154);
  c.diode_symbol(240, 154, 280, 154, diode_direction::reverse, diode_kind::plain);
  c.text_centered(260, 142, "Ds");
  c.junction_dot(280, 154);
  c.junction_dot(176, 154);
}

}  // namespace

std::string stepup_part_label(std::string_view option, bool military) {
  std::string label(military ? kStepUpMilitaryPart : kStepUpPart);
  label += option;
  return label;
}

std::string stepdown_part_label(std::string_view option, bool military) {
  std::string label(military ? kStepDownMilitaryPart : kStepDownPart);
  label += option;
  return label;
}

void stepup_regulator_block(schematic_canvas& c, double rc, double cc, double r1, double r2,
                            std::string_view option, bool military) {
  c.screen_bottom_prompt(kFinishedPrompt);
  c.wire(176, 192, 176, 214);
  pin(c, 5, 192, 210);
  c.ground_symbol(80, 248);
  c.wire(280, 192, 280, 214);
  pin(c, 4, 296, 210);
  c.frame_rect(160, 328, 296, 214);
  c.text_left(184, 268, stepup_part_label(option, military));
  c.text_left(216, 284, "U1");
  c.wire(80, 272, 160, 272);
  pin(c, 1, 152, 268);
  c.capacitor_symbol(80, 272, 80, 312, plus_sign::near_first, capacitor_kind::plain);
  c.text_left2(16, 292, "Cc", value(cc));
  c.resistor_symbol(80, 312, 80, 368);
  c.text_left2(16, 340, "Rc", value(rc));
  c.ground_symbol(80, 368);
  c.wire(232, 328, 232, 352);
  c.text_left(240, 340, "3");
  c.ground_symbol(232, 352);
  if (adjustable(option)) {
    c.wire(416, 192, 416, 248);
    c.resistor_symbol(416, 248, 416, 304);
    c.text_left2(424, 276, "R1", value(r1));
    c.resistor_symbol(416, 296, 416, 368);
    c.text_left2(424, 332, "R2", value(r2));
    c.ground_symbol(416, 368);
    c.wire(296, 304, 416, 304);
    pin(c, 2, 312, 300);
    c.junction_dot(416, 304);
  } else {
    c.wire(416, 192, 416, 304);
    c.wire(296, 304, 416, 304);
    pin(c, 2, 312, 300);
  }
}

void stepdown_regulator_block(schematic_canvas& c, double vinmin, double vinmax, double cin,
                              double cout, double vout, double ilmax, std::string_view option,
                              bool military) {
  c.screen_bottom_prompt(kFinishedPrompt);
  c.junction_dot(56, 192);
  vin_label(c, 0, 176, vinmin, vinmax);
  c.wire(56, 192, 176, 192);
  c.wire(176, 192, 176, 214);
  pin(c, 1, 192, 210);
  c.capacitor_symbol(80, 192, 80, 248, plus_sign::near_first, capacitor_kind::polarised);
  c.text_left2(16, 228, "Cin", value(cin));
  c.ground_symbol(80, 248);
  c.junction_dot(80, 192);
  c.wire(280, 136, 280, 214);
  pin(c, 2, 296, 210);
  c.wire(280, 136, 360, 136);
  c.junction_dot(360, 136);
  c.ground_symbol(360, 232);
  c.wire(472, 136, 568, 136);
  c.junction_dot(568, 136);
  vout_label(c, 580, 136, "Vout", vout, ilmax);
  c.capacitor_symbol(504, 136, 504, 208, vout > 0 ? plus_sign::near_first : plus_sign::near_second,
                     capacitor_kind::polarised);
  c.text_left2(520, 172, "Cout", value(cout));
  c.junction_dot(504, 136);
  c.ground_symbol(504, 208);
  c.frame_rect(160, 328, 296, 214);
  c.text_left(184, 268, stepdown_part_label(option, military));
  c.text_left(216, 284, "U1");
  c.wire(296, 280, 360, 280);
  pin(c, 4, 312, 276);
  c.wire(176, 328, 176, 360);
  pin(c, 3, 192, 352);
  c.wire(280, 328, 280, 360);
  pin(c, 5, 296, 352);
}

void boost_schematic(schematic_canvas& c, double vinmin, double vinmax, double cin, double rc,
                     double cc, double r1, double r2, double l, double cout, bool fast_diode,
                     double vout, double ilmax, std::string_view option, bool military) {
  stepup_regulator_block(c, rc, cc, r1, r2, option, military);
  c.junction_dot(80, 192);
  c.junction_dot(56, 192);
  vin_label(c, 0, 176, vinmin, vinmax);
  c.wire(56, 192, 176, 192);
  c.junction_dot(176, 192);
  c.capacitor_symbol(80, 192, 80, 248, plus_sign::near_first, capacitor_kind::polarised);
  c.text_left2(16, 228, "Cin", value(cin));
  boost_output_stage(c, l, cout, fast_diode, vout, ilmax);
}

void buck_schematic(schematic_canvas& c, double vinmin, double vinmax, double cin, double r1,
                    double r2, double l, double cout, bool fast_diode, double vout, double ilmax,
                    std::string_view option, bool military) {
  stepdown_regulator_block(c, vinmin, vinmax, cin, cout, vout, ilmax, option, military);
  buck_output_stage(c, l, fast_diode, r1, r2, option);
}

void buckboost_schematic(schematic_canvas& c, double vinmin, double vinmax, double cin, double r1,
                         double r2, double l, double cout, bool fast_diode, double vout,
                         double ilmax, std::string_view option, bool military) {
  stepdown_regulator_block(c, vinmin, vinmax, cin, cout, vout, ilmax, option, military);
  buckboost_output_stage(c, l, fast_diode, r1, r2, option);
}

void flyback_schematic(schematic_canvas& c, double vinmin, double vinmax, double cin, double cin2,
                       double rc, double cc, double r1, double r2, double rs, double cs, double lp,
                       int outputs, const flyback_output_values& cout,
                       const flyback_output_flags& fast_diode, const flyback_output_values& vout,
                       const flyback_output_values& ilmax, const flyback_output_values& n,
                       std::string_view option, bool military) {
  stepup_regulator_block(c, rc, cc, r1, r2, option, military);
  if (outputs == 1) {
    flyback_input_stage(c, fast_diode[0], vinmin, vinmax, cin, cin2, lp);
    flyback_single_output(c, cout[0], vout[0], ilmax[0], n[0]);
  } else if (outputs == 2 || outputs == 3) {
    flyback_input_stage(c, fast_diode[0], vinmin, vinmax, cin, cin2, lp);
    flyback_outputs_1_2(c, cout[0], vout[0], ilmax[0], n[0], cout[1], fast_diode[1], vout[1],
                        ilmax[1], n[1]);
    if (outputs == 3) flyback_output_3(c, cout[2], fast_diode[2], vout[2], ilmax[2], n[2]);
  }
  if (rs != 0) flyback_snubber(c, rs, cs);
}

}  // namespace qx
