#include "topologies/flyback/flyback_report.hpp"

#include "model/chip_constants.hpp"
#include "report/converter_adapter.hpp"
#include "topologies/flyback/flyback_equations.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_rules.hpp"
#include "topologies/flyback/flyback_run.hpp"

namespace qx::flyback {

review::built_design built_design_of(const design& d, const stability_outcome& loop) {
  review::built_design b;
  b.kind = design::kind;
  build_common(b, d.req.common, d.results);
  for (std::size_t i = 0; i < static_cast<std::size_t>(d.req.output_count); ++i) {
    const output_requirement& r = d.req.outputs[i];
    review::output_design out;
    out.vout = r.vout;
    out.ilmax = r.ilmax;
    out.ilmin = r.ilmin;
    out.ripple_requirement = r.vripple;
    out.turns_ratio = d.transformer.turns[i];
    out.diode = built_diode(d.chosen.diode[i], r.diode);
    // The flyback's limits set only a ceiling on each output's ESR.
    out.output_capacitor = built_output_capacitor(d.chosen.cout[i], 0, d.lim.esr_max[i]);
    b.outputs.push_back(out);
  }
  b.transformer.origin = d.transformer.source == transformer_source::standard
                             ? review::transformer_origin::standard
                             : review::transformer_origin::custom;
  b.transformer.primary_inductance = d.transformer.lp;
  b.transformer.leakage_fraction = flyback::leakage_fraction;
  b.input_capacitors = {built_input_capacitor(d.chosen.cin), built_input_capacitor(d.chosen.cin2)};
  b.divider = built_divider(output_option(d.req) == option_adj, d.chosen.r1, d.chosen.r2);
  // The flyback rules take the step-up chip's ramp and shortest pulse with their own figures.
  build_step_up_controller(b, switch_drop, d.chosen.rc, d.chosen.cc,
                           step_up_chip::compensation_ramp(current_sense_slope),
                           burst_pulse_length);
  if (d.lim.with_snubber) {
    b.other_parts.push_back({"Ds", d.chosen.ds.origin, d.chosen.ds.value});
    b.other_parts.push_back({"Rs", d.chosen.rs.origin, d.chosen.rs.value});
    b.other_parts.push_back({"Cs", d.chosen.cs.origin, d.chosen.cs.value});
    b.snubber = {d.chosen.rs.value, d.chosen.cs.value};
  }
  b.assumed_mode = d.transformer.mode;
  b.loop = built_loop(loop);
  return b;
}

design_report report_of(const design& d, const stability_outcome* settled) {
  design_report r = converter_report(d, settled);
  // The transformer after U1: the catalogue's standard part, or the one designed here (the
  // design's own winding data, not a stand-in).
  r.parts.push_back(
      reported_part_of(transformer_record(d), d.transformer.source == transformer_source::standard
                                                  ? d.transformer.standard_part.origin
                                                  : part_origin::catalogue));
  return r;
}

std::optional<design> loop_design_at_other_input(const design& d) {
  // A discontinuous transformer's loop rules hold at the input they are made for, where the
  // primary just runs dry: at the highest input its current runs dry sooner than their duty
  // cycle says, and their margin there is some 9 degrees above the averaged circuit's. The
  // review keeps to the corner they describe.
  if (d.transformer.mode != conduction_mode::continuous) return std::nullopt;
  design at = d;
  const double vin = d.req.common.vinmax;
  at.req.common.vinmin = vin;
  const double vout = d.req.outputs[0].vout, vd = diode_drop(d.req, 0);
  const double n1 = d.transformer.turns[0];
  at.transformer.duty_cycle = continuous_duty_cycle(vin, vout, vd, n1);
  return at;
}

}  // namespace qx::flyback
