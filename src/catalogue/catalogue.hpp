#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component.hpp"

namespace qx {

// The ten catalogue files, found by these names in the working directory.
inline constexpr std::string_view capacitor_catalogue = "cap.cmp";
inline constexpr std::string_view esr_capacitor_catalogue = "esrcap.cmp";
inline constexpr std::string_view general_capacitor_catalogue = "capgen.cmp";
inline constexpr std::string_view inductor_catalogue = "ind.cmp";
inline constexpr std::string_view discontinuous_inductor_catalogue = "discind.cmp";
inline constexpr std::string_view transformer_catalogue = "trans.cmp";
inline constexpr std::string_view resistor_catalogue = "res.cmp";
inline constexpr std::string_view compensation_resistor_catalogue = "rc.cmp";
inline constexpr std::string_view fast_diode_catalogue = "fast.cmp";
inline constexpr std::string_view schottky_diode_catalogue = "schottky.cmp";

// A scan reads at most this many numbers per record and keeps at most this many sources.
inline constexpr std::size_t max_catalogue_fields = 10;
inline constexpr std::size_t max_catalogue_sources = 10;
// The text after a record's last number is read up to this many characters.
inline constexpr std::size_t record_text_length = 255;
// The tolerance ceiling of compensation resistors, in per cent.
inline constexpr double compensation_resistor_tolerance = 5;

enum class criterion_kind { at_least, at_most, between };

// What one numeric field of a record must meet. `limit` is the floor of an at-least criterion,
// the ceiling of an at-most one and the lower bound of a between one; `upper_limit` is the upper
// bound of a between criterion.
struct catalogue_criterion {
  criterion_kind kind = criterion_kind::at_least;
  double limit = 0;
  double upper_limit = 0;
};

catalogue_criterion at_least(double floor);
catalogue_criterion at_most(double ceiling);
catalogue_criterion between(double lower, double upper);

// Exact comparisons; both bounds of a between criterion are inclusive; a kind outside the three
// never fits.
bool fits_criterion(double value, const catalogue_criterion& criterion);

struct catalogue_source {
  std::string maker;        // the text before the first backslash
  std::string part_number;  // the text after it
};

struct catalogue_scan {
  bool chosen = false;
  // The chosen record's numbers, or the first limit of each criterion when none was chosen.
  std::array<double, max_catalogue_fields> fields{};
  // The chosen record and the identical records after it, in file order (at most ten). A source
  // whose part number is empty is kept here; the readers leave it out.
  std::vector<catalogue_source> sources;
};

// Picks the first record of `file_name` whose numbers meet the criteria (one per field, at most
// ten) and gathers the sources of that part. A file that cannot be read shows "Could not open
// file" and gives the same result as a file without a fitting record.
catalogue_scan scan_catalogue(std::string_view file_name,
                              std::span<const catalogue_criterion> criteria);

// Every reader call since the last clear that found no fitting record (the entry was built from
// the limits), so that whoever maintains the catalogues can see which parts they lack.
struct catalogue_fallback {
  std::string file;
  std::string component;
};
const std::vector<catalogue_fallback>& catalogue_fallbacks();
void clear_catalogue_fallbacks();

// The readers. Each answers a new component entry for the first fitting part, or one built from
// the limits, without sources, when nothing fits. Only find_transformer answers null then.
std::unique_ptr<component_entry> find_capacitor(std::string_view name, double minimum_voltage,
                                                double minimum_capacitance,
                                                double minimum_ripple_current, double maximum_esr,
                                                std::string_view description);
std::unique_ptr<component_entry> find_esr_capacitor(std::string_view name, double minimum_voltage,
                                                    double minimum_capacitance,
                                                    double minimum_ripple_current,
                                                    double minimum_esr, double maximum_esr,
                                                    std::string_view description);
std::unique_ptr<component_entry> find_general_capacitor(std::string_view name,
                                                        double minimum_capacitance,
                                                        std::string_view description);
std::unique_ptr<component_entry> find_inductor(std::string_view name, double minimum_inductance,
                                               double minimum_current,
                                               std::string_view description);
std::unique_ptr<component_entry> find_discontinuous_inductor(std::string_view name,
                                                             double maximum_inductance,
                                                             double minimum_current,
                                                             std::string_view description);
std::unique_ptr<component_entry> find_transformer(std::string_view name,
                                                  double minimum_input_voltage,
                                                  double minimum_output_voltage,
                                                  double minimum_output_current,
                                                  std::string_view description);
std::unique_ptr<component_entry> find_resistor(std::string_view name, double minimum_resistance,
                                               double maximum_tolerance,
                                               std::string_view description);
std::unique_ptr<component_entry> find_compensation_resistor(double maximum_resistance);
std::unique_ptr<component_entry> find_fast_diode(std::string_view name,
                                                 double minimum_reverse_voltage,
                                                 double minimum_continuous_current,
                                                 std::string_view description);
std::unique_ptr<component_entry> find_schottky_diode(std::string_view name,
                                                     double minimum_reverse_voltage,
                                                     double minimum_continuous_current,
                                                     std::string_view description);

// Reads the ten catalogues in the working directory and writes "file:line: reason" for every
// line a scan would pass over as malformed and for every record line that begins with a
// character of a number (which the scan drops, so that "47E-6" would read as 7E-6), and
// "file: could not open file" for a file that cannot be read. Answers 1 when it reported
// anything, 0 otherwise; a clean set of catalogues gives no output.
int check_catalogues(std::ostream& out);

}  // namespace qx
