#pragma once

// What every converter design shares: the regulator's output-voltage options, its packages, the
// rectifier kinds, the common requirements and the results of the loop and thermal checks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The regulator's output-voltage option: fixed 5, 12 or 15 V parts, or adjustable.
enum regulator_option : int { option_5v = 0, option_12v = 1, option_15v = 2, option_adj = 3 };

// "5.0", "12.0", "15.0" or "ADJ"; empty for any other index.
std::string suffix_to_string(int index);
// The option of exactly that text; nothing for any other.
std::optional<int> option_from_text(std::string_view text);

// Package of the regulator, as the thermal check asks it.
enum package : int { package_k = 0, package_t = 1 };

// The rectifier: a Schottky diode (0.5 V forward drop) or a fast-recovery one (0.8 V).
enum class rectifier_kind { schottky, fast };
double forward_drop(rectifier_kind kind);
// The design file's text of the kind: "fast" or "schottky".
std::string_view diode_file_text(rectifier_kind kind);
// The letter of the column's choice: 'F' fast, 'S' Schottky.
char diode_letter(rectifier_kind kind);
rectifier_kind rectifier_from_letter(char letter);

// The requirements every converter has: the input voltage range and the ambient temperature
// range (degrees Celsius).
struct common_requirements {
  double vinmin = 0;
  double vinmax = 0;
  double tamax = 0;
  double tamin = 0;
};

// Below −40 °C or above 125 °C only the military-range part may be used.
bool military_range_required(const common_requirements& common);

// The loop check's results as the design keeps them: a failed search leaves the crossover and
// the margin of the last successful one.
struct stability_results {
  double crossover_frequency = 0;  // Hz
  double phase_margin = 0;         // degrees
  double dc_gain = 0;              // the loop constant of the last analysis
};

// The thermal check's results: the package, θJA (C/W) and the junction temperature (C) of its
// result entry, which an exceeded limit takes to the package's Tjmax; the temperature the model
// settled at before that, whether it settled, and the heat sink the check was given.
struct thermal_results {
  int package_kind = package_k;
  double theta_ja = 0;
  double junction_temp = 0;
  double estimated_junction_temp = 0;
  bool settled = true;
  std::optional<double> heat_sink;  // C/W, sink to ambient
};

// One circuit parameter as the part list prints it under "Circuit Parameters".
struct reported_value {
  std::string name;
  double value = 0;
  std::string unit;
};

// The circuit parameters in the order they were last reported: a value reported again moves to
// the end, as the checks replace their results.
class reported_results {
 public:
  void add(std::string_view name, double value, std::string_view unit);
  // Removes the value of that name, then adds it at the end.
  void replace(std::string_view name, double value, std::string_view unit);
  void remove(std::string_view name);
  void clear() { values_.clear(); }
  const std::vector<reported_value>& values() const { return values_; }
  // The value of that name, if it was reported.
  std::optional<double> find(std::string_view name) const;

 private:
  std::vector<reported_value> values_;
};

// What the checks after the component selection found, as the design keeps it.
struct design_results {
  stability_results stability;
  thermal_results thermal;
  reported_results reported;
};

}  // namespace qx
