#pragma once

#include "design/design.hpp"

namespace qx {

// A step-up converter on the QX4402 (QX3402 for the military range): a positive output at or
// above the highest input, an inductor from the input to the switch, a rectifier to the output
// capacitor and a compensation network on the regulator's compensation pin.
class boost_design : public design {
 public:
  boost_design();

  void load_design(record_reader& in) override;
  void save_design(record_writer& out) const override;
  void edit_input_list() override;
  bool check_inputs() override;
  bool design_magnetics() override;
  bool check_switch_current() override;
  bool check_operating_mode() override;
  void compute_limits() override;
  void select_components() override;
  void print_part_list() override;
  complex_value loop_gain(double angular_frequency) const override;
  void check_stability() override;
  void check_thermal() override;
  void after_component_edit() override;

  double vout = 0;
  double ilmax = 0;
  double ilmin = 0;
  double vripple = 0;
  bool fast_diode = false;
  double inductance = 0;
  double et_rating = 0;
  double rc = 0;
  double cc = 0;
  double r1 = 0;
  double r2 = 0;
  double cout_min = 0;
  double esr_max = 0;
  double cin = 0;
  double worst_vin = 0;
  double cap_ripple_current = 0;
  double ripple_current = 0;
  double peak_current = 0;
  double switch_limit = 0;
  double min_duty_cycle = 0;
  bool custom_inductor = false;
  double diode_drop = 0;
  double mode_factor = 0;
  double esr_zero = 0;
  double rhp_zero = 0;
  double switching_pole = 0;
  double output_pole = 0;
  double boundary_factor = 0;
  double load_resistance = 0;
  double off_fraction = 0;
  double slope_ratio = 0;
  double duty_cycle = 0;

 protected:
  void draw_schematic(schematic_canvas& canvas) const override;

 private:
  // The part prefix of U1: the military part for the K package or the military range.
  void make_regulator(bool military_part);
  // Whether the loop data could be computed from the chosen components.
  bool loop_computable_ = false;
};

}  // namespace qx
