#include "topologies/flyback/flyback_dialogue.hpp"

#include <stdexcept>

#include "console/console.hpp"
#include "topologies/flyback/flyback_rules.hpp"
#include "topologies/flyback/flyback_run.hpp"
#include "topologies/flyback/flyback_schematic.hpp"

namespace qx {
namespace {

std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

// The input column holds the four common inputs, then five entries per output.
constexpr std::size_t kCommonInputs = 4;
constexpr std::size_t kInputsPerOutput = 5;

}  // namespace

flyback_dialogue::flyback_dialogue(int outputs) {
  if (outputs < 1 || outputs > flyback::max_outputs)
    throw std::out_of_range("a flyback design has one to three outputs");
  model.req.output_count = outputs;
  show_inputs(flyback::input_records(model));
}

void flyback_dialogue::start_input_pass() {
  // The columns start empty; the regulator stays until the parts are chosen again.
  part regulator = std::move(model.chosen.regulator);
  model.chosen = {};
  model.chosen.regulator = std::move(regulator);
  model.results.reported.clear();
}

void flyback_dialogue::edit_input_list() {
  input_list->edit_list();
  flyback::requirements& r = model.req;
  r.common.vinmin = input_list->at(0).real()->value;
  r.common.vinmax = input_list->at(1).real()->value;
  r.common.tamax = input_list->at(2).real()->value;
  r.common.tamin = input_list->at(3).real()->value;
  for (int i = 0; i < r.output_count; ++i) {
    const std::size_t first = kCommonInputs + kInputsPerOutput * at(i);
    flyback::output_requirement& out = r.outputs[at(i)];
    out.vout = input_list->at(first).real()->value;
    out.ilmax = input_list->at(first + 1).real()->value;
    out.ilmin = input_list->at(first + 2).real()->value;
    out.diode = rectifier_from_letter(input_list->at(first + 3).choice()->current);
    out.vripple = input_list->at(first + 4).real()->value;
  }
  // An output without a ripple gets 1 % of its voltage, shown in the column.
  flyback::complete_requirements(r);
  for (int i = 0; i < r.output_count; ++i)
    input_list->at(kCommonInputs + kInputsPerOutput * at(i) + 4).real()->value =
        r.outputs[at(i)].vripple;
  input_list->show_list();
}

bool flyback_dialogue::check_inputs() {
  return show_findings(flyback::check_requirements(model.req));
}

bool flyback_dialogue::show_check(const flyback::transformer_check& check) {
  show_findings(check.messages);
  return check.passed;
}

bool flyback_dialogue::design_magnetics() {
  flyback::transformer_design& t = model.transformer;
  flyback::start_transformer_step(model.req, t);
  findings notices;
  std::optional<part> standard = flyback::standard_transformer(model.req, catalogues(), notices);
  show_findings(notices);
  if (standard) {
    flyback::take_standard_transformer(model.req, *standard, t);
    t.source = flyback::transformer_source::standard;
    t.standard_part = *standard;
  }
  if (standard && !ask_yes_no("A standard transformer is available.  Design custom anyway?")) {
    // The part list shows the catalogue's transformer as the catalogue has it.
    findings again_notices;
    if (auto again = flyback::standard_transformer(model.req, catalogues(), again_notices))
      t.standard_part = *again;
    show_findings(again_notices);
    return show_check(flyback::check_continuous(model.req, t));
  }

  bool answer = false;
  if (ask_yes_no("Design full custom transformer?")) {
    double lp = ask_positive_number("Input Lp in Henrys... ", "Lp must be > 0");
    double n1 = ask_positive_number("Input N1... ", "N1 must be > 0");
    flyback::take_custom_transformer(model.req, lp, n1, t);
    answer = show_check(t.mode == conduction_mode::continuous
                            ? flyback::check_continuous(model.req, t)
                            : flyback::check_discontinuous(model.req, t));
  } else if (ask_choice("Continuous or Discontinuous?", "CD") == 'C') {
    flyback::design_continuous(model.req, t);
    answer = show_check(flyback::check_continuous(model.req, t));
  } else if (flyback::design_discontinuous(model.req, t)) {
    answer = true;
  } else {
    show_message("Discontinuous not feasible; trying continuous...");
    flyback::design_continuous(model.req, t);
    answer = show_check(flyback::check_continuous(model.req, t));
  }
  flyback::settle_designed_transformer(t);
  return answer;
}

bool flyback_dialogue::check_switch_current() {
  // The transformer step has checked the switch current, duty cycle and switch voltage.
  return true;
}

bool flyback_dialogue::check_operating_mode() {
  findings notes = flyback::operating_mode_notes(model.req, model.transformer);
  show_findings(notes);
  if (!notes.empty()) return !ask_yes_no("Modify the input parameters?");
  return true;
}

void flyback_dialogue::compute_limits() {
  flyback::settle_limits(model);
  show_reported_results();
  show_limits(flyback::limit_records(model));
}

void flyback_dialogue::select_components() {
  show_findings(flyback::choose_parts(model, catalogues()));
  show_components(flyback::component_records(model));
  show_regulator(flyback::regulator_record(model));
}

void flyback_dialogue::after_component_edit() {
  take_typed_components(flyback::component_parts(model));
  flyback::reconcile_divider(model.req, model.chosen);
  show_components(flyback::component_records(model));
}

void flyback_dialogue::draw_schematic(schematic_canvas& canvas) const {
  qx::draw_schematic(canvas, model);
}

complex_value flyback_dialogue::loop_gain(double angular_frequency) const {
  return flyback::loop_gain(model.loop, model.chosen, angular_frequency);
}

void flyback_dialogue::check_stability() {
  show_stability(flyback::settle_loop(model));
}

void flyback_dialogue::check_thermal() {
  ask_package();
  junction_estimate estimate =
      flyback::junction_temperature(model.req, model.transformer, model.results.thermal.theta_ja);
  show_thermal_verdict(estimate.temperature, estimate.settled);
  flyback::fit_regulator_to_package(model);
  show_regulator(flyback::regulator_record(model));
}

void flyback_dialogue::save_design(record_writer& out) const {
  flyback::write_design_file(out, model);
}

void flyback_dialogue::load_design(record_reader& in) {
  model = flyback::read_design_file(in, model.req.output_count);
  show_model();
}

void flyback_dialogue::take_model(design_model taken) {
  model = std::get<flyback::design>(std::move(taken));
  show_model();
  show_reported_results();
}

void flyback_dialogue::show_model() {
  show_inputs(flyback::input_records(model));
  show_limits(flyback::limit_records(model));
  show_components(flyback::component_records(model));
  show_regulator(flyback::regulator_record(model));
}

}  // namespace qx
