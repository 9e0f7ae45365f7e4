#include "report/built_designs.hpp"

#include "topologies/boost/boost_rules.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx {
namespace {

// A rating of a catalogue part; a stand-in's ratings are the limits it was asked to meet and a
// typed part has none, so neither is read as a rating.
std::optional<double> rating_of(const part& p, std::string_view name) {
  if (p.origin != part_origin::catalogue) return std::nullopt;
  double value = p.rating_value(name);
  if (value <= 0) return std::nullopt;
  return value;
}

// An output capacitor: the ESR to compute with is the part's, or for a part without one (a
// stand-in or a typed value) the worst the limits allow.
review::capacitor_part output_capacitor(const part& p, double esr_max) {
  review::capacitor_part c;
  c.origin = p.origin;
  c.capacitance = p.value;
  c.esr = p.origin == part_origin::catalogue && p.rating_value("ESR") > 0 ? p.rating_value("ESR")
                                                                          : esr_max;
  c.voltage_rating = rating_of(p, "Vmax");
  c.ripple_rating = rating_of(p, "Iripple");
  return c;
}

// An input capacitor of the general catalogue: the voltage it must stand is what the design
// asks of it, its ESR is not known.
review::capacitor_part input_capacitor(const part& p) {
  review::capacitor_part c;
  c.origin = p.origin;
  c.capacitance = p.value;
  double vmax = p.rating_value("Vmax");
  if (vmax > 0) c.voltage_rating = vmax;
  return c;
}

review::inductor_part inductor_of(const part& p) {
  review::inductor_part l;
  l.origin = p.origin;
  l.inductance = p.value;
  l.current_rating = rating_of(p, "Imax");
  return l;
}

review::diode_part diode_of(const part& p, rectifier_kind kind) {
  review::diode_part d;
  d.origin = p.origin;
  d.kind = kind == rectifier_kind::fast ? rectifier_kind::fast : rectifier_kind::schottky;
  d.forward_drop = forward_drop(kind);
  // A diode record's value is its reverse voltage.
  if (p.origin == part_origin::catalogue) d.reverse_rating = p.value;
  d.current_rating = rating_of(p, "Icont");
  return d;
}

review::feedback_divider divider_of(bool adjustable, const part& r1, const part& r2) {
  review::feedback_divider d;
  d.adjustable = adjustable;
  if (!adjustable) return d;
  d.r1 = r1.value;
  d.r2 = r2.value;
  d.r1_origin = r1.origin;
  d.r2_origin = r2.origin;
  return d;
}

review::loop_result loop_of(const stability_outcome& s) {
  review::loop_result l;
  if (s.found) {
    l.outcome = review::loop_outcome::analysed;
    l.crossover_frequency = s.crossover_frequency;
    l.phase_margin = s.phase_margin;
  } else if (s.failure == crossover_failure::below_one_radian) {
    l.outcome = review::loop_outcome::crossover_below_1hz;
  } else if (s.failure == crossover_failure::above_switching) {
    l.outcome = review::loop_outcome::crossover_above_switching;
  }
  return l;
}

void common_of(review::built_design& b, const common_requirements& c, const design_results& r) {
  b.vinmin = c.vinmin;
  b.vinmax = c.vinmax;
  b.tamin = c.tamin;
  b.tamax = c.tamax;
  // θJA is set by the package question of every thermal check.
  if (r.thermal.theta_ja > 0) b.junction_temperature = r.thermal.junction_temp;
}

// The step-down chip's single-output converters (buck, buck-boost): the parts of the model as
// the review reads them; the conduction the loop model decided from the chosen inductor.
template <class Design>
review::built_design step_down_design(converter_kind kind, const Design& d, bool adjustable,
                                      const stability_outcome& loop) {
  review::built_design b;
  b.kind = kind;
  common_of(b, d.req.common, d.results);
  review::output_design out;
  out.vout = d.req.vout;
  out.ilmax = d.req.ilmax;
  out.ripple_requirement = d.lim.vripple;
  out.diode = diode_of(d.chosen.diode, d.req.diode);
  out.output_capacitor = output_capacitor(d.chosen.cout, d.lim.esr_max);
  b.outputs = {out};
  b.inductor = inductor_of(d.chosen.inductor);
  b.input_capacitors = {input_capacitor(d.chosen.cin)};
  b.divider = divider_of(adjustable, d.chosen.r1, d.chosen.r2);
  b.assumed_mode = d.loop.model.mode;
  b.loop = loop_of(loop);
  return b;
}

}  // namespace

review::built_design built_design_of(const buck::design& d, const stability_outcome& loop) {
  return step_down_design(converter_kind::buck, d, buck::output_option(d.req) == option_adj, loop);
}

review::built_design built_design_of(const boost::design& d, const stability_outcome& loop) {
  review::built_design b;
  b.kind = converter_kind::boost;
  common_of(b, d.req.common, d.results);
  review::output_design out;
  out.vout = d.req.vout;
  out.ilmax = d.req.ilmax;
  out.ilmin = d.req.ilmin;
  out.ripple_requirement = d.req.vripple;
  out.diode = diode_of(d.chosen.diode, d.req.diode);
  out.output_capacitor = output_capacitor(d.chosen.cout, d.lim.esr_max);
  b.outputs = {out};
  b.inductor = inductor_of(d.chosen.inductor);
  b.input_capacitors = {input_capacitor(d.chosen.cin)};
  b.divider = divider_of(boost::output_option(d.req) == option_adj, d.chosen.r1, d.chosen.r2);
  b.other_parts = {{"Cc", d.chosen.cc.origin}, {"Rc", d.chosen.rc.origin}};
  // The boost is designed for continuous conduction.
  b.assumed_mode = conduction_mode::continuous;
  b.loop = loop_of(loop);
  return b;
}

review::built_design built_design_of(const buckboost::design& d, const stability_outcome& loop) {
  return step_down_design(converter_kind::buckboost, d,
                          buckboost::output_option(d.req) == option_adj, loop);
}

review::built_design built_design_of(const flyback::design& d, const stability_outcome& loop) {
  review::built_design b;
  b.kind = converter_kind::flyback;
  common_of(b, d.req.common, d.results);
  for (std::size_t i = 0; i < static_cast<std::size_t>(d.req.output_count); ++i) {
    const flyback::output_requirement& r = d.req.outputs[i];
    review::output_design out;
    out.vout = r.vout;
    out.ilmax = r.ilmax;
    out.ilmin = r.ilmin;
    out.ripple_requirement = r.vripple;
    out.turns_ratio = d.transformer.turns[i];
    out.diode = diode_of(d.chosen.diode[i], r.diode);
    out.output_capacitor = output_capacitor(d.chosen.cout[i], d.lim.esr_max[i]);
    b.outputs.push_back(out);
  }
  b.transformer.origin = d.transformer.source == flyback::transformer_source::standard
                             ? review::transformer_origin::standard
                             : review::transformer_origin::custom;
  b.transformer.primary_inductance = d.transformer.lp;
  b.input_capacitors = {input_capacitor(d.chosen.cin), input_capacitor(d.chosen.cin2)};
  b.divider = divider_of(flyback::output_option(d.req) == option_adj, d.chosen.r1, d.chosen.r2);
  b.other_parts = {{"Cc", d.chosen.cc.origin}, {"Rc", d.chosen.rc.origin}};
  if (d.lim.with_snubber) {
    b.other_parts.push_back({"Ds", d.chosen.ds.origin});
    b.other_parts.push_back({"Rs", d.chosen.rs.origin});
    b.other_parts.push_back({"Cs", d.chosen.cs.origin});
  }
  b.assumed_mode = d.transformer.mode;
  b.loop = loop_of(loop);
  return b;
}

}  // namespace qx
