#include "topologies/buck/buck_design.hpp"

#include <cmath>

#include "console/console.hpp"
#include "design/chip_constants.hpp"
#include "topologies/buck/buck_equations.hpp"

namespace qx {

buck_design::buck_design() {
  input_list->add_entry("Vout", new_real_value(0, "V", appfunction::af_pos),
                        "Nominal output voltage");
  input_list->add_entry("Ilmax", new_real_value(0, "A", appfunction::af_pos),
                        "Maximum load current");
  input_list->add_entry("Diode", new_choice_value("SF", "Schottky", "Fast"),
                        "Rectifier diode type (Schottky or Fast)");
}

void buck_design::edit_input_list() {
  input_list->edit_list();
  vinmin = input_list->get_real("Vinmin");
  vinmax = input_list->get_real("Vinmax");
  vout = input_list->get_real("Vout");
  if (nearly_equal(vout, 5)) {
    output_option_index = option_5v;
  } else if (nearly_equal(vout, 12)) {
    output_option_index = option_12v;
  } else if (nearly_equal(vout, 15)) {
    output_option_index = option_15v;
  } else {
    output_option_index = option_adj;
  }
  ilmax = input_list->get_real("Ilmax");
  const param_entry* diode = input_list->find_entry("Diode");
  fast_diode = diode != nullptr && diode->choice() != nullptr && diode->choice()->current == 'F';
  diode_drop = fast_diode ? fast_recovery_drop : schottky_drop;
  tamax = input_list->get_real("Tamax");
  tamin = input_list->get_real("Tamin");
}

bool buck_design::check_inputs() {
  bool ok = check_common_inputs();
  auto fail = [&](std::string_view message) {
    show_message(message);
    ok = false;
  };
  if (vinmin < 7) fail("Vinmin must be >= 7V");
  if (vinmax > 40) fail("Vinmax must be <= 40V");
  if (ilmax > 1.2) fail("Ilmax must be <= 1.2A");
  if (ilmax == 0) fail("Ilmax must be > 0");
  if (vinmin - 2 < vout) fail("Vout must be <= Vinmin - 2V");
  if (vinmax - 1 > 11 * (vout + diode_drop)) fail("Vinmax - 1 MUST BE <= 11*(Vout + Vd)");
  if (vout < reference_voltage) fail("Vout must be >= 1.235v");
  return ok;
}

void buck_design::add_inductance_limit() {
  limit_list->add_entry("L", new_real_value(inductance, "H", appfunction::af_pos),
                        "Minimum output inductor value");
}

namespace {

// A value typed at the inductor dialogue must be above zero: the equations divide by it.
double ask_positive_number(std::string_view prompt, std::string_view refusal) {
  for (;;) {
    double value = ask_number(prompt);
    if (value > 0) return value;
    show_message(refusal);
  }
}

}  // namespace

bool buck_design::design_magnetics() {
  if (ask_yes_no("Use standard inductor?")) {
    ripple_current = buck::standard_ripple_fraction * ilmax;
    inductance = buck::inductance_for_ripple(vinmax, vout, ripple_current);
    add_inductance_limit();
    custom_inductor = false;
    duty_cycle = buck::duty_cycle(vinmax, vout, diode_drop);
  } else if (ask_choice("Please specify inductance(L) or ripple current(I) ", "LI") == 'L') {
    inductance = ask_positive_number("Input inductance in Henrys... ", "Inductance must be > 0");
    add_inductance_limit();
    ripple_current = buck::ripple_for_inductance(vinmax, vout, inductance);
    custom_inductor = true;
    duty_cycle = buck::duty_cycle(vinmax, vout, diode_drop);
  } else {
    ripple_current =
        ask_positive_number("input ripple current in Amps...", "Ripple current must be > 0");
    if (2 * ilmax < ripple_current) {
      inductance = buck::discontinuous_inductance(vinmax, vout, ilmax, ripple_current);
      duty_cycle = buck::discontinuous_duty_cycle(vinmax, vout, inductance, ripple_current);
    } else {
      inductance = buck::inductance_for_ripple(vinmax, vout, ripple_current);
      duty_cycle = buck::duty_cycle(vinmax, vout, diode_drop);
    }
    add_inductance_limit();
    custom_inductor = true;
  }
  continuous = buck::is_continuous(inductance, vout, ilmax, duty_cycle);
  limit_list->set_relation("L", continuous ? '>' : '<');
  return true;
}

bool buck_design::check_switch_current() {
  switch_limit = buck::switch_current_limit;
  duty_cycle = buck::duty_cycle(vinmax, vout, diode_drop);
  if (continuous) {
    ripple_current = buck::ripple_for_inductance(vinmax, vout, inductance);
    peak_current = ripple_current / 2 + ilmax;
  } else {
    // In discontinuous conduction the ripple is the whole peak of the inductor current.
    ripple_current = buck::discontinuous_peak_current(vinmax, vout, ilmax, inductance);
    peak_current = ripple_current;
  }
  if (peak_current > switch_limit) {
    show_message("Maximum switch current of " + format_fixed(switch_limit, 3, 1) + "A exceeded");
    return false;
  }
  return true;
}

void buck_design::compute_limits() {
  option_gain = buck::option_gain(output_option_index);
  const std::string_view esr_description = "Maximum output capacitor equivalent series resistance";
  const std::string_view ripple_description =
      "Maximum voltage ripple under full load (defaults to 1% of Vout)";
  buck::output_limits limits =
      continuous ? buck::continuous_limits(vinmax, vout, inductance, duty_cycle, option_gain)
                 : buck::discontinuous_limits(vinmax, vout, ilmax, inductance, option_gain);
  cout_min = limits.cout_min;
  esr_max = limits.esr_max;
  esr_min = limits.esr_min;
  cap_ripple_current = limits.cap_ripple_current;
  vripple = limits.vripple;

  limit_list->add_entry("Cout", new_real_value(cout_min, "F", appfunction::af_pos),
                        "Minimum output capacitor value");
  limit_list->set_relation("Cout", '>');
  limit_list->add_entry("ESRmax", new_real_value(esr_max, "Ohm", appfunction::af_pos),
                        esr_description);
  limit_list->set_relation("ESRmax", '<');
  if (continuous) {
    limit_list->add_entry("ESRmin", new_real_value(esr_min, "Ohm", appfunction::af_pos),
                          esr_description);
    limit_list->set_relation("ESRmin", '>');
    limit_list->add_entry("Vripple", new_real_value(vripple, "V", appfunction::af_false),
                          ripple_description);
  } else {
    limit_list->add_entry("Vripple", new_real_value(vripple, "V", appfunction::af_pos),
                          ripple_description);
  }

  circuit_results->add_entry("Vripple", new_real_value(vripple, "V", appfunction::af_pos), "");
  circuit_results->add_entry("ESRmax", new_real_value(esr_max, "Ohms", appfunction::af_pos), "");
  circuit_results->add_entry("ESRmin", new_real_value(esr_min, "Ohms", appfunction::af_pos), "");

  if (output_option_index == option_adj) {
    r2 = divider_low_leg;
    limit_list->add_entry("R2", new_real_value(r2, "Ohm", appfunction::af_pos),
                          "Nominal resistor value for low leg of feedback resistive divider");
    r1 = buck::divider_high_leg(vout, r2);
    limit_list->add_entry("R1", new_real_value(r1, "Ohm", appfunction::af_false),
                          "Nominal resistor value for high leg of feedback resistive divider");
  }
  cin = buck::nominal_cin;
  limit_list->add_entry("Cin", new_real_value(cin, "F", appfunction::af_pos),
                        "Nominal input filter capacitor value");
  limit_list->set_relation("Cin", '>');
}

void buck_design::select_components() {}
void buck_design::show_schematic() {}
void buck_design::print_part_list() {}
complex_value buck_design::loop_gain(double) const {
  return {};
}
void buck_design::check_stability() {}
void buck_design::check_thermal() {}
void buck_design::after_component_edit() {}

}  // namespace qx
