// Home-made catalogues: the bytes after a short header become one catalogue file, read by the
// scanner with fuzzed criteria, by one of the ten readers with fuzzed limits, or by the catalogue
// check.
//
// Invariants: no crash, hang or sanitizer report; a chosen record meets every criterion; at most
// ten sources, each text within its length; every part a reader builds holds finite numbers
// whose shown text fits its cell.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "fuzz_support.hpp"
#include "model/notation.hpp"
#include "model/record_io.hpp"

namespace {

using namespace qx;
using namespace qx::fuzz;

// Limits as designs ask for them, and a few no design should: negative, zero, huge.
constexpr double kLimits[] = {0,   1e-12, 1e-9, 1e-6,  47e-6, 1e-3,  0.05, 0.1, 0.5, 1,   1.5,
                              2,   5,     10,   12,    25,    50,    100,  470, 1e3, 1e4, 1e5,
                              1e6, 1e9,   -1,   -1e-6, 1e30,  -1e30, 5,    20,  0.2, 3.3};

constexpr std::string_view kFiles[] = {
    capacitor_catalogue,     esr_capacitor_catalogue,          general_capacitor_catalogue,
    inductor_catalogue,      discontinuous_inductor_catalogue, transformer_catalogue,
    resistor_catalogue,      compensation_resistor_catalogue,  fast_diode_catalogue,
    schottky_diode_catalogue};

void check_part(const std::optional<part>& chosen, std::string_view reader) {
  if (!chosen) return;
  if (!std::isfinite(chosen->value))
    fail("a reader built a part whose value is not finite", reader);
  std::size_t width = put_number_text(chosen->value).size();
  if (width != 8 && width != 9) fail("a part's value is wider than its cell", reader);
  for (const rating& p : chosen->ratings)
    if (!std::isfinite(p.value)) fail("a part's property is not finite", reader);
  if (chosen->sources.size() > max_catalogue_sources) fail("more than ten sources", reader);
  for (const part_source& s : chosen->sources)
    if (s.maker.size() > name_length || s.part_number.size() > name_length)
      fail("a source text longer than its record allows", reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  console_session session;
  const int which = data[0] % 12;
  double limit[6];
  for (int i = 0; i < 6; ++i)
    limit[i] = kLimits[data[1 + i] % std::size(kLimits)];
  std::string_view contents(reinterpret_cast<const char*>(data + 7), size - 7);
  std::string_view file = which < 10 ? kFiles[which] : kFiles[data[1] % 10];
  std::string original;
  {
    std::ostringstream copy;
    copy << std::ifstream(std::string(file), std::ios::binary).rdbuf();
    original = copy.str();
  }
  put_file(file, contents);

  session.run(repeat('x', 4), [&] {
    const catalogue_files here;
    findings notices;
    std::optional<part> chosen;
    switch (which) {
      case 0:
        chosen = find_capacitor(here, notices, limit[0], limit[1], limit[2], limit[3]);
        break;
      case 1:
        chosen =
            find_esr_capacitor(here, notices, limit[0], limit[1], limit[2], limit[3], limit[4]);
        break;
      case 2:
        chosen = find_general_capacitor(here, notices, limit[0]);
        break;
      case 3:
        chosen = find_inductor(here, notices, limit[0], limit[1]);
        break;
      case 4:
        chosen = find_discontinuous_inductor(here, notices, limit[0], limit[1]);
        break;
      case 5:
        chosen = find_transformer(here, notices, limit[0], limit[1], limit[2]);
        break;
      case 6:
        chosen = find_resistor(here, notices, limit[0], limit[1]);
        break;
      case 7:
        chosen = find_compensation_resistor(here, notices, limit[0]);
        break;
      case 8:
        chosen = find_fast_diode(here, notices, limit[0], limit[1]);
        break;
      case 9:
        chosen = find_schottky_diode(here, notices, limit[0], limit[1]);
        break;
      case 10: {
        // The scanner itself, with one to six criteria of every kind.
        std::vector<catalogue_criterion> criteria;
        int count = 1 + data[2] % 6;
        for (int i = 0; i < count; ++i) {
          double a = limit[i], b = limit[(i + 1) % 6];
          switch ((data[3] >> i) % 3) {
            case 0:
              criteria.push_back(at_least(a));
              break;
            case 1:
              criteria.push_back(at_most(a));
              break;
            default:
              criteria.push_back(between(std::min(a, b), std::max(a, b)));
              break;
          }
        }
        catalogue_scan scan = scan_catalogue(file, criteria);
        if (scan.chosen) {
          for (std::size_t i = 0; i < criteria.size(); ++i)
            if (!fits_criterion(scan.fields[i], criteria[i]))
              fail("a chosen record does not meet its criteria");
          if (scan.sources.empty()) fail("a chosen record without its own source line");
        } else if (!scan.sources.empty()) {
          fail("sources without a chosen record");
        }
        if (scan.sources.size() > max_catalogue_sources) fail("more than ten sources kept");
        break;
      }
      default: {
        std::ostringstream report;
        check_catalogues(report);
        break;
      }
    }
    check_part(chosen, file);
  });
  put_file(file, original);
  return 0;
}
