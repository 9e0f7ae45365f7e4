#include "report/converter_reports.hpp"

#include "report/built_designs.hpp"

#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx {
namespace {

// The parts of the component column with the origins of the parts they show, then U1.
void report_parts(design_report& r, const std::vector<component_record>& records,
                  const std::vector<part*>& parts, const component_record& regulator,
                  const part& regulator_part) {
  for (std::size_t i = 0; i < records.size(); ++i)
    r.parts.push_back(
        reported_part_of(records[i], i < parts.size() ? parts[i]->origin : part_origin::stand_in));
  r.parts.push_back(reported_part_of(regulator, regulator_part.origin));
}

thermal_report thermal_of(const design_results& results) {
  thermal_report t;
  // θJA is set by the package question of every thermal check and by nothing else.
  t.checked = results.thermal.theta_ja > 0;
  t.package_kind = results.thermal.package_kind;
  t.theta_ja = results.thermal.theta_ja;
  t.junction_temp = results.thermal.junction_temp;
  return t;
}

}  // namespace

design_report report_of(const buck::design& d) {
  design_report r;
  r.converter = converter_kind::buck;
  r.title = "BUCK CONVERTER";
  r.requirements = buck::input_records(d);
  r.requirement_findings = buck::check_requirements(d.req);
  r.limits = buck::limit_records(d, buck::limit_stage::complete);
  buck::design& m = const_cast<buck::design&>(d);  // the part list is only read
  report_parts(r, buck::component_records(d), buck::component_parts(m), buck::regulator_record(d),
               d.chosen.regulator);
  buck::loop_data loop = buck::analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  r.loop.outcome = buck::check_stability(loop, d.chosen);
  r.loop.gain =
      loop_points([&](double w) { return buck::loop_gain(loop, d.chosen, w); }, r.loop.outcome);
  r.thermal = thermal_of(d.results);
  r.circuit_parameters = d.results.reported.values();
  const review::built_design built = built_design_of(d, r.loop.outcome);
  r.review = review::review_design(built);
  r.simulation_in = simulation_input_of(built);
  r.simulation_in.circuit.step_down.amplifier_gain = d.lim.option_gain;
  r.simulation_in.problem = simulation::circuit_problem(r.simulation_in.circuit);
  return r;
}

design_report report_of(const boost::design& d) {
  design_report r;
  r.converter = converter_kind::boost;
  r.title = "BOOST CONVERTER";
  r.requirements = boost::input_records(d);
  r.requirement_findings = boost::check_requirements(d.req);
  for (finding& f : boost::operating_mode_notes(d.req, d.inductor))
    r.requirement_findings.push_back(std::move(f));
  r.limits = boost::limit_records(d, boost::limit_stage::complete);
  boost::design& m = const_cast<boost::design&>(d);
  report_parts(r, boost::component_records(d), boost::component_parts(m),
               boost::regulator_record(d), d.chosen.regulator);
  boost::loop_data loop = boost::analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  r.loop.outcome = boost::check_stability(loop, d.chosen);
  r.loop.gain =
      loop_points([&](double w) { return boost::loop_gain(loop, d.chosen, w); }, r.loop.outcome);
  r.thermal = thermal_of(d.results);
  r.circuit_parameters = d.results.reported.values();
  const review::built_design built = built_design_of(d, r.loop.outcome);
  r.review = review::review_design(built);
  r.simulation_in = simulation_input_of(built);
  r.simulation_in.circuit.step_up.compensation_resistor = d.chosen.rc.value;
  r.simulation_in.circuit.step_up.compensation_capacitor = d.chosen.cc.value;
  r.simulation_in.problem = simulation::circuit_problem(r.simulation_in.circuit);
  return r;
}

design_report report_of(const buckboost::design& d) {
  design_report r;
  r.converter = converter_kind::buckboost;
  r.title = "BUCK BOOST CONVERTER";
  r.requirements = buckboost::input_records(d);
  r.requirement_findings = buckboost::check_requirements(d.req);
  r.limits = buckboost::limit_records(d, buckboost::limit_stage::complete);
  buckboost::design& m = const_cast<buckboost::design&>(d);
  report_parts(r, buckboost::component_records(d), buckboost::component_parts(m),
               buckboost::regulator_record(d), d.chosen.regulator);
  buckboost::loop_data loop = buckboost::analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  r.loop.outcome = buckboost::check_stability(loop, d.chosen);
  r.loop.gain = loop_points([&](double w) { return buckboost::loop_gain(loop, d.chosen, w); },
                            r.loop.outcome);
  r.thermal = thermal_of(d.results);
  r.circuit_parameters = d.results.reported.values();
  const review::built_design built = built_design_of(d, r.loop.outcome);
  r.review = review::review_design(built);
  r.simulation_in = simulation_input_of(built);
  r.simulation_in.circuit.step_down.amplifier_gain = d.lim.option_gain;
  r.simulation_in.problem = simulation::circuit_problem(r.simulation_in.circuit);
  return r;
}

design_report report_of(const flyback::design& d) {
  design_report r;
  r.converter = converter_kind::flyback;
  r.outputs = d.req.output_count;
  r.title = std::to_string(d.req.output_count) + " OUTPUT FLYBACK CONVERTER";
  r.requirements = flyback::input_records(d);
  r.requirement_findings = flyback::check_requirements(d.req);
  flyback::transformer_design transformer = d.transformer;
  for (finding& f : flyback::operating_mode_notes(d.req, transformer))
    r.requirement_findings.push_back(std::move(f));
  r.limits = flyback::limit_records(d);
  flyback::design& m = const_cast<flyback::design&>(d);
  report_parts(r, flyback::component_records(d), flyback::component_parts(m),
               flyback::regulator_record(d), d.chosen.regulator);
  // The transformer: the catalogue's standard part, or the one designed here (the design's own
  // winding data, not a stand-in).
  r.parts.push_back(reported_part_of(flyback::transformer_record(d),
                                     d.transformer.source == flyback::transformer_source::standard
                                         ? d.transformer.standard_part.origin
                                         : part_origin::catalogue));
  flyback::loop_model loop = flyback::analyse_loop(d.req, d.transformer, d.lim, d.chosen);
  r.loop.outcome = flyback::check_stability(loop, d.chosen);
  r.loop.gain =
      loop_points([&](double w) { return flyback::loop_gain(loop, d.chosen, w); }, r.loop.outcome);
  r.thermal = thermal_of(d.results);
  r.circuit_parameters = d.results.reported.values();
  const review::built_design built = built_design_of(d, r.loop.outcome);
  r.review = review::review_design(built);
  r.simulation_in = simulation_input_of(built);
  simulation::converter_circuit& c = r.simulation_in.circuit;
  c.step_up.compensation_resistor = d.chosen.rc.value;
  c.step_up.compensation_capacitor = d.chosen.cc.value;
  // The flyback rules take the step-up chip's ramp and shortest pulse with their own figures.
  c.step_up.slope_compensation = simulation::chip::flyback_slope_compensation;
  c.step_up.minimum_on_time = simulation::chip::flyback_minimum_on_time;
  if (d.lim.with_snubber) c.snubber = {d.chosen.rs.value, d.chosen.cs.value};
  r.simulation_in.problem = simulation::circuit_problem(c);
  return r;
}

}  // namespace qx
