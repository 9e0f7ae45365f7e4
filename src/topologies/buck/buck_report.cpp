#include "topologies/buck/buck_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_rules.hpp"

namespace qx {

review::built_design built_design_of(const buck::design& d, const stability_outcome& loop) {
  // The conduction the loop model decided from the chosen inductor.
  review::built_design b = single_output_built_design(
      converter_kind::buck, d, d.lim.vripple, buck::output_option(d.req) == option_adj, loop);
  b.assumed_mode = d.loop.model.mode;
  b.controller.switch_drop = switch_drop;
  b.controller.amplifier_gain = d.lim.option_gain;
  return b;
}

design_report report_of(const buck::design& d, const stability_outcome* settled) {
  report_pieces p;
  p.converter = converter_kind::buck;
  p.requirements = buck::input_records(d);
  p.requirement_findings = buck::check_requirements(d.req);
  p.limits = buck::limit_records(d, buck::limit_stage::complete);
  p.components = buck::component_records(d);
  p.component_origins = origins_of(buck::component_parts(const_cast<buck::design&>(d)));
  p.regulator = buck::regulator_record(d);
  p.regulator_origin = d.chosen.regulator.origin;
  const buck::loop_data loop =
      settled ? d.loop : buck::analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  p.loop = settled ? *settled : buck::check_stability(loop, d.chosen);
  p.loop_gain = [&](double w) { return buck::loop_gain(loop, d.chosen, w); };
  p.results = &d.results;
  p.built = built_design_of(d, p.loop);
  return assemble_report(std::move(p));
}

}  // namespace qx
