#include "cli/requests.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>

#include "model/notation.hpp"
#include "model/text_encoding.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx::cli {
namespace {

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What a scale letter multiplies by, as the dialogue's parser scales a typed number: capital M is
// mega and small m milli, the other letters either case; 1 for a letter that is none.
double scale_of(char letter) {
  switch (letter) {
    case 'M':
      return 1e6;
    case 'K':
    case 'k':
      return 1e3;
    case 'm':
      return 1e-3;
    case 'U':
    case 'u':
      return 1e-6;
    case 'N':
    case 'n':
      return 1e-9;
    case 'P':
    case 'p':
      return 1e-12;
    default:
      return 1;
  }
}

// A text echoed in a message, in quotes; a long one is cut.
std::string in_quotes(std::string_view text) {
  return "'" + echoed_text(text) + "'";
}

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += separator;
    out += name;
  }
  return out;
}

// The answers besides the input column, as every design names them.
const std::vector<std::string> kThermalNames = {"package", "heatsink"};
const std::vector<std::string> kInductorNames = {"inductor", "L", "I"};
const std::vector<std::string> kTransformerNames = {"transformer", "Lp", "N1"};

// A choice among named options; each option is known by its name or its letter.
struct choice_option {
  std::string_view name;
  std::string_view letter;
};

// The values given for one design, each name taken at most once; names are known by the
// converter's own spelling whatever the case they were given in.
class value_reader {
 public:
  value_reader(std::string_view label, const given_values& values, std::vector<std::string> known)
      : label_(label), known_(std::move(known)) {
    for (const auto& given : values) {
      const std::string& name = given.first;
      auto found = std::find_if(known_.begin(), known_.end(),
                                [&](const std::string& k) { return same_name(k, name); });
      if (found == known_.end())
        throw usage_error("unknown name " + in_quotes(name) + " for a " + label_ +
                          " design (its names: " + joined(known_, ", ") + ")");
      if (find(*found) != nullptr) throw usage_error(in_quotes(*found) + " is given twice");
      values_.emplace_back(*found, given.second);
    }
  }

  const given_value* find(std::string_view name) const {
    for (const auto& [known, value] : values_)
      if (known == name) return &value;
    return nullptr;
  }

  double number_of(std::string_view name, const given_value& value) const {
    if (value.out_of_range)
      throw usage_error(in_quotes(name) + " is out of range: " + in_quotes(value.text) +
                        " (the exponent of a number is below 64 in magnitude)");
    if (!value.number)
      throw usage_error(in_quotes(name) + " is not a number: " + in_quotes(value.text) +
                        " (engineering notation: a decimal number, then a unit in letters if "
                        "wanted, which may begin with one of the scale letters p n u m K M)");
    return *value.number;
  }

  // An entry of the input column, with the column's own check of what it takes.
  double real_input(const value_record& record, bool required) const {
    const given_value* value = find(record.name);
    if (value == nullptr) {
      if (required) missing(record.name, record.description);
      return 0;
    }
    double number = number_of(record.name, *value);
    const char* refusal = nullptr;
    switch (record.check) {
      case appfunction::af_pos:
        if (!(number > 0)) refusal = "This value must be > 0";
        break;
      case appfunction::af_ge_zero:
        if (!(number >= 0)) refusal = "This value must be >= 0";
        break;
      case appfunction::af_neg:
        if (!(number < 0)) refusal = "This value must be < 0";
        break;
      case appfunction::af_false:
        refusal = "This value may not be changed here";
        break;
      case appfunction::af_true:
        break;
    }
    if (refusal != nullptr)
      throw usage_error(in_quotes(record.name) + " = " + echoed_text(value->text) + ": " + refusal);
    return number;
  }

  // The choice entry of a rectifier: its letter or its name.
  rectifier_kind diode(const value_record& record) const {
    // The letters are views into the record's own text.
    const std::string_view keys = record.choice_keys;
    const choice_option options[] = {{record.first_name, keys.substr(0, 1)},
                                     {record.second_name, keys.substr(1, 1)}};
    std::optional<std::size_t> chosen = choice(record.name, options);
    if (!chosen) return rectifier_from_letter(record.choice);
    return rectifier_from_letter(record.choice_keys[*chosen]);
  }

  // An answer the dialogue asks as a number above zero, refused with the dialogue's message.
  std::optional<double> positive(std::string_view name, std::string_view refusal) const {
    const given_value* value = find(name);
    if (value == nullptr) return std::nullopt;
    double number = number_of(name, *value);
    if (!(number > 0))
      throw usage_error(in_quotes(name) + " = " + echoed_text(value->text) + ": " +
                        std::string(refusal));
    return number;
  }

  // The index of the option chosen, when the name is given.
  std::optional<std::size_t> choice(std::string_view name,
                                    std::span<const choice_option> options) const {
    const given_value* value = find(name);
    if (value == nullptr) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (same_name(value->text, options[i].name) ||
          (!options[i].letter.empty() && same_name(value->text, options[i].letter)))
        return i;
      std::string shown(options[i].name);
      if (!options[i].letter.empty() && !same_name(options[i].letter, options[i].name))
        shown += " (" + std::string(options[i].letter) + ")";
      names.push_back(shown);
    }
    throw usage_error(in_quotes(name) + " must be " + joined(names, ", ") + ", not " +
                      in_quotes(value->text));
  }

  // A name the design needs and is not given: noted, so that every missing name is told at once
  // when the reading is done.
  void missing(std::string_view name, std::string_view what) const {
    missing_.emplace_back(std::string(name), std::string(what));
  }

  // Ends the reading: usage_error names every name missing.
  void all_given() const {
    if (missing_.empty()) return;
    if (missing_.size() == 1)
      throw usage_error("missing " + in_quotes(missing_.front().first) + " for a " + label_ +
                        " design: " + missing_.front().second);
    std::string text = "missing for a " + label_ + " design:";
    for (std::size_t i = 0; i < missing_.size(); ++i)
      text += std::string(i == 0 ? " " : "; ") + in_quotes(missing_[i].first) + " (" +
              missing_[i].second + ")";
    throw usage_error(text);
  }

 private:
  mutable std::vector<std::pair<std::string, std::string>> missing_;
  std::string label_;
  std::vector<std::string> known_;
  std::vector<std::pair<std::string, given_value>> values_;
};

std::vector<std::string> names_of(const std::vector<value_record>& records,
                                  std::initializer_list<const std::vector<std::string>*> answers) {
  std::vector<std::string> names;
  for (const auto& record : records)
    names.push_back(record.name);
  for (const auto* list : answers)
    names.insert(names.end(), list->begin(), list->end());
  return names;
}

const value_record& record_named(const std::vector<value_record>& records, std::string_view name) {
  return *std::find_if(records.begin(), records.end(),
                       [&](const value_record& r) { return r.name == name; });
}

// The four inputs every converter has, each checked as its entry checks it.
common_requirements common_of(const value_reader& in, const std::vector<value_record>& records) {
  common_requirements c;
  c.vinmin = in.real_input(record_named(records, "Vinmin"), true);
  c.vinmax = in.real_input(record_named(records, "Vinmax"), true);
  c.tamax = in.real_input(record_named(records, "Tamax"), true);
  c.tamin = in.real_input(record_named(records, "Tamin"), true);
  return c;
}

std::optional<thermal_answer> thermal_of(const value_reader& in) {
  constexpr choice_option packages[] = {{"K", ""}, {"T", ""}};
  std::optional<std::size_t> package = in.choice("package", packages);
  std::optional<double> sink = in.positive("heatsink", "Thermal resistance must be > 0");
  if (!package) {
    if (sink)
      throw usage_error(
          "'heatsink' needs 'package' (K or T): the thermal check is made when a "
          "package is given");
    return std::nullopt;
  }
  return thermal_answer{*package == 0 ? package_k : package_t, sink};
}

// The inductor question of the step-down and step-up dialogues: the standard inductor, an
// inductance (L) or a ripple current (I).
inductor_answer inductor_of(const value_reader& in) {
  constexpr choice_option choices[] = {{"standard", ""}, {"L", ""}, {"I", ""}};
  std::optional<double> inductance = in.positive("L", "Inductance must be > 0");
  std::optional<double> ripple = in.positive("I", "Ripple current must be > 0");
  std::optional<std::size_t> choice = in.choice("inductor", choices);
  if (!choice) {
    if (inductance && ripple)
      throw usage_error("both 'L' and 'I' are given: say which with inductor=L or inductor=I");
    choice = inductance ? 1 : ripple ? 2 : 0;
  }
  inductor_answer answer;
  if (*choice == 1) {
    if (!inductance) in.missing("L", "the inductance in henrys that inductor=L takes");
    answer.choice = inductor_choice::inductance;
    answer.value = inductance.value_or(0);
  } else if (*choice == 2) {
    if (!ripple) in.missing("I", "the ripple current in amperes that inductor=I takes");
    answer.choice = inductor_choice::ripple_current;
    answer.value = ripple.value_or(0);
  } else {
    answer.choice = inductor_choice::standard;
  }
  return answer;
}

buck_request buck_of(const given_values& values) {
  const std::vector<value_record> records = input_records(buck::design{});
  value_reader in("buck", values, names_of(records, {&kInductorNames, &kThermalNames}));
  buck_request out;
  buck::requirements& r = out.requirements;
  r.common = common_of(in, records);
  r.vout = in.real_input(record_named(records, "Vout"), true);
  r.ilmax = in.real_input(record_named(records, "Ilmax"), true);
  r.diode = in.diode(record_named(records, "Diode"));
  out.answers.inductor = inductor_of(in);
  out.answers.thermal = thermal_of(in);
  in.all_given();
  return out;
}

boost_request boost_of(const given_values& values) {
  const std::vector<value_record> records = input_records(boost::design{});
  value_reader in("boost", values, names_of(records, {&kInductorNames, &kThermalNames}));
  boost_request out;
  boost::requirements& r = out.requirements;
  r.common = common_of(in, records);
  r.vout = in.real_input(record_named(records, "Vout"), true);
  r.ilmax = in.real_input(record_named(records, "Ilmax"), true);
  r.ilmin = in.real_input(record_named(records, "Ilmin"), true);
  r.diode = in.diode(record_named(records, "Diode"));
  // No ripple given is 1 % of Vout, as the dialogue takes an empty entry.
  r.vripple = in.real_input(record_named(records, "Vripple"), false);
  out.answers.inductor = inductor_of(in);
  out.answers.thermal = thermal_of(in);
  in.all_given();
  return out;
}

buckboost_request buckboost_of(const given_values& values) {
  const std::vector<value_record> records = input_records(buckboost::design{});
  value_reader in("buckboost", values, names_of(records, {&kThermalNames}));
  buckboost_request out;
  buckboost::requirements& r = out.requirements;
  r.common = common_of(in, records);
  r.vout = in.real_input(record_named(records, "Vout"), true);
  r.ilmax = in.real_input(record_named(records, "Ilmax"), true);
  r.diode = in.diode(record_named(records, "Diode"));
  out.answers.thermal = thermal_of(in);
  in.all_given();
  return out;
}

const std::vector<std::string> kOutputBases = {"Vout", "Ilmax", "Ilmin", "Diode", "Vripple"};

// The number of outputs: as given, or the highest output any name is given for.
int flyback_outputs(const given_values& values) {
  int highest = 1;
  for (const auto& [name, value] : values) {
    if (same_name(name, "outputs")) {
      std::optional<double> n = value.number;
      if (!n || (*n != 1 && *n != 2 && *n != 3))
        throw usage_error("'outputs' = " + value.text +
                          ": Only 1, 2, or three outputs are allowed.");
      return static_cast<int>(*n);
    }
    for (const auto& base : kOutputBases)
      for (int i = 0; i < flyback::max_outputs; ++i)
        if (same_name(name, flyback::output_name(base, i))) highest = std::max(highest, i + 1);
  }
  return highest;
}

flyback_request flyback_of(const given_values& values) {
  flyback::design shape;
  shape.req.output_count = flyback_outputs(values);
  const std::vector<value_record> records = input_records(shape);
  const std::vector<std::string> count = {"outputs"};
  value_reader in("flyback", values,
                  names_of(records, {&count, &kTransformerNames, &kThermalNames}));
  flyback_request out;
  flyback::requirements& r = out.requirements;
  r.output_count = shape.req.output_count;
  r.common = common_of(in, records);
  for (int i = 0; i < r.output_count; ++i) {
    flyback::output_requirement& o = r.outputs[static_cast<std::size_t>(i)];
    o.vout = in.real_input(record_named(records, flyback::output_name("Vout", i)), true);
    o.ilmax = in.real_input(record_named(records, flyback::output_name("Ilmax", i)), true);
    o.ilmin = in.real_input(record_named(records, flyback::output_name("Ilmin", i)), true);
    o.diode = in.diode(record_named(records, flyback::output_name("Diode", i)));
    // No ripple given is 1 % of the output, as the dialogue takes an empty entry.
    o.vripple = in.real_input(record_named(records, flyback::output_name("Vripple", i)), false);
  }
  constexpr choice_option transformers[] = {
      {"standard", ""}, {"custom", ""}, {"continuous", ""}, {"discontinuous", ""}};
  std::optional<std::size_t> choice = in.choice("transformer", transformers);
  if (!choice)
    in.missing("transformer", "standard, custom (with Lp and N1), continuous or discontinuous");
  flyback::transformer_answer& t = out.answers.transformer;
  t.choice = static_cast<flyback::transformer_choice>(choice.value_or(0));
  std::optional<double> lp = in.positive("Lp", "Lp must be > 0");
  std::optional<double> n1 = in.positive("N1", "N1 must be > 0");
  if (choice && t.choice == flyback::transformer_choice::custom) {
    if (!lp) in.missing("Lp", "the primary inductance in henrys of a custom transformer");
    if (!n1) in.missing("N1", "the turns of output 1 per primary turn of a custom transformer");
    t.lp = lp.value_or(0);
    t.n1 = n1.value_or(0);
  }
  out.answers.thermal = thermal_of(in);
  in.all_given();
  return out;
}

static_assert(static_cast<int>(flyback::transformer_choice::standard) == 0 &&
              static_cast<int>(flyback::transformer_choice::custom) == 1 &&
              static_cast<int>(flyback::transformer_choice::continuous) == 2 &&
              static_cast<int>(flyback::transformer_choice::discontinuous) == 3);

const given_value* given(const given_values& values, std::string_view name) {
  for (const auto& [n, v] : values)
    if (same_name(n, name)) return &v;
  return nullptr;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

engineering_number read_engineering_text(std::string_view text) {
  // The unit: the letters at the end. The number is the longest part before them that has a
  // decimal real's form, so that the E of an exponent stays the number's.
  std::size_t unit_start = text.size();
  while (unit_start > 0 && is_letter(text[unit_start - 1]))
    --unit_start;
  for (std::size_t end = text.size() + 1; end-- > unit_start;) {
    const std::string_view number = text.substr(0, end);
    const std::string_view unit = text.substr(end);
    const real_form form = form_of_real(number);
    if (form == real_form::none) continue;
    // "1e" or "2E" is an exponent without its digits, not a unit.
    if (!unit.empty() && (unit.front() == 'e' || unit.front() == 'E')) return {};
    if (form == real_form::exponent_too_large) return {number_reading::out_of_range, 0};
    double value = 0;
    // With its form right, the parser refuses only a value a double cannot hold.
    if (!convert_real(number, value)) return {number_reading::out_of_range, 0};
    if (!unit.empty()) value *= scale_of(unit.front());
    if (!std::isfinite(value)) return {number_reading::out_of_range, 0};
    return {number_reading::number, value};
  }
  return {};
}

std::optional<double> read_engineering_number(std::string_view text) {
  const engineering_number n = read_engineering_text(text);
  if (n.reading != number_reading::number) return std::nullopt;
  return n.value;
}

given_value given_text(std::string text) {
  given_value v;
  const engineering_number n = read_engineering_text(text);
  if (n.reading == number_reading::number) v.number = n.value;
  v.out_of_range = n.reading == number_reading::out_of_range;
  v.text = std::move(text);
  return v;
}

given_value given_number(double number) {
  given_value v;
  v.number = number;
  v.text = exact_text(number);
  return v;
}

namespace {

using choice_offer = std::function<void(std::string name, std::vector<std::string> choices)>;

// The inductor question of the step-down and step-up dialogues: the standard inductor, and L or
// I where its value is given.
void offer_inductor(const given_values& values, const choice_offer& offer) {
  std::vector<std::string> inductors = {"standard"};
  if (given(values, "L") != nullptr) inductors.push_back("L");
  if (given(values, "I") != nullptr) inductors.push_back("I");
  offer("inductor", inductors);
}

// The rectifier of each output and the question of the magnetics.
void offer_single_output(const given_values& values, const choice_offer& offer,
                         bool asks_inductor) {
  offer("Diode", {"S", "F"});
  if (asks_inductor) offer_inductor(values, offer);
}

void offer_flyback(const given_values& values, const catalogue_files& files,
                   const choice_offer& offer) {
  for (int i = 0; i < flyback_outputs(values); ++i)
    offer(flyback::output_name("Diode", i), {"S", "F"});
  if (given(values, "transformer") != nullptr) return;
  std::vector<std::string> transformers;
  // The standard transformer where the catalogue has one for these requirements.
  given_values standard = values;
  standard.emplace_back("transformer", given_text("standard"));
  flyback_request asked = flyback_of(standard);
  flyback::complete_requirements(asked.requirements);
  findings notices;
  if (flyback::standard_transformer(asked.requirements, files, notices))
    transformers.push_back("standard");
  if (given(values, "Lp") != nullptr && given(values, "N1") != nullptr)
    transformers.push_back("custom");
  transformers.push_back("continuous");
  transformers.push_back("discontinuous");
  offer("transformer", transformers);
}

// How the command line asks for a converter's design: its requirements and answers read from
// the named values, every name it knows, and the choices of its own questions.
struct request_form {
  design_request (*read)(const given_values& values);
  std::vector<std::string> (*names)();
  void (*offer_choices)(const given_values& values, const catalogue_files& files,
                        const choice_offer& offer);
};

// In the order of the kinds.
const std::array<request_form, converter_kind_count> kRequestForms = {{
    {[](const given_values& v) -> design_request { return buck_of(v); },
     [] {
       return names_of(input_records(buck::design{}), {&kInductorNames, &kThermalNames});
     },
     [](const given_values& v, const catalogue_files&, const choice_offer& offer) {
       offer_single_output(v, offer, true);
     }},
    {[](const given_values& v) -> design_request { return boost_of(v); },
     [] {
       return names_of(input_records(boost::design{}), {&kInductorNames, &kThermalNames});
     },
     [](const given_values& v, const catalogue_files&, const choice_offer& offer) {
       offer_single_output(v, offer, true);
     }},
    {[](const given_values& v) -> design_request { return buckboost_of(v); },
     [] { return names_of(input_records(buckboost::design{}), {&kThermalNames}); },
     [](const given_values& v, const catalogue_files&, const choice_offer& offer) {
       offer_single_output(v, offer, false);
     }},
    {[](const given_values& v) -> design_request { return flyback_of(v); },
     [] {
       flyback::design shape;
       shape.req.output_count = flyback::max_outputs;
       const std::vector<std::string> count = {"outputs"};
       return names_of(input_records(shape), {&count, &kTransformerNames, &kThermalNames});
     },
     offer_flyback},
}};

const request_form& form_of(converter_kind c) {
  return kRequestForms[static_cast<std::size_t>(c)];
}

}  // namespace

design_request make_request(converter_kind c, const given_values& values) {
  return form_of(c).read(values);
}

std::vector<std::string> known_names(converter_kind c) {
  return form_of(c).names();
}

std::vector<std::pair<std::string, std::vector<std::string>>> open_choices(
    converter_kind c, const given_values& values, const catalogue_files& files) {
  std::vector<std::pair<std::string, std::vector<std::string>>> open;
  auto offer = [&](std::string name, std::vector<std::string> choices) {
    if (given(values, name) == nullptr) open.emplace_back(std::move(name), std::move(choices));
  };
  form_of(c).offer_choices(values, files, offer);
  // The military range takes the K package whatever is asked.
  const given_value* tamin = given(values, "Tamin");
  const given_value* tamax = given(values, "Tamax");
  common_requirements range;
  if (tamin != nullptr && tamin->number) range.tamin = *tamin->number;
  if (tamax != nullptr && tamax->number) range.tamax = *tamax->number;
  offer("package", military_range_required(range) ? std::vector<std::string>{"K"}
                                                  : std::vector<std::string>{"K", "T"});
  return open;
}

}  // namespace qx::cli
