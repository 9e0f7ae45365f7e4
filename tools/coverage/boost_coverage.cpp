// Runs a grid of step-up requirements through the boost's rules with the standard inductor and
// reports every part the shipped catalogues could not supply, with the rating no listed part
// reaches. Requirements that the checks, the switch-current limit or the subharmonic note refuse
// drop out; the burst-mode note is answered "no". Run it in the directory that holds the
// catalogues (data/).

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "coverage/coverage_harness.hpp"
#include "topologies/boost/boost_rules.hpp"

namespace {

namespace boost = qx::boost;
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
  double esr_max = 0;
  double inductance = 0;
  double peak_current = 0;
};

// The requirement through the rules as the input cycle takes it, then the component selection;
// `asked` gets what the design asked of its parts.
case_result design_case(const requirement& grid_case, part_limits& asked) {
  boost::requirements r;
  r.common = {input(grid_case, "Vinmin"), input(grid_case, "Vinmax"), input(grid_case, "Tamax"),
              input(grid_case, "Tamin")};
  r.vout = input(grid_case, "Vout");
  r.ilmax = input(grid_case, "Ilmax");
  r.ilmin = input(grid_case, "Ilmin");
  r.diode = qx::coverage::diode(grid_case, "Diode");
  r.vripple = input(grid_case, "Vripple");
  boost::complete_requirements(r);
  case_result result;
  if (qx::any_failure(boost::check_requirements(r))) return result;
  std::optional<char> standard = qx::coverage::answers(grid_case.magnetics_keys).next();
  // The grids take the standard inductor only.
  if (standard != 'y') return qx::coverage::unanswered("Use standard inductor? (Y/N)");
  boost::inductor_design d;
  boost::design_inductor(r, {qx::inductor_choice::standard, 0}, d);
  if (boost::check_switch_current(r, d)) return result;
  bool burst_mode = false;
  for (const qx::finding& note : boost::operating_mode_notes(r, d)) {
    if (note.code == boost::subharmonic_code) return result;
    if (note.code == boost::burst_mode_code) burst_mode = true;
  }
  if (burst_mode) {
    std::optional<char> modify = qx::coverage::answers(grid_case.operating_mode_keys).next();
    if (!modify) return qx::coverage::unanswered("Modify the input parameters? (Y/N)");
    if (*modify == 'y') return result;
  }
  boost::limits lim = boost::compute_limits(r, d);
  qx::findings notices;
  boost::parts p = boost::select_parts(r, d, lim, qx::coverage::catalogues(), notices);
  asked = {r.vout, lim.cout_min, d.cap_ripple_current, lim.esr_max, d.inductance, d.peak_current};
  result.result = qx::coverage::outcome::designed;
  result.check_part("Cout", qx::capacitor_catalogue, p.cout);
  result.check_part("Cin", qx::general_capacitor_catalogue, p.cin);
  result.check_part("Cc", qx::general_capacitor_catalogue, p.cc);
  result.check_part("L", qx::inductor_catalogue, p.inductor);
  if (boost::output_option(r) == qx::option_adj) {
    result.check_part("R1", qx::resistor_catalogue, p.r1);
    result.check_part("R2", qx::resistor_catalogue, p.r2);
  }
  result.check_part("Rc", qx::compensation_resistor_catalogue, p.rc);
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
  if (!any_fits(qx::capacitor_catalogue, {at_least(p.vout), at_least(p.cout_min)}))
    return "no capacitor of " + number(p.cout_min * 1e6, "uF") + " or more rated " +
           number(p.vout, "V");
  if (!any_fits(qx::capacitor_catalogue,
                {at_least(p.vout), at_least(p.cout_min), at_least(p.cap_ripple_current)}))
    return "none of those carries " + number(p.cap_ripple_current, "A");
  return "every one of those has more ESR than " + number(p.esr_max * 1e3, "mOhm");
}

std::string inductor_shortfall(const part_limits& p) {
  if (!any_fits(qx::inductor_catalogue, {at_least(p.inductance), at_least(0)}))
    return "no inductor of " + number(p.inductance * 1e6, "uH") + " or more at all";
  return "no inductor of " + number(p.inductance * 1e6, "uH") + " or more rated " +
         number(p.peak_current, "A");
}

}  // namespace

int main() {
  std::vector<requirement> grid;
  const double vinmins[] = {3.5, 4, 5, 6, 8, 10, 12, 15, 18, 20, 24, 28, 30};
  const double spans[] = {1.1, 1.25, 1.5};
  const double vouts[] = {12, 15, 24, 28, 48};
  const double currents[] = {0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5};
  for (double vinmin : vinmins) {
    for (double span : spans) {
      double vinmax = vinmin * span;
      if (vinmax > 40) continue;
      for (double vout : vouts) {
        if (vout < vinmax || vout > 10 * vinmin) continue;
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
                                        {"Ilmax", ilmax},
                                        {"Ilmin", 0},
                                        {"Vripple", 0}},
                                       {{"Diode", diode}},
                                       "y",
                                       // Dismiss the notes, then "no" to modifying the inputs.
                                       "x x n"});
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
      std::string kind = why.ends_with("at all") ? "no inductor that large at all "
                                                 : why.substr(0, why.find_first_of("0123456789"));
      auto& entry = shortfalls[fallback.component + " (" + fallback.file + "): " + kind];
      if (entry.first++ == 0) entry.second = r.label + ": " + why;
    }
  }
  std::cout << "boost: " << grid.size() << " requirements, " << designed << " accepted, "
            << short_of_parts << " with parts missing from the catalogues";
  if (unanswered > 0) std::cout << ", " << unanswered << " stopped at a question";
  std::cout << "\n";
  for (const auto& [kind, entry] : shortfalls)
    std::cout << "  " << kind << "... " << entry.first << " (first: " << entry.second << ")\n";
  return short_of_parts == 0 && unanswered == 0 ? 0 : 1;
}
