// Runs a grid of step-up requirements through the boost design with the standard inductor and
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
#include "topologies/boost/boost_design.hpp"

namespace {

using qx::at_least;
using qx::at_most;
using qx::catalogue_criterion;
using qx::coverage::requirement;

// What the last design asked of its parts, kept when the harness releases it.
struct part_limits {
  double vout = 0;
  double cout_min = 0;
  double cap_ripple_current = 0;
  double esr_max = 0;
  double inductance = 0;
  double peak_current = 0;
};
part_limits last_limits;

class recorded_design : public qx::boost_design {
 public:
  ~recorded_design() override {
    last_limits = {vout, cout_min, cap_ripple_current, esr_max, inductance, peak_current};
  }
};

bool any_fits(std::string_view file, std::vector<catalogue_criterion> criteria) {
  return qx::scan_catalogue(file, criteria).chosen;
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
    qx::coverage::case_result result =
        qx::coverage::run_requirement([] { return std::make_unique<recorded_design>(); }, r);
    if (result.result == qx::coverage::outcome::unanswered_question) {
      ++unanswered;
      std::cout << r.label << ": unanswered question: " << result.question << "\n";
      continue;
    }
    if (result.result != qx::coverage::outcome::designed) continue;
    ++designed;
    if (!result.fallbacks.empty()) ++short_of_parts;
    for (const auto& fallback : result.fallbacks) {
      std::string why = fallback.component == "Cout" ? output_capacitor_shortfall(last_limits)
                        : fallback.component == "L"  ? inductor_shortfall(last_limits)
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
