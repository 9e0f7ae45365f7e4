#pragma once

#include "dialogue/design.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_model.hpp"
#include "topologies/buckboost/buckboost_report.hpp"

namespace qx {

// An inverting converter on the step-down QX4401 (QX3401 for the military range), as the
// dialogue carries it: the screens and the file over the buck-boost's model and rules. The
// inductor is chosen without asking the user.
class buckboost_dialogue : public design {
 public:
  buckboost_dialogue();

  void load_design(record_reader& in) override;
  void save_design(record_writer& out) const override;
  void edit_input_list() override;
  bool check_inputs() override;
  bool design_magnetics() override;
  bool check_switch_current() override;
  void compute_limits() override;
  void select_components() override;
  complex_value loop_gain(double angular_frequency) const override;
  void check_stability() override;
  void check_thermal() override;
  void after_component_edit() override;

  design_report model_report() const override { return report_of(model); }
  design_model current_model() const override { return model; }
  void take_model(design_model taken) override;
  const common_requirements& common() const override { return model.req.common; }
  design_results& results() override { return model.results; }

  buckboost::design model;

 protected:
  void start_input_pass() override;
  void draw_schematic(schematic_canvas& canvas) const override;

 private:
  // Every column made from the model.
  void show_model();
  void show_limit_column(buckboost::limit_stage stage);
};

}  // namespace qx
