#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/cells/component.hpp"
#include "console/cells/param_list.hpp"
#include "converters/registry.hpp"
#include "model/complex.hpp"
#include "model/design_common.hpp"
#include "model/design_records.hpp"
#include "model/finding.hpp"
#include "model/record_io.hpp"
#include "report/design_report.hpp"
#include "rules/common_records.hpp"
#include "rules/stability.hpp"
#include "rules/thermal.hpp"
#include "schematic/canvas.hpp"

namespace qx {

// A converter design as the dialogue carries it: the converter's model (requirements, limits,
// chosen parts, results), kept by the converter type, and the three screen columns, the result
// list and the regulator entry, which are views of that model. The operations are those through
// which the main loop drives any design; each asks what the dialogue asks, hands the answers to
// the converter's rules and shows what they return.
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
  // The part list of the design's report, the one the PDF and the bill of materials print.
  virtual void print_part_list();
  virtual complex_value loop_gain(double angular_frequency) const = 0;
  virtual void check_stability() = 0;
  void ask_package();
  virtual void check_thermal() = 0;
  virtual void after_component_edit() = 0;

  // The design as a report: its model with the columns as the screens show them, and the last
  // simulation when it ran on the parts the design has now.
  design_report report() const;
  // Keeps a simulation of the design as it was when `report` was made; a later change of the
  // parts leaves it out of the reports.
  void keep_simulation(const design_report& report, simulation_outcome outcome);

  // The other sets of catalogue parts and answers for the design as it stands (the review's
  // alternatives), and the design with one of them taken in, its columns made anew from it;
  // false, and nothing changed, for a rank beyond the list.
  design_alternatives find_alternatives() const;
  bool take_alternative(const design_alternatives& found, std::size_t rank);

  // The requirements and results every converter has, in the converter's model.
  virtual const common_requirements& common() const = 0;
  virtual design_results& results() = 0;
  const design_results& results() const { return const_cast<design&>(*this).results(); }
  bool military_range_required() const { return qx::military_range_required(common()); }

  // Where the component selection finds its catalogues (the working directory unless set).
  void use_catalogues(const catalogue_files& files) { catalogues_ = &files; }
  const catalogue_files& catalogues() const;

  std::unique_ptr<param_list> input_list;
  std::unique_ptr<param_list> limit_list;
  std::unique_ptr<component_list> component_values;
  std::unique_ptr<param_list> circuit_results;
  std::unique_ptr<component_entry> regulator_entry;

 protected:
  // New, empty limit, component and result columns, as every pass of the input cycle starts;
  // the converter forgets the limits, parts and reported results of the last pass.
  void reset_rebuilt_lists();
  virtual void start_input_pass() = 0;

  // Shows every finding's message in order; true when none of them fails the design.
  bool show_findings(const findings& list) const;

  // The input column made anew from records (a recalled design).
  void show_inputs(const std::vector<value_record>& records);
  // The limit column, the component column and the result list made anew from the model.
  void show_limits(const std::vector<value_record>& records);
  void show_components(const std::vector<component_record>& records);
  void show_regulator(const component_record& record);
  void show_reported_results();
  // The values the engineer typed into the component column go to the parts it shows: the cell
  // of each record's name, when changed, holds a typed part, which `parts` (the records' parts,
  // in their order) takes.
  void take_typed_components(const std::vector<component_record>& records,
                             const std::vector<part*>& parts) const;
  // The edited input column's values go to the fields of the requirements its rows were made
  // from; and the fields' values shown again in the rows of their names (a value the design
  // filled in).
  void take_inputs(const input_rows& rows) const;
  void show_input_values(const input_rows& rows);

  // The common stability step on an outcome of the loop analysis: results, messages, box.
  void show_stability(const stability_outcome& outcome);
  // The runaway message when the estimate did not settle, then the common verdict on the
  // junction temperature: result box, limit test, required heat sink, result entries.
  void show_thermal_verdict(double junction_temperature, bool settled);

  // The report of the converter's model alone.
  virtual design_report model_report() const = 0;
  // The converter's model as any converter's, and one of its kind taken in its place, every
  // column and the result list made anew from it.
  virtual design_model current_model() const = 0;
  virtual void take_model(design_model model) = 0;

  // Draws the converter's schematic with the present component values.
  virtual void draw_schematic(schematic_canvas& canvas) const = 0;

 private:
  const catalogue_files* catalogues_ = nullptr;
  // The schematic as last shown in this pass; none when it was not shown.
  std::unique_ptr<schematic_bitmap> shown_schematic_;
  // The last simulation and the netlist of the circuit it ran, which tells whether it is of the
  // parts the design has now.
  std::optional<simulation_outcome> simulation_;
  std::string simulated_netlist_;
};

// "Illegal suffix type:X" and the like are the internal names of the past: the recall shows the
// text of a design file error, if it has one, before the program ends.
void show_design_file_error(const design_file_error& error);

}  // namespace qx
