// Home-made catalogues: the bytes after a short header become one catalogue file, read by the
// scanner with fuzzed criteria, by one of the ten readers with fuzzed limits, or by the catalogue
// check.
//
// Invariants: no crash, hang or sanitizer report; a chosen record meets every criterion; at most
// ten sources, each text within its length; every entry a reader builds holds finite numbers
// whose shown text fits its cell.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/notation.hpp"
#include "framework/component.hpp"
#include "framework/record_io.hpp"
#include "fuzz_support.hpp"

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

void check_entry(const component_entry* entry, std::string_view reader) {
  if (entry == nullptr) return;
  const real_value* value = entry->real();
  if (value == nullptr) fail("a reader built a part without a number", reader);
  if (!std::isfinite(value->value)) fail("a reader built a part whose value is not finite", reader);
  std::size_t width = engineering_text(value->value).size();
  if (width != 8 && width != 9) fail("a part's value is wider than its cell", reader);
  for (const property_entry& p : entry->property_list)
    if (!std::isfinite(p.value)) fail("a part's property is not finite", reader);
  if (entry->source_list.size() > max_catalogue_sources) fail("more than ten sources", reader);
  for (const source_entry& s : entry->source_list)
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
    std::unique_ptr<component_entry> entry;
    switch (which) {
      case 0:
        entry = find_capacitor("C", limit[0], limit[1], limit[2], limit[3], "d");
        break;
      case 1:
        entry = find_esr_capacitor("C", limit[0], limit[1], limit[2], limit[3], limit[4], "d");
        break;
      case 2:
        entry = find_general_capacitor("C", limit[0], "d");
        break;
      case 3:
        entry = find_inductor("L", limit[0], limit[1], "d");
        break;
      case 4:
        entry = find_discontinuous_inductor("L", limit[0], limit[1], "d");
        break;
      case 5:
        entry = find_transformer("T", limit[0], limit[1], limit[2], "d");
        break;
      case 6:
        entry = find_resistor("R", limit[0], limit[1], "d");
        break;
      case 7:
        entry = find_compensation_resistor(limit[0]);
        break;
      case 8:
        entry = find_fast_diode("D", limit[0], limit[1], "d");
        break;
      case 9:
        entry = find_schottky_diode("D", limit[0], limit[1], "d");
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
    check_entry(entry.get(), file);
  });
  put_file(file, original);
  return 0;
}
