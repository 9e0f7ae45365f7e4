#pragma once

#include <memory>
#include <string>

#include "dialogue/design.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_model.hpp"
#include "topologies/flyback/flyback_report.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx {

// A flyback converter on the QX4402 (QX3402 for the military range) with one to three outputs
// through a transformer, as the dialogue carries it: the transformer questions, the screens and
// the file, over the flyback's model and rules.
class flyback_dialogue : public design {
 public:
  // `outputs` is 1, 2 or 3; anything else is a programming error (std::out_of_range).
  explicit flyback_dialogue(int outputs);

  void load_design(record_reader& in) override;
  void save_design(record_writer& out) const override;
  void edit_input_list() override;
  bool check_inputs() override;
  bool design_magnetics() override;
  bool check_switch_current() override;
  bool check_operating_mode() override;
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

  flyback::design model;

 protected:
  void start_input_pass() override;
  void draw_schematic(schematic_canvas& canvas) const override;

 private:
  bool show_check(const flyback::transformer_check& check);
  // Every column made from the model.
  void show_model();
};

// The per-output entry and message names: the base name and the output number (Vout2, Cout3).
using flyback::output_name;

}  // namespace qx
