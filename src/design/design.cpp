#include "design/design.hpp"

#include "design/chip_constants.hpp"

#include "console/console.hpp"
#include "platform/program_exit.hpp"
#include "platform/terminal.hpp"
#include "schematic/display.hpp"
#include "schematic/printout.hpp"

namespace qx {
namespace {

constexpr std::string_view kListHelp =
    "Move with arrow keys.  Enter new values.  Press <END> when done";

}  // namespace

std::string suffix_to_string(int index) {
  switch (index) {
    case option_5v:
      return "5.0";
    case option_12v:
      return "12.0";
    case option_15v:
      return "15.0";
    case option_adj:
      return "ADJ";
    default:
      return "";
  }
}

int string_to_suffix(std::string_view text) {
  if (text == "5.0") return option_5v;
  if (text == "12.0") return option_12v;
  if (text == "15.0") return option_15v;
  if (text == "ADJ") return option_adj;
  std::string line = "Illegal suffix type:";
  line += text;
  line += " found in string_to_suffix";
  write_text(line);
  terminal().set_parting_text(line + "\n");
  restore_text_mode();
  throw program_exit(exit_normal);
}

design::design() {
  const int rows = screen_rows();
  input_list = std::make_unique<param_list>(2, 27, 5, rows - 2, colours().input, kListHelp);
  input_list->add_entry("Vinmin", new_real_value(0, "V", appfunction::af_pos),
                        "Minimum input voltage for this supply");
  input_list->add_entry("Vinmax", new_real_value(0, "V", appfunction::af_pos),
                        "Maximum input voltage for this supply");
  input_list->add_entry("Tamax", new_real_value(0, "C", appfunction::af_true),
                        "Maximum ambient temperature for operating environment");
  input_list->add_entry("Tamin", new_real_value(0, "C", appfunction::af_true),
                        "Minimum ambient temperature for operating environment");
  reset_rebuilt_lists();
}

void design::reset_rebuilt_lists() {
  const int rows = screen_rows();
  component_values =
      std::make_unique<component_list>(54, 79, 5, rows - 2, colours().component, kListHelp);
  limit_list = std::make_unique<param_list>(28, 53, 5, rows - 2, colours().limit, kListHelp);
  circuit_results = std::make_unique<param_list>(28, 53, 5, rows - 2, colours().limit, kListHelp);
}

void design::edit_inputs() {
  for (;;) {
    reset_rebuilt_lists();
    input_list->show_list();
    limit_list->show_list();
    component_values->show_list();
    do {
      edit_input_list();
    } while (!check_inputs());
    if (!design_magnetics()) continue;
    if (!check_switch_current()) continue;
    if (!check_operating_mode()) continue;
    compute_limits();
    return;
  }
}

void design::copy_common_inputs() {
  vinmin = input_list->get_real("Vinmin");
  vinmax = input_list->get_real("Vinmax");
  tamax = input_list->get_real("Tamax");
  tamin = input_list->get_real("Tamin");
}

bool design::check_common_inputs() {
  bool ok = true;
  if (vinmin >= vinmax) {
    show_message("Vinmin must be < Vinmax");
    ok = false;
  }
  if (tamin > tamax) {
    show_message("Tamin must be <= Tamax");
    ok = false;
  }
  if (tamin < -55) {
    show_message("Tamin must be > -55C");
    ok = false;
  }
  if (tamax > 150) {
    show_message("Tamax must be < 150 C");
    ok = false;
  }
  if ((tamin >= -55 && tamin < -40) || (tamax > 125 && tamax <= 150))
    show_message("Note that the Military temp range part is required");
  return ok;
}

bool design::military_range_required() const {
  return tamin < -40 || tamax > 125;
}

void design::read_lists(record_reader& in) {
  input_list->read_list_values(in);
  limit_list->read_list(in);
  component_values->read_component_list(in);
  regulator_entry = read_component_entry(in);
}

void design::write_lists(record_writer& out) const {
  input_list->write_list(out);
  limit_list->write_list(out);
  component_values->write_list(out);
  if (regulator_entry) {
    regulator_entry->write_entry(out);
  } else {
    // A design saved before its components were chosen: an empty regulator record.
    component_entry empty("U1", new_real_value(0, "V", appfunction::af_false), "");
    empty.write_entry(out);
  }
}

double design::component_value(std::string_view name) const {
  return component_values->get_real(name);
}

void design::show_schematic() {
  shown_schematic_.reset();
  show_prompt("Press any key to display schematic... (END to skip)");
  if (read_key() == key_end) return;
  auto bitmap = std::make_unique<schematic_bitmap>();
  if (display_schematic(*bitmap, [this](schematic_canvas& canvas) { draw_schematic(canvas); }))
    shown_schematic_ = std::move(bitmap);
}

void design::print_schematic() {
  // A schematic that was skipped or could not be shown is drawn unseen, so that the printout is
  // always of this design.
  if (!shown_schematic_) {
    auto bitmap = std::make_unique<schematic_bitmap>();
    draw_schematic_offscreen(*bitmap, [this](schematic_canvas& canvas) { draw_schematic(canvas); });
    shown_schematic_ = std::move(bitmap);
  }
  qx::print_schematic(*shown_schematic_);
}

void design::print_part_list_titled(std::string_view title) const {
  print_line(title);
  print_line();
  print_part_list_body(*input_list, *circuit_results, *component_values, regulator_entry.get());
}

void design::add_divider_limits(double high_leg, double low_leg) {
  limit_list->add_entry("R2", new_real_value(low_leg, "Ohm", appfunction::af_pos),
                        "Nominal resistor value for low leg of feedback resistive divider");
  limit_list->add_entry("R1", new_real_value(high_leg, "Ohm", appfunction::af_false),
                        "Nominal resistor value for high leg of feedback resistive divider");
}

void design::reconcile_feedback_divider(double regulated_voltage) {
  if (output_option_index != option_adj) return;
  component_entry* high = component_values->find_component("R1");
  component_entry* low = component_values->find_component("R2");
  if (high == nullptr || low == nullptr || high->real() == nullptr || low->real() == nullptr)
    return;
  double g = regulated_voltage / reference_voltage - 1;
  if (low->changed) {
    high->real()->value = g * low->real()->value;
    high->changed = true;
    clear_catalogue_data(*high);
  } else if (high->changed && g > 0) {
    low->real()->value = high->real()->value / g;
    low->changed = true;
    clear_catalogue_data(*low);
  }
}

void design::make_regulator_entry(double output_voltage, std::string_view part_prefix) {
  regulator_entry =
      new_component_entry("U1", new_real_value(output_voltage, "V", appfunction::af_false),
                          "Regulated output voltage of the switching regulator");
  std::string part_number(part_prefix);
  part_number += suffix_to_string(output_option_index);
  add_source("QVX", part_number, *regulator_entry);
}

}  // namespace qx
