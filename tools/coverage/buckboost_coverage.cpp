// Runs a grid of inverting requirements that pass the buck-boost's checks through its rules and
// reports every part the shipped catalogues could not supply, with the rating no listed part
// reaches. The inductor is chosen without a question; requirements that the switch-current limit
// refuses drop out. Run it in the directory that holds the catalogues (data/).

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "coverage/coverage_harness.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"

namespace {

namespace buckboost = qx::buckboost;
using qx::at_least;
using qx::at_most;
using qx::catalogue_criterion;
using qx::coverage::case_result;
using qx::coverage::input;
using qx::coverage::requirement;

// What a design asked of its parts.
struct part_limits {
  double vout = 0;
  double cout_min = 0;
  double cap_ripple_current = 0;
  double esr_min = 0;
  double esr_max = 0;
  bool continuous = true;
  double inductance = 0;
  double peak_current = 0;
};

// The requirement through the rules as the input cycle takes it, then the component selection;
// `asked` gets what the design asked of its parts.
case_result design_case(const requirement& grid_case, part_limits& asked) {
  buckboost::requirements r;
  r.common = {input(grid_case, "Vinmin"), input(grid_case, "Vinmax"), input(grid_case, "Tamax"),
              input(grid_case, "Tamin")};
  r.vout = input(grid_case, "Vout");
  r.ilmax = input(grid_case, "Ilmax");
  r.diode = qx::coverage::diode(grid_case, "Diode");
  case_result result;
  if (qx::any_failure(buckboost::check_requirements(r))) return result;
  buckboost::inductor_design d = buckboost::design_inductor(r);
  if (buckboost::check_switch_current(r, d)) return result;
  buckboost::limits lim = buckboost::compute_limits(r, d);
  qx::findings notices;
  buckboost::parts p = buckboost::select_parts(r, d, lim, qx::coverage::catalogues(), notices);
  asked = {r.vout,       lim.cout_min,  lim.cap_ripple_current,
           lim.esr_min,  lim.esr_max,   d.mode == qx::conduction_mode::continuous,
           d.inductance, d.peak_current};
  result.result = qx::coverage::outcome::designed;
  result.check_part("Cout", qx::esr_capacitor_catalogue, p.cout);
  result.check_part("Cin", qx::general_capacitor_catalogue, p.cin);
  result.check_part("L",
                    d.mode == qx::conduction_mode::continuous
                        ? qx::inductor_catalogue
                        : qx::discontinuous_inductor_catalogue,
                    p.inductor);
  if (buckboost::output_option(r) == qx::option_adj) {
    result.check_part("R1", qx::resistor_catalogue, p.r1);
    result.check_part("R2", qx::resistor_catalogue, p.r2);
  }
  result.check_part(
      "D1",
      r.diode == qx::rectifier_kind::fast ? qx::fast_diode_catalogue : qx::schottky_diode_catalogue,
      p.diode);
  return result;
}

bool any_fits(std::string_view file, std::vector<catalogue_criterion> criteria) {
  return qx::scan_catalogue(qx::coverage::catalogues().path_of(file), criteria).chosen;
}

std::string number(double value, const char* unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4g %s", value, unit);
  return text;
}

// The first criterion, in the reader's order, that no listed part meets together with the ones
// before it.
std::string output_capacitor_shortfall(const part_limits& p) {
  double volts = -p.vout;
  if (!any_fits(qx::esr_capacitor_catalogue, {at_least(volts), at_least(p.cout_min)}))
    return "no capacitor of " + number(p.cout_min * 1e6, "uF") + " or more rated " +
           number(volts, "V");
  if (!any_fits(qx::esr_capacitor_catalogue,
                {at_least(volts), at_least(p.cout_min), at_least(p.cap_ripple_current)}))
    return "none of those carries " + number(p.cap_ripple_current, "A");
  if (!any_fits(qx::esr_capacitor_catalogue, {at_least(volts), at_least(p.cout_min),
                                              at_least(p.cap_ripple_current), at_most(p.esr_max)}))
    return "every one of those has more ESR than " + number(p.esr_max * 1e3, "mOhm");
  return "none of those has its ESR between " + number(p.esr_min * 1e3, "mOhm") + " and " +
         number(p.esr_max * 1e3, "mOhm");
}

std::string inductor_shortfall(const part_limits& p) {
  if (p.continuous)
    return "no inductor of " + number(p.inductance * 1e6, "uH") + " or more rated " +
           number(p.peak_current, "A");
  return "no inductor of " + number(p.inductance * 1e6, "uH") + " or less rated " +
         number(p.peak_current, "A");
}

}  // namespace

int main() {
  std::vector<requirement> grid;
  const double vinmins[] = {4, 5, 6, 8, 10, 12, 15, 18, 20, 24, 28, 30};
  const double vouts[] = {-1.235, -2.5, -3.3, -5, -9, -12, -15, -18, -20, -24, -25};
  const double currents[] = {0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0};
  for (double vinmin : vinmins) {
    for (double vout : vouts) {
      // The switch stands Vinmax + |Vout| (at most 40 V); the regulator needs 7 V across it.
      if (vinmin - vout < 7) continue;
      std::vector<double> vinmaxes;
      for (double vinmax : {vinmin + 1, vinmin * 1.5, 40 + vout})
        if (vinmax > vinmin && vinmax - vout <= 40 &&
            std::find(vinmaxes.begin(), vinmaxes.end(), vinmax) == vinmaxes.end())
          vinmaxes.push_back(vinmax);
      for (double vinmax : vinmaxes) {
        for (double ilmax : currents) {
          for (char diode : {'S', 'F'}) {
            char label[128];
            std::snprintf(label, sizeof label, "Vin %g-%g V, Vout %g V, %g A, %s", vinmin, vinmax,
                          vout, ilmax, diode == 'S' ? "Schottky" : "fast");
            grid.push_back(requirement{label,
                                       {{"Vinmin", vinmin},
                                        {"Vinmax", vinmax},
                                        {"Tamax", 50},
                                        {"Tamin", 0},
                                        {"Vout", vout},
                                        {"Ilmax", ilmax}},
                                       {{"Diode", diode}},
                                       "",
                                       ""});
          }
        }
      }
    }
  }

  int designed = 0;
  int short_of_parts = 0;
  int unanswered = 0;
  // Per component and shortfall: how many requirements, and the first of them.
  std::map<std::string, std::pair<int, std::string>> shortfalls;
  for (const auto& r : grid) {
    part_limits asked;
    qx::coverage::case_result result = design_case(r, asked);
    if (result.result == qx::coverage::outcome::unanswered_question) {
      ++unanswered;
      std::cout << r.label << ": unanswered question: " << result.question << "\n";
      continue;
    }
    if (result.result != qx::coverage::outcome::designed) continue;
    ++designed;
    if (!result.fallbacks.empty()) ++short_of_parts;
    for (const auto& fallback : result.fallbacks) {
      std::string why = fallback.component == "Cout" ? output_capacitor_shortfall(asked)
                        : fallback.component == "L"  ? inductor_shortfall(asked)
                                                     : std::string("no part fits");
      std::cout << r.label << ": " << fallback.component << " from " << fallback.file
                << " fell back to its limit values: " << why << "\n";
      // Group by the kind of shortfall (the text up to its first number).
      std::string kind = why.substr(0, why.find_first_of("0123456789"));
      auto& entry = shortfalls[fallback.component + " (" + fallback.file + "): " + kind];
      if (entry.first++ == 0) entry.second = r.label + ": " + why;
    }
  }
  std::cout << "buckboost: " << grid.size() << " requirements, " << designed << " accepted, "
            << short_of_parts << " with parts missing from the catalogues";
  if (unanswered > 0) std::cout << ", " << unanswered << " stopped at a question";
  std::cout << "\n";
  for (const auto& [kind, entry] : shortfalls)
    std::cout << "  " << kind << "... " << entry.first << " (first: " << entry.second << ")\n";
  return short_of_parts == 0 && unanswered == 0 ? 0 : 1;
}
