#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/complex.hpp"
#include "framework/component.hpp"
#include "framework/param_list.hpp"
#include "framework/record_io.hpp"
#include "schematic/canvas.hpp"

namespace qx {

// The regulator's output-voltage option: fixed 5, 12 or 15 V parts, or adjustable.
enum output_option : int { option_5v = 0, option_12v = 1, option_15v = 2, option_adj = 3 };

std::string suffix_to_string(int index);
// An unknown text is an internal inconsistency: it is written at the cursor and the program ends.
int string_to_suffix(std::string_view text);

// Package of the regulator, as the thermal check asks it.
enum package : int { package_k = 0, package_t = 1 };

// A converter design: the three screen columns, the result list, the regulator entry, the
// inputs every topology shares and the operations through which the main loop drives it.
class design {
 public:
  design();
  virtual ~design() = default;
  design(const design&) = delete;
  design& operator=(const design&) = delete;

  // The operations in the order the main loop knows them.
  virtual void load_design(record_reader& in) = 0;
  virtual void save_design(record_writer& out) const = 0;
  virtual void edit_input_list() = 0;
  void edit_inputs();
  virtual bool check_inputs() = 0;
  virtual bool design_magnetics() = 0;
  virtual bool check_switch_current() = 0;
  virtual bool check_operating_mode() { return true; }
  virtual void compute_limits() = 0;
  virtual void select_components() = 0;
  virtual void show_schematic();
  virtual void print_schematic();
  virtual void print_part_list() = 0;
  virtual complex_value loop_gain(double angular_frequency) const = 0;
  virtual void check_stability() = 0;
  void ask_package();
  virtual void check_thermal() = 0;
  virtual void after_component_edit() = 0;

  bool check_common_inputs();
  bool military_range_required() const;

  std::unique_ptr<param_list> input_list;
  std::unique_ptr<param_list> limit_list;
  std::unique_ptr<component_list> component_values;
  std::unique_ptr<param_list> circuit_results;
  std::unique_ptr<component_entry> regulator_entry;
  int output_option_index = option_adj;
  double vinmin = 0;
  double vinmax = 0;
  double tamin = 0;
  double tamax = 0;
  double junction_temp = 0;
  double theta_ja = 0;
  int package_kind = package_k;
  double crossover_frequency = 0;
  double phase_margin = 0;
  double dc_gain = 0;

 protected:
  // New, empty limit, component and result columns, as every pass of the input cycle starts.
  void reset_rebuilt_lists();
  // The lists of a design file after the topology's own fields.
  void read_lists(record_reader& in);
  void write_lists(record_writer& out) const;
  // Copies the four common inputs from the input column.
  void copy_common_inputs();
  // The value of a component in the component column, 0 when it is missing.
  double component_value(std::string_view name) const;

  // Draws the converter's schematic with the present component values.
  virtual void draw_schematic(schematic_canvas& canvas) const = 0;
  // The converter's title line, then the common part list.
  void print_part_list_titled(std::string_view title) const;
  // The limit entries of an adjustable output's feedback divider, low leg first.
  void add_divider_limits(double high_leg, double low_leg);
  // After a component edit of an adjustable design: the divider keeps the regulated output at
  // `regulated_voltage`. R1 = G × R2 with G = regulated / 1.235 - 1; an edited R2 wins and sets
  // R1, otherwise an edited R1 sets R2 (unless G is 0, when R1 is a short and cannot). The part
  // recomputed loses its catalogue data.
  void reconcile_feedback_divider(double regulated_voltage);
  // The regulator entry U1: the output voltage and the part number of the QVX source.
  void make_regulator_entry(double output_voltage, std::string_view part_prefix);

 private:
  // The schematic as last shown in this pass; none when it was not shown.
  std::unique_ptr<schematic_bitmap> shown_schematic_;
};

}  // namespace qx
