#include "report/review_text.hpp"

#include <algorithm>
#include <cmath>

#include "model/notation.hpp"

namespace qx {
namespace {

constexpr std::size_t kLabelWidth = 22;
constexpr std::size_t kColumnWidth = 14;

// The characters of a UTF-8 text: every byte but the continuation bytes of a character.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string padded(std::string text, std::size_t width) {
  const std::size_t length = characters(text);
  if (length < width) text.append(width - length, ' ');
  return text;
}

std::string row(std::string_view label, const std::vector<std::string>& cells) {
  std::string line = padded(std::string(label), kLabelWidth);
  for (const auto& cell : cells)
    line += padded(cell, kColumnWidth);
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return line;
}

// Splits a sentence into lines of at most `width` characters at blanks, the later ones indented.
void wrapped(std::vector<std::string>& lines, std::string_view lead, std::string_view text,
             std::size_t width) {
  std::string line(lead);
  const std::string indent(lead.size(), ' ');
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = text.find(' ', pos);
    if (next == std::string_view::npos) next = text.size();
    std::string_view word = text.substr(pos, next - pos);
    if (line.size() > indent.size() && characters(line) + 1 + characters(word) > width) {
      lines.push_back(line);
      line = indent;
    }
    if (line.size() > indent.size() && line.back() != ' ') line += ' ';
    line += word;
    pos = next + 1;
  }
  lines.push_back(line);
}

std::string esr_end_name(review::esr_end end) {
  return end == review::esr_end::floor ? "floor" : "ceiling";
}

// Each output's worst ripple beside the ripple it is to meet, so that the requirement is not
// read as the ripple.
void ripple_lines(std::vector<std::string>& lines, const review::operating_point& op,
                  const design_report& report) {
  const review::built_design& b = report.built;
  for (std::size_t i = 0; i < b.outputs.size(); ++i) {
    const review::corner_point* worst = nullptr;
    for (const auto& c : op.corners)
      if (c.regulates && i < c.outputs.size() &&
          (worst == nullptr || c.outputs[i].ripple > worst->outputs[i].ripple))
        worst = &c;
    if (worst == nullptr) continue;
    const review::output_point& o = worst->outputs[i];
    std::string text = (b.outputs.size() > 1 ? "Output " + std::to_string(i + 1) : "Output") +
                       " ripple at worst " + quantity_text(o.ripple, "V") + " p-p (Vin " +
                       quantity_text(worst->vin, "V") + ", " +
                       (worst->load == review::load_level::full ? "full" : "least") + " load";
    if (o.ripple_end) {
      const review::esr_window& w = *b.outputs[i].output_capacitor.window;
      text +=
          ", " + review::output_capacitor_name(b, i) + "'s ESR at the " +
          esr_end_name(*o.ripple_end) + " of its window, " +
          quantity_text(*o.ripple_end == review::esr_end::floor ? w.floor : w.ceiling, ohm_sign);
    }
    text += ")";
    if (b.outputs[i].ripple_requirement > 0)
      text += " against the Vripple of " + quantity_text(b.outputs[i].ripple_requirement, "V");
    wrapped(lines, "", text, 78);
  }
}

void operating_point_lines(std::vector<std::string>& lines, const review::operating_point& op,
                           const design_report& report) {
  std::vector<std::string> vin, load;
  for (const auto& c : op.corners) {
    vin.push_back("Vin " + quantity_text(c.vin, "V"));
    load.push_back(c.load == review::load_level::full ? "full load" : "least load");
  }
  lines.push_back("OPERATING POINT (the parts as chosen)");
  lines.push_back(row("", vin));
  lines.push_back(row("", load));
  auto add = [&](std::string_view label, auto cell) {
    std::vector<std::string> cells;
    for (const auto& c : op.corners)
      cells.push_back(c.regulates ? cell(c) : std::string("no regulation"));
    lines.push_back(row(label, cells));
  };
  add("Duty cycle", [](const review::corner_point& c) { return three_digit_text(c.duty); });
  add("Conduction", [](const review::corner_point& c) { return std::string(mode_name(c.mode)); });
  add("Switch peak",
      [](const review::corner_point& c) { return quantity_text(c.switch_current.peak, "A"); });
  add("Switch rms",
      [](const review::corner_point& c) { return quantity_text(c.switch_current.rms, "A"); });
  const bool flyback = identity_of(report.converter).magnetic == magnetic_kind::transformer;
  add(flyback ? "Primary peak" : "Inductor peak",
      [](const review::corner_point& c) { return quantity_text(c.inductor.peak, "A"); });
  add(flyback ? "Primary rms" : "Inductor rms",
      [](const review::corner_point& c) { return quantity_text(c.inductor.rms, "A"); });
  add("Switch voltage",
      [](const review::corner_point& c) { return quantity_text(c.switch_voltage, "V"); });
  add("Input capacitor rms",
      [](const review::corner_point& c) { return quantity_text(c.input_capacitor.rms, "A"); });
  const std::size_t outputs = op.corners.empty() ? 0 : op.corners.front().outputs.size();
  for (std::size_t i = 0; i < outputs; ++i) {
    // "Output voltage" of one output, "Output 2 voltage" of several.
    auto label = [&](std::string_view base, std::string_view rest) {
      std::string text(base);
      if (outputs > 1) text += " " + std::to_string(i + 1);
      return text + std::string(rest);
    };
    add(label("Output", " voltage"),
        [i](const review::corner_point& c) { return quantity_text(c.outputs[i].voltage, "V"); });
    add(label("Output", " ripple p-p"),
        [i](const review::corner_point& c) { return quantity_text(c.outputs[i].ripple, "V"); });
    add(label("Diode", " peak"),
        [i](const review::corner_point& c) { return quantity_text(c.outputs[i].diode.peak, "A"); });
    add(label("Diode", " average"), [i](const review::corner_point& c) {
      return quantity_text(c.outputs[i].diode.average, "A");
    });
    add(label("Cout", " rms"), [i](const review::corner_point& c) {
      return quantity_text(c.outputs[i].capacitor.rms, "A");
    });
  }
  lines.push_back("");
  lines.push_back(
      "Output 1 with the divider as chosen: " + quantity_text(op.regulated_voltage, "V") + " (" +
      percent_text(op.divider_error) + " off nominal)");
  ripple_lines(lines, op, report);
  lines.push_back("");
  lines.push_back("STRESS AGAINST RATINGS (worst corner)");
  for (const auto& s : op.stresses) {
    const std::string unit = s.kind == review::stress_kind::voltage ? "V"
                             : s.kind == review::stress_kind::power ? "W"
                                                                    : "A";
    std::string line = "  " + padded(s.part, 8) +
                       padded(std::string(review::stress_kind_name(s.kind)), 16) +
                       padded(quantity_text(s.value, unit), 12);
    if (s.rating) {
      line += "rated " + quantity_text(*s.rating, unit);
    } else {
      line += s.origin == part_origin::catalogue ? "no rating" : "not a catalogue part";
    }
    lines.push_back(line);
  }
}

void loss_lines(std::vector<std::string>& lines, const review::loss_review& losses,
                const design_report& report) {
  lines.push_back("LOSS ESTIMATE AT FULL LOAD (junction at " +
                  quantity_text(losses.junction_temperature, celsius_unit) +
                  (losses.junction_from_thermal_check ? ", from the thermal check)" : ", Tamax)"));
  std::vector<std::string> vin;
  for (const auto& e : losses.estimates)
    vin.push_back("Vin " + quantity_text(e.vin, "V"));
  lines.push_back(row("", vin));
  auto add = [&](std::string_view label, auto value) {
    std::vector<std::string> cells;
    for (const auto& e : losses.estimates)
      cells.push_back(e.regulates ? value(e) : std::string("no regulation"));
    lines.push_back(row(label, cells));
  };
  auto watts = [](double review::loss_estimate::*member) {
    return [member](const review::loss_estimate& e) { return quantity_text(e.*member, "W"); };
  };
  add("Output power", watts(&review::loss_estimate::output_power));
  add("Switch conduction", watts(&review::loss_estimate::switch_conduction));
  add("Switch transitions", watts(&review::loss_estimate::switch_transitions));
  add("Diodes", watts(&review::loss_estimate::diode_loss));
  add("Capacitor ESR", watts(&review::loss_estimate::capacitor_esr_loss));
  if (report.converter == converter_kind::flyback) {
    add(report.built.snubber.present() ? "Leakage in snubber" : "Leakage in switch",
        watts(&review::loss_estimate::leakage_loss));
  } else {
    add("Inductor copper", watts(&review::loss_estimate::inductor_copper_loss));
  }
  add("Feedback divider", watts(&review::loss_estimate::divider_loss));
  add("Regulator's own", watts(&review::loss_estimate::regulator_loss));
  add("Total", watts(&review::loss_estimate::total));
  add("Efficiency", [](const review::loss_estimate& e) { return percent_text(e.efficiency); });
  add("Power stage alone",
      [](const review::loss_estimate& e) { return percent_text(e.power_stage_efficiency); });
  wrapped(lines, "  ",
          "The power stage alone leaves out the switch's transitions and the regulator's own "
          "supply, as the circuit simulation does.",
          78);
  for (const auto& left : losses.left_out)
    wrapped(lines, "  Left out: ", left, 78);
}

// The efficiency at a few loads of each curve: the least load, a quarter, half and three
// quarters of the way, and full load. E on the review draws the whole curve.
void efficiency_lines(std::vector<std::string>& lines, const review::loss_review& losses) {
  if (losses.curves.empty()) return;
  lines.push_back("EFFICIENCY OVER LOAD (E draws it)");
  const std::size_t last = losses.curves.front().points.size() - 1;
  const std::size_t picks[] = {0, last / 4, last / 2, 3 * last / 4, last};
  std::vector<std::string> power;
  for (std::size_t k : picks)
    power.push_back(quantity_text(losses.curves.front().points[k].output_power, "W"));
  lines.push_back(row("Output power", power));
  for (const auto& curve : losses.curves) {
    std::vector<std::string> cells;
    for (std::size_t k : picks) {
      const review::loss_estimate& e = curve.points[k];
      cells.push_back(e.regulates ? percent_text(e.efficiency) : "no regulation");
    }
    lines.push_back(row("Vin " + quantity_text(curve.vin, "V"), cells));
  }
}

std::string per_watt() {
  return std::string(celsius_unit) + "/W";
}

void thermal_lines(std::vector<std::string>& lines, const review::design_review& r) {
  lines.push_back("JUNCTION TEMPERATURE");
  if (!r.thermal) {
    lines.push_back("  No thermal check: give the package (and heat sink) to have one");
    return;
  }
  const review::thermal_check& t = *r.thermal;
  std::string text = "The " + t.package + " package " +
                     (t.heat_sink ? "on a heat sink of " + quantity_text(*t.heat_sink, per_watt())
                                  : std::string("in free air")) +
                     ", \u03B8JA " + quantity_text(t.theta_ja, per_watt()) + ": ";
  text += t.settled ? "the junction at " + quantity_text(t.junction_temperature, celsius_unit) +
                          " (the thermal model's own figure), against Tjmax " +
                          quantity_text(t.tj_max, celsius_unit)
                    : "the junction temperature does not settle (thermal runaway)";
  wrapped(lines, "  ", text, 78);
}

// "the lowest input (4.5 V)" or "the highest input (40 V)".
std::string input_words(double vin, const design_report& report) {
  return std::string(vin < report.built.vinmax ? "the lowest" : "the highest") + " input (" +
         quantity_text(vin, "V") + ")";
}

std::string judged_source_words(const review::judged_loop& j, const design_report& report) {
  const std::string at_input = j.other_input ? " at " + input_words(*j.other_input, report) : "";
  switch (j.from) {
    case review::judged_loop::source::analysed:
      return j.other_input ? at_input.substr(1) : "as analysed";
    case review::judged_loop::source::esr_end:
      return "analysed" + at_input + " with the output capacitor's ESR at the " +
             esr_end_name(j.end) + " of its window (" + quantity_text(j.esr, ohm_sign) + ")";
    case review::judged_loop::source::simulated:
      break;
  }
  return "as the simulation measured it at " + j.where;
}

std::string loop_words(const review::loop_result& l) {
  switch (l.outcome) {
    case review::loop_outcome::analysed:
      return "crossover " + quantity_text(l.crossover_frequency, "Hz") + ", phase margin " +
             degrees_text(l.phase_margin);
    case review::loop_outcome::crossover_below_1hz:
      return "unity gain below 1 Hz";
    case review::loop_outcome::crossover_above_switching:
      return "unity gain above the switching frequency";
    case review::loop_outcome::not_analysed:
      break;
  }
  return "not analysed";
}

void loop_lines(std::vector<std::string>& lines, const review::design_review& r,
                const design_report& report) {
  lines.push_back("LOOP");
  wrapped(lines, "  ",
          "Judged: " + loop_words(r.loop.loop) + ", " + judged_source_words(r.loop, report), 78);
  auto ends = [&](const std::vector<review::esr_end_loop>& list, const std::string& lead) {
    for (const auto& e : list)
      wrapped(lines, "  ",
              lead + "ESR at the " + esr_end_name(e.end) + " (" + quantity_text(e.esr, ohm_sign) +
                  "): " + loop_words(e.loop),
              78);
  };
  ends(report.built.loop_at_esr_ends, "");
  // The other input extreme, where it is not the one judged (whose figures are above).
  if (report.built.loop_at_other_input && !r.loop.other_input) {
    const review::input_loop& other = *report.built.loop_at_other_input;
    std::string at = input_words(other.vin, report);
    at[0] = 'T';
    if (other.at_esr_ends.empty())
      wrapped(lines, "  ", at + ": " + loop_words(other.loop), 78);
    else
      ends(other.at_esr_ends, at + ", ");
  }
}

void specification_lines(std::vector<std::string>& lines, const review::design_review& r) {
  if (r.specifications.empty()) return;
  lines.push_back("TO BUY OR WIND (parts no catalogue record fully specifies)");
  for (const auto& spec : r.specifications)
    wrapped(lines, "  " + padded(spec.part, 6), spec.text, 78);
}

std::string_view simulation_status_words(simulation::simulation_status status) {
  switch (status) {
    case simulation::simulation_status::completed:
      return "completed";
    case simulation::simulation_status::cancelled:
      return "cancelled before it was done";
    case simulation::simulation_status::timed_out:
      return "stopped at its time limit";
    case simulation::simulation_status::failed:
      break;
  }
  return "failed";
}

std::string corner_cell(const simulation::corner_result& c, const std::string& measured) {
  switch (c.status) {
    case simulation::corner_status::measured:
      return measured;
    case simulation::corner_status::not_settled:
      return measured + "*";
    case simulation::corner_status::failed:
      return "failed";
    case simulation::corner_status::not_run:
      break;
  }
  return "not run";
}

void simulation_lines(std::vector<std::string>& lines, const design_report& report) {
  lines.push_back("CIRCUIT SIMULATION (ngspice, the parts as chosen)");
  if (!report.simulation) {
    if (!report.simulation_in.problem.empty())
      wrapped(lines, "  ", "This design cannot be simulated: " + report.simulation_in.problem, 78);
    else
      lines.push_back("  not run");
    return;
  }
  const simulation::simulation_result& r = report.simulation->result;
  std::string status = "  " + std::string(simulation_status_words(r.status));
  if (r.elapsed_seconds > 0) status += " in " + quantity_text(r.elapsed_seconds, "s");
  lines.push_back(status);
  if (!r.message.empty()) wrapped(lines, "  Simulator: ", r.message, 78);
  for (const auto& f : report.simulation->findings)
    wrapped(lines, "  " + padded(std::string(severity_name(f.level)), 8), f.text, 78);
  if (r.corners.empty()) return;
  std::vector<std::string> vin, load;
  for (const auto& c : r.corners) {
    vin.push_back("Vin " + quantity_text(c.corner.vin, "V"));
    load.push_back(c.corner.load == simulation::load_level::full ? "full load" : "least load");
  }
  lines.push_back(row("", vin));
  lines.push_back(row("", load));
  auto add = [&](std::string_view label, auto cell) {
    std::vector<std::string> cells;
    for (const auto& c : r.corners)
      cells.push_back(corner_cell(c, c.outputs.empty() ? std::string() : cell(c)));
    lines.push_back(row(label, cells));
  };
  const std::size_t outputs = r.corners.front().outputs.size();
  for (std::size_t i = 0; i < outputs; ++i) {
    const std::string n = outputs > 1 ? " " + std::to_string(i + 1) : std::string();
    add("Output" + n + " voltage", [i](const simulation::corner_result& c) {
      return quantity_text(c.outputs[i].mean_voltage, "V");
    });
    add("Output" + n + " ripple p-p", [i](const simulation::corner_result& c) {
      return quantity_text(c.outputs[i].ripple, "V");
    });
    add("Diode" + n + " peak", [i](const simulation::corner_result& c) {
      return quantity_text(c.outputs[i].diode_peak_current, "A");
    });
    add("Diode" + n + " reverse", [i](const simulation::corner_result& c) {
      return quantity_text(c.outputs[i].diode_peak_reverse, "V");
    });
    add("Cout" + n + " ripple rms", [i](const simulation::corner_result& c) {
      return quantity_text(c.outputs[i].capacitor_rms_current, "A");
    });
  }
  const bool flyback = identity_of(report.converter).magnetic == magnetic_kind::transformer;
  add("Switch peak", [](const simulation::corner_result& c) {
    return quantity_text(c.switch_peak_current, "A") + (c.current_limited ? " limit" : "");
  });
  add("Switch voltage",
      [](const simulation::corner_result& c) { return quantity_text(c.switch_peak_voltage, "V"); });
  add(flyback ? "Primary peak" : "Inductor peak", [](const simulation::corner_result& c) {
    return quantity_text(c.inductor_peak_current, "A");
  });
  add("Conduction",
      [](const simulation::corner_result& c) { return std::string(mode_name(c.mode)); });
  add("Duty cycle", [](const simulation::corner_result& c) {
    return three_digit_text(c.duty_cycle) + (c.duty_at_maximum ? " max" : "");
  });
  add("Regulates", [](const simulation::corner_result& c) {
    return std::string(c.in_regulation ? "yes" : "no");
  });
  add("Efficiency", [](const simulation::corner_result& c) { return percent_text(c.efficiency); });
  // The estimate of the same power stage at each simulated corner: the curves' ends.
  const auto& curves = report.review.losses.curves;
  if (curves.size() == 2 && r.corners.size() == 4) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < r.corners.size(); ++i) {
      const auto& curve = curves[i / 2];
      const review::loss_estimate& e = i % 2 == 0 ? curve.points.back() : curve.points.front();
      cells.push_back(e.regulates ? percent_text(e.power_stage_efficiency) : "-");
    }
    lines.push_back(row("Estimated alike", cells));
  }
  add("Start-up overshoot", [](const simulation::corner_result& c) {
    return c.start_up_measured ? quantity_text(c.start_up_overshoot, "V") : std::string("-");
  });
  bool unsettled = false;
  for (const auto& c : r.corners)
    unsettled = unsettled || c.status == simulation::corner_status::not_settled;
  if (unsettled) lines.push_back("  * not at rest at the end of its longest run");
  wrapped(lines, "  ",
          "The simulated switch turns on and off at once and its chip draws no supply: its "
          "efficiency stands beside the estimate of the same power stage.",
          78);
  for (const auto& c : r.corners)
    if (c.status == simulation::corner_status::failed && !c.message.empty())
      wrapped(lines, "  " + c.label + ": ", c.message, 78);
  // How the figures were measured.
  wrapped(lines, "  ",
          "Each corner runs from its estimated steady state until it is at rest: its outputs' "
          "means over 8 switching cycles settled and the energy stored in its capacitors and "
          "inductors changing by less than 0.1 % of the energy the supply gave. Its figures are "
          "those of the last 8 cycles, the peaks and the rms over them, the efficiency the "
          "output energy over the input energy less what was stored.",
          78);
  if (r.start_up_corner < r.corners.size()) {
    const simulation::corner_result& c = r.corners[r.start_up_corner];
    if (c.start_up_measured)
      wrapped(lines, "  ",
              "Start-up from rest at " + c.label + ", where it is worst: the output peaks at " +
                  quantity_text(c.start_up_peak, "V") + ", " +
                  quantity_text(c.start_up_overshoot, "V") + " over its settled level; the " +
                  "switch holds off up to " + quantity_text(c.start_up_switch_peak_voltage, "V") +
                  ".",
              78);
    else if (!c.start_up_note.empty())
      wrapped(lines, "  ", "Start-up at " + c.label + " not simulated: " + c.start_up_note, 78);
  }
  const simulation::loop_result& loop = r.loop;
  std::string averaged;
  if (loop.averaged.computed && loop.averaged.crossover_hz && loop.averaged.phase_margin_deg)
    averaged = "; the averaged model " + quantity_text(*loop.averaged.crossover_hz, "Hz") + ", " +
               degrees_text(*loop.averaged.phase_margin_deg);
  std::string analysed;
  if (report.loop.outcome.found)
    analysed = "analysed " + quantity_text(report.loop.outcome.crossover_frequency, "Hz") + ", " +
               degrees_text(report.loop.outcome.phase_margin);
  std::string beside =
      analysed.empty() && averaged.empty()
          ? std::string()
          : " (" + (analysed.empty() ? averaged.substr(2) : analysed + averaged) + ")";
  if (!loop.tones.empty()) {
    const simulation::tone_measurement& low = loop.tones.front();
    const simulation::tone_measurement& high = loop.tones.back();
    wrapped(lines, "  ",
            "Loop gain at " + loop.corner_label + ", measured by tones in series with the " +
                "divider's top: " + std::to_string(loop.tones.size()) + " tones from " +
                quantity_text(low.gain.frequency, "Hz") + " to " +
                quantity_text(high.gain.frequency, "Hz") + " in runs of several at once, each " +
                "run at two amplitudes, each tone fitted with a slow drift over whole periods " +
                "of the tones and of the switching once the injection's own transient had died " +
                "out.",
            78);
  }
  if (loop.measured && loop.crossover_hz && loop.phase_margin_deg) {
    wrapped(lines, "  ",
            "Crossover " + quantity_text(*loop.crossover_hz, "Hz") + ", phase margin " +
                degrees_text(*loop.phase_margin_deg) + beside,
            78);
  } else if (!loop.message.empty()) {
    wrapped(lines, "  ", "Loop gain not measured: " + loop.message + beside, 78);
  }
}

}  // namespace

std::vector<std::string> review_lines(const design_report& report) {
  std::vector<std::string> lines;
  lines.push_back("DESIGN REVIEW: " + report.title);
  lines.push_back("");
  const review::design_review& r = report.review;
  if (!r.obstacle.empty()) {
    wrapped(lines, "", "This design cannot be reviewed: " + r.obstacle, 78);
    return lines;
  }
  lines.push_back("FINDINGS");
  if (r.findings.empty()) lines.push_back("  none");
  for (const auto& f : r.findings)
    wrapped(lines, "  " + padded(std::string(severity_name(f.level)), 8), f.text, 78);
  lines.push_back("");
  thermal_lines(lines, r);
  lines.push_back("");
  loop_lines(lines, r, report);
  lines.push_back("");
  operating_point_lines(lines, r.point, report);
  lines.push_back("");
  loss_lines(lines, r.losses, report);
  lines.push_back("");
  efficiency_lines(lines, r.losses);
  lines.push_back("");
  specification_lines(lines, r);
  if (!r.specifications.empty()) lines.push_back("");
  simulation_lines(lines, report);
  return lines;
}

}  // namespace qx
