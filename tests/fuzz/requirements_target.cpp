// The requirements file alone: each input is the bytes of a file given with --requirements. What
// it holds is made into the requests of every converter, as the design command makes them, and
// its texts into a sweep's values.
//
// Invariants: no crash, hang or sanitizer report, whatever the nesting, the names and the
// numbers; a file refused says why in a message that is UTF-8 and short; a file taken holds each
// name once (in any case), a value or a list for each, and finite numbers; making requests of
// it throws nothing but the command's refusal, whose message is as short.

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "cli/requests.hpp"
#include "cli/requirements_file.hpp"
#include "cli/sweep.hpp"
#include "fuzz_support.hpp"
#include "model/text_encoding.hpp"

namespace {

using namespace qx;
using namespace qx::fuzz;

// A refusal names a value or two, each cut to 60 characters, and the names of a converter.
constexpr std::size_t kLongestRefusal = 2000;

void check_refusal(const cli::usage_error& e, const std::string& input) {
  const std::string message = e.what();
  if (message.empty()) fail("a refusal that says nothing", input);
  if (!is_utf8(message)) fail("a refusal that is not UTF-8", message);
  if (message.size() > kLongestRefusal) fail("a refusal too long to read", message.substr(0, 4000));
}

std::string lower_case(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<cli::file_requirement> read;
  try {
    read = cli::read_requirements_text("r.json", input);
  } catch (const cli::usage_error& e) {
    check_refusal(e, input);
    return 0;
  }
  std::set<std::string> names;
  cli::given_values values;
  for (const cli::file_requirement& r : read) {
    if (!names.insert(lower_case(r.name)).second) fail("a name taken twice", r.name);
    if (!r.is_list && r.items.size() != 1) fail("a value that is not one", r.name);
    for (const cli::file_item& item : r.items) {
      if (item.is_text) continue;
      if (!item.value.number || !std::isfinite(*item.value.number))
        fail("a number that is not finite", r.name);
    }
    if (!r.is_list) values.emplace_back(r.name, r.items.front().value);
    // A text of a sweep holds lists and ranges.
    for (const cli::file_item& item : r.items) {
      if (!item.is_text || item.value.text.size() > 200) continue;
      try {
        cli::sweep_values(r.name, item.value.text);
      } catch (const cli::usage_error& e) {
        check_refusal(e, input);
      }
    }
  }
  for (converter_kind c : {converter_kind::buck, converter_kind::boost, converter_kind::buckboost,
                           converter_kind::flyback}) {
    try {
      cli::make_request(c, values);
    } catch (const cli::usage_error& e) {
      check_refusal(e, input);
    }
  }
  return 0;
}
