#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/finding.hpp"
#include "model/part.hpp"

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
inline bool fits_criterion(double value, const catalogue_criterion& criterion) {
  switch (criterion.kind) {
    case criterion_kind::at_least:
      return value >= criterion.limit;
    case criterion_kind::at_most:
      return value <= criterion.limit;
    case criterion_kind::between:
      return criterion.limit <= value && value <= criterion.upper_limit;
  }
  return false;
}

struct catalogue_source {
  std::string maker;        // the text before the first backslash
  std::string part_number;  // the text after it
};

struct catalogue_scan {
  bool chosen = false;
  // False when the file could not be read; the scan then chose nothing.
  bool readable = true;
  // The chosen record's numbers, or the first limit of each criterion when none was chosen.
  std::array<double, max_catalogue_fields> fields{};
  // The chosen record and the identical records after it, in file order (at most ten). A source
  // whose part number is empty is kept here; the readers leave it out.
  std::vector<catalogue_source> sources;
};

// Picks the first record of the file at `path` whose numbers meet the criteria (one per field,
// at most ten) and gathers the sources of that part. A file that cannot be read gives the same
// result as a file without a fitting record, marked unreadable.
catalogue_scan scan_catalogue(std::string_view path, std::span<const catalogue_criterion> criteria);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_catalogue_bytes(std::string_view path);

// A catalogue larger than this is indexed without its bytes: the lines a scan chooses are read
// again from the file. The shipped ones are a few ten kilobytes.
inline constexpr std::uint64_t largest_kept_catalogue = std::uint64_t{4} << 20;

// A catalogue read once and indexed, so that a scan only compares numbers: the kind of every
// line, the leading numbers of every record line (at most ten) and where the lines begin. A small
// file's bytes are kept with the index; a large one's are not, and the few lines a scan chooses
// are read again from the file, which is then scanned whole as it now is if it has changed since.
// The index takes less memory than the file: a byte a line, the numbers, and for every 64 lines
// their place and the lowest and highest value of each field, so that a scan passes over the
// runs of lines none of which can fit.
// Its scans give exactly what scans of the file give, and may run on several threads at once.
class catalogue_index {
 public:
  // A catalogue's bytes, kept.
  explicit catalogue_index(std::string bytes);
  // The file at `path`, its bytes kept when it is no larger than `largest_kept`; nothing when it
  // cannot be read.
  static std::optional<catalogue_index> of_file(
      const std::string& path, std::uint64_t largest_kept = largest_kept_catalogue);
  catalogue_index(catalogue_index&&) noexcept;
  catalogue_index& operator=(catalogue_index&&) noexcept;
  ~catalogue_index();

  catalogue_scan scan(std::span<const catalogue_criterion> criteria) const;
  // Every part that fits, in file order: each fitting record with the identical records after
  // it as its further sources, as a scan would have chosen it had the records before it not
  // been there.
  std::vector<catalogue_scan> scan_every(std::span<const catalogue_criterion> criteria) const;

 private:
  struct index;
  explicit catalogue_index(std::unique_ptr<index> built);
  std::unique_ptr<index> index_;
};

// How the readers read a catalogue: afresh at every scan, stopping where a scan may stop (the
// dialogue, where a catalogue edited between two designs counts, and a single design made from
// the command line), or once, indexed for every later scan (a program that makes many designs
// without the dialogue). The index of each file is made at its first scan and shared by every
// copy of the catalogue_files and every thread.
enum class catalogue_reading { every_scan, once };

// The folder the readers find the ten catalogue files in (the working directory when empty).
class catalogue_files {
 public:
  explicit catalogue_files(std::string folder = {},
                           catalogue_reading reading = catalogue_reading::every_scan);
  const std::string& folder() const { return folder_; }
  // The path of one of the ten files.
  std::string path_of(std::string_view file_name) const;
  // The scan of one of the ten files; a file that cannot be read adds the notice "Could not
  // open file" to `notices`.
  catalogue_scan scan(std::string_view file_name, std::span<const catalogue_criterion> criteria,
                      findings& notices) const;
  // Every part of one of the ten files that fits, in file order (see catalogue_index); nothing,
  // with the notice, for a file that cannot be read. The file is read anew unless it is kept.
  std::vector<catalogue_scan> scan_every(std::string_view file_name,
                                         std::span<const catalogue_criterion> criteria,
                                         findings& notices) const;

 private:
  struct kept_catalogues;
  // A file's index as first read, or nothing when it could not be read.
  const std::optional<catalogue_index>& kept(std::string_view file_name) const;

  std::string folder_;
  catalogue_reading reading_;
  std::shared_ptr<kept_catalogues> kept_;  // with catalogue_reading::once
};

// The readers. Each answers the first fitting part with its ratings and sources, or a part
// built from the limits, without sources, marked as a stand-in, when nothing fits. Only
// find_transformer answers nothing then. A file that cannot be read adds its notice.
part find_capacitor(const catalogue_files& files, findings& notices, double minimum_voltage,
                    double minimum_capacitance, double minimum_ripple_current, double maximum_esr);
part find_esr_capacitor(const catalogue_files& files, findings& notices, double minimum_voltage,
                        double minimum_capacitance, double minimum_ripple_current,
                        double minimum_esr, double maximum_esr);
part find_general_capacitor(const catalogue_files& files, findings& notices,
                            double minimum_capacitance);
// The makers and part numbers of the general catalogue's record of exactly that capacitance,
// which the design's part lists leave out: for the bill of materials of a part chosen from it.
// Empty when the catalogue has no such record.
std::vector<part_source> general_capacitor_sources(const catalogue_files& files, findings& notices,
                                                   double capacitance);
part find_inductor(const catalogue_files& files, findings& notices, double minimum_inductance,
                   double minimum_current);
part find_discontinuous_inductor(const catalogue_files& files, findings& notices,
                                 double maximum_inductance, double minimum_current);
std::optional<part> find_transformer(const catalogue_files& files, findings& notices,
                                     double minimum_input_voltage, double minimum_output_voltage,
                                     double minimum_output_current);
part find_resistor(const catalogue_files& files, findings& notices, double minimum_resistance,
                   double maximum_tolerance);
part find_compensation_resistor(const catalogue_files& files, findings& notices,
                                double maximum_resistance);
part find_fast_diode(const catalogue_files& files, findings& notices,
                     double minimum_reverse_voltage, double minimum_continuous_current);
part find_schottky_diode(const catalogue_files& files, findings& notices,
                         double minimum_reverse_voltage, double minimum_continuous_current);

// Every part a reader could choose: each record that meets the reader's limits, built as that
// reader builds its part, in file order (so the reader's own choice is the first).
std::vector<part> every_capacitor(const catalogue_files& files, findings& notices,
                                  double minimum_voltage, double minimum_capacitance,
                                  double minimum_ripple_current, double maximum_esr);
std::vector<part> every_esr_capacitor(const catalogue_files& files, findings& notices,
                                      double minimum_voltage, double minimum_capacitance,
                                      double minimum_ripple_current, double minimum_esr,
                                      double maximum_esr);
std::vector<part> every_inductor(const catalogue_files& files, findings& notices,
                                 double minimum_inductance, double minimum_current);
std::vector<part> every_discontinuous_inductor(const catalogue_files& files, findings& notices,
                                               double maximum_inductance, double minimum_current);
// Every resistor of res.cmp from the least to the greatest resistance with at most that
// tolerance, as find_resistor builds its part.
std::vector<part> every_resistor(const catalogue_files& files, findings& notices,
                                 double least_resistance, double greatest_resistance,
                                 double maximum_tolerance);

// Reads the ten catalogues in the working directory and writes "file:line: reason" for every
// line a scan would pass over as malformed and for every record line that begins with a
// character of a number (which the scan drops, so that "47E-6" would read as 7E-6), and
// "file: could not open file" for a file that cannot be read. Answers 1 when it reported
// anything, 0 otherwise; a clean set of catalogues gives no output.
int check_catalogues(std::ostream& out);

}  // namespace qx
