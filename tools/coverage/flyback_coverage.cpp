// Runs a grid of one-, two- and three-output flyback requirements through the design, with the
// continuous and the discontinuous transformer and, for a symmetric pair that the transformer
// catalogue serves, with the standard transformer too; reports every part the shipped catalogues
// could not supply. Requirements that the checks refuse (input checks, switch current, duty
// cycle, switch voltage) drop out; the operating-mode notes are answered "no". Run it in the
// directory that holds the catalogues (data/).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "coverage/coverage_harness.hpp"
#include "topologies/flyback/flyback_design.hpp"

using qx::coverage::requirement;

namespace {

struct output_set {
  std::vector<double> vouts;
};

std::string volts_text(const std::vector<double>& vouts) {
  std::string text;
  for (double v : vouts) {
    char part[32];
    std::snprintf(part, sizeof part, "%s%+g V", text.empty() ? "" : " / ", v);
    text += part;
  }
  return text;
}

}  // namespace

int main() {
  // One grid per number of outputs: a design is made with its outputs fixed.
  std::vector<requirement> grids[3];
  const double vinmins[] = {5, 8, 10, 12, 15, 20, 24, 30};
  const double spans[] = {1.1, 1.5};
  const double first_outputs[] = {5, 12, 15, 24};
  const double currents[] = {0.05, 0.1, 0.2, 0.5, 1.0, 1.5, 2.0};
  for (double vinmin : vinmins) {
    for (double span : spans) {
      double vinmax = vinmin * span;
      if (vinmax > 40) continue;
      for (double v1 : first_outputs) {
        const std::vector<output_set> sets = {
            {{v1}},    {{v1, -v1}},    {{v1, -12}},     {{v1, -15}},
            {{v1, 5}}, {{v1, -v1, 5}}, {{v1, -12, 12}}, {{v1, -15, 15}},
        };
        for (const auto& set : sets) {
          const int outputs = static_cast<int>(set.vouts.size());
          for (double ilmax : currents) {
            // The standard transformer is offered for a symmetric pair that trans.cmp serves; the
            // key that declines it comes first then.
            bool standard = false;
            // (Without trans.cmp the reader would want a screen for its message.)
            if (outputs == 2 && -set.vouts[1] == set.vouts[0] &&
                std::filesystem::exists(qx::transformer_catalogue)) {
              auto found = qx::find_transformer("T1", vinmax, set.vouts[0], ilmax,
                                                "Primary-to-regulated output turns ratio");
              standard = found != nullptr;
            }
            for (char diode : {'S', 'F'}) {
              std::vector<std::pair<std::string, std::string>> designs = {
                  {"continuous", std::string(standard ? "y " : "") + "n c"},
                  {"discontinuous", std::string(standard ? "y " : "") + "n d"}};
              if (standard) designs.push_back({"standard transformer", "n"});
              for (const auto& [mode, keys] : designs) {
                requirement r;
                char label[192];
                std::snprintf(label, sizeof label, "Vin %g-%g V, %s, %g A each, %s, %s", vinmin,
                              vinmax, volts_text(set.vouts).c_str(), ilmax,
                              diode == 'S' ? "Schottky" : "fast", mode.c_str());
                r.label = label;
                r.inputs = {{"Vinmin", vinmin}, {"Vinmax", vinmax}, {"Tamax", 50}, {"Tamin", 0}};
                for (int i = 0; i < outputs; ++i) {
                  r.inputs.push_back({qx::output_name("Vout", i), set.vouts[i]});
                  r.inputs.push_back({qx::output_name("Ilmax", i), ilmax});
                  r.inputs.push_back({qx::output_name("Ilmin", i), 0});
                  r.inputs.push_back({qx::output_name("Vripple", i), 0});
                  r.choices.push_back({qx::output_name("Diode", i), diode});
                }
                r.magnetics_keys = keys;
                // Dismiss the notes, then "no" to modifying the inputs.
                r.operating_mode_keys = "x x n";
                grids[outputs - 1].push_back(r);
              }
            }
          }
        }
      }
    }
  }
  int exit_code = 0;
  for (int outputs = 1; outputs <= 3; ++outputs) {
    std::string name =
        "flyback, " + std::to_string(outputs) + (outputs == 1 ? " output" : " outputs");
    if (qx::coverage::run_grid(
            name, [outputs] { return std::make_unique<qx::flyback_design>(outputs); },
            grids[outputs - 1]) != 0)
      exit_code = 1;
  }
  return exit_code;
}
