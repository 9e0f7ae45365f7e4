#include "review/findings.hpp"

#include <algorithm>
#include <cmath>

#include "model/chip_constants.hpp"
#include "model/enum_names.hpp"
#include "model/notation.hpp"

namespace qx::review {

std::string_view code_name(finding_code code) {
  return enum_name(code, std::array<std::string_view, 8>{"duty_near_max", "switch_peak_over_limit",
                                                         "low_phase_margin", "high_crossover",
                                                         "part_overstressed", "mode_differs",
                                                         "divider_error", "stand_in_part"});
}

namespace {

// "28 V input and full load".
std::string corner_words(const corner_point& c) {
  return quantity_text(c.vin, "V") + " input and " +
         (c.load == load_level::full ? "full" : "minimum") + " load";
}

// The output voltage as the design states it, with its sign.
std::string output_words(const built_design& d, double magnitude) {
  return quantity_text(d.outputs[0].vout < 0 ? -magnitude : magnitude, "V");
}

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

void check_duty(const built_design& d, const operating_point& op, finding_list& out) {
  // The highest duty is at the lowest input; of its two loads take the larger (full load, unless
  // the light load is the one still continuous).
  const corner_point* worst = nullptr;
  for (std::size_t i : {lowest_full, lowest_minimum}) {
    const corner_point& c = op.corners[i];
    if (!c.regulates) {
      out.add(finding_code::duty_near_max, severity::fail,
              "At " + quantity_text(c.vin, "V") + " input the switch cannot make the " +
                  output_words(d, op.regulated_voltage) +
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

void check_loop(const built_design& d, finding_list& out) {
  const double fifth = crossover_fraction * switching_frequency;
  if (d.loop.outcome == loop_outcome::crossover_above_switching) {
    out.add(finding_code::high_crossover, severity::caution,
            "The loop gain is still above 1 at the " + quantity_text(switching_frequency, "Hz") +
                " switching frequency, far above a fifth of it (" + quantity_text(fifth, "Hz") +
                ").");
    return;
  }
  if (d.loop.outcome != loop_outcome::analysed) return;
  if (d.loop.phase_margin < least_phase_margin) {
    std::string text = "The phase margin is " + three_digit_text(d.loop.phase_margin) +
                       " deg at the " + quantity_text(d.loop.crossover_frequency, "Hz") +
                       " crossover, less than " + three_digit_text(least_phase_margin) + " deg";
    text += d.loop.phase_margin < 0 ? ": the loop could oscillate." : ".";
    out.add(finding_code::low_phase_margin, severity::caution, std::move(text));
  }
  if (d.loop.crossover_frequency > fifth) {
    out.add(finding_code::high_crossover, severity::caution,
            "The crossover at " + quantity_text(d.loop.crossover_frequency, "Hz") +
                " is above a fifth of the " + quantity_text(switching_frequency, "Hz") +
                " switching frequency (" + quantity_text(fifth, "Hz") + ").");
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
  }
  return "";
}

std::string rating_words(const part_stress& s) {
  return quantity_text(*s.rating, s.kind == stress_kind::voltage ? "V" : "A");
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
          "R1 = " + quantity_text(d.divider.r1, "Ohm") +
              " and R2 = " + quantity_text(d.divider.r2, "Ohm") + " set the output to " +
              output_words(d, op.regulated_voltage) + ", " + sign + percent_text(op.divider_error) +
              " against the nominal " + quantity_text(d.outputs[0].vout, "V") + ".");
}

// The opening of a stand-in note: why the part has no catalogue data.
std::string not_catalogue(const std::string& name, part_origin origin) {
  return origin == part_origin::typed ? name + " was typed in and has no catalogue ratings"
                                      : name + " is no catalogue part";
}

std::string stressed(const operating_point& op, const std::string& part, stress_kind kind) {
  const part_stress* s = find_stress(op, part, kind);
  return s != nullptr ? stress_words(*s) : "";
}

void note_capacitor(const operating_point& op, const std::string& name, const capacitor_part& c,
                    bool carries_ripple, finding_list& out) {
  if (c.origin == part_origin::catalogue) return;
  std::string wanted = quantity_text(c.capacitance, "F");
  if (c.esr > 0) wanted += " with ESR at most " + quantity_text(c.esr, "Ohm");
  std::string sees = stressed(op, name, stress_kind::voltage);
  if (carries_ripple) sees += " and " + stressed(op, name, stress_kind::rms_current);
  out.add(finding_code::stand_in_part, severity::note,
          not_catalogue(name, c.origin) + ": specify " + wanted + "; it " + sees + ".");
}

void check_stand_ins(const built_design& d, const operating_point& op, finding_list& out) {
  auto note_diode = [&](std::size_t i) {
    const diode_part& diode = d.outputs[i].diode;
    if (diode.origin == part_origin::catalogue) return;
    std::string name = diode_name(d, i);
    out.add(finding_code::stand_in_part, severity::note,
            not_catalogue(name, diode.origin) + ": specify a " +
                (diode.kind == rectifier_kind::fast ? "fast-recovery" : "Schottky") +
                " rectifier; it " + stressed(op, name, stress_kind::voltage) + " and " +
                stressed(op, name, stress_kind::average_current) + ".");
  };
  auto note_resistor = [&](const std::string& name, double value, part_origin origin) {
    if (origin == part_origin::catalogue) return;
    out.add(finding_code::stand_in_part, severity::note,
            not_catalogue(name, origin) + ": specify " + quantity_text(value, "Ohm") + ".");
  };
  // In the order of the component column.
  if (d.kind == converter_kind::flyback) {
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
      note_capacitor(op, output_capacitor_name(d, i), d.outputs[i].output_capacitor, true, out);
      note_diode(i);
    }
  } else {
    note_capacitor(op, "Cout", d.outputs[0].output_capacitor, true, out);
  }
  for (std::size_t i = 0; i < d.input_capacitors.size(); ++i)
    note_capacitor(op, input_capacitor_name(i), d.input_capacitors[i], i == 0, out);
  if (d.kind != converter_kind::flyback && d.inductor.origin != part_origin::catalogue) {
    double rms = 0;
    for (const corner_point& c : op.corners)
      rms = std::max(rms, c.inductor.rms);
    out.add(finding_code::stand_in_part, severity::note,
            not_catalogue("L", d.inductor.origin) + ": specify " +
                quantity_text(d.inductor.inductance, "H") + "; it " +
                stressed(op, "L", stress_kind::peak_current) + " and carries " +
                quantity_text(rms, "A") + " rms.");
  }
  if (d.divider.adjustable) {
    note_resistor("R1", d.divider.r1, d.divider.r1_origin);
    note_resistor("R2", d.divider.r2, d.divider.r2_origin);
  }
  if (d.kind != converter_kind::flyback) note_diode(0);
  for (const other_part& p : d.other_parts) {
    if (p.origin == part_origin::catalogue) continue;
    out.add(finding_code::stand_in_part, severity::note,
            not_catalogue(p.name, p.origin) + ": specify it to the limits shown.");
  }
}

}  // namespace

findings review_findings(const built_design& d, const operating_point& op) {
  finding_list out;
  check_duty(d, op, out);
  check_switch_peak(d, op, out);
  check_loop(d, out);
  check_stresses(op, out);
  check_modes(d, op, out);
  check_divider(d, op, out);
  check_stand_ins(d, op, out);
  return std::move(out).sorted();
}

}  // namespace qx::review
