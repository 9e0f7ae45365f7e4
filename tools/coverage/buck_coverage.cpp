// Runs a grid of step-down requirements that pass the buck's checks through the buck's rules with
// the standard inductor and reports every part the shipped catalogues could not supply. Run it in
// the directory that holds the catalogues (data/).

#include <cstdio>
#include <string>
#include <vector>

#include "coverage/coverage_harness.hpp"
#include "topologies/buck/buck_rules.hpp"

using qx::coverage::requirement;

namespace {

namespace buck = qx::buck;
using qx::coverage::case_result;
using qx::coverage::input;

// The requirement through the rules as the input cycle takes it, then the component selection.
case_result design_case(const requirement& grid_case) {
  buck::requirements r;
  r.common = {input(grid_case, "Vinmin"), input(grid_case, "Vinmax"), input(grid_case, "Tamax"),
              input(grid_case, "Tamin")};
  r.vout = input(grid_case, "Vout");
  r.ilmax = input(grid_case, "Ilmax");
  r.diode = qx::coverage::diode(grid_case, "Diode");
  case_result result;
  if (qx::any_failure(buck::check_requirements(r))) return result;
  std::optional<char> standard = qx::coverage::answers(grid_case.magnetics_keys).next();
  // The grids take the standard inductor only.
  if (standard != 'y') return qx::coverage::unanswered("Use standard inductor? (Y/N)");
  buck::inductor_design d = buck::design_inductor(r, {qx::inductor_choice::standard, 0});
  if (buck::check_switch_current(r, d)) return result;
  buck::limits lim = buck::compute_limits(r, d);
  qx::findings notices;
  buck::parts p = buck::select_parts(r, d, lim, qx::coverage::catalogues(), notices);
  result.result = qx::coverage::outcome::designed;
  result.check_part("Cout", qx::esr_capacitor_catalogue, p.cout);
  result.check_part("Cin", qx::general_capacitor_catalogue, p.cin);
  result.check_part("L",
                    d.mode == qx::conduction_mode::continuous
                        ? qx::inductor_catalogue
                        : qx::discontinuous_inductor_catalogue,
                    p.inductor);
  if (buck::output_option(r) == qx::option_adj) {
    result.check_part("R1", qx::resistor_catalogue, p.r1);
    result.check_part("R2", qx::resistor_catalogue, p.r2);
  }
  result.check_part(
      "D1",
      r.diode == qx::rectifier_kind::fast ? qx::fast_diode_catalogue : qx::schottky_diode_catalogue,
      p.diode);
  return result;
}

}  // namespace

int main() {
  std::vector<requirement> grid;
  const double vinmins[] = {8, 10, 12, 15, 18, 20, 24, 28, 30, 35};
  const double currents[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.2};
  for (double vinmin : vinmins) {
    std::vector<double> vinmaxes = {vinmin + 1, vinmin * 1.5, 40};
    std::vector<double> vouts = {1.235, 2.5, 3.3, 5, 9, 12, 15, vinmin - 2};
    for (double vinmax : vinmaxes) {
      if (vinmax > 40 || vinmax <= vinmin) continue;
      for (double vout : vouts) {
        if (vout < 1.235 || vout > vinmin - 2) continue;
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
                                       "y",
                                       ""});
          }
        }
      }
    }
  }
  return qx::coverage::run_grid("buck", design_case, grid);
}
