// Runs a grid of step-down requirements that pass the buck's checks through the design with the
// standard inductor and reports every part the shipped catalogues could not supply. Run it in the
// directory that holds the catalogues (data/).

#include <cstdio>
#include <string>
#include <vector>

#include "coverage/coverage_harness.hpp"
#include "topologies/buck/buck_design.hpp"

using qx::coverage::requirement;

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
  return qx::coverage::run_grid(
      "buck", [] { return std::make_unique<qx::buck_design>(); }, grid);
}
