#pragma once

#include "design/design.hpp"

namespace qx {

// An inverting converter on the step-down QX4401 (QX3401 for the military range): a negative
// output from a positive input, with a catch diode, an inductor to ground and the output
// capacitor. The inductor is chosen without asking the user.
class buckboost_design : public design {
 public:
  buckboost_design();

  void load_design(record_reader& in) override;
  void save_design(record_writer& out) const override;
  void edit_input_list() override;
  bool check_inputs() override;
  bool design_magnetics() override;
  bool check_switch_current() override;
  void compute_limits() override;
  void select_components() override;
  void print_part_list() override;
  complex_value loop_gain(double angular_frequency) const override;
  void check_stability() override;
  void check_thermal() override;
  void after_component_edit() override;

  double vout = 0;  // V, negative
  double ilmax = 0;
  double vripple = 0;
  bool fast_diode = false;
  double amp_pole = 0;
  double resonance = 0;
  double rhp_zero = 0;
  double esr_zero = 0;
  double ccm_factor = 0;
  double dcm_esr_zero = 0;
  double dcm_pole = 0;
  double dcm_factor = 0;
  bool continuous = false;
  double inductance = 0;  // a minimum in continuous conduction, a maximum in discontinuous
  // Never computed; carried through the design file as read.
  double reserved_1 = 0;
  double r1 = 0;
  double r2 = 0;
  double cout_min = 0;
  double esr_max = 0;
  double esr_min = 0;
  double cin = 0;
  double reserved_2 = 0;
  double option_gain = 0;
  double reserved_3 = 0;
  double cap_ripple_current = 0;
  double peak_current = 0;
  double switch_limit = 0;
  double reserved_4 = 0;
  double duty_cycle = 0;
  bool reserved_flag = false;
  double diode_drop = 0;
  double load_resistance = 0;

 protected:
  void draw_schematic(schematic_canvas& canvas) const override;
};

}  // namespace qx
