#include "topologies/boost/boost_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_rules.hpp"

namespace qx {

review::built_design built_design_of(const boost::design& d, const stability_outcome& loop) {
  review::built_design b = single_output_built_design(
      converter_kind::boost, d, d.req.vripple, boost::output_option(d.req) == option_adj, loop);
  b.outputs[0].ilmin = d.req.ilmin;
  b.other_parts = {{"Cc", d.chosen.cc.origin}, {"Rc", d.chosen.rc.origin}};
  // The boost is designed for continuous conduction.
  b.assumed_mode = conduction_mode::continuous;
  b.controller.switch_drop = switch_drop;
  b.controller.compensation_resistor = d.chosen.rc.value;
  b.controller.compensation_capacitor = d.chosen.cc.value;
  b.controller.slope_compensation = boost::slope_compensation;
  b.controller.minimum_on_time = boost::minimum_on_time;
  return b;
}

design_report report_of(const boost::design& d, const stability_outcome* settled) {
  report_pieces p;
  p.converter = converter_kind::boost;
  p.requirements = boost::input_records(d);
  p.requirement_findings = boost::check_requirements(d.req);
  for (finding& f : boost::operating_mode_notes(d.req, d.inductor))
    p.requirement_findings.push_back(std::move(f));
  p.limits = boost::limit_records(d, boost::limit_stage::complete);
  p.components = boost::component_records(d);
  p.component_origins = origins_of(boost::component_parts(const_cast<boost::design&>(d)));
  p.regulator = boost::regulator_record(d);
  p.regulator_origin = d.chosen.regulator.origin;
  const boost::loop_data loop =
      settled ? d.loop : boost::analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  p.loop = settled ? *settled : boost::check_stability(loop, d.chosen);
  p.loop_gain = [&](double w) { return boost::loop_gain(loop, d.chosen, w); };
  p.results = &d.results;
  p.built = built_design_of(d, p.loop);
  return assemble_report(std::move(p));
}

}  // namespace qx
