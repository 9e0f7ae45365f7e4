#include "dialogue/design.hpp"

#include "console/console.hpp"
#include "dialogue/printouts.hpp"
#include "dialogue/schematic_display.hpp"
#include "model/notation.hpp"
#include "platform/terminal.hpp"
#include "rules/design_steps.hpp"
#include "simulation/netlist.hpp"

namespace qx {
namespace {

constexpr std::string_view kListHelp =
    "Move with arrow keys.  Enter new values.  Press <END> when done";

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

// The columns of the screen, 26 characters wide, from row 5 down to the frame's bottom line
// wherever the screen ends.
constexpr int kColumnTop = 5;
constexpr int kInputLeft = 2, kInputRight = 27;
constexpr int kLimitLeft = 28, kLimitRight = 53;
constexpr int kComponentLeft = 54, kComponentRight = 79;

// A figure of a result box: its label, right-aligned in the box's label width, the number and
// the unit with the blanks that fill the line.
struct boxed_figure {
  std::string_view label;
  double value = 0;
  std::string_view unit;
};

// A result box over the columns, in the middle of the screen however tall it is, from column
// `left` to `right`: two figures, one a line.
void draw_result_box(int left, int right, std::size_t label_width, const boxed_figure& first,
                     const boxed_figure& second) {
  set_colours(colours().notice);
  const int m = screen_rows() / 2;
  draw_box_over_columns(left, m - 2, right, m + 1);
  int row = m - 1;
  for (const boxed_figure* figure : {&first, &second}) {
    go_to(left + 1, row++);
    write_text(right_aligned(figure->label, label_width));
    put_number(figure->value);
    write_text(figure->unit);
  }
}

template <typename List>
std::unique_ptr<List> column(int left, int right, colour_pair colours) {
  return std::make_unique<List>(left, right, kColumnTop, param_list::above_frame_bottom, colours,
                                kListHelp);
}

}  // namespace

design::design() {
  input_list = column<param_list>(kInputLeft, kInputRight, colours().input);
  reset_rebuilt_lists();
}

design_alternatives design::find_alternatives() const {
  const design_model model = current_model();
  return descriptor_of(model).find_alternatives(model, catalogues(),
                                                alternatives::most_sets_per_design, true);
}

bool design::take_alternative(const design_alternatives& found, std::size_t rank) {
  design_model model = current_model();
  if (!descriptor_of(model).take_alternative(model, found, rank)) return false;
  take_model(std::move(model));
  return true;
}

design_report design::report() const {
  design_report r = model_report();
  if (simulation_ && simulation::export_netlist(r.simulation_in.circuit) == simulated_netlist_)
    attach_simulation(r, *simulation_);
  return r;
}

void design::keep_simulation(const design_report& report, simulation_outcome outcome) {
  simulated_netlist_ = simulation::export_netlist(report.simulation_in.circuit);
  simulation_ = std::move(outcome);
}

const catalogue_files& design::catalogues() const {
  static const catalogue_files working_directory;
  return catalogues_ != nullptr ? *catalogues_ : working_directory;
}

void design::reset_rebuilt_lists() {
  component_values = column<component_list>(kComponentLeft, kComponentRight, colours().component);
  limit_list = column<param_list>(kLimitLeft, kLimitRight, colours().limit);
  circuit_results = column<param_list>(kLimitLeft, kLimitRight, colours().limit);
}

void design::edit_inputs() {
  for (;;) {
    reset_rebuilt_lists();
    start_input_pass();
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

bool design::show_findings(const findings& list) const {
  for (const finding& f : list)
    show_message(f.text);
  return !any_failure(list);
}

void design::show_inputs(const std::vector<value_record>& records) {
  input_list = column<param_list>(kInputLeft, kInputRight, colours().input);
  for (const auto& record : records)
    input_list->add_record(record);
}

void design::show_limits(const std::vector<value_record>& records) {
  limit_list = column<param_list>(kLimitLeft, kLimitRight, colours().limit);
  for (const auto& record : records)
    limit_list->add_record(record);
}

void design::show_components(const std::vector<component_record>& records) {
  component_values = column<component_list>(kComponentLeft, kComponentRight, colours().component);
  for (const auto& record : records)
    component_values->add_record(record);
}

void design::show_regulator(const component_record& record) {
  regulator_entry = component_entry_of(record);
}

void design::show_reported_results() {
  circuit_results = column<param_list>(kLimitLeft, kLimitRight, colours().limit);
  for (const auto& value : results().reported.values())
    circuit_results->add_entry(value.name,
                               new_real_value(value.value, value.unit, appfunction::af_pos), "");
}

void design::take_typed_components(const std::vector<component_record>& records,
                                   const std::vector<part*>& parts) const {
  for (std::size_t i = 0; i < records.size() && i < parts.size(); ++i) {
    const component_entry* entry = component_values->find_component(records[i].entry.name);
    if (entry != nullptr && entry->changed && entry->real() != nullptr)
      parts[i]->type_value(entry->real()->value);
  }
}

void design::take_inputs(const input_rows& rows) const {
  qx::take_inputs(rows, input_list->records());
}

void design::show_input_values(const input_rows& rows) {
  for (const input_row& row : rows)
    if (row.real != nullptr) input_list->set_real(row.record.name, *row.real);
}

void design::show_stability(const stability_outcome& outcome) {
  findings messages = record_stability(results(), outcome);
  show_reported_results();
  for (const finding& message : messages)
    show_message(message.text);
  if (!outcome.found) return;

  const stability_results& r = results().stability;
  auto draw = [crossover = r.crossover_frequency, margin = r.phase_margin] {
    draw_result_box(23, 57, 15, {"Cross-over", crossover, "Hz   "},
                    {"Phase margin", margin, "Deg  "});
  };
  add_overlay(draw);
  draw();
}

void design::ask_package() {
  thermal_answer answer;
  if (military_range_required()) {
    answer.package_kind = package_k;
  } else {
    answer.package_kind =
        ask_choice("Will your design use a K (TO-3) or a T (TO-220) package?", "KT") == 'K'
            ? package_k
            : package_t;
  }
  if (ask_yes_no("Will heatsink be used?")) {
    answer.heat_sink = ask_positive_number("Thermal resistance of heat sink (in C/W)? ",
                                           "Thermal resistance must be > 0");
  }
  record_package(results(), answer);
  show_reported_results();
}

void design::show_thermal_verdict(double junction_temperature, bool settled) {
  thermal_record record =
      record_thermal_check(results(), common().tamax, {junction_temperature, settled});
  const thermal_results& thermal = results().thermal;
  if (!record.settled) show_message(thermal_runaway_finding().text);
  auto draw_result = [temperature = record.estimated_temperature, theta = thermal.theta_ja] {
    draw_result_box(12, 67, 41, {"Junction Temp", temperature, "C    "},
                    {"Junction to ambient thermal resistance", theta, "C/W  "});
  };
  add_overlay(draw_result);
  draw_result();

  const thermal_verdict& verdict = record.verdict;
  if (verdict.exceeded && !verdict.beyond_any_sink) {
    auto draw_sink = [sink = verdict.required_sink] {
      set_colours(colours().notice);
      draw_box_over_columns(14, 10, 65, 15);
      const std::string lines[] = {
          "To ensure that the switching regulator does not",
          "reach thermal shutdown, a heatsink will be",
          "required with a thermal resistance from case",
          "to ambient of no more than " + format_fixed(sink, 6, 2) + " C/W"};
      for (int i = 0; i < 4; ++i) {
        go_to(16, 11 + i);
        write_text(lines[i]);
      }
    };
    add_overlay(draw_sink);
    draw_sink();
  }
  show_reported_results();
  // The runaway message was shown before the box; the verdict's own message after it.
  for (const finding& message : record.messages)
    if (message.code != thermal_runaway_finding().code) show_message(message.text);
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
  auto draw = [this](schematic_canvas& canvas) { draw_schematic(canvas); };
  auto bitmap = [this, &draw]() -> const schematic_bitmap& {
    // A schematic that was skipped or could not be shown is drawn unseen, so that the printout
    // is always of this design.
    if (!shown_schematic_) {
      auto unseen = std::make_unique<schematic_bitmap>();
      draw_schematic_offscreen(*unseen, draw);
      shown_schematic_ = std::move(unseen);
    }
    return *shown_schematic_;
  };
  qx::print_schematic(bitmap, draw);
}

void design::print_part_list() {
  qx::print_part_list(part_list_of(report()));
}

void show_design_file_error(const design_file_error& error) {
  if (error.screen_text().empty()) return;
  if (error.screen_text_waits()) {
    show_message(error.screen_text());
  } else {
    write_text(error.screen_text());
  }
}

}  // namespace qx
