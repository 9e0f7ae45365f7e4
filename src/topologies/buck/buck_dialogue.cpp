#include "topologies/buck/buck_dialogue.hpp"

#include "console/console.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"
#include "topologies/buck/buck_schematic.hpp"

namespace qx {

buck_dialogue::buck_dialogue() {
  show_inputs(buck::input_records(model));
}

void buck_dialogue::start_input_pass() {
  // The columns start empty; the regulator stays until the parts are chosen again.
  part regulator = std::move(model.chosen.regulator);
  model.chosen = {};
  model.chosen.regulator = std::move(regulator);
  model.results.reported.clear();
}

void buck_dialogue::show_limit_column(buck::limit_stage stage) {
  show_limits(buck::limit_records(model, stage));
}

void buck_dialogue::edit_input_list() {
  input_list->edit_list();
  // The column's entries are the input records in their order.
  buck::requirements& r = model.req;
  r.common.vinmin = input_list->at(0).real()->value;
  r.common.vinmax = input_list->at(1).real()->value;
  r.common.tamax = input_list->at(2).real()->value;
  r.common.tamin = input_list->at(3).real()->value;
  r.vout = input_list->at(4).real()->value;
  r.ilmax = input_list->at(5).real()->value;
  r.diode = rectifier_from_letter(input_list->at(6).choice()->current);
}

bool buck_dialogue::check_inputs() {
  return show_findings(buck::check_requirements(model.req));
}

bool buck_dialogue::design_magnetics() {
  buck::inductor_answer answer;
  if (ask_yes_no("Use standard inductor?")) {
    answer.choice = buck::inductor_choice::standard;
  } else if (ask_choice("Please specify inductance(L) or ripple current(I) ", "LI") == 'L') {
    answer.choice = buck::inductor_choice::inductance;
    answer.value = ask_positive_number("Input inductance in Henrys... ", "Inductance must be > 0");
  } else {
    answer.choice = buck::inductor_choice::ripple_current;
    answer.value =
        ask_positive_number("input ripple current in Amps...", "Ripple current must be > 0");
  }
  model.inductor = buck::design_inductor(model.req, answer);
  show_limit_column(buck::limit_stage::inductor);
  return true;
}

bool buck_dialogue::check_switch_current() {
  std::optional<finding> exceeded = buck::check_switch_current(model.req, model.inductor);
  if (exceeded) show_message(exceeded->text);
  return !exceeded;
}

void buck_dialogue::compute_limits() {
  buck::settle_limits(model);
  show_reported_results();
  show_limit_column(buck::limit_stage::complete);
}

void buck_dialogue::select_components() {
  show_findings(buck::choose_parts(model, catalogues()));
  show_components(buck::component_records(model));
  show_regulator(buck::regulator_record(model));
}

void buck_dialogue::after_component_edit() {
  take_typed_components(buck::component_parts(model));
  buck::reconcile_divider(model.req, model.chosen);
  show_components(buck::component_records(model));
}

void buck_dialogue::draw_schematic(schematic_canvas& canvas) const {
  qx::draw_schematic(canvas, model);
}

complex_value buck_dialogue::loop_gain(double angular_frequency) const {
  return buck::loop_gain(model.loop, model.chosen, angular_frequency);
}

void buck_dialogue::check_stability() {
  show_stability(buck::settle_loop(model));
}

void buck_dialogue::check_thermal() {
  ask_package();
  junction_estimate estimate = buck::junction_temperature(model.req, model.inductor, model.loop,
                                                          model.results.thermal.theta_ja);
  show_thermal_verdict(estimate.temperature, estimate.settled);
  buck::fit_regulator_to_package(model);
  show_regulator(buck::regulator_record(model));
}

void buck_dialogue::save_design(record_writer& out) const {
  buck::write_design_file(out, model);
}

void buck_dialogue::load_design(record_reader& in) {
  model = buck::read_design_file(in);
  show_model();
}

void buck_dialogue::take_model(design_model taken) {
  model = std::get<buck::design>(std::move(taken));
  show_model();
  show_reported_results();
}

void buck_dialogue::show_model() {
  show_inputs(buck::input_records(model));
  show_limit_column(buck::limit_stage::complete);
  show_components(buck::component_records(model));
  show_regulator(buck::regulator_record(model));
}

}  // namespace qx
