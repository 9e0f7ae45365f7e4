#pragma once

#include <array>
#include <memory>
#include <string>

#include "design/design.hpp"
#include "topologies/flyback/flyback_equations.hpp"

namespace qx {

// A flyback converter on the QX4402 (QX3402 for the military range) with one to three outputs
// through a transformer. Output 1 is regulated and positive; outputs 2 and 3 may be of either
// sign. The per-output arrays are indexed 0 to 2 for outputs 1 to 3.
class flyback_design : public design {
 public:
  // `outputs` is 1, 2 or 3; anything else is a programming error (std::out_of_range).
  explicit flyback_design(int outputs);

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

  // Recomputes the switch voltage; true when the switch needs the RCD snubber.
  bool snubber_needed();

  using per_output = flyback::per_output;
  using per_output_flag = std::array<bool, flyback::max_outputs>;

  std::unique_ptr<component_entry> transformer_entry;
  int output_count = 1;
  per_output vout{};
  per_output ilmax{};
  per_output vripple{};
  per_output ilmin{};
  per_output_flag fast_diode{};
  per_output turns_ratio{};
  double reflected_current = 0;
  double reflected_voltage = 0;
  double min_output_power = 0;
  double output_power = 0;
  double runaway_turns = 0;
  double runaway_voltage = 0;
  double rc = 0;
  double cc = 0;
  double r1 = 0;
  double r2 = 0;
  double rs = 0;
  double cs = 0;
  per_output cout_min{};
  per_output esr_max{};
  double cin = 0;
  double cin2 = 0;
  per_output secondary_peak_current{};
  double peak_current = 0;
  double clamp_voltage = 0;
  double switch_voltage = 0;
  double snubber_power = 0;
  double lp = 0;
  bool continuous = false;
  double switch_limit = 0;
  double duty_cycle = 0;
  bool spare_flag = false;
  per_output diode_drop{};
  double esr_zero = 0;
  double rhp_zero = 0;
  double switching_pole = 0;
  double output_pole = 0;
  double boundary_factor = 0;
  double load_resistance = 0;
  double reflected_cout = 0;
  double esr_time_constant = 0;
  double mode_factor = 0;
  double off_fraction = 0;
  double slope_ratio = 0;

 protected:
  void draw_schematic(schematic_canvas& canvas) const override;

 private:
  // The outputs as the equations take them, with the present turns ratios.
  flyback::outputs output_data() const;
  // Sets output_power, reflected_current and reflected_voltage from the present turns ratios.
  void update_sums();
  bool report_continuous_check();
  bool report_discontinuous_check();
  void continuous_design();
  // Answers whether the silent check passed.
  bool discontinuous_design();
  void make_transformer_entry();
  bool snubber_in_circuit() const;
  std::string option_text() const;
};

// The per-output entry and message names: the base name and the output number (Vout2, Cout3).
std::string output_name(std::string_view base, int output_index);

}  // namespace qx
