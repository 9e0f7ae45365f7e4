#include "topologies/boost/boost_dialogue.hpp"

#include "console/console.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/boost/boost_run.hpp"
#include "topologies/boost/boost_schematic.hpp"

namespace qx {

boost_dialogue::boost_dialogue() {
  show_inputs(boost::input_records(model));
}

void boost_dialogue::start_input_pass() {
  // The columns start empty; the regulator stays until the parts are chosen again.
  part regulator = std::move(model.chosen.regulator);
  model.chosen = {};
  model.chosen.regulator = std::move(regulator);
  model.results.reported.clear();
}

void boost_dialogue::show_limit_column(boost::limit_stage stage) {
  show_limits(boost::limit_records(model, stage));
}

void boost_dialogue::edit_input_list() {
  input_list->edit_list();
  // The column's entries are the input records in their order.
  boost::requirements& r = model.req;
  r.common.vinmin = input_list->at(0).real()->value;
  r.common.vinmax = input_list->at(1).real()->value;
  r.common.tamax = input_list->at(2).real()->value;
  r.common.tamin = input_list->at(3).real()->value;
  r.vout = input_list->at(4).real()->value;
  r.ilmax = input_list->at(5).real()->value;
  r.ilmin = input_list->at(6).real()->value;
  r.diode = rectifier_from_letter(input_list->at(7).choice()->current);
  r.vripple = input_list->at(8).real()->value;
  if (boost::complete_requirements(r)) {
    // The ripple left open is shown as the design takes it.
    input_list->at(8).real()->value = r.vripple;
    input_list->show_list();
  }
}

bool boost_dialogue::check_inputs() {
  return show_findings(boost::check_requirements(model.req));
}

bool boost_dialogue::design_magnetics() {
  boost::inductor_answer answer;
  if (ask_yes_no("Use standard inductor?")) {
    answer.choice = boost::inductor_choice::standard;
  } else if (ask_choice("Please specify inductance(L) or ripple current(I) ", "LI") == 'L') {
    answer.choice = boost::inductor_choice::inductance;
    answer.value = ask_positive_number("Input inductance in Henrys... ", "Inductance must be > 0");
  } else {
    answer.choice = boost::inductor_choice::ripple_current;
    answer.value =
        ask_positive_number("Input ripple current in Amps... ", "Ripple current must be > 0");
  }
  boost::design_inductor(model.req, answer, model.inductor);
  show_limit_column(boost::limit_stage::inductor);
  return true;
}

bool boost_dialogue::check_switch_current() {
  std::optional<finding> exceeded = boost::check_switch_current(model.req, model.inductor);
  if (exceeded) show_message(exceeded->text);
  return !exceeded;
}

bool boost_dialogue::check_operating_mode() {
  bool ok = true;
  for (const finding& f : boost::operating_mode_notes(model.req, model.inductor)) {
    show_message(f.text);
    if (f.code == boost::subharmonic_code) ok = false;
    if (f.code == boost::burst_mode_code && ask_yes_no("Modify the input parameters?")) ok = false;
  }
  return ok;
}

void boost_dialogue::compute_limits() {
  boost::settle_limits(model);
  show_reported_results();
  show_limit_column(boost::limit_stage::complete);
}

void boost_dialogue::select_components() {
  show_findings(boost::choose_parts(model, catalogues()));
  show_components(boost::component_records(model));
  show_regulator(boost::regulator_record(model));
}

void boost_dialogue::after_component_edit() {
  take_typed_components(boost::component_parts(model));
  boost::reconcile_divider(model.req, model.chosen);
  show_components(boost::component_records(model));
}

void boost_dialogue::draw_schematic(schematic_canvas& canvas) const {
  qx::draw_schematic(canvas, model);
}

complex_value boost_dialogue::loop_gain(double angular_frequency) const {
  return boost::loop_gain(model.loop, model.chosen, angular_frequency);
}

void boost_dialogue::check_stability() {
  show_stability(boost::settle_loop(model));
}

void boost_dialogue::check_thermal() {
  ask_package();
  junction_estimate estimate =
      boost::junction_temperature(model.req, model.inductor, model.results.thermal.theta_ja);
  show_thermal_verdict(estimate.temperature, estimate.settled);
  boost::fit_regulator_to_package(model);
  show_regulator(boost::regulator_record(model));
}

void boost_dialogue::save_design(record_writer& out) const {
  boost::write_design_file(out, model);
}

void boost_dialogue::load_design(record_reader& in) {
  model = boost::read_design_file(in);
  show_model();
}

void boost_dialogue::take_model(design_model taken) {
  model = std::get<boost::design>(std::move(taken));
  show_model();
  show_reported_results();
}

void boost_dialogue::show_model() {
  show_inputs(boost::input_records(model));
  show_limit_column(boost::limit_stage::complete);
  show_components(boost::component_records(model));
  show_regulator(boost::regulator_record(model));
}

}  // namespace qx
