#include "topologies/buckboost/buckboost_dialogue.hpp"

#include "console/console.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"
#include "topologies/buckboost/buckboost_schematic.hpp"

namespace qx {

buckboost_dialogue::buckboost_dialogue() {
  show_inputs(buckboost::input_records(model));
}

void buckboost_dialogue::start_input_pass() {
  // The columns start empty; the regulator stays until the parts are chosen again.
  part regulator = std::move(model.chosen.regulator);
  model.chosen = {};
  model.chosen.regulator = std::move(regulator);
  model.results.reported.clear();
}

void buckboost_dialogue::show_limit_column(buckboost::limit_stage stage) {
  show_limits(buckboost::limit_records(model, stage));
}

void buckboost_dialogue::edit_input_list() {
  input_list->edit_list();
  // The column's entries are the input records in their order.
  buckboost::requirements& r = model.req;
  r.common.vinmin = input_list->at(0).real()->value;
  r.common.vinmax = input_list->at(1).real()->value;
  r.common.tamax = input_list->at(2).real()->value;
  r.common.tamin = input_list->at(3).real()->value;
  r.vout = input_list->at(4).real()->value;
  r.ilmax = input_list->at(5).real()->value;
  r.diode = rectifier_from_letter(input_list->at(6).choice()->current);
}

bool buckboost_dialogue::check_inputs() {
  return show_findings(buckboost::check_requirements(model.req));
}

bool buckboost_dialogue::design_magnetics() {
  model.inductor = buckboost::design_inductor(model.req);
  show_limit_column(buckboost::limit_stage::inductor);
  return true;
}

bool buckboost_dialogue::check_switch_current() {
  std::optional<finding> exceeded = buckboost::check_switch_current(model.req, model.inductor);
  if (exceeded) show_message(exceeded->text);
  return !exceeded;
}

void buckboost_dialogue::compute_limits() {
  buckboost::settle_limits(model);
  show_reported_results();
  show_limit_column(buckboost::limit_stage::complete);
}

void buckboost_dialogue::select_components() {
  show_findings(buckboost::choose_parts(model, catalogues()));
  show_components(buckboost::component_records(model));
  show_regulator(buckboost::regulator_record(model));
}

void buckboost_dialogue::after_component_edit() {
  take_typed_components(buckboost::component_parts(model));
  buckboost::reconcile_divider(model.req, model.chosen);
  show_components(buckboost::component_records(model));
}

void buckboost_dialogue::draw_schematic(schematic_canvas& canvas) const {
  qx::draw_schematic(canvas, model);
}

complex_value buckboost_dialogue::loop_gain(double angular_frequency) const {
  return buckboost::loop_gain(model.loop, model.chosen, angular_frequency);
}

void buckboost_dialogue::check_stability() {
  show_stability(buckboost::settle_loop(model));
}

void buckboost_dialogue::check_thermal() {
  ask_package();
  junction_estimate estimate = buckboost::junction_temperature(
      model.req, model.inductor, model.loop, model.results.thermal.theta_ja);
  show_thermal_verdict(estimate.temperature, estimate.settled);
  buckboost::fit_regulator_to_package(model);
  show_regulator(buckboost::regulator_record(model));
}

void buckboost_dialogue::save_design(record_writer& out) const {
  buckboost::write_design_file(out, model);
}

void buckboost_dialogue::load_design(record_reader& in) {
  model = buckboost::read_design_file(in);
  show_model();
}

void buckboost_dialogue::take_model(design_model taken) {
  model = std::get<buckboost::design>(std::move(taken));
  show_model();
  show_reported_results();
}

void buckboost_dialogue::show_model() {
  show_inputs(buckboost::input_records(model));
  show_limit_column(buckboost::limit_stage::complete);
  show_components(buckboost::component_records(model));
  show_regulator(buckboost::regulator_record(model));
}

}  // namespace qx
