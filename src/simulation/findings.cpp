#include "simulation/findings.hpp"

#include <cmath>

#include "model/notation.hpp"

namespace qx::simulation {
namespace {

bool measured(const corner_result& r) {
  return (r.status == corner_status::measured || r.status == corner_status::not_settled) &&
         !r.outputs.empty();
}

std::string volts(double v) {
  return decimal_text(v, 2) + " V";
}

std::string millivolts(double v) {
  return decimal_text(v * 1e3, 0) + " mV";
}

std::string amperes(double a) {
  return decimal_text(a, 2) + " A";
}

std::string hertz(double f) {
  return f >= 1000 ? decimal_text(f / 1000, 2) + " kHz" : decimal_text(f, 0) + " Hz";
}

std::string degrees(double d) {
  return decimal_text(d, 1) + " degrees";
}

// " (also at X and Y)" for the further corners a finding holds at.
std::string also_at(const std::vector<const corner_result*>& others) {
  if (others.empty()) return {};
  std::string text = " (also at ";
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (i > 0) text += i + 1 == others.size() ? " and " : ", ";
    text += others[i]->label;
  }
  return text + ")";
}

void no_regulation(const simulation_result& result, const design_expectation& expected,
                   findings& out) {
  std::vector<const corner_result*> lost;
  for (const corner_result& r : result.corners)
    if (measured(r) && !r.in_regulation) lost.push_back(&r);
  if (lost.empty()) return;
  // The worst corner: the output furthest below (in magnitude) what it should be.
  const corner_result* worst = lost.front();
  for (const corner_result* r : lost)
    if (std::fabs(r->outputs[0].mean_voltage) < std::fabs(worst->outputs[0].mean_voltage))
      worst = r;
  std::vector<const corner_result*> others;
  for (const corner_result* r : lost)
    if (r != worst) others.push_back(r);
  double nominal = expected.outputs.empty() ? 0 : expected.outputs[0].nominal_voltage;
  std::string why;
  if (worst->current_limited)
    why = "the switch is held at its " + amperes(expected.switch_current_limit) + " current limit";
  else if (worst->duty_at_maximum)
    why = "the switch runs its longest on-time, a duty cycle of " +
          decimal_text(worst->duty_cycle, 2) + ", every cycle";
  else
    why = "the feedback pin sits at " + decimal_text(worst->feedback_voltage, 3) +
          " V instead of the reference";
  std::string where = worst->status == corner_status::not_settled
                          ? " the output has fallen to " + volts(worst->outputs[0].mean_voltage) +
                                " and is still falling"
                          : " the output settles at " + volts(worst->outputs[0].mean_voltage);
  out.push_back({"sim_no_regulation", severity::fail,
                 "At " + worst->label + where + ", instead of the " + volts(result.set_voltage) +
                     " its feedback divider sets (" + volts(nominal) + " nominal): " + why +
                     ", so the regulator cannot hold it" + also_at(others) + "."});
}

void ripple_over(const simulation_result& result, const design_expectation& expected,
                 findings& out) {
  for (std::size_t i = 0; i < expected.outputs.size(); ++i) {
    double limit = expected.outputs[i].ripple_limit;
    if (limit <= 0) continue;
    std::vector<const corner_result*> over;
    for (const corner_result& r : result.corners)
      if (measured(r) && i < r.outputs.size() && r.outputs[i].ripple > limit) over.push_back(&r);
    if (over.empty()) continue;
    const corner_result* worst = over.front();
    for (const corner_result* r : over)
      if (r->outputs[i].ripple > worst->outputs[i].ripple) worst = r;
    std::vector<const corner_result*> others;
    for (const corner_result* r : over)
      if (r != worst) others.push_back(r);
    std::string which = expected.outputs.size() > 1 ? " of output " + std::to_string(i + 1) : "";
    out.push_back({"sim_ripple_over", severity::caution,
                   "The output ripple" + which + " reaches " +
                       millivolts(worst->outputs[i].ripple) + " peak to peak at " + worst->label +
                       ", above the " + millivolts(limit) + " allowed" + also_at(others) + "."});
  }
}

void peak_over_limit(const simulation_result& result, const design_expectation& expected,
                     findings& out) {
  std::vector<const corner_result*> limited;
  for (const corner_result& r : result.corners)
    if (measured(r) && r.current_limited) limited.push_back(&r);
  if (limited.empty()) return;
  const corner_result* worst = limited.front();
  std::vector<const corner_result*> others(limited.begin() + 1, limited.end());
  out.push_back({"sim_peak_over_limit", severity::fail,
                 "At " + worst->label + " the switch current reaches the chip's " +
                     amperes(expected.switch_current_limit) + " limit (" +
                     amperes(worst->switch_peak_current) +
                     " measured): the converter needs more than the chip can switch" +
                     also_at(others) + "."});
}

// The corner where `value` is highest among those measured, and the others where it passes
// `limit` too.
template <class Value>
std::pair<const corner_result*, std::vector<const corner_result*>> over(
    const simulation_result& result, double limit, Value value) {
  std::vector<const corner_result*> found;
  for (const corner_result& r : result.corners)
    if (measured(r) && value(r) > limit) found.push_back(&r);
  if (found.empty()) return {nullptr, {}};
  const corner_result* worst = found.front();
  for (const corner_result* r : found)
    if (value(*r) > value(*worst)) worst = r;
  std::vector<const corner_result*> others;
  for (const corner_result* r : found)
    if (r != worst) others.push_back(r);
  return {worst, others};
}

// The chip's voltage limits, in steady state and on the start-up.
void voltage_over_limit(const simulation_result& result, const design_expectation& expected,
                        findings& out) {
  const corner_result* start = result.start_up_corner < result.corners.size()
                                   ? &result.corners[result.start_up_corner]
                                   : nullptr;
  bool started = start && start->start_up_measured;
  if (expected.switch_voltage_limit) {
    double limit = *expected.switch_voltage_limit;
    auto [worst, others] =
        over(result, limit, [](const corner_result& r) { return r.switch_peak_voltage; });
    bool start_over = started && start->start_up_switch_peak_voltage > limit;
    if (worst || start_over) {
      std::string text =
          worst ? "At " + worst->label + " the switch holds off " +
                      volts(worst->switch_peak_voltage) + " at its peak" + also_at(others)
                : std::string("On the start-up at ") + start->label + " the switch holds off " +
                      volts(start->start_up_switch_peak_voltage) + " at its peak";
      if (worst && start_over)
        text += ", and " + volts(start->start_up_switch_peak_voltage) + " on the start-up";
      out.push_back({"sim_switch_voltage_over_limit", severity::fail,
                     text + ", over the " + volts(limit) + " the chip's switch may hold off."});
    }
  }
  if (expected.chip_supply_limit) {
    double limit = *expected.chip_supply_limit;
    auto [worst, others] =
        over(result, limit, [](const corner_result& r) { return r.chip_supply_peak_voltage; });
    bool start_over = started && start->start_up_chip_supply_peak_voltage > limit;
    if (worst || start_over) {
      double peak =
          worst ? worst->chip_supply_peak_voltage : start->start_up_chip_supply_peak_voltage;
      std::string where = worst ? worst->label : "the start-up at " + start->label;
      out.push_back({"sim_switch_voltage_over_limit", severity::fail,
                     "At " + where + " the chip's input stands " + volts(peak) +
                         " above its ground pin at its peak" + (worst ? also_at(others) : "") +
                         ", over the " + volts(limit) + " the chip may take."});
    }
  }
}

// Each output's rectifier against its reverse rating, and its capacitor against its ripple
// current rating.
void part_ratings(const simulation_result& result, const design_expectation& expected,
                  findings& out) {
  for (std::size_t i = 0; i < expected.outputs.size(); ++i) {
    const output_expectation& o = expected.outputs[i];
    std::string which = expected.outputs.size() > 1 ? " of output " + std::to_string(i + 1) : "";
    auto value_of = [i](double output_measurement::*field) {
      return [i, field](const corner_result& r) {
        return i < r.outputs.size() ? r.outputs[i].*field : 0.0;
      };
    };
    if (o.diode_reverse_rating) {
      auto [worst, others] =
          over(result, *o.diode_reverse_rating, value_of(&output_measurement::diode_peak_reverse));
      if (worst)
        out.push_back({"sim_diode_voltage_over_rating", severity::fail,
                       "At " + worst->label + " the rectifier" + which + " holds off " +
                           volts(worst->outputs[i].diode_peak_reverse) + " in reverse, over its " +
                           volts(*o.diode_reverse_rating) + " rating" + also_at(others) + "."});
    }
    if (o.capacitor_ripple_rating) {
      auto [worst, others] = over(result, *o.capacitor_ripple_rating,
                                  value_of(&output_measurement::capacitor_rms_current));
      if (worst)
        out.push_back({"sim_ripple_current_over_rating", severity::caution,
                       "At " + worst->label + " the output capacitor" + which + " carries " +
                           amperes(worst->outputs[i].capacitor_rms_current) +
                           " rms of ripple current, over its " +
                           amperes(*o.capacitor_ripple_rating) + " rating" + also_at(others) +
                           "."});
    }
  }
}

void mode_differs(const simulation_result& result, const design_expectation& expected,
                  findings& out) {
  // The design's mode is a full-load assumption: at a tenth of the load every continuous design
  // runs dry, so only the full-load corners are compared, and only where the converter
  // regulates.
  std::vector<const corner_result*> differ;
  for (const corner_result& r : result.corners)
    if (measured(r) && r.in_regulation && r.corner.load == load_level::full &&
        r.mode != expected.mode)
      differ.push_back(&r);
  if (differ.empty()) return;
  std::vector<const corner_result*> others(differ.begin() + 1, differ.end());
  out.push_back({"sim_mode_differs", severity::note,
                 "At " + differ.front()->label + " the inductor current runs " +
                     std::string(mode_name(differ.front()->mode)) + ", where the design assumed " +
                     std::string(mode_name(expected.mode)) + " conduction" + also_at(others) +
                     "."});
}

void margin_lower(const simulation_result& result, const design_expectation& expected,
                  findings& out) {
  const loop_result& loop = result.loop;
  // Only a measurement that passed its checks gives a margin to judge by.
  if (!loop.measured || !loop.crossover_hz || !loop.phase_margin_deg) return;
  double margin = *loop.phase_margin_deg;
  bool below_analysis =
      expected.phase_margin_deg && margin < *expected.phase_margin_deg - margin_shortfall;
  if (!below_analysis && margin >= margin_floor) return;
  std::string analysed;
  if (expected.phase_margin_deg)
    analysed = " against the analysed " + degrees(*expected.phase_margin_deg) +
               (expected.crossover_hz ? " at " + hertz(*expected.crossover_hz) : std::string());
  out.push_back(
      {"sim_margin_lower", margin < 0 ? severity::fail : severity::caution,
       "The simulated loop at " + loop.corner_label + " crosses over at " +
           hertz(*loop.crossover_hz) + " with a phase margin of " + degrees(margin) + analysed +
           (margin < margin_floor ? ", under the 30 degrees a loop needs" : std::string()) + "."});
}

}  // namespace

findings compare_with_design(const simulation_result& result, const design_expectation& expected) {
  findings out;
  no_regulation(result, expected, out);
  ripple_over(result, expected, out);
  peak_over_limit(result, expected, out);
  voltage_over_limit(result, expected, out);
  part_ratings(result, expected, out);
  mode_differs(result, expected, out);
  margin_lower(result, expected, out);
  return out;
}

}  // namespace qx::simulation
