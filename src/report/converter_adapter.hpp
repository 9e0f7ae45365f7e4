#pragma once

// What every converter's report adapter shares: the parts of a converter's model as the design
// review reads them, and the report put together from what the converter's rules give.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "model/chip_constants.hpp"
#include "model/complex.hpp"
#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/design_records.hpp"
#include "model/finding.hpp"
#include "model/part.hpp"
#include "report/design_report.hpp"
#include "review/built_design.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/design_run.hpp"
#include "rules/stability.hpp"

namespace qx {

// An output capacitor: the ESR to compute with is the part's; a part no catalogue record gives
// (a stand-in or a typed value) may have any ESR its limits allow, from their floor (0 where they
// set none) to their ceiling, and is computed with the ceiling, the end worse for ripple.
review::capacitor_part built_output_capacitor(const part& p, double esr_min, double esr_max);
// An input capacitor of the general catalogue: the voltage it must stand is what the design asks
// of it, its ESR is not known.
review::capacitor_part built_input_capacitor(const part& p);
review::inductor_part built_inductor(const part& p);
review::diode_part built_diode(const part& p, rectifier_kind kind);
// The divider of an adjustable output; none for a fixed-voltage part.
review::feedback_divider built_divider(bool adjustable, const part& r1, const part& r2);
// The requirements every converter has, and the thermal check: the junction temperature its
// model settled at (before an exceeded limit takes it to Tjmax) and the heat sink that would
// hold it the review's margin under the package's limit.
void build_common(review::built_design& b, const common_requirements& c, const design_results& r);
review::loop_result built_loop(const stability_outcome& s);

// Sets a part's rating of that name, replacing the one it has.
void set_rating(part& p, std::string_view name, double value, std::string_view unit);

// The ESR the loop rules are given for an end of an ESR window: the end itself, or for a window
// without a floor an ESR so small that the capacitor's zero lies a hundred times above the
// switching frequency, out of the loop (the rules read a capacitor without an ESR as one at its
// limit).
double esr_to_analyse(double esr, double capacitance);

// The loop analysed again with every output capacitor of no catalogue's at each end of its ESR
// window (none when every output capacitor is a catalogue part): `cout(parts, i)` gives output
// i's capacitor in a copy of the chosen parts, `analyse(parts)` the stability of such a copy.
template <typename Parts, typename Capacitor, typename Analyse>
std::vector<review::esr_end_loop> loop_at_esr_ends(const review::built_design& b,
                                                   const Parts& chosen, Capacitor cout,
                                                   Analyse analyse) {
  std::vector<review::esr_end_loop> ends;
  const review::esr_window* first = nullptr;
  for (const review::output_design& o : b.outputs)
    if (o.output_capacitor.window && first == nullptr) first = &*o.output_capacitor.window;
  if (first == nullptr) return ends;
  for (review::esr_end end : {review::esr_end::floor, review::esr_end::ceiling}) {
    Parts parts = chosen;
    for (std::size_t i = 0; i < b.outputs.size(); ++i) {
      const std::optional<review::esr_window>& w = b.outputs[i].output_capacitor.window;
      if (!w) continue;
      part& c = cout(parts, i);
      const double esr = end == review::esr_end::floor ? w->floor : w->ceiling;
      set_rating(c, "ESR", esr_to_analyse(esr, c.value), "Ohm");
    }
    ends.push_back({end, end == review::esr_end::floor ? first->floor : first->ceiling,
                    built_loop(analyse(parts))});
  }
  return ends;
}

// The built design of a single-output converter (buck, boost, buck-boost): its output, inductor,
// input capacitor and divider from the model's requirements `req`, limits `lim` and chosen
// parts `chosen`, with the ripple it is to meet.
template <class Design>
review::built_design single_output_built_design(const Design& d, double ripple_requirement,
                                                const stability_outcome& loop) {
  review::built_design b;
  b.kind = Design::kind;
  build_common(b, d.req.common, d.results);
  review::output_design out;
  out.vout = d.req.vout;
  out.ilmax = d.req.ilmax;
  out.ripple_requirement = ripple_requirement;
  out.diode = built_diode(d.chosen.diode, d.req.diode);
  // The step-down converters' limits set an ESR window; the boost's only its ceiling.
  double esr_min = 0;
  if constexpr (requires { d.lim.esr_min; }) esr_min = d.lim.esr_min;
  out.output_capacitor = built_output_capacitor(d.chosen.cout, esr_min, d.lim.esr_max);
  b.outputs = {out};
  b.inductor = built_inductor(d.chosen.inductor);
  b.input_capacitors = {built_input_capacitor(d.chosen.cin)};
  b.divider = built_divider(adjustable(d), d.chosen.r1, d.chosen.r2);
  b.loop = built_loop(loop);
  return b;
}

// The controller of the step-up chip (the boost, the flyback): its switch's drop, the
// compensation network on the Vc pin (Cc and Rc, the first of the other parts), the slope
// compensation and the shortest on-time.
void build_step_up_controller(review::built_design& b, double switch_drop, const part& rc,
                              const part& cc, double slope_compensation, double minimum_on_time);

// What a converter's rules give for its report: the columns as the screens show them, the
// component column's parts (in its order) and the regulator with the origins of the parts they
// show, the loop analysed again from the chosen parts, and the built design.
struct report_pieces {
  converter_kind converter = converter_kind::buck;
  int outputs = 1;
  std::vector<value_record> requirements;
  findings requirement_findings;
  std::vector<value_record> limits;
  std::vector<component_record> components;
  std::vector<part_origin> component_origins;
  component_record regulator;
  part_origin regulator_origin = part_origin::catalogue;
  stability_outcome loop;
  std::function<complex_value(double angular_frequency)> loop_gain;
  const design_results* results = nullptr;
  review::built_design built;
};

// The report: the title, the columns, the parts (a part of the column without an origin counts
// as a stand-in), the loop's gain over frequency, the thermal check, the circuit parameters, the
// design review and the simulation's input.
design_report assemble_report(report_pieces pieces);

// The origins of the parts a component column shows.
std::vector<part_origin> origins_of(const std::vector<part*>& parts);

// The report of a converter's design through the converter's own rules (found by the design's
// type): the input column with the broken rules and the notes on the operating mode, the
// complete limit column, the component column and U1, the loop (with `settled`, as the rules
// left it in the model with the outcome they found, otherwise analysed again from the chosen
// parts) and the built design, with the loop at the input extreme the rules do not analyse (from
// the converter's `loop_design_at_other_input(d)`: the design as its loop rules take it there, or
// none where they do not hold there).
template <class Design>
design_report converter_report(const Design& d, const stability_outcome* settled) {
  report_pieces p;
  p.converter = Design::kind;
  if constexpr (requires { d.req.output_count; }) p.outputs = d.req.output_count;
  p.requirements = input_records(d);
  p.requirement_findings = check_requirements(d.req);
  if constexpr (requires { operating_mode_notes(d); })
    for (finding& f : operating_mode_notes(d))
      p.requirement_findings.push_back(std::move(f));
  p.limits = limit_records(d, limit_stage::complete);
  p.components = component_records(d);
  auto shown = d.chosen;
  p.component_origins = origins_of(parts_of(component_rows_of(shown, d)));
  p.regulator = regulator_record(d);
  p.regulator_origin = d.chosen.regulator.origin;
  const auto loop = settled ? d.loop : analysed_loop(d);
  p.loop = settled ? *settled : check_stability(loop, d.chosen);
  p.loop_gain = [&](double w) { return loop_gain(loop, d.chosen, w); };
  p.results = &d.results;
  p.built = built_design_of(d, p.loop);
  auto cout = [](auto& parts, std::size_t i) -> part& {
    if constexpr (requires { parts.cout[i].value; }) {
      return parts.cout[i];
    } else {
      return parts.cout;
    }
  };
  auto analysed_with = [](const Design& at) {
    return [&at](const auto& parts) {
      Design with = at;
      with.chosen = parts;
      return check_stability(analysed_loop(with), parts);
    };
  };
  p.built.loop_at_esr_ends = loop_at_esr_ends(p.built, d.chosen, cout, analysed_with(d));
  // The converter's own rules at the input extreme they do not analyse (the copy's input range
  // is that one voltage).
  if (const std::optional<Design> other = loop_design_at_other_input(d)) {
    review::input_loop there;
    there.vin = other->req.common.vinmin;
    there.loop = built_loop(check_stability(analysed_loop(*other), other->chosen));
    there.at_esr_ends = loop_at_esr_ends(p.built, other->chosen, cout, analysed_with(*other));
    p.built.loop_at_other_input = there;
  }
  return assemble_report(std::move(p));
}

namespace step_down_chip {

// The built design of a converter on the step-down chip (the buck, the inverting buck-boost):
// its one output, the conduction the loop model decided from the chosen inductor, and the
// chip's switch drop and error-amplifier gain.
template <class Design>
review::built_design built_design_of(const Design& d, const stability_outcome& loop) {
  review::built_design b = single_output_built_design(d, d.lim.vripple, loop);
  b.assumed_mode = d.loop.model.mode;
  b.controller.switch_drop = switch_drop;
  b.controller.amplifier_gain = d.lim.option_gain;
  return b;
}

}  // namespace step_down_chip

}  // namespace qx
