#pragma once

// What every converter's dialogue does the same way, over the converter's model `Model`: the
// columns made from the model and the edits taken back into it, the steps after the magnetics,
// the loop and the thermal check, the file. The converter's own rules are found by the model's
// type (its namespace); its dialogue adds the questions of its magnetics step. Each converter's
// dialogue instantiates this once, where its rules are known.

#include <optional>
#include <utility>

#include "console/console.hpp"
#include "dialogue/design.hpp"
#include "rules/common_records.hpp"
#include "rules/design_run.hpp"

namespace qx {
namespace converter_steps {

// The converter's functions whose names the dialogue's own operations share.
template <class Model>
complex_value loop_gain_of(const Model& m, double angular_frequency) {
  return loop_gain(m.loop, m.chosen, angular_frequency);
}
template <class Model>
void draw(schematic_canvas& canvas, const Model& m) {
  draw_schematic(canvas, m);
}
template <class Model>
design_report report(const Model& m) {
  return report_of(m);
}
template <class Model>
std::optional<finding> switch_current_exceeded(Model& m) {
  return check_switch_current(m.req, m.inductor);
}

}  // namespace converter_steps

template <class Model>
class converter_dialogue : public design {
 public:
  // The input column shows the requirements of `initial` (a converter with more than one
  // possible output: of that many).
  explicit converter_dialogue(Model initial = Model{});

  void load_design(record_reader& in) override;
  void save_design(record_writer& out) const override;
  void edit_input_list() override;
  bool check_inputs() override;
  void compute_limits() override;
  void select_components() override;
  complex_value loop_gain(double angular_frequency) const override;
  void check_stability() override;
  void check_thermal() override;
  void after_component_edit() override;

  design_report model_report() const override;
  design_model current_model() const override { return model; }
  void take_model(design_model taken) override;
  const common_requirements& common() const override { return model.req.common; }
  design_results& results() override { return model.results; }

  Model model;

 protected:
  void start_input_pass() override;
  void draw_schematic(schematic_canvas& canvas) const override;

  // After the edited inputs went to the model: the converter fills in what was left open.
  virtual void complete_inputs() {}
  // The rows of the input column, over the model's requirements.
  input_rows inputs() { return input_rows_of(model.req); }
  void show_limit_column(limit_stage stage) { show_limits(limit_records(model, stage)); }
  // The component column and U1 as the model has them.
  void show_chosen_parts();
  // Every column made from the model.
  void show_model();
};

template <class Model>
converter_dialogue<Model>::converter_dialogue(Model initial) : model(std::move(initial)) {
  show_inputs(input_records(model));
}

template <class Model>
void converter_dialogue<Model>::load_design(record_reader& in) {
  // The whole file is read into a model of this one's shape (its outputs) before it is taken.
  read_design_file(in, model);
  show_model();
}

template <class Model>
void converter_dialogue<Model>::take_model(design_model taken) {
  model = std::get<Model>(std::move(taken));
  show_model();
  show_reported_results();
}

template <class Model>
void converter_dialogue<Model>::show_model() {
  show_inputs(input_records(model));
  show_limit_column(limit_stage::complete);
  show_chosen_parts();
}

template <class Model>
void converter_dialogue<Model>::save_design(record_writer& out) const {
  write_design_file(out, model);
}

template <class Model>
void converter_dialogue<Model>::edit_input_list() {
  input_list->edit_list();
  take_inputs(inputs());
  complete_inputs();
}

template <class Model>
bool converter_dialogue<Model>::check_inputs() {
  return show_findings(check_requirements(model.req));
}

template <class Model>
void converter_dialogue<Model>::compute_limits() {
  settle_limits(model);
  show_reported_results();
  show_limit_column(limit_stage::complete);
}

template <class Model>
void converter_dialogue<Model>::select_components() {
  show_findings(choose_parts(model, catalogues()));
  show_chosen_parts();
}

template <class Model>
void converter_dialogue<Model>::after_component_edit() {
  take_typed_components(component_records(model), component_parts(model));
  reconcile_divider(model.req, model.chosen);
  show_components(component_records(model));
}

template <class Model>
complex_value converter_dialogue<Model>::loop_gain(double angular_frequency) const {
  return converter_steps::loop_gain_of(model, angular_frequency);
}

template <class Model>
void converter_dialogue<Model>::check_stability() {
  show_stability(settle_loop(model));
}

template <class Model>
void converter_dialogue<Model>::check_thermal() {
  ask_package();
  junction_estimate estimate = junction_of(model, model.results.thermal.theta_ja);
  show_thermal_verdict(estimate.temperature, estimate.settled);
  fit_regulator_to_package(model);
  show_regulator(regulator_record(model));
}

template <class Model>
design_report converter_dialogue<Model>::model_report() const {
  return converter_steps::report(model);
}

template <class Model>
void converter_dialogue<Model>::start_input_pass() {
  // The columns start empty; the regulator stays until the parts are chosen again.
  part regulator = std::move(model.chosen.regulator);
  model.chosen = {};
  model.chosen.regulator = std::move(regulator);
  model.results.reported.clear();
}

template <class Model>
void converter_dialogue<Model>::draw_schematic(schematic_canvas& canvas) const {
  converter_steps::draw(canvas, model);
}

template <class Model>
void converter_dialogue<Model>::show_chosen_parts() {
  show_components(component_records(model));
  show_regulator(regulator_record(model));
}

// The dialogue of a converter with one inductor: the switch-current check after the inductor
// step stops the pass with its message.
template <class Model>
class single_output_dialogue : public converter_dialogue<Model> {
 public:
  using converter_dialogue<Model>::converter_dialogue;
  bool check_switch_current() override;
};

template <class Model>
bool single_output_dialogue<Model>::check_switch_current() {
  std::optional<finding> exceeded = converter_steps::switch_current_exceeded(this->model);
  if (exceeded) show_message(exceeded->text);
  return !exceeded;
}

}  // namespace qx
