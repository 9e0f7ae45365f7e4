#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "catalogue/catalogue.hpp"

namespace qx {

namespace {

// A rating of a catalogue part: its name, the field of the record that holds it, its unit.
struct rating_field {
  std::string_view name;
  std::size_t field = 0;
  std::string_view unit;
};

// The part a scan gives: the record's value, or the limit standing in when nothing fits.
part scanned_part(const catalogue_scan& scan, double value) {
  part chosen;
  chosen.value = value;
  chosen.origin = scan.chosen ? part_origin::catalogue : part_origin::stand_in;
  return chosen;
}

// One source per gathered record that names a part number, in file order.
void add_sources(const catalogue_scan& scan, part& chosen) {
  for (const auto& source : scan.sources)
    if (!source.part_number.empty()) chosen.add_source(source.maker, source.part_number);
}

// The part a scan gives with the value in field `value_field`, its ratings in the order given,
// and its sources.
part rated_part(const catalogue_scan& scan, std::size_t value_field,
                std::initializer_list<rating_field> ratings) {
  part chosen = scanned_part(scan, scan.fields[value_field]);
  for (const rating_field& rating : ratings)
    chosen.add_rating(rating.name, scan.fields[rating.field], rating.unit);
  add_sources(scan, chosen);
  return chosen;
}

// Capacitor files: Vmax, capacitance, Iripple, ESR.
part capacitor_part(const catalogue_scan& scan) {
  return rated_part(scan, 1, {{"Vmax", 0, "V"}, {"Iripple", 2, "A"}, {"ESR", 3, "Ohm"}});
}

// Inductor files: inductance, Imax.
part inductor_part(const catalogue_scan& scan) {
  return rated_part(scan, 0, {{"Imax", 1, "A"}});
}

// Resistor files: resistance, tolerance in per cent.
part resistor_part(const catalogue_scan& scan) {
  return rated_part(scan, 0, {{"Tolerance", 1, "%"}});
}

// Diode files: reverse voltage, continuous forward current.
part diode_part(const catalogue_scan& scan) {
  return rated_part(scan, 0, {{"Icont", 1, "A"}});
}

// Every part of a catalogue that fits the criteria, in file order, each as `part_of` reads it.
template <std::size_t Criteria>
std::vector<part> every_part(const catalogue_files& files, std::string_view catalogue,
                             const std::array<catalogue_criterion, Criteria>& criteria,
                             findings& notices, part (*part_of)(const catalogue_scan&)) {
  std::vector<part> every;
  for (const catalogue_scan& scan : files.scan_every(catalogue, criteria, notices))
    every.push_back(part_of(scan));
  return every;
}

}  // namespace

part find_capacitor(const catalogue_files& files, findings& notices, double minimum_voltage,
                    double minimum_capacitance, double minimum_ripple_current, double maximum_esr) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), at_most(maximum_esr)};
  return capacitor_part(files.scan(capacitor_catalogue, criteria, notices));
}

part find_esr_capacitor(const catalogue_files& files, findings& notices, double minimum_voltage,
                        double minimum_capacitance, double minimum_ripple_current,
                        double minimum_esr, double maximum_esr) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), between(minimum_esr, maximum_esr)};
  return capacitor_part(files.scan(esr_capacitor_catalogue, criteria, notices));
}

part find_general_capacitor(const catalogue_files& files, findings& notices,
                            double minimum_capacitance) {
  const std::array criteria{at_least(minimum_capacitance)};
  // The record texts are read with the part and dropped: general capacitors carry no sources.
  catalogue_scan scan = files.scan(general_capacitor_catalogue, criteria, notices);
  return scanned_part(scan, scan.fields[0]);
}

std::vector<part_source> general_capacitor_sources(const catalogue_files& files, findings& notices,
                                                   double capacitance) {
  const std::array criteria{at_least(capacitance)};
  catalogue_scan scan = files.scan(general_capacitor_catalogue, criteria, notices);
  // The record chosen for this capacitance is the first at or above it: that one only if it is
  // the same value (a design file keeps eleven digits of it).
  if (!scan.chosen || !(std::fabs(scan.fields[0] - capacitance) <= 1e-9 * capacitance)) return {};
  part chosen;
  add_sources(scan, chosen);
  return chosen.sources;
}

part find_inductor(const catalogue_files& files, findings& notices, double minimum_inductance,
                   double minimum_current) {
  const std::array criteria{at_least(minimum_inductance), at_least(minimum_current)};
  return inductor_part(files.scan(inductor_catalogue, criteria, notices));
}

part find_discontinuous_inductor(const catalogue_files& files, findings& notices,
                                 double maximum_inductance, double minimum_current) {
  const std::array criteria{at_most(maximum_inductance), at_least(minimum_current)};
  return inductor_part(files.scan(discontinuous_inductor_catalogue, criteria, notices));
}

std::optional<part> find_transformer(const catalogue_files& files, findings& notices,
                                     double minimum_input_voltage, double minimum_output_voltage,
                                     double minimum_output_current) {
  const std::array criteria{at_least(minimum_input_voltage), at_least(minimum_output_voltage),
                            at_least(minimum_output_current), at_least(0.0), at_least(0.0)};
  catalogue_scan scan = files.scan(transformer_catalogue, criteria, notices);
  // A transformer is never made up from the limits: without a catalogue part the flyback
  // designs its own.
  if (!scan.chosen) return std::nullopt;
  // Vin, Vout, Iout, Lp; the part's value is the turns ratio.
  return rated_part(scan, 4, {{"Vin", 0, "V"}, {"Vout", 1, "V"}, {"Iout", 2, "A"}, {"Lp", 3, "H"}});
}

part find_resistor(const catalogue_files& files, findings& notices, double minimum_resistance,
                   double maximum_tolerance) {
  const std::array criteria{at_least(minimum_resistance), at_most(maximum_tolerance)};
  return resistor_part(files.scan(resistor_catalogue, criteria, notices));
}

part find_compensation_resistor(const catalogue_files& files, findings& notices,
                                double maximum_resistance) {
  const std::array criteria{at_most(maximum_resistance), at_most(compensation_resistor_tolerance)};
  return resistor_part(files.scan(compensation_resistor_catalogue, criteria, notices));
}

part find_fast_diode(const catalogue_files& files, findings& notices,
                     double minimum_reverse_voltage, double minimum_continuous_current) {
  const std::array criteria{at_least(minimum_reverse_voltage),
                            at_least(minimum_continuous_current)};
  return diode_part(files.scan(fast_diode_catalogue, criteria, notices));
}

part find_schottky_diode(const catalogue_files& files, findings& notices,
                         double minimum_reverse_voltage, double minimum_continuous_current) {
  const std::array criteria{at_least(minimum_reverse_voltage),
                            at_least(minimum_continuous_current)};
  return diode_part(files.scan(schottky_diode_catalogue, criteria, notices));
}

std::vector<part> every_capacitor(const catalogue_files& files, findings& notices,
                                  double minimum_voltage, double minimum_capacitance,
                                  double minimum_ripple_current, double maximum_esr) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), at_most(maximum_esr)};
  return every_part(files, capacitor_catalogue, criteria, notices, capacitor_part);
}

std::vector<part> every_esr_capacitor(const catalogue_files& files, findings& notices,
                                      double minimum_voltage, double minimum_capacitance,
                                      double minimum_ripple_current, double minimum_esr,
                                      double maximum_esr) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), between(minimum_esr, maximum_esr)};
  return every_part(files, esr_capacitor_catalogue, criteria, notices, capacitor_part);
}

std::vector<part> every_inductor(const catalogue_files& files, findings& notices,
                                 double minimum_inductance, double minimum_current) {
  const std::array criteria{at_least(minimum_inductance), at_least(minimum_current)};
  return every_part(files, inductor_catalogue, criteria, notices, inductor_part);
}

std::vector<part> every_discontinuous_inductor(const catalogue_files& files, findings& notices,
                                               double maximum_inductance, double minimum_current) {
  const std::array criteria{at_most(maximum_inductance), at_least(minimum_current)};
  return every_part(files, discontinuous_inductor_catalogue, criteria, notices, inductor_part);
}

std::vector<part> every_resistor(const catalogue_files& files, findings& notices,
                                 double least_resistance, double greatest_resistance,
                                 double maximum_tolerance) {
  const std::array criteria{between(least_resistance, greatest_resistance),
                            at_most(maximum_tolerance)};
  return every_part(files, resistor_catalogue, criteria, notices, resistor_part);
}

}  // namespace qx
