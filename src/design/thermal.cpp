#include "design/thermal.hpp"

#include <cmath>

#include "console/console.hpp"
#include "design/design.hpp"

namespace qx {
namespace {

constexpr package_data kTO3 = {1.5, 33.5, 67, 150, 70, 73.5, 245};
constexpr package_data kTO220 = {2, 58, 116, 125, 120, 123.5, 420};
constexpr int kMostPasses = 1000;

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

void replace_result(param_list& results, std::string_view name, double value,
                    std::string_view unit) {
  results.remove_entry(name);
  results.add_entry(name, new_real_value(value, unit, appfunction::af_pos), "");
}

}  // namespace

const package_data& package_constants(int package_kind) {
  return package_kind == package_t ? kTO220 : kTO3;
}

double case_to_ambient_with_sink(int package_kind, double sink_resistance) {
  const package_data& p = package_constants(package_kind);
  return 1 / (1 / (sink_resistance + 1.5) + 1 / p.theta_parallel);
}

double required_heat_sink(int package_kind, double tamax, double power) {
  const package_data& p = package_constants(package_kind);
  // The resistance R for which R + 3.5 in parallel with k1 equals the allowed resistance.
  double allowed = (p.tj_max - tamax) / power;
  double denominator = p.k1 - allowed;
  if (denominator == 0 || !std::isfinite(allowed)) return 0;
  double r = ((p.tj_max - tamax) * p.k2 / power - p.k3) / denominator;
  return std::isfinite(r) ? r : 0;
}

junction_estimate settle_junction_temperature(double tamax, double theta_ja,
                                              const std::function<double(double)>& power,
                                              const std::function<bool(double)>& keep_going) {
  junction_estimate estimate;
  double t = tamax;
  for (int pass = 0; pass < kMostPasses; ++pass) {
    estimate.temperature = t;
    t = power(estimate.temperature) * theta_ja + tamax;
    if (!std::isfinite(t)) {
      estimate.settled = false;
      return estimate;
    }
    if (!keep_going(std::fabs(t - estimate.temperature))) return estimate;
  }
  estimate.settled = false;
  return estimate;
}

void report_thermal_runaway(const junction_estimate& estimate) {
  if (!estimate.settled) show_message("Junction temperature does not settle (thermal runaway)");
}

void design::ask_package() {
  if (military_range_required()) {
    package_kind = package_k;
  } else {
    package_kind =
        ask_choice("Will your design use a K (TO-3) or a T (TO-220) package?", "KT") == 'K'
            ? package_k
            : package_t;
  }
  const package_data& p = package_constants(package_kind);
  double theta_ca = p.theta_ca_free_air;
  if (ask_yes_no("Will heatsink be used?")) {
    double sink = 0;
    for (;;) {
      sink = ask_number("Thermal resistance of heat sink (in C/W)? ");
      if (sink > 0) break;
      show_message("Thermal resistance must be > 0");
    }
    replace_result(*circuit_results, "Sink to ambient", sink, "C/W");
    theta_ca = case_to_ambient_with_sink(package_kind, sink);
  }
  theta_ja = p.theta_jc + theta_ca;
}

void thermal_verdict(design& d) {
  const package_data& p = package_constants(d.package_kind);
  set_colours(colours().notice);
  const int m = screen_rows() / 2;
  draw_box(12, m - 2, 67, m + 1);
  go_to(13, m - 1);
  write_text(right_aligned("Junction Temp", 41));
  put_number(d.junction_temp);
  write_text("C    ");
  go_to(13, m);
  write_text(right_aligned("Junction to ambient thermal resistance", 41));
  put_number(d.theta_ja);
  write_text("C/W  ");
  replace_result(*d.circuit_results, "Junction to ambient", d.theta_ja, "C/W");

  bool exceeded = d.junction_temp > 150 || (d.package_kind == package_t && d.junction_temp > 125);
  if (exceeded) {
    double power = (d.junction_temp - d.tamax) / d.theta_ja;
    double sink = required_heat_sink(d.package_kind, d.tamax, power);
    d.junction_temp = p.tj_max;
    if (sink <= 0) {
      show_message("Even with an infinite heat sink, Tjmax is violated");
      return;
    }
    set_colours(colours().notice);
    draw_box(14, 10, 65, 15);
    const std::string lines[] = {"To ensure that the switching regulator does not",
                                 "reach thermal shutdown, a heatsink will be",
                                 "required with a thermal resistance from case",
                                 "to ambient of no more than " + format_fixed(sink, 6, 2) + " C/W"};
    for (int i = 0; i < 4; ++i) {
      go_to(16, 11 + i);
      write_text(lines[i]);
    }
    show_message(d.package_kind == package_t ? "Tjmax (125) exceeded, TSD is at appr. 160 C"
                                             : "Tjmax (150) exceeded, TSD is at appr. 160 C");
    replace_result(*d.circuit_results, "Sink to ambient", sink, "C/W");
  }
  replace_result(*d.circuit_results, "Junction Temp", d.junction_temp, "C");
}

}  // namespace qx
