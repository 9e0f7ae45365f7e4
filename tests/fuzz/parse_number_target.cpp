// Texts typed at a number prompt or written in a design file: engineering notation, the plain
// real form and the 17-character form of design files.
//
// Invariants: no crash or sanitizer report; every number read is finite; its shown form fits
// its cell; a plain real read by convert_real is what parse_number gives; the 17-character form
// reads back with the design-file reader and writes again to the same text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "model/notation.hpp"
#include "model/record_io.hpp"

namespace {

using namespace qx;
using namespace qx::fuzz;

void check_number(double value, std::string_view text, std::string_view from) {
  std::string where = std::string(from) + " of \"" + std::string(text) + "\"";
  if (!std::isfinite(value)) fail("a number that is not finite", where);
  std::string shown = put_number_text(value);
  if (shown.size() != 8 && shown.size() != 9)
    fail("a shown number wider than its cell", where + " -> \"" + shown + "\"");
  std::string label = number_text(value);
  if (label.size() > 7)
    fail("a schematic label wider than its place", where + " -> \"" + label + "\"");
  // The design-file reader passes over the blank that stands for the sign of a positive value.
  std::string record = real_record_text(value);
  double back = 0;
  if (!parse_file_real(std::string_view(record).substr(record[0] == ' '), back))
    fail("a written real that does not read back", where + " -> " + record);
  if (real_record_text(back) != record)
    fail("a written real that reads back to another", where + " -> " + record);
  if (std::fabs(value) >= 1e-99 && std::fabs(value) < 1e99 && record.size() != 17)
    fail("a written real that is not 17 characters", where + " -> " + record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double typed = parse_number(text);
  check_number(typed, text, "parse_number");
  double plain = 0;
  if (convert_real(text, plain)) {
    check_number(plain, text, "convert_real");
    if (plain != typed) fail("parse_number differs from the plain real", std::string(text));
  }
  double file_value = 0;
  if (parse_file_real(text, file_value)) check_number(file_value, text, "parse_file_real");
  // The same bytes as the 8 bytes of a double: every value the equations can produce.
  if (size == sizeof(double)) {
    double raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    std::string shown = put_number_text(raw);
    if (shown.size() != 8 && shown.size() != 9) fail("a shown number wider than its cell", shown);
    if (number_text(raw).size() > 7)
      fail("a schematic label wider than its place", number_text(raw));
    std::string record = real_record_text(raw);
    double back = 0;
    if (!parse_file_real(std::string_view(record).substr(record[0] == ' '), back) ||
        !std::isfinite(back))
      fail("a written real that does not read back", record);
  }
  return 0;
}
