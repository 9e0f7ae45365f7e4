#include "report/converter_adapter.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "model/chip_constants.hpp"
#include "review/findings.hpp"
#include "review/review.hpp"
#include "rules/thermal.hpp"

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

// A window without a floor is analysed with the capacitor's zero this many times above the
// switching frequency, where it moves the phase below the switching frequency by under a degree.
constexpr double kZeroAboveSwitching = 100;

std::string package_name(int package_kind) {
  return package_kind == package_t ? "T (TO-220)" : "K (TO-3)";
}

// The thermal check as the review reads it: the junction temperature the model settled at, and
// the heat sink that would hold it the review's margin under the package's limit with the
// dissipation that heats it, (Tj − Tamax) / θJA.
std::optional<review::thermal_check> thermal_check_of(const thermal_results& t, double tamax) {
  // θJA is set by the package question of every thermal check.
  if (!(t.theta_ja > 0)) return std::nullopt;
  review::thermal_check c;
  c.package = package_name(t.package_kind);
  c.heat_sink = t.heat_sink;
  c.theta_ja = t.theta_ja;
  c.junction_temperature = t.estimated_junction_temp;
  c.settled = t.settled;
  c.tj_max = package_constants(t.package_kind).tj_max;
  const double power = (c.junction_temperature - tamax) / c.theta_ja;
  const double target = c.tj_max - review::junction_margin;
  if (power > 0 && target > tamax)
    c.heat_sink_for_margin = heat_sink_for(t.package_kind, (target - tamax) / power);
  return c;
}

// The label the converter's schematic gives the part the component column names so: the
// step-down converters' inductor is L1, the boost's rectifier D, a flyback's rectifiers D1 to D3
// and a single output's capacitor Cout; every other part as the column names it.
std::string designator_of(converter_kind converter, int outputs, const std::string& column_name) {
  switch (converter) {
    case converter_kind::buck:
    case converter_kind::buckboost:
      if (column_name == "L") return "L1";
      break;
    case converter_kind::boost:
      if (column_name == "D1") return "D";
      break;
    case converter_kind::flyback:
      if (column_name.starts_with("Diode")) return "D" + column_name.substr(5);
      if (outputs == 1 && column_name == "Cout1") return "Cout";
      break;
  }
  return column_name;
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

review::capacitor_part built_output_capacitor(const part& p, double esr_min, double esr_max) {
  review::capacitor_part c;
  c.origin = p.origin;
  c.capacitance = p.value;
  const bool listed = p.origin == part_origin::catalogue && p.rating_value("ESR") > 0;
  c.esr = listed ? p.rating_value("ESR") : esr_max;
  if (!listed) c.window = review::esr_window{std::max(0.0, esr_min), esr_max};
  c.voltage_rating = rating_of(p, "Vmax");
  c.ripple_rating = rating_of(p, "Iripple");
  return c;
}

review::capacitor_part built_input_capacitor(const part& p) {
  review::capacitor_part c;
  c.origin = p.origin;
  c.capacitance = p.value;
  double vmax = p.rating_value("Vmax");
  if (vmax > 0) c.voltage_rating = vmax;
  return c;
}

review::inductor_part built_inductor(const part& p) {
  review::inductor_part l;
  l.origin = p.origin;
  l.inductance = p.value;
  l.current_rating = rating_of(p, "Imax");
  return l;
}

review::diode_part built_diode(const part& p, rectifier_kind kind) {
  review::diode_part d;
  d.origin = p.origin;
  d.kind = kind;
  d.forward_drop = forward_drop(kind);
  // A diode record's value is its reverse voltage.
  if (p.origin == part_origin::catalogue) d.reverse_rating = p.value;
  d.current_rating = rating_of(p, "Icont");
  return d;
}

review::feedback_divider built_divider(bool adjustable, const part& r1, const part& r2) {
  review::feedback_divider d;
  d.adjustable = adjustable;
  if (!adjustable) return d;
  d.r1 = r1.value;
  d.r2 = r2.value;
  d.r1_origin = r1.origin;
  d.r2_origin = r2.origin;
  return d;
}

void build_common(review::built_design& b, const common_requirements& c, const design_results& r) {
  b.vinmin = c.vinmin;
  b.vinmax = c.vinmax;
  b.tamin = c.tamin;
  b.tamax = c.tamax;
  b.thermal = thermal_check_of(r.thermal, c.tamax);
}

void set_rating(part& p, std::string_view name, double value, std::string_view unit) {
  for (rating& r : p.ratings)
    if (r.name == name) {
      r.value = value;
      return;
    }
  p.add_rating(name, value, unit);
}

double esr_to_analyse(double esr, double capacitance) {
  if (esr > 0) return esr;
  return 1 / (two_pi * kZeroAboveSwitching * switching_frequency * capacitance);
}

void build_step_up_controller(review::built_design& b, double switch_drop, const part& rc,
                              const part& cc, double slope_compensation, double minimum_on_time) {
  b.other_parts = {{"Cc", cc.origin, cc.value}, {"Rc", rc.origin, rc.value}};
  b.controller.switch_drop = switch_drop;
  b.controller.compensation_resistor = rc.value;
  b.controller.compensation_capacitor = cc.value;
  b.controller.slope_compensation = slope_compensation;
  b.controller.minimum_on_time = minimum_on_time;
}

review::loop_result built_loop(const stability_outcome& s) {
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

std::vector<part_origin> origins_of(const std::vector<part*>& parts) {
  std::vector<part_origin> origins;
  for (const part* p : parts)
    origins.push_back(p->origin);
  return origins;
}

design_report assemble_report(report_pieces pieces) {
  design_report r;
  r.converter = pieces.converter;
  r.outputs = pieces.outputs;
  r.title = part_list_title(pieces.converter, pieces.outputs);
  r.requirements = std::move(pieces.requirements);
  r.requirement_findings = std::move(pieces.requirement_findings);
  r.limits = std::move(pieces.limits);
  for (std::size_t i = 0; i < pieces.components.size(); ++i)
    r.parts.push_back(reported_part_of(pieces.components[i], i < pieces.component_origins.size()
                                                                 ? pieces.component_origins[i]
                                                                 : part_origin::stand_in));
  r.parts.push_back(reported_part_of(pieces.regulator, pieces.regulator_origin));
  for (reported_part& p : r.parts)
    p.designator = designator_of(r.converter, r.outputs, p.name);
  r.loop.outcome = pieces.loop;
  r.loop.gain = loop_points(pieces.loop_gain, r.loop.outcome);
  r.thermal = thermal_of(*pieces.results);
  r.circuit_parameters = pieces.results->reported.values();
  r.built = std::move(pieces.built);
  r.review = review::review_design(r.built);
  r.simulation_in = simulation_input_of(r.built);
  return r;
}

}  // namespace qx
