// Runs a grid of step-up requirements through the boost design with the standard inductor and
// reports every part the shipped catalogues could not supply. Requirements that the checks or the
// switch-current limit refuse drop out; the burst-mode note is answered "no". Run it in the
// directory that holds the catalogues (data/).

#include <cstdio>
#include <string>
#include <vector>

#include "coverage/coverage_harness.hpp"
#include "topologies/boost/boost_design.hpp"

using qx::coverage::requirement;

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
  return qx::coverage::run_grid(
      "boost", [] { return std::make_unique<qx::boost_design>(); }, grid);
}
