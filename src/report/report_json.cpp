#include "report/report_json.hpp"

#include "model/enum_names.hpp"

namespace qx {
namespace {

// Reports carry numbers as the doubles the design holds; the writer gives a value that is not
// finite (a part edited to nothing) as null.

std::string_view relation_name(char relation) {
  switch (relation) {
    case '<':
      return "at most";
    case '>':
      return "at least";
    default:
      return "nominal";
  }
}

// An array of what `element` writes of each item.
template <typename List, typename Element>
void array_of(json_writer& out, std::string_view name, const List& list, Element element) {
  out.key(name).begin_array();
  for (const auto& item : list)
    element(out, item);
  out.end_array();
}

void write_record(json_writer& out, const value_record& r) {
  out.begin_object().text("name", r.name).text("description", r.description);
  if (r.value_kind == value_record::kind::real) {
    out.number("value", r.value).text("unit", r.unit);
  } else {
    const bool first = !r.choice_keys.empty() && r.choice == r.choice_keys.front();
    out.text("value", first ? r.first_name : r.second_name)
        .text("choice", std::string_view(&r.choice, 1));
  }
  out.text("relation", relation_name(r.relation)).end_object();
}

void write_finding(json_writer& out, const finding& f) {
  out.begin_object()
      .text("code", f.code)
      .text("severity", severity_name(f.level))
      .text("text", f.text)
      .end_object();
}

void part_object(json_writer& out, const reported_part& p) {
  out.begin_object()
      .text("name", p.name)
      .text("designator", p.designator)
      .text("description", p.description)
      .number("value", p.value)
      .text("unit", p.unit)
      .text("origin", origin_name(p.origin))
      .boolean("stand_in", p.origin == part_origin::stand_in);
  array_of(out, "ratings", p.ratings, [](json_writer& o, const rating& r) {
    o.begin_object()
        .text("name", r.name)
        .number("value", r.value)
        .text("unit", r.unit)
        .end_object();
  });
  array_of(out, "sources", p.sources, [](json_writer& o, const part_source& s) {
    o.begin_object().text("maker", s.maker).text("part_number", s.part_number).end_object();
  });
  out.end_object();
}

std::string_view failure_name(crossover_failure failure) {
  return enum_name(
      failure, std::array<std::string_view, 3>{"unity_gain_below_1hz", "unity_gain_above_switching",
                                               "loop_gain_not_computable"});
}

void write_loop(json_writer& out, const loop_report& loop) {
  out.key("loop").begin_object().boolean("analysed", loop.outcome.found);
  if (loop.outcome.found) {
    out.number("crossover_hz", loop.outcome.crossover_frequency)
        .number("phase_margin_deg", loop.outcome.phase_margin)
        .boolean("could_oscillate", loop.outcome.could_oscillate);
  } else {
    out.text("failure", failure_name(loop.outcome.failure));
  }
  array_of(out, "gain", loop.gain, [](json_writer& o, const loop_point& p) {
    o.begin_object()
        .number("frequency_hz", p.frequency_hz)
        .number("magnitude_db", p.magnitude_db)
        .number("phase_deg", p.phase_deg)
        .end_object();
  });
  out.end_object();
}

void write_thermal(json_writer& out, const thermal_report& t) {
  out.key("thermal").begin_object().boolean("checked", t.checked);
  if (t.checked)
    out.text("package", t.package_kind == package_t ? "T" : "K").number("theta_ja", t.theta_ja);
  // A boost design file keeps the junction temperature of its last check.
  if (t.checked || t.junction_temp != 0) out.number("junction_temp", t.junction_temp);
  out.end_object();
}

void write_stress(json_writer& out, std::string_view name, const review::current_stress& c) {
  out.key(name)
      .begin_object()
      .number("peak", c.peak)
      .number("rms", c.rms)
      .number("average", c.average)
      .end_object();
}

std::string_view esr_end_name(review::esr_end end) {
  return end == review::esr_end::floor ? "floor" : "ceiling";
}

void write_operating_point(json_writer& out, const review::operating_point& op) {
  out.key("operating_point").begin_object();
  array_of(out, "corners", op.corners, [](json_writer& o, const auto& c) {
    o.begin_object()
        .number("vin", c.vin)
        .text("load", c.load == review::load_level::full ? "full" : "minimum")
        .boolean("regulates", c.regulates)
        .number("duty", c.duty)
        .number("diode_duty", c.diode_duty)
        .text("mode", mode_name(c.mode))
        .number("inductor_ripple", c.inductor_ripple);
    write_stress(o, "switch", c.switch_current);
    write_stress(o, "inductor", c.inductor);
    o.number("switch_voltage", c.switch_voltage)
        .number("clamp_voltage", c.clamp_voltage)
        .number("leakage_loss", c.leakage_loss);
    write_stress(o, "input_capacitor", c.input_capacitor);
    array_of(o, "outputs", c.outputs, [](json_writer& w, const auto& output) {
      w.begin_object()
          .number("load_current", output.load_current)
          .number("voltage", output.voltage);
      write_stress(w, "diode", output.diode);
      w.number("diode_reverse_voltage", output.diode_reverse_voltage);
      write_stress(w, "capacitor", output.capacitor);
      w.number("ripple", output.ripple);
      if (output.ripple_end)
        w.text("ripple_esr_end", esr_end_name(*output.ripple_end));
      else
        w.null("ripple_esr_end");
      w.end_object();
    });
    o.end_object();
  });
  out.number("regulated_voltage", op.regulated_voltage)
      .number("divider_error", op.divider_error)
      .number("switch_current_limit", op.switch_current_limit);
  array_of(out, "stresses", op.stresses, [](json_writer& o, const auto& s) {
    o.begin_object()
        .text("part", s.part)
        .text("quantity", review::stress_kind_name(s.kind))
        .number("value", s.value)
        .integer("corner", static_cast<std::int64_t>(s.corner))
        .text("origin", origin_name(s.origin));
    if (s.rating)
      o.number("rating", *s.rating);
    else
      o.null("rating");
    o.end_object();
  });
  out.end_object();
}

void write_estimate(json_writer& o, const review::loss_estimate& e) {
  o.begin_object().number("vin", e.vin);
  array_of(o, "loads", e.loads, [](json_writer& w, double a) { w.number(a); });
  o.boolean("regulates", e.regulates)
      .number("output_power", e.output_power)
      .number("switch", e.switch_conduction + e.switch_transitions)
      .number("switch_conduction", e.switch_conduction)
      .number("switch_transitions", e.switch_transitions)
      .number("diodes", e.diode_loss)
      .number("capacitor_esr", e.capacitor_esr_loss)
      .number("inductor_copper", e.inductor_copper_loss)
      .number("leakage", e.leakage_loss)
      .number("divider", e.divider_loss)
      .number("regulator", e.regulator_loss)
      .number("total", e.total)
      .number("efficiency", e.efficiency)
      .number("power_stage_efficiency", e.power_stage_efficiency)
      .end_object();
}

void write_losses(json_writer& out, const review::loss_review& losses) {
  out.key("losses")
      .begin_object()
      .number("junction_temperature", losses.junction_temperature)
      .boolean("junction_from_thermal_check", losses.junction_from_thermal_check);
  array_of(out, "estimates", losses.estimates, write_estimate);
  array_of(out, "curves", losses.curves, [](json_writer& o, const review::efficiency_curve& c) {
    o.begin_object().number("vin", c.vin);
    array_of(o, "points", c.points, write_estimate);
    o.end_object();
  });
  array_of(out, "left_out", losses.left_out,
           [](json_writer& o, const std::string& what) { o.text(what); });
  out.end_object();
}

void optional_member(json_writer& out, std::string_view name, const std::optional<double>& v) {
  if (v)
    out.number(name, *v);
  else
    out.null(name);
}

void write_review_thermal(json_writer& out, const std::optional<review::thermal_check>& t) {
  if (!t) {
    out.null("thermal");
    return;
  }
  out.key("thermal").begin_object().text("package", t->package);
  optional_member(out, "heat_sink", t->heat_sink);
  out.number("theta_ja", t->theta_ja)
      .number("junction_temperature", t->junction_temperature)
      .boolean("settled", t->settled)
      .number("tj_max", t->tj_max);
  optional_member(out, "heat_sink_for_margin", t->heat_sink_for_margin);
  out.end_object();
}

std::string_view loop_outcome_name(review::loop_outcome outcome) {
  switch (outcome) {
    case review::loop_outcome::analysed:
      return "analysed";
    case review::loop_outcome::crossover_below_1hz:
      return "unity_gain_below_1hz";
    case review::loop_outcome::crossover_above_switching:
      return "unity_gain_above_switching";
    case review::loop_outcome::not_analysed:
      break;
  }
  return "not_analysed";
}

void write_loop_result(json_writer& out, const review::loop_result& l) {
  out.text("outcome", loop_outcome_name(l.outcome));
  if (l.outcome == review::loop_outcome::analysed) {
    out.number("crossover_hz", l.crossover_frequency).number("phase_margin_deg", l.phase_margin);
  } else {
    out.null("crossover_hz").null("phase_margin_deg");
  }
}

std::string_view judged_source_name(const review::judged_loop& j) {
  switch (j.from) {
    case review::judged_loop::source::analysed:
      return "analysed";
    case review::judged_loop::source::esr_end:
      return j.end == review::esr_end::floor ? "esr_floor" : "esr_ceiling";
    case review::judged_loop::source::simulated:
      break;
  }
  return "simulated";
}

void write_review_loop(json_writer& out, const review::judged_loop& j,
                       const review::built_design& b) {
  out.key("loop").begin_object().text("judged_by", judged_source_name(j));
  if (j.from == review::judged_loop::source::esr_end) out.number("esr", j.esr);
  if (j.from == review::judged_loop::source::simulated) out.text("corner", j.where);
  if (j.other_input)
    out.number("other_input_vin", *j.other_input);
  else
    out.null("other_input_vin");
  write_loop_result(out, j.loop);
  if (j.unsettled.empty())
    out.null("unsettled_at");
  else
    out.text("unsettled_at", j.unsettled);
  auto ends = [](json_writer& o, const std::vector<review::esr_end_loop>& list) {
    array_of(o, "esr_ends", list, [](json_writer& e_out, const review::esr_end_loop& e) {
      e_out.begin_object().text("end", esr_end_name(e.end)).number("esr", e.esr);
      write_loop_result(e_out, e.loop);
      e_out.end_object();
    });
  };
  ends(out, b.loop_at_esr_ends);
  if (b.loop_at_other_input) {
    const review::input_loop& other = *b.loop_at_other_input;
    out.key("at_other_input").begin_object().number("vin", other.vin);
    write_loop_result(out, other.loop);
    ends(out, other.at_esr_ends);
    out.end_object();
  } else {
    out.null("at_other_input");
  }
  out.end_object();
}

void write_review(json_writer& out, const review::design_review& r, const review::built_design& b) {
  out.key("review").begin_object();
  if (!r.obstacle.empty()) {
    out.boolean("reviewed", false).text("obstacle", r.obstacle).end_object();
    return;
  }
  out.boolean("reviewed", true);
  write_operating_point(out, r.point);
  write_losses(out, r.losses);
  write_review_thermal(out, r.thermal);
  write_review_loop(out, r.loop, b);
  array_of(out, "specifications", r.specifications,
           [](json_writer& o, const review::part_specification& p) {
             o.begin_object().text("part", p.part).text("text", p.text).end_object();
           });
  array_of(out, "findings", r.findings, write_finding);
  out.end_object();
}

std::string_view simulation_status_name(simulation::simulation_status status) {
  switch (status) {
    case simulation::simulation_status::completed:
      return "completed";
    case simulation::simulation_status::cancelled:
      return "cancelled";
    case simulation::simulation_status::timed_out:
      return "timed_out";
    case simulation::simulation_status::failed:
      break;
  }
  return "failed";
}

std::string_view corner_status_name(simulation::corner_status status) {
  switch (status) {
    case simulation::corner_status::measured:
      return "measured";
    case simulation::corner_status::not_settled:
      return "not_settled";
    case simulation::corner_status::failed:
      return "failed";
    case simulation::corner_status::not_run:
      break;
  }
  return "not_run";
}

void optional_number(json_writer& out, std::string_view name, const std::optional<double>& value) {
  if (value)
    out.number(name, *value);
  else
    out.null(name);
}

void write_corner(json_writer& out, const simulation::corner_result& c) {
  out.begin_object()
      .number("vin", c.corner.vin)
      .text("load", c.corner.load == simulation::load_level::full ? "full" : "minimum")
      .text("label", c.label)
      .text("status", corner_status_name(c.status))
      .text("message", c.message);
  array_of(out, "outputs", c.outputs, [](json_writer& o, const simulation::output_measurement& m) {
    o.begin_object()
        .number("mean_voltage", m.mean_voltage)
        .number("ripple", m.ripple)
        .number("load_current", m.load_current)
        .number("diode_peak_current", m.diode_peak_current)
        .number("diode_peak_reverse", m.diode_peak_reverse)
        .number("capacitor_rms_current", m.capacitor_rms_current)
        .end_object();
  });
  out.number("switch_peak_current", c.switch_peak_current)
      .number("switch_peak_voltage", c.switch_peak_voltage)
      .number("chip_supply_peak_voltage", c.chip_supply_peak_voltage)
      .number("inductor_peak_current", c.inductor_peak_current)
      .text("mode", mode_name(c.mode))
      .number("duty_cycle", c.duty_cycle)
      .number("input_power", c.input_power)
      .number("output_power", c.output_power)
      .number("efficiency", c.efficiency)
      .number("stored_energy_change", c.stored_energy_change)
      .integer("measured_cycles", c.measured_cycles)
      .boolean("in_regulation", c.in_regulation)
      .boolean("current_limited", c.current_limited)
      .boolean("duty_at_maximum", c.duty_at_maximum);
  out.key("start_up").begin_object().boolean("measured", c.start_up_measured);
  if (c.start_up_measured)
    out.number("peak", c.start_up_peak)
        .number("overshoot", c.start_up_overshoot)
        .number("switch_peak_voltage", c.start_up_switch_peak_voltage)
        .number("chip_supply_peak_voltage", c.start_up_chip_supply_peak_voltage);
  if (!c.start_up_note.empty()) out.text("note", c.start_up_note);
  out.end_object().end_object();
}

void write_simulation(json_writer& out, const std::optional<simulation_outcome>& outcome) {
  if (!outcome) {
    out.null("simulation");
    return;
  }
  const simulation::simulation_result& r = outcome->result;
  out.key("simulation")
      .begin_object()
      .text("status", simulation_status_name(r.status))
      .text("message", r.message)
      .number("elapsed_s", r.elapsed_seconds)
      .number("set_voltage", r.set_voltage)
      .integer("start_up_corner", static_cast<long long>(r.start_up_corner));
  array_of(out, "corners", r.corners, write_corner);
  out.key("loop")
      .begin_object()
      .boolean("measured", r.loop.measured)
      .text("message", r.loop.message)
      .text("corner", r.loop.corner_label);
  optional_number(out, "crossover_hz", r.loop.crossover_hz);
  optional_number(out, "phase_margin_deg", r.loop.phase_margin_deg);
  auto write_point = [](json_writer& o, const simulation::loop_point& p) {
    o.begin_object()
        .number("frequency_hz", p.frequency)
        .number("magnitude_db", p.magnitude_db)
        .number("phase_deg", p.phase_deg)
        .end_object();
  };
  array_of(out, "points", r.loop.points, write_point);
  array_of(out, "tones", r.loop.tones, [](json_writer& o, const simulation::tone_measurement& t) {
    o.begin_object()
        .number("frequency_hz", t.gain.frequency)
        .number("magnitude_db", t.gain.magnitude_db)
        .number("phase_deg", t.gain.phase_deg)
        .number("amplitude", t.amplitude)
        .number("second_magnitude_db", t.second.magnitude_db)
        .number("second_phase_deg", t.second.phase_deg)
        .integer("settling_cycles", t.settling_cycles)
        .integer("window_cycles", t.window_cycles)
        .boolean("settled", t.settled)
        .boolean("remeasured", t.remeasured)
        .end_object();
  });
  const simulation::averaged_loop& a = r.loop.averaged;
  out.key("averaged").begin_object().boolean("computed", a.computed).text("message", a.message);
  optional_number(out, "crossover_hz", a.crossover_hz);
  optional_number(out, "phase_margin_deg", a.phase_margin_deg);
  array_of(out, "points", a.points, write_point);
  out.end_object();
  out.end_object();
  array_of(out, "findings", outcome->findings, [](json_writer& o, const finding& f) {
    o.begin_object()
        .text("code", f.code)
        .text("severity", severity_name(f.level))
        .text("text", f.text)
        .end_object();
  });
  out.end_object();
}

}  // namespace

void write_report_heading(json_writer& out, const design_report& report) {
  out.text("format", "qxdesign report")
      .integer("version", report_format_version)
      .text("converter", identity_of(report.converter).name)
      .integer("outputs", report.outputs)
      .text("title", report.title);
  array_of(out, "requirements", report.requirements, write_record);
}

void write_findings(json_writer& out, std::string_view name, const findings& list) {
  array_of(out, name, list, write_finding);
}

void write_report(json_writer& out, const design_report& report) {
  out.begin_object();
  write_report_members(out, report);
  out.end_object();
}

void write_part(json_writer& out, const reported_part& part) {
  part_object(out, part);
}

void write_report_members(json_writer& out, const design_report& report) {
  write_report_heading(out, report);
  write_findings(out, "requirement_findings", report.requirement_findings);
  array_of(out, "limits", report.limits, write_record);
  array_of(out, "parts", report.parts, part_object);
  write_loop(out, report.loop);
  write_thermal(out, report.thermal);
  array_of(out, "circuit_parameters", report.circuit_parameters,
           [](json_writer& o, const reported_value& v) {
             o.begin_object()
                 .text("name", v.name)
                 .number("value", v.value)
                 .text("unit", v.unit)
                 .end_object();
           });
  write_review(out, report.review, report.built);
  write_simulation(out, report.simulation);
}

std::string report_json_text(const design_report& report) {
  std::string text;
  json_writer out(text, json_writer::layout::indented);
  write_report(out, report);
  text += '\n';
  return text;
}

}  // namespace qx
