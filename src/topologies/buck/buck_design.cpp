#include "topologies/buck/buck_design.hpp"

#include <cmath>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "design/chip_constants.hpp"
#include "design/stability.hpp"
#include "design/thermal.hpp"
#include "schematic/layouts.hpp"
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
    r1 = buck::divider_high_leg(vout, r2);
    add_divider_limits(r1, r2);
  }
  cin = buck::nominal_cin;
  limit_list->add_entry("Cin", new_real_value(cin, "F", appfunction::af_pos),
                        "Nominal input filter capacitor value");
  limit_list->set_relation("Cin", '>');
}

void buck_design::select_components() {
  component_values->add_component(find_esr_capacitor("Cout", vout, cout_min, cap_ripple_current,
                                                     esr_min, esr_max, "Output capacitor value"));
  component_values->add_component(
      find_general_capacitor("Cin", cin, "Input filter capacitor value"));
  // The input capacitor must stand the highest input with margin: the first multiple of 5 V
  // above 1.2 × Vinmax.
  if (component_entry* input_capacitor = component_values->find_component("Cin"))
    add_property("Vmax", 5 * std::floor((1.2 * vinmax + 5) / 5), "V", *input_capacitor);
  component_values->add_component(
      continuous
          ? find_inductor("L", inductance, peak_current, "Output inductor value")
          : find_discontinuous_inductor("L", inductance, peak_current, "Output inductor value"));
  if (output_option_index == option_adj) {
    component_values->add_component(
        find_resistor("R1", r1, 1, "Resistor value for high leg of output voltage divider"));
    component_values->add_component(
        find_resistor("R2", r2, 1, "Resistor value for low leg of output voltage divider"));
  }
  const std::string_view diode_description = "Reverse breakdown voltage of output diode";
  component_values->add_component(
      fast_diode ? find_fast_diode("D1", 1.2 * vinmax, 2 * ilmax, diode_description)
                 : find_schottky_diode("D1", vinmax, 2 * ilmax, diode_description));
  make_regulator_entry(vout, military_range_required() ? "QX3401K-" : "QX4401T-");
}

void buck_design::after_component_edit() {
  reconcile_feedback_divider(vout);
}

void buck_design::draw_schematic(schematic_canvas& canvas) const {
  bool adjustable = output_option_index == option_adj;
  buck_schematic(canvas, vinmin, vinmax, component_value("Cin"),
                 adjustable ? component_value("R1") : 0, adjustable ? component_value("R2") : 0,
                 component_value("L"), component_value("Cout"), fast_diode, vout, ilmax,
                 suffix_to_string(output_option_index), military_range_required());
}

void buck_design::print_part_list() {
  print_part_list_titled("        BUCK CONVERTER");
}

complex_value buck_design::loop_gain(double angular_frequency) const {
  buck::loop_model loop;
  loop.continuous = continuous;
  loop.dc_gain = dc_gain;
  loop.esr_zero = esr_zero;
  loop.amp_pole = amp_pole;
  loop.load_resistance = load_resistance;
  loop.conversion_ratio = conversion_ratio;
  return buck::loop_gain(loop, component_value("Cout"), component_value("L"), angular_frequency);
}

void buck_design::check_stability() {
  const component_entry* output_capacitor = component_values->find_component("Cout");
  double esr = output_capacitor != nullptr ? get_property("ESR", *output_capacitor) : 0;
  if (esr == 0) esr = esr_max;  // a part without a rating (typed by the user) is taken at the limit
  double co = component_value("Cout");
  double lc = component_value("L");
  continuous = buck::is_continuous(lc, vout, ilmax, duty_cycle);
  load_resistance = vout / ilmax;
  amp_pole = buck::amp_pole;
  esr_zero = 1 / (co * esr);
  conversion_ratio = vout / vinmax;
  dcm_duty_cycle = buck::dcm_duty_cycle(vinmax, vout, ilmax, inductance);
  dcm_factor = buck::dcm_factor(dcm_duty_cycle);
  ccm_factor = buck::ccm_factor(duty_cycle);
  dc_gain = continuous ? buck::continuous_loop_constant(option_gain, vinmax, vout, ccm_factor)
                       : buck::discontinuous_loop_constant(option_gain, vinmax, vout, ilmax,
                                                           inductance, dcm_factor);
  stability_check(*this);
}

void buck_design::check_thermal() {
  ask_package();
  buck::loss_model losses = buck::regulator_losses(vinmin, vout, ilmax, diode_drop, fast_diode,
                                                   continuous, ripple_current);
  junction_estimate estimate = settle_junction_temperature(
      tamax, theta_ja, [&](double tj) { return buck::regulator_dissipation(losses, tj); },
      [](double change) { return change > 0.25; });
  junction_temp = estimate.temperature;
  report_thermal_runaway(estimate);
  thermal_verdict(*this);
  make_regulator_entry(vout, package_kind == package_k ? "QX3401K-" : "QX4401T-");
}

}  // namespace qx
