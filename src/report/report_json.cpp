#include "report/report_json.hpp"

#include <cmath>

namespace qx {
namespace {

using json = nlohmann::ordered_json;

// Reports carry numbers as the doubles the design holds; a value that is not finite (a part
// edited to nothing) is written as null.
json number(double value) {
  return std::isfinite(value) ? json(value) : json(nullptr);
}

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

// Objects are made member by member: a brace list of the library builds each member as an
// array of two first and copies what it holds, which a sweep of thousands of reports pays for at
// every member.
class object {
 public:
  explicit object(std::size_t members) { members_().reserve(members); }
  object& add(std::string_view key, json value) {
    members_().emplace_back(std::string(key), std::move(value));
    return *this;
  }
  json take() { return std::move(j_); }

 private:
  json::object_t& members_() { return j_.get_ref<json::object_t&>(); }
  json j_ = json::object();
};

// An array of what `element` makes of each item.
template <typename List, typename Element>
json array_of(const List& list, Element element) {
  json out = json::array();
  out.get_ref<json::array_t&>().reserve(list.size());
  for (const auto& item : list)
    out.push_back(element(item));
  return out;
}

json record_json(const value_record& r) {
  object j(6);
  j.add("name", r.name).add("description", r.description);
  if (r.value_kind == value_record::kind::real) {
    j.add("value", number(r.value)).add("unit", r.unit);
  } else {
    const bool first = !r.choice_keys.empty() && r.choice == r.choice_keys.front();
    j.add("value", first ? r.first_name : r.second_name).add("choice", std::string(1, r.choice));
  }
  j.add("relation", relation_name(r.relation));
  return j.take();
}

json findings_json(const findings& list) {
  return array_of(list, [](const finding& f) {
    return object(3)
        .add("code", f.code)
        .add("severity", severity_name(f.level))
        .add("text", f.text)
        .take();
  });
}

json part_json(const reported_part& p) {
  json ratings = array_of(p.ratings, [](const rating& r) {
    return object(3).add("name", r.name).add("value", number(r.value)).add("unit", r.unit).take();
  });
  json sources = array_of(p.sources, [](const part_source& s) {
    return object(2).add("maker", s.maker).add("part_number", s.part_number).take();
  });
  return object(8)
      .add("name", p.name)
      .add("description", p.description)
      .add("value", number(p.value))
      .add("unit", p.unit)
      .add("origin", origin_name(p.origin))
      .add("stand_in", p.origin == part_origin::stand_in)
      .add("ratings", std::move(ratings))
      .add("sources", std::move(sources))
      .take();
}

std::string_view failure_name(crossover_failure failure) {
  switch (failure) {
    case crossover_failure::below_one_radian:
      return "unity_gain_below_1hz";
    case crossover_failure::above_switching:
      return "unity_gain_above_switching";
    case crossover_failure::not_computable:
      break;
  }
  return "loop_gain_not_computable";
}

json loop_json(const loop_report& loop) {
  object j(5);
  j.add("analysed", loop.outcome.found);
  if (loop.outcome.found) {
    j.add("crossover_hz", number(loop.outcome.crossover_frequency))
        .add("phase_margin_deg", number(loop.outcome.phase_margin))
        .add("could_oscillate", loop.outcome.could_oscillate);
  } else {
    j.add("failure", failure_name(loop.outcome.failure));
  }
  j.add("gain", array_of(loop.gain, [](const loop_point& p) {
          return object(3)
              .add("frequency_hz", number(p.frequency_hz))
              .add("magnitude_db", number(p.magnitude_db))
              .add("phase_deg", number(p.phase_deg))
              .take();
        }));
  return j.take();
}

json thermal_json(const thermal_report& t) {
  object j(4);
  j.add("checked", t.checked);
  if (t.checked) {
    j.add("package", t.package_kind == package_t ? "T" : "K").add("theta_ja", number(t.theta_ja));
  }
  // A boost design file keeps the junction temperature of its last check.
  if (t.checked || t.junction_temp != 0) j.add("junction_temp", number(t.junction_temp));
  return j.take();
}

json stress_json(const review::current_stress& c) {
  return object(3)
      .add("peak", number(c.peak))
      .add("rms", number(c.rms))
      .add("average", number(c.average))
      .take();
}

json operating_point_json(const review::operating_point& op) {
  json corners = array_of(op.corners, [](const auto& c) {
    json outputs = array_of(c.outputs, [](const auto& o) {
      return object(6)
          .add("load_current", number(o.load_current))
          .add("voltage", number(o.voltage))
          .add("diode", stress_json(o.diode))
          .add("diode_reverse_voltage", number(o.diode_reverse_voltage))
          .add("capacitor", stress_json(o.capacitor))
          .add("ripple", number(o.ripple))
          .take();
    });
    return object(12)
        .add("vin", number(c.vin))
        .add("load", c.load == review::load_level::full ? "full" : "minimum")
        .add("regulates", c.regulates)
        .add("duty", number(c.duty))
        .add("diode_duty", number(c.diode_duty))
        .add("mode", c.mode == conduction_mode::continuous ? "continuous" : "discontinuous")
        .add("inductor_ripple", number(c.inductor_ripple))
        .add("switch", stress_json(c.switch_current))
        .add("inductor", stress_json(c.inductor))
        .add("switch_voltage", number(c.switch_voltage))
        .add("input_capacitor", stress_json(c.input_capacitor))
        .add("outputs", std::move(outputs))
        .take();
  });
  json stresses = array_of(op.stresses, [](const auto& s) {
    return object(6)
        .add("part", s.part)
        .add("quantity", review::stress_kind_name(s.kind))
        .add("value", number(s.value))
        .add("corner", s.corner)
        .add("origin", origin_name(s.origin))
        .add("rating", s.rating ? number(*s.rating) : json(nullptr))
        .take();
  });
  return object(5)
      .add("corners", std::move(corners))
      .add("regulated_voltage", number(op.regulated_voltage))
      .add("divider_error", number(op.divider_error))
      .add("switch_current_limit", number(op.switch_current_limit))
      .add("stresses", std::move(stresses))
      .take();
}

json losses_json(const review::loss_review& losses) {
  json estimates = array_of(losses.estimates, [](const review::loss_estimate& e) {
    return object(9)
        .add("vin", number(e.vin))
        .add("output_power", number(e.output_power))
        .add("switch", number(e.switch_loss))
        .add("diodes", number(e.diode_loss))
        .add("capacitor_esr", number(e.capacitor_esr_loss))
        .add("inductor_copper", number(e.inductor_copper_loss))
        .add("regulator", number(e.regulator_loss))
        .add("total", number(e.total))
        .add("efficiency", number(e.efficiency))
        .take();
  });
  return object(4)
      .add("junction_temperature", number(losses.junction_temperature))
      .add("junction_from_thermal_check", losses.junction_from_thermal_check)
      .add("estimates", std::move(estimates))
      .add("left_out", losses.left_out)
      .take();
}

json review_json(const review::design_review& r) {
  if (!r.obstacle.empty())
    return object(2).add("reviewed", false).add("obstacle", r.obstacle).take();
  return object(4)
      .add("reviewed", true)
      .add("operating_point", operating_point_json(r.point))
      .add("losses", losses_json(r.losses))
      .add("findings", findings_json(r.findings))
      .take();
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

json optional_number(const std::optional<double>& value) {
  return value ? number(*value) : json(nullptr);
}

json simulation_json(const std::optional<simulation_outcome>& outcome) {
  if (!outcome) return nullptr;
  const simulation::simulation_result& r = outcome->result;
  json corners = json::array();
  for (const simulation::corner_result& c : r.corners) {
    json outputs = json::array();
    for (const simulation::output_measurement& o : c.outputs)
      outputs.push_back({{"mean_voltage", number(o.mean_voltage)},
                         {"ripple", number(o.ripple)},
                         {"load_current", number(o.load_current)},
                         {"diode_peak_current", number(o.diode_peak_current)}});
    json start_up = {{"measured", c.start_up_measured}};
    if (c.start_up_measured) {
      start_up["peak"] = number(c.start_up_peak);
      start_up["overshoot"] = number(c.start_up_overshoot);
    }
    if (!c.start_up_note.empty()) start_up["note"] = c.start_up_note;
    corners.push_back({{"vin", number(c.corner.vin)},
                       {"load", c.corner.load == simulation::load_level::full ? "full" : "minimum"},
                       {"label", c.label},
                       {"status", corner_status_name(c.status)},
                       {"message", c.message},
                       {"outputs", outputs},
                       {"switch_peak_current", number(c.switch_peak_current)},
                       {"inductor_peak_current", number(c.inductor_peak_current)},
                       {"mode", c.continuous ? "continuous" : "discontinuous"},
                       {"duty_cycle", number(c.duty_cycle)},
                       {"input_power", number(c.input_power)},
                       {"output_power", number(c.output_power)},
                       {"efficiency", number(c.efficiency)},
                       {"in_regulation", c.in_regulation},
                       {"current_limited", c.current_limited},
                       {"duty_at_maximum", c.duty_at_maximum},
                       {"start_up", start_up}});
  }
  json points = json::array();
  for (const simulation::loop_point& p : r.loop.points)
    points.push_back({{"frequency_hz", number(p.frequency)},
                      {"magnitude_db", number(p.magnitude_db)},
                      {"phase_deg", number(p.phase_deg)}});
  json loop = {{"measured", r.loop.measured},
               {"message", r.loop.message},
               {"corner", r.loop.corner_label},
               {"crossover_hz", optional_number(r.loop.crossover_hz)},
               {"phase_margin_deg", optional_number(r.loop.phase_margin_deg)},
               {"points", points}};
  json found = json::array();
  for (const simulation::finding& f : outcome->findings)
    found.push_back(
        {{"code", f.code}, {"severity", simulation::severity_name(f.level)}, {"text", f.text}});
  return {{"status", simulation_status_name(r.status)},
          {"message", r.message},
          {"elapsed_s", number(r.elapsed_seconds)},
          {"set_voltage", number(r.set_voltage)},
          {"corners", corners},
          {"loop", loop},
          {"findings", found}};
}

}  // namespace

json report_json(const design_report& report) {
  return object(14)
      .add("format", "qxdesign report")
      .add("version", report_format_version)
      .add("converter", std::string(identity_of(report.converter).name))
      .add("outputs", report.outputs)
      .add("title", report.title)
      .add("requirements", array_of(report.requirements, record_json))
      .add("requirement_findings", findings_json(report.requirement_findings))
      .add("limits", array_of(report.limits, record_json))
      .add("parts", array_of(report.parts, part_json))
      .add("loop", loop_json(report.loop))
      .add("thermal", thermal_json(report.thermal))
      .add("circuit_parameters", array_of(report.circuit_parameters,
                                          [](const reported_value& v) {
                                            return object(3)
                                                .add("name", v.name)
                                                .add("value", number(v.value))
                                                .add("unit", v.unit)
                                                .take();
                                          }))
      .add("review", review_json(report.review))
      .add("simulation", simulation_json(report.simulation))
      .take();
}

}  // namespace qx
