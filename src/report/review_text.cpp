#include "report/review_text.hpp"

#include <algorithm>
#include <cmath>

#include "model/notation.hpp"

namespace qx {
namespace {

constexpr std::size_t kLabelWidth = 22;
constexpr std::size_t kColumnWidth = 14;

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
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
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line = indent;
    }
    if (line.size() > indent.size() && line.back() != ' ') line += ' ';
    line += word;
    pos = next + 1;
  }
  lines.push_back(line);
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
  lines.push_back("");
  lines.push_back("STRESS AGAINST RATINGS (worst corner)");
  for (const auto& s : op.stresses) {
    const std::string unit = s.kind == review::stress_kind::voltage ? "V" : "A";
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

void loss_lines(std::vector<std::string>& lines, const review::loss_review& losses) {
  lines.push_back("LOSS ESTIMATE AT FULL LOAD (junction at " +
                  quantity_text(losses.junction_temperature, "C") +
                  (losses.junction_from_thermal_check ? ", from the thermal check)" : ", Tamax)"));
  std::vector<std::string> vin;
  for (const auto& e : losses.estimates)
    vin.push_back("Vin " + quantity_text(e.vin, "V"));
  lines.push_back(row("", vin));
  auto add = [&](std::string_view label, auto value) {
    std::vector<std::string> cells;
    for (const auto& e : losses.estimates)
      cells.push_back(value(e));
    lines.push_back(row(label, cells));
  };
  add("Output power",
      [](const review::loss_estimate& e) { return quantity_text(e.output_power, "W"); });
  add("Switch", [](const review::loss_estimate& e) { return quantity_text(e.switch_loss, "W"); });
  add("Diodes", [](const review::loss_estimate& e) { return quantity_text(e.diode_loss, "W"); });
  add("Capacitor ESR",
      [](const review::loss_estimate& e) { return quantity_text(e.capacitor_esr_loss, "W"); });
  add("Inductor copper",
      [](const review::loss_estimate& e) { return quantity_text(e.inductor_copper_loss, "W"); });
  add("Regulator's own",
      [](const review::loss_estimate& e) { return quantity_text(e.regulator_loss, "W"); });
  add("Total", [](const review::loss_estimate& e) { return quantity_text(e.total, "W"); });
  add("Efficiency", [](const review::loss_estimate& e) { return percent_text(e.efficiency); });
  for (const auto& left : losses.left_out)
    wrapped(lines, "  Left out: ", left, 78);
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
  add("Start-up overshoot", [](const simulation::corner_result& c) {
    return c.start_up_measured ? quantity_text(c.start_up_overshoot, "V") : std::string("-");
  });
  bool unsettled = false;
  for (const auto& c : r.corners)
    unsettled = unsettled || c.status == simulation::corner_status::not_settled;
  if (unsettled) lines.push_back("  * not at rest at the end of its longest run");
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
               quantity_text(*loop.averaged.phase_margin_deg, "deg");
  std::string analysed;
  if (report.loop.outcome.found)
    analysed = "analysed " + quantity_text(report.loop.outcome.crossover_frequency, "Hz") + ", " +
               quantity_text(report.loop.outcome.phase_margin, "deg");
  std::string beside =
      analysed.empty() && averaged.empty()
          ? std::string()
          : " (" + (analysed.empty() ? averaged.substr(2) : analysed + averaged) + ")";
  if (!loop.tones.empty()) {
    const simulation::tone_measurement& low = loop.tones.front();
    const simulation::tone_measurement& high = loop.tones.back();
    wrapped(lines, "  ",
            "Loop gain at " + loop.corner_label + ", measured by a tone in series with the " +
                "divider's top: " + std::to_string(loop.tones.size()) + " tones from " +
                quantity_text(low.gain.frequency, "Hz") + " to " +
                quantity_text(high.gain.frequency, "Hz") + ", each at two amplitudes, by a DFT " +
                "over whole periods of the tone and of the switching once the injection's own " +
                "transient had died out.",
            78);
  }
  if (loop.measured && loop.crossover_hz && loop.phase_margin_deg) {
    wrapped(lines, "  ",
            "Crossover " + quantity_text(*loop.crossover_hz, "Hz") + ", phase margin " +
                quantity_text(*loop.phase_margin_deg, "deg") + beside,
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
  operating_point_lines(lines, r.point, report);
  lines.push_back("");
  loss_lines(lines, r.losses);
  lines.push_back("");
  simulation_lines(lines, report);
  return lines;
}

}  // namespace qx
