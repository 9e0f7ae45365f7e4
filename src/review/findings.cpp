#include "review/findings.hpp"

#include <algorithm>
#include <cmath>

#include "model/chip_constants.hpp"
#include "model/enum_names.hpp"
#include "model/notation.hpp"

namespace qx::review {

std::string_view code_name(finding_code code) {
  return enum_name(code, std::array<std::string_view, 10>{"duty_near_max", "switch_peak_over_limit",
                                                          "junction_over_limit", "low_phase_margin",
                                                          "high_crossover", "part_overstressed",
                                                          "ripple_over_requirement", "mode_differs",
                                                          "divider_error", "stand_in_part"});
}

namespace {

// "28 V input and full load".
std::string corner_words(const corner_point& c) {
  return quantity_text(c.vin, "V") + " input and " +
         (c.load == load_level::full ? "full" : "minimum") + " load";
}

std::string ohms(double value) {
  return quantity_text(value, ohm_sign);
}

// "°C/W", the unit of a thermal resistance.
const std::string per_watt = std::string(celsius_unit) + "/W";

class finding_list {
 public:
  void add(finding_code code, severity level, std::string text) {
    items_.push_back({code, level, std::move(text)});
  }
  findings sorted() && {
    std::stable_sort(items_.begin(), items_.end(), [](const item& a, const item& b) {
      if (a.level != b.level) return a.level < b.level;
      return a.code < b.code;
    });
    findings out;
    for (item& i : items_)
      out.push_back({std::string(code_name(i.code)), i.level, std::move(i.text)});
    return out;
  }

 private:
  struct item {
    finding_code code;
    severity level;
    std::string text;
  };
  std::vector<item> items_;
};

void check_duty(const operating_point& op, finding_list& out) {
  // The highest duty is at the lowest input; of its two loads take the larger (full load, unless
  // the light load is the one still continuous).
  const corner_point* worst = nullptr;
  for (std::size_t i : {lowest_full, lowest_minimum}) {
    const corner_point& c = op.corners[i];
    if (!c.regulates) {
      out.add(finding_code::duty_near_max, severity::fail,
              "At " + quantity_text(c.vin, "V") + " input the switch cannot make the " +
                  quantity_text(op.regulated_voltage, "V") +
                  " output: the duty cycle would have to be 1 or more.");
      return;
    }
    if (worst == nullptr || c.duty > worst->duty) worst = &c;
  }
  if (worst->duty > duty_fail) {
    out.add(finding_code::duty_near_max, severity::fail,
            "At " + corner_words(*worst) + " the duty cycle is " + three_digit_text(worst->duty) +
                ", above the review's maximum of " + three_digit_text(duty_fail) +
                ": the output drops out at the lowest input.");
  } else if (worst->duty > duty_caution) {
    out.add(finding_code::duty_near_max, severity::caution,
            "At " + corner_words(*worst) + " the duty cycle is " + three_digit_text(worst->duty) +
                ", above " + three_digit_text(duty_caution) +
                " and close to the review's maximum of " + three_digit_text(duty_fail) + ".");
  }
}

const part_stress* find_stress(const operating_point& op, std::string_view part, stress_kind kind) {
  for (const part_stress& s : op.stresses)
    if (s.part == part && s.kind == kind) return &s;
  return nullptr;
}

void check_switch_peak(const built_design& d, const operating_point& op, finding_list& out) {
  const part_stress* peak = find_stress(op, "U1", stress_kind::peak_current);
  if (peak == nullptr || !(peak->value > op.switch_current_limit)) return;
  std::string magnetic = d.kind == converter_kind::flyback
                             ? "Lp = " + quantity_text(d.transformer.primary_inductance, "H")
                             : "L = " + quantity_text(d.inductor.inductance, "H");
  out.add(finding_code::switch_peak_over_limit, severity::fail,
          "With " + magnetic + " the switch current peaks at " + quantity_text(peak->value, "A") +
              " at " + corner_words(op.corners[peak->corner]) + ", above the chip's " +
              quantity_text(op.switch_current_limit, "A") + " limit.");
}

void check_junction(const built_design& d, finding_list& out) {
  if (!d.thermal) return;
  const thermal_check& t = *d.thermal;
  const std::string mounting =
      "With the " + t.package + " package " +
      (t.heat_sink ? "on a heat sink of " + quantity_text(*t.heat_sink, per_watt)
                   : std::string("in free air")) +
      " (" + "\u03B8JA " + quantity_text(t.theta_ja, per_watt) + ")";
  const double target = t.tj_max - junction_margin;
  std::string remedy;
  if (t.heat_sink_for_margin) {
    remedy = ": a heat sink of at most " + quantity_text(*t.heat_sink_for_margin, per_watt) +
             " from case to ambient brings it to " + quantity_text(target, celsius_unit) + ".";
  } else {
    remedy = ": no heat sink brings it to " + quantity_text(target, celsius_unit) +
             " with this package; the dissipation or the ambient must come down.";
  }
  if (!t.settled) {
    out.add(finding_code::junction_over_limit, severity::fail,
            mounting + " the junction temperature does not settle: the regulator's losses rise " +
                "with it faster than the heat can leave (thermal runaway).");
    return;
  }
  const std::string reaches = mounting + " the junction reaches " +
                              quantity_text(t.junction_temperature, celsius_unit) + ", ";
  if (t.junction_temperature > t.tj_max) {
    out.add(finding_code::junction_over_limit, severity::fail,
            reaches + "above the package's " + quantity_text(t.tj_max, celsius_unit) + " limit" +
                remedy);
  } else if (t.junction_temperature > target) {
    out.add(finding_code::junction_over_limit, severity::caution,
            reaches + "within " + quantity_text(junction_margin, celsius_unit) +
                " of the package's " + quantity_text(t.tj_max, celsius_unit) + " limit" + remedy);
  }
}

// The output capacitors whose ESR no catalogue gives, which the loop is judged at the ends of.
std::vector<std::size_t> windowed_outputs(const built_design& d) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < d.outputs.size(); ++i)
    if (d.outputs[i].output_capacitor.window) out.push_back(i);
  return out;
}

std::string end_name(esr_end end) {
  return end == esr_end::floor ? "floor" : "ceiling";
}

// " with Cout's ESR at the floor of its window (62.5 mΩ)".
std::string esr_end_words(const built_design& d, esr_end end, double esr) {
  const std::vector<std::size_t> windowed = windowed_outputs(d);
  std::string names;
  for (std::size_t k = 0; k < windowed.size(); ++k) {
    if (k > 0) names += k + 1 == windowed.size() ? " and " : ", ";
    names += output_capacitor_name(d, windowed[k]);
  }
  if (windowed.size() == 1 && end == esr_end::floor && esr == 0)
    return " with " + names + " of no ESR, the floor of its window";
  if (windowed.size() != 1)
    return " with the ESR of " + names + " at the " + end_name(end) + " of their windows";
  return " with " + names + "'s ESR at the " + end_name(end) + " of its window (" + ohms(esr) + ")";
}

std::string judged_words(const built_design& d, const judged_loop& j) {
  // " at 12 V input", as the operating point's corners are named.
  const std::string at_input =
      j.other_input ? " at " + quantity_text(*j.other_input, "V") + " input" : std::string();
  switch (j.from) {
    case judged_loop::source::analysed:
      return at_input;
    case judged_loop::source::esr_end:
      return at_input + esr_end_words(d, j.end, j.esr);
    case judged_loop::source::simulated:
      return ", as the simulation measured it at " + j.where;
  }
  return "";
}

void check_loop(const built_design& d, finding_list& out) {
  const double fifth = crossover_fraction * switching_frequency;
  const judged_loop j = loop_to_judge(d);
  const std::string source = judged_words(d, j);
  if (!j.unsettled.empty()) {
    out.add(finding_code::low_phase_margin, severity::fail,
            "The simulated output does not come to rest at " + j.unsettled +
                " in the simulation's longest run: the loop does not settle there.");
    return;
  }
  if (j.loop.outcome == loop_outcome::crossover_above_switching) {
    out.add(finding_code::high_crossover, severity::caution,
            "The loop gain is still above 1 at the " + quantity_text(switching_frequency, "Hz") +
                " switching frequency" + source + ", far above a fifth of it (" +
                quantity_text(fifth, "Hz") + ").");
    return;
  }
  if (j.loop.outcome != loop_outcome::analysed) return;
  const std::string margin = "The phase margin is " + degrees_text(j.loop.phase_margin) +
                             " at the " + quantity_text(j.loop.crossover_frequency, "Hz") +
                             " crossover" + source;
  if (j.loop.phase_margin < phase_margin_fail) {
    out.add(finding_code::low_phase_margin, severity::fail,
            margin + ", less than the " + degrees_text(phase_margin_fail) +
                " a loop needs to settle: " +
                (j.loop.phase_margin < 0 ? "the loop could oscillate." : "it may not settle."));
  } else if (j.loop.phase_margin < phase_margin_caution) {
    out.add(finding_code::low_phase_margin, severity::caution,
            margin + ", less than the " + degrees_text(phase_margin_caution) +
                " a loop is designed to: its step response rings.");
  }
  // The crossover is highest where the loop gain is: at either input, whichever margin is the
  // lower.
  judged_loop fastest = loop_at_rules_input(d);
  const std::optional<judged_loop> there = loop_at_other_input_judged(d);
  if (fastest.loop.outcome != loop_outcome::analysed ||
      (there && there->loop.outcome == loop_outcome::analysed &&
       there->loop.crossover_frequency > fastest.loop.crossover_frequency))
    fastest = there.value_or(j);
  if (fastest.loop.outcome == loop_outcome::analysed && fastest.loop.crossover_frequency > fifth) {
    out.add(finding_code::high_crossover, severity::caution,
            "The crossover at " + quantity_text(fastest.loop.crossover_frequency, "Hz") +
                judged_words(d, fastest) + " is above a fifth of the " +
                quantity_text(switching_frequency, "Hz") + " switching frequency (" +
                quantity_text(fifth, "Hz") + ").");
  }
}

std::string stress_unit(stress_kind kind) {
  switch (kind) {
    case stress_kind::voltage:
      return "V";
    case stress_kind::power:
      return "W";
    default:
      return "A";
  }
}

std::string stress_words(const part_stress& s) {
  switch (s.kind) {
    case stress_kind::voltage:
      return s.capacitor ? "sees " + quantity_text(s.value, "V")
                         : "stands " + quantity_text(s.value, "V") + " reverse";
    case stress_kind::peak_current:
      return "peaks at " + quantity_text(s.value, "A");
    case stress_kind::rms_current:
      return "carries " + quantity_text(s.value, "A") + " rms";
    case stress_kind::average_current:
      return "carries " + quantity_text(s.value, "A") + " on average";
    case stress_kind::power:
      return "dissipates " + quantity_text(s.value, "W");
  }
  return "";
}

std::string rating_words(const part_stress& s) {
  return quantity_text(*s.rating, stress_unit(s.kind));
}

void check_stresses(const operating_point& op, finding_list& out) {
  for (const part_stress& s : op.stresses) {
    // The switch is judged by its own finding; parts without catalogue ratings are notes.
    if (s.part == "U1" || !s.rating || s.origin != part_origin::catalogue) continue;
    const std::string where = " (" + corner_words(op.corners[s.corner]) + ")";
    if (s.value > *s.rating) {
      out.add(
          finding_code::part_overstressed, severity::fail,
          s.part + " " + stress_words(s) + where + ", above its " + rating_words(s) + " rating.");
    } else if (s.capacitor && s.kind == stress_kind::voltage &&
               (*s.rating - s.value) < least_voltage_margin * *s.rating) {
      out.add(finding_code::part_overstressed, severity::caution,
              s.part + " " + stress_words(s) + where + " against its " + rating_words(s) +
                  " rating, a margin of " + percent_text((*s.rating - s.value) / *s.rating) +
                  ", less than " + percent_text(least_voltage_margin) + ".");
    }
  }
}

// "Output" for a single output, "Output 2" of several.
std::string output_label(const built_design& d, std::size_t i) {
  return d.outputs.size() > 1 ? "Output " + std::to_string(i + 1) : std::string("Output");
}

void check_ripple(const built_design& d, const operating_point& op, finding_list& out) {
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    const double required = d.outputs[i].ripple_requirement;
    if (!(required > 0)) continue;
    const corner_point* worst = nullptr;
    for (const corner_point& c : op.corners)
      if (c.regulates && (worst == nullptr || c.outputs[i].ripple > worst->outputs[i].ripple))
        worst = &c;
    if (worst == nullptr || !(worst->outputs[i].ripple > required)) continue;
    const output_point& o = worst->outputs[i];
    std::string end;
    if (o.ripple_end) {
      const esr_window& w = *d.outputs[i].output_capacitor.window;
      const esr_end e = *o.ripple_end;
      end = " with " + output_capacitor_name(d, i) + "'s ESR at the " + end_name(e) +
            " of its window (" + ohms(e == esr_end::floor ? w.floor : w.ceiling) + ")";
    }
    out.add(finding_code::ripple_over_requirement, severity::caution,
            output_label(d, i) + " ripple reaches " + quantity_text(o.ripple, "V") +
                " peak to peak at " + corner_words(*worst) + end + ", above the " +
                quantity_text(required, "V") + " required (Vripple).");
  }
}

void check_modes(const built_design& d, const operating_point& op, finding_list& out) {
  const std::string current =
      d.kind == converter_kind::flyback ? "primary current" : "inductor current";
  for (std::size_t i : {lowest_full, highest_full}) {
    const corner_point& c = op.corners[i];
    if (!c.regulates || c.mode == d.assumed_mode) continue;
    std::string how =
        c.mode == conduction_mode::discontinuous
            ? "falls to zero every cycle (peak " + quantity_text(c.inductor.peak, "A") + ")"
            : "no longer falls to zero (at least " +
                  quantity_text(c.switch_current.peak - c.inductor_ripple, "A") + ")";
    out.add(finding_code::mode_differs, severity::note,
            "The design assumes " + std::string(mode_name(d.assumed_mode)) +
                " conduction, but at " + corner_words(c) + " the " + current + " " + how + ".");
  }
}

void check_divider(const built_design& d, const operating_point& op, finding_list& out) {
  if (!d.divider.adjustable || !(std::fabs(op.divider_error) > greatest_divider_error)) return;
  std::string sign = op.divider_error > 0 ? "+" : "";
  out.add(finding_code::divider_error, severity::caution,
          "R1 = " + ohms(d.divider.r1) + " and R2 = " + ohms(d.divider.r2) + " set the output to " +
              quantity_text(op.regulated_voltage, "V") + ", " + sign +
              percent_text(op.divider_error) + " against the nominal " +
              quantity_text(d.outputs[0].vout, "V") + ".");
}

// The worst of a part's stress, 0 when it has none.
double stress_value(const operating_point& op, std::string_view part, stress_kind kind) {
  const part_stress* s = find_stress(op, part, kind);
  return s != nullptr ? s->value : 0;
}

// A capacitor's rating that leaves the review's voltage margin over what it sees.
double rating_with_margin(double seen) {
  return seen / (1 - least_voltage_margin);
}

std::string capacitor_specification(const operating_point& op, const std::string& name,
                                    const capacitor_part& c, bool carries_ripple,
                                    std::optional<double> asked_voltage) {
  std::string text = "at least " + quantity_text(c.capacitance, "F");
  if (c.window) {
    text += c.window->floor > 0 ? ", ESR from " + ohms(c.window->floor) + " to " +
                                      ohms(c.window->ceiling) + " at 100 kHz"
                                : ", ESR at most " + ohms(c.window->ceiling) + " at 100 kHz";
  }
  const double seen = stress_value(op, name, stress_kind::voltage);
  const double rated = std::max(rating_with_margin(seen), asked_voltage.value_or(0));
  text += ", rated at least " + quantity_text(rated, "V");
  if (carries_ripple) {
    text += " and " + quantity_text(stress_value(op, name, stress_kind::rms_current), "A") +
            " rms of ripple current";
  }
  text += " (it sees " + quantity_text(seen, "V");
  if (carries_ripple)
    text += " and carries " + quantity_text(stress_value(op, name, stress_kind::rms_current), "A") +
            " rms";
  text += ")";
  return text;
}

double worst_of(const operating_point& op, double (*quantity)(const corner_point&)) {
  double worst = 0;
  for (const corner_point& c : op.corners)
    if (c.regulates) worst = std::max(worst, quantity(c));
  return worst;
}

std::string rectifier_words(rectifier_kind kind) {
  return kind == rectifier_kind::fast ? "fast-recovery" : "Schottky";
}

}  // namespace

namespace {

// The end of an ESR window whose loop leaves no crossover to judge first, else the one with the
// least margin; none without a window.
const esr_end_loop* worst_end(const std::vector<esr_end_loop>& ends) {
  const esr_end_loop* worst = nullptr;
  auto rank = [](const esr_end_loop& e) {
    return e.loop.outcome == loop_outcome::analysed ? e.loop.phase_margin : -1e300;
  };
  for (const esr_end_loop& e : ends)
    if (worst == nullptr || rank(e) < rank(*worst)) worst = &e;
  return worst;
}

// How bad a loop is to judge, the least the worst: a gain still above 1 at the switching
// frequency, then the phase margin; a loop with no crossover in the band analysed leaves nothing
// to compare and never displaces one that has.
double badness_rank(const loop_result& l) {
  switch (l.outcome) {
    case loop_outcome::crossover_above_switching:
      return -1e300;
    case loop_outcome::analysed:
      return l.phase_margin;
    default:
      return 1e300;
  }
}

}  // namespace

judged_loop loop_at_rules_input(const built_design& d) {
  judged_loop j;
  j.loop = d.loop;
  if (d.simulated && !d.simulated->unsettled_at_full_load.empty())
    j.unsettled = d.simulated->unsettled_at_full_load.front();
  if (d.simulated && d.simulated->measured) {
    const measured_loop& m = *d.simulated->measured;
    j.from = judged_loop::source::simulated;
    j.loop = {loop_outcome::analysed, m.crossover_frequency, m.phase_margin};
    j.where = m.where;
  } else if (const esr_end_loop* worst = worst_end(d.loop_at_esr_ends)) {
    j.from = judged_loop::source::esr_end;
    j.loop = worst->loop;
    j.end = worst->end;
    j.esr = worst->esr;
  }
  return j;
}

std::optional<judged_loop> loop_at_other_input_judged(const built_design& d) {
  if (!d.loop_at_other_input) return std::nullopt;
  const input_loop& other = *d.loop_at_other_input;
  judged_loop there;
  there.loop = other.loop;
  if (d.simulated && !d.simulated->unsettled_at_full_load.empty())
    there.unsettled = d.simulated->unsettled_at_full_load.front();
  there.other_input = other.vin;
  if (const esr_end_loop* worst = worst_end(other.at_esr_ends)) {
    there.from = judged_loop::source::esr_end;
    there.loop = worst->loop;
    there.end = worst->end;
    there.esr = worst->esr;
  }
  return there;
}

judged_loop loop_to_judge(const built_design& d) {
  const judged_loop here = loop_at_rules_input(d);
  // The other input extreme, which no simulation measures: judged where it is the worse.
  const std::optional<judged_loop> there = loop_at_other_input_judged(d);
  if (there && badness_rank(there->loop) < badness_rank(here.loop)) return *there;
  return here;
}

std::vector<part_specification> part_specifications(const built_design& d,
                                                    const operating_point& op) {
  std::vector<part_specification> specs;
  auto add = [&](std::string part, std::string text) {
    specs.push_back({std::move(part), std::move(text)});
  };
  auto diode = [&](std::size_t i) {
    const diode_part& p = d.outputs[i].diode;
    if (p.origin == part_origin::catalogue) return;
    const std::string name = diode_name(d, i);
    add(name, "a " + rectifier_words(p.kind) + " rectifier rated at least " +
                  quantity_text(stress_value(op, name, stress_kind::voltage), "V") +
                  " reverse and " +
                  quantity_text(stress_value(op, name, stress_kind::average_current), "A") +
                  " average forward current");
  };
  auto output_capacitor = [&](std::size_t i) {
    const capacitor_part& c = d.outputs[i].output_capacitor;
    if (c.origin == part_origin::catalogue) return;
    const std::string name = output_capacitor_name(d, i);
    add(name, capacitor_specification(op, name, c, true, std::nullopt));
  };
  // In the order of the component column.
  if (d.kind == converter_kind::flyback) {
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
      output_capacitor(i);
      diode(i);
    }
  } else {
    output_capacitor(0);
  }
  // The input capacitors come from the general catalogue, which gives only the capacitance: the
  // voltage is what the design asks of them, or more for the review's margin.
  for (std::size_t i = 0; i < d.input_capacitors.size(); ++i) {
    const std::string name = input_capacitor_name(i);
    add(name, capacitor_specification(op, name, d.input_capacitors[i], i == 0,
                                      d.input_capacitors[i].voltage_rating));
  }
  if (d.kind != converter_kind::flyback && d.inductor.origin != part_origin::catalogue) {
    add("L",
        quantity_text(d.inductor.inductance, "H") + ", saturating above " +
            quantity_text(stress_value(op, "L", stress_kind::peak_current), "A") +
            " and rated for " +
            quantity_text(worst_of(op, [](const corner_point& c) { return c.inductor.rms; }), "A") +
            " rms");
  }
  if (d.divider.adjustable) {
    if (d.divider.r1_origin != part_origin::catalogue) add("R1", ohms(d.divider.r1));
    if (d.divider.r2_origin != part_origin::catalogue) add("R2", ohms(d.divider.r2));
  }
  if (d.kind != converter_kind::flyback) diode(0);
  for (const other_part& p : d.other_parts) {
    if (p.name == "Cs" && d.snubber.present()) {
      const double seen = stress_value(op, "Cs", stress_kind::voltage);
      add("Cs", "at least " + quantity_text(p.value, "F") + ", rated at least " +
                    quantity_text(rating_with_margin(seen), "V") + " (it sees " +
                    quantity_text(seen, "V") + ", the clamp above the input)");
    } else if (p.name == "Cc") {
      add("Cc", "at least " + quantity_text(p.value, "F"));
    } else if (p.name == "Rs" && d.snubber.present()) {
      add("Rs", ohms(p.value) + ", rated for the " +
                    quantity_text(stress_value(op, "Rs", stress_kind::power), "W") +
                    " it dissipates at worst");
    } else if (p.origin != part_origin::catalogue) {
      add(p.name, p.name == "Ds" ? "a fast switching diode rated at least " +
                                       quantity_text(p.value, "V") + " reverse"
                                 : ohms(p.value));
    }
  }
  if (d.kind == converter_kind::flyback && d.transformer.origin == transformer_origin::custom) {
    std::string turns;
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
      if (i > 0) turns += ", ";
      turns += "N" + std::to_string(i + 1) + " " + three_digit_text(d.outputs[i].turns_ratio);
    }
    add("T1",
        "wound to a primary of " + quantity_text(d.transformer.primary_inductance, "H") + " with " +
            turns + " secondary turns per primary turn, the primary carrying " +
            quantity_text(worst_of(op, [](const corner_point& c) { return c.switch_current.peak; }),
                          "A") +
            " peak and " +
            quantity_text(worst_of(op, [](const corner_point& c) { return c.switch_current.rms; }),
                          "A") +
            " rms without saturating, its leakage at most " +
            percent_text(d.transformer.leakage_fraction) + " of the primary's inductance");
  }
  return specs;
}

namespace {

// The opening of a stand-in note: why the part has no catalogue data.
std::string not_catalogue(const std::string& name, part_origin origin) {
  return origin == part_origin::typed ? name + " was typed in and has no catalogue ratings"
                                      : name + " is no catalogue part";
}

part_origin origin_of(const built_design& d, const std::string& name) {
  for (std::size_t i = 0; i < d.outputs.size(); ++i) {
    if (name == output_capacitor_name(d, i)) return d.outputs[i].output_capacitor.origin;
    if (name == diode_name(d, i)) return d.outputs[i].diode.origin;
  }
  for (std::size_t i = 0; i < d.input_capacitors.size(); ++i)
    if (name == input_capacitor_name(i)) return d.input_capacitors[i].origin;
  if (name == "L") return d.inductor.origin;
  if (name == "R1") return d.divider.r1_origin;
  if (name == "R2") return d.divider.r2_origin;
  for (const other_part& p : d.other_parts)
    if (name == p.name) return p.origin;
  return part_origin::catalogue;
}

void check_stand_ins(const built_design& d, const operating_point& op, finding_list& out) {
  for (const part_specification& s : part_specifications(d, op)) {
    const part_origin origin = origin_of(d, s.part);
    if (origin == part_origin::catalogue) continue;
    out.add(finding_code::stand_in_part, severity::note,
            not_catalogue(s.part, origin) + ": specify " + s.text + ".");
  }
}

}  // namespace

findings review_findings(const built_design& d, const operating_point& op) {
  finding_list out;
  check_duty(op, out);
  check_switch_peak(d, op, out);
  check_junction(d, out);
  check_loop(d, out);
  check_stresses(op, out);
  check_ripple(d, op, out);
  check_modes(d, op, out);
  check_divider(d, op, out);
  check_stand_ins(d, op, out);
  return std::move(out).sorted();
}

}  // namespace qx::review
