#include <array>
#include <cmath>

#include "catalogue/catalogue.hpp"

namespace qx {

namespace {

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

// Capacitor files: Vmax, capacitance, Iripple, ESR.
part capacitor_part(const catalogue_scan& scan) {
  part chosen = scanned_part(scan, scan.fields[1]);
  chosen.add_rating("Vmax", scan.fields[0], "V");
  chosen.add_rating("Iripple", scan.fields[2], "A");
  chosen.add_rating("ESR", scan.fields[3], "Ohm");
  add_sources(scan, chosen);
  return chosen;
}

// Inductor files: inductance, Imax.
part inductor_part(const catalogue_scan& scan) {
  part chosen = scanned_part(scan, scan.fields[0]);
  chosen.add_rating("Imax", scan.fields[1], "A");
  add_sources(scan, chosen);
  return chosen;
}

// Resistor files: resistance, tolerance in per cent.
part resistor_part(const catalogue_scan& scan) {
  part chosen = scanned_part(scan, scan.fields[0]);
  chosen.add_rating("Tolerance", scan.fields[1], "%");
  add_sources(scan, chosen);
  return chosen;
}

// Diode files: reverse voltage, continuous forward current.
part diode_part(const catalogue_scan& scan) {
  part chosen = scanned_part(scan, scan.fields[0]);
  chosen.add_rating("Icont", scan.fields[1], "A");
  add_sources(scan, chosen);
  return chosen;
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
  part chosen = scanned_part(scan, scan.fields[4]);
  chosen.add_rating("Vin", scan.fields[0], "V");
  chosen.add_rating("Vout", scan.fields[1], "V");
  chosen.add_rating("Iout", scan.fields[2], "A");
  chosen.add_rating("Lp", scan.fields[3], "H");
  add_sources(scan, chosen);
  return chosen;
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
  std::vector<part> every;
  for (const catalogue_scan& scan : files.scan_every(capacitor_catalogue, criteria, notices))
    every.push_back(capacitor_part(scan));
  return every;
}

std::vector<part> every_esr_capacitor(const catalogue_files& files, findings& notices,
                                      double minimum_voltage, double minimum_capacitance,
                                      double minimum_ripple_current, double minimum_esr,
                                      double maximum_esr) {
  const std::array criteria{at_least(minimum_voltage), at_least(minimum_capacitance),
                            at_least(minimum_ripple_current), between(minimum_esr, maximum_esr)};
  std::vector<part> every;
  for (const catalogue_scan& scan : files.scan_every(esr_capacitor_catalogue, criteria, notices))
    every.push_back(capacitor_part(scan));
  return every;
}

std::vector<part> every_inductor(const catalogue_files& files, findings& notices,
                                 double minimum_inductance, double minimum_current) {
  const std::array criteria{at_least(minimum_inductance), at_least(minimum_current)};
  std::vector<part> every;
  for (const catalogue_scan& scan : files.scan_every(inductor_catalogue, criteria, notices))
    every.push_back(inductor_part(scan));
  return every;
}

std::vector<part> every_discontinuous_inductor(const catalogue_files& files, findings& notices,
                                               double maximum_inductance, double minimum_current) {
  const std::array criteria{at_most(maximum_inductance), at_least(minimum_current)};
  std::vector<part> every;
  for (const catalogue_scan& scan :
       files.scan_every(discontinuous_inductor_catalogue, criteria, notices))
    every.push_back(inductor_part(scan));
  return every;
}

std::vector<part> every_resistor(const catalogue_files& files, findings& notices,
                                 double least_resistance, double greatest_resistance,
                                 double maximum_tolerance) {
  const std::array criteria{between(least_resistance, greatest_resistance),
                            at_most(maximum_tolerance)};
  std::vector<part> every;
  for (const catalogue_scan& scan : files.scan_every(resistor_catalogue, criteria, notices))
    every.push_back(resistor_part(scan));
  return every;
}

}  // namespace qx
