#include "topologies/buckboost/buckboost_report.hpp"

#include "report/converter_adapter.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"

namespace qx {

review::built_design built_design_of(const buckboost::design& d, const stability_outcome& loop) {
  // The conduction the loop model decided from the chosen inductor.
  review::built_design b =
      single_output_built_design(converter_kind::buckboost, d, d.lim.vripple,
                                 buckboost::output_option(d.req) == option_adj, loop);
  b.assumed_mode = d.loop.model.mode;
  b.controller.switch_drop = switch_drop;
  b.controller.amplifier_gain = d.lim.option_gain;
  return b;
}

design_report report_of(const buckboost::design& d, const stability_outcome* settled) {
  report_pieces p;
  p.converter = converter_kind::buckboost;
  p.requirements = buckboost::input_records(d);
  p.requirement_findings = buckboost::check_requirements(d.req);
  p.limits = buckboost::limit_records(d, buckboost::limit_stage::complete);
  p.components = buckboost::component_records(d);
  p.component_origins = origins_of(buckboost::component_parts(const_cast<buckboost::design&>(d)));
  p.regulator = buckboost::regulator_record(d);
  p.regulator_origin = d.chosen.regulator.origin;
  const buckboost::loop_data loop =
      settled ? d.loop : buckboost::analyse_loop(d.req, d.inductor, d.lim, d.chosen);
  p.loop = settled ? *settled : buckboost::check_stability(loop, d.chosen);
  p.loop_gain = [&](double w) { return buckboost::loop_gain(loop, d.chosen, w); };
  p.results = &d.results;
  p.built = built_design_of(d, p.loop);
  return assemble_report(std::move(p));
}

}  // namespace qx
