#pragma once

// What a design made without the dialogue is asked for: the requirements under the names of the
// dialogue's input column (Vinmin, Vout, Ilmax2 ...) and the dialogue's answers as named choices
// (inductor, transformer, package, heatsink ...), each given as text in the program's engineering
// notation or as a number, made into a converter's requirements and answers. Anything the
// dialogue would not take is refused with a message that names it.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/converter.hpp"
#include "topologies/boost/boost_run.hpp"
#include "topologies/buck/buck_run.hpp"
#include "topologies/buckboost/buckboost_run.hpp"
#include "topologies/flyback/flyback_run.hpp"

namespace qx::cli {

// A command that cannot be carried out as given: exit status 2 and the message.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the text of a value reads as a number.
enum class number_reading { number, not_a_number, out_of_range };
struct engineering_number {
  number_reading reading = number_reading::not_a_number;
  double value = 0;
};

// Two names alike but for the case of their letters.
bool same_name(std::string_view a, std::string_view b);

// Engineering notation as the dialogue's number entry takes it: a plain decimal real ("4.7",
// "-10", "1E-3"), then a unit in letters if wanted; a unit that begins with a scale letter p, n,
// u, m, K (or k) or M scales the number by it, as the dialogue's parser scales what is typed
// ("4.7u", "220uF", "1.5K", "12V", "800mA"). The exponent of the decimal real is below 64 in
// magnitude, as the dialogue's parser takes it: a larger one is out of range, and so is a value
// too large or too small for a double. Any other text is not a number: "abc", "5 V", "1e",
// "4.7uF2".
engineering_number read_engineering_text(std::string_view text);
// The number, when the text is one.
std::optional<double> read_engineering_number(std::string_view text);

// A value given for a name: the text as given and its number, when it is one.
struct given_value {
  std::string text;
  std::optional<double> number;
  bool out_of_range = false;  // the text has a number's form, but a number out of range
};
given_value given_text(std::string text);
given_value given_number(double number);

// Names with their values, in the order given. Names are matched without regard to case.
using given_values = std::vector<std::pair<std::string, given_value>>;

struct buck_request {
  buck::requirements requirements;
  buck::answers answers;
};
struct boost_request {
  boost::requirements requirements;
  boost::answers answers;
};
struct buckboost_request {
  buckboost::requirements requirements;
  buckboost::answers answers;
};
struct flyback_request {
  flyback::requirements requirements;
  flyback::answers answers;
};
using design_request =
    std::variant<buck_request, boost_request, buckboost_request, flyback_request>;

// The requirements and answers the values give; usage_error names a name that is unknown or
// given twice, every name that is missing (all of them at once), and a value that is not a
// number, out of range, not one of the choices, or one the dialogue refuses (with the dialogue's
// own message).
design_request make_request(converter_kind c, const given_values& values);

// Every name the converter knows, the input column's first (a flyback's for three outputs).
std::vector<std::string> known_names(converter_kind c);

// The dialogue's answers that are not given, with every choice the dialogue offers for each of
// them with these requirements: the rectifier of each output, the standard or the engineer's own
// inductor, the package, the transformer (the standard one only where the catalogue has one).
// An answer whose value the dialogue asks for (an inductance, Lp and N1) is only offered when
// the value is given.
std::vector<std::pair<std::string, std::vector<std::string>>> open_choices(
    converter_kind c, const given_values& values, const catalogue_files& files);

}  // namespace qx::cli
