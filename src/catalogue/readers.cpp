#include <array>

#include "catalogue/catalogue.hpp"
#include "framework/value.hpp"

namespace qx {

namespace {

std::unique_ptr<component_entry> new_part(std::string_view name, double value,
                                          std::string_view unit, std::string_view description) {
  return new_component_entry(name, new_real_value(value, unit, appfunction::af_pos), description);
}

// One source per gathered record that names a part number, in file order.
void add_sources(const catalogue_scan& scan, component_entry& entry) {
  for (const auto& source : scan.sources)
    if (!source.part_number.empty()) add_source(source.maker, source.part_number, entry);
}

// Capacitor files: Vmax, capacitance, Iripple, ESR.
std::unique_ptr<component_entry> capacitor_entry(std::string_view name, const catalogue_scan& scan,
                                                 std::string_view description) {
  auto entry = new_part(name, scan.fields[1], "F", description);
  add_property("Vmax", scan.fields[0], "V", *entry);
  add_property("Iripple", scan.fields[2], "A", *entry);
  add_property("ESR", scan.fields[3], "Ohm", *entry);
  add_sources(scan, *entry);
  return entry;
}

// Inductor files: inductance, Imax.
std::unique_ptr<component_entry> inductor_entry(std::string_view name, const catalogue_scan& scan,
                                                std::string_view description) {
  auto entry = new_part(name, scan.fields[0], "H", description);
  add_property("Imax", scan.fields[1], "A", *entry);
  add_sources(scan, *entry);
  return entry;
}

// Resistor files: resistance, tolerance in per cent.
std::unique_ptr<component_entry> resistor_entry(std::string_view name, const catalogue_scan& scan,
                                                std::string_view description) {
  auto entry = new_part(name, scan.fields[0], "Ohm", description);
  add_property("Tolerance", scan.fields[1], "%", *entry);
  add_sources(scan, *entry);
  return entry;
}

// Diode files: reverse voltage, continuous forward current.
std::unique_ptr<component_entry> diode_entry(std::string_view name, const catalogue_scan& scan,
                                             std::string_view description) {
  auto entry = new_part(name, scan.fields[0], "V", description);
  add_property("Icont", scan.fields[1], "A", *entry);
  add_sources(scan, *entry);
  return entry;
}

std::vector<catalogue_fallback>& fallback_log() {
  static std::vector<catalogue_fallback> log;
  return log;
}

// The scan for one part; a part the catalogue cannot supply is noted for the maintenance tools.
catalogue_scan scan_part(std::string_view component, std::string_view file,
                         std::span<const catalogue_criterion> criteria) {
  catalogue_scan scan = scan_catalogue(file, criteria);
  if (!scan.chosen) fallback_log().push_back({std::string(file), std::string(component)});
  return scan;
}

}  // namespace

const std::vector<catalogue_fallback>& catalogue_fallbacks() {
  return fallback_log();
}

void clear_catalogue_fallbacks() {
  fallback_log().clear();
}

std::unique_ptr<component_entry> find_capacitor(std::string_view name, double minimum_voltage,
                                                double minimum_capacitance,
                                                double minimum_ripple_current, double maximum_esr,
                                                std::string_view description) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), at_most(maximum_esr)};
  return capacitor_entry(name, scan_part(name, capacitor_catalogue, criteria), description);
}

std::unique_ptr<component_entry> find_esr_capacitor(std::string_view name, double minimum_voltage,
                                                    double minimum_capacitance,
                                                    double minimum_ripple_current,
                                                    double minimum_esr, double maximum_esr,
                                                    std::string_view description) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), between(minimum_esr, maximum_esr)};
  return capacitor_entry(name, scan_part(name, esr_capacitor_catalogue, criteria), description);
}

std::unique_ptr<component_entry> find_general_capacitor(std::string_view name,
                                                        double minimum_capacitance,
                                                        std::string_view description) {
  const std::array criteria{at_least(minimum_capacitance)};
  // The record texts are read with the part and dropped: general capacitors carry no sources.
  catalogue_scan scan = scan_part(name, general_capacitor_catalogue, criteria);
  return new_part(name, scan.fields[0], "F", description);
}

std::unique_ptr<component_entry> find_inductor(std::string_view name, double minimum_inductance,
                                               double minimum_current,
                                               std::string_view description) {
  const std::array criteria{at_least(minimum_inductance), at_least(minimum_current)};
  return inductor_entry(name, scan_part(name, inductor_catalogue, criteria), description);
}

std::unique_ptr<component_entry> find_discontinuous_inductor(std::string_view name,
                                                             double maximum_inductance,
                                                             double minimum_current,
                                                             std::string_view description) {
  const std::array criteria{at_most(maximum_inductance), at_least(minimum_current)};
  return inductor_entry(name, scan_part(name, discontinuous_inductor_catalogue, criteria),
                        description);
}

std::unique_ptr<component_entry> find_transformer(std::string_view name,
                                                  double minimum_input_voltage,
                                                  double minimum_output_voltage,
                                                  double minimum_output_current,
                                                  std::string_view description) {
  const std::array criteria{at_least(minimum_input_voltage), at_least(minimum_output_voltage),
                            at_least(minimum_output_current), at_least(0.0), at_least(0.0)};
  catalogue_scan scan = scan_part(name, transformer_catalogue, criteria);
  // A transformer is never made up from the limits: without a catalogue part the flyback
  // designs its own.
  if (!scan.chosen) return nullptr;
  auto entry = new_part(name, scan.fields[4], "Turns", description);
  add_property("Vin", scan.fields[0], "V", *entry);
  add_property("Vout", scan.fields[1], "V", *entry);
  add_property("Iout", scan.fields[2], "A", *entry);
  add_property("Lp", scan.fields[3], "H", *entry);
  add_sources(scan, *entry);
  return entry;
}

std::unique_ptr<component_entry> find_resistor(std::string_view name, double minimum_resistance,
                                               double maximum_tolerance,
                                               std::string_view description) {
  const std::array criteria{at_least(minimum_resistance), at_most(maximum_tolerance)};
  return resistor_entry(name, scan_part(name, resistor_catalogue, criteria), description);
}

std::unique_ptr<component_entry> find_compensation_resistor(double maximum_resistance) {
  const std::array criteria{at_most(maximum_resistance), at_most(compensation_resistor_tolerance)};
  return resistor_entry("Rc", scan_part("Rc", compensation_resistor_catalogue, criteria),
                        "Compensation resistor value");
}

std::unique_ptr<component_entry> find_fast_diode(std::string_view name,
                                                 double minimum_reverse_voltage,
                                                 double minimum_continuous_current,
                                                 std::string_view description) {
  const std::array criteria{at_least(minimum_reverse_voltage),
                            at_least(minimum_continuous_current)};
  return diode_entry(name, scan_part(name, fast_diode_catalogue, criteria), description);
}

std::unique_ptr<component_entry> find_schottky_diode(std::string_view name,
                                                     double minimum_reverse_voltage,
                                                     double minimum_continuous_current,
                                                     std::string_view description) {
  const std::array criteria{at_least(minimum_reverse_voltage),
                            at_least(minimum_continuous_current)};
  return diode_entry(name, scan_part(name, schottky_diode_catalogue, criteria), description);
}

}  // namespace qx
