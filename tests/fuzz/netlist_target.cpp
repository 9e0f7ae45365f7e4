// The netlist writer on converters of any shape and any part values: each input byte stream is
// read as a converter (its kind, its outputs, every part value, the chip's figures: plain values,
// zero, negative, not a number, infinite, tiny, huge) and, when the simulation takes it, as the
// runs the simulation asks for (every corner and run kind, a captured state, a loop injection,
// both integration methods), the averaged model and the netlist an engineer takes away.
//
// Invariants: no crash or sanitizer report; a circuit the simulation refuses says why; in every
// deck written for one it takes, every token outside the comments is a number the simulator
// reads (finite) or a name the writer uses for a sound converter of the same shape, so that no
// value can write a "nan", an "inf" or anything else into the deck; the deck ends with ".end".

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "../simulation/designs.hpp"
#include "fuzz_support.hpp"
#include "simulation/netlist.hpp"

namespace {

using namespace qx;
using namespace qx::simulation;

// Reads the fuzz input as values; past its end every value is a plain one.
class byte_source {
 public:
  byte_source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0x80; }
  // A value near `typical`: mostly a plausible one, now and then one of the values a part may
  // never have, or one of the extremes the dialogue's entry can type (exponents below 64 and a
  // scale letter on top).
  double value(double typical) {
    const std::uint8_t kind = byte();
    const std::uint8_t detail = byte();
    switch (kind % 16) {
      case 0:
        return 0;
      case 1:
        return -typical * (1 + detail / 16.0);
      case 2:
        return std::numeric_limits<double>::quiet_NaN();
      case 3:
        return (detail & 1) ? std::numeric_limits<double>::infinity()
                            : -std::numeric_limits<double>::infinity();
      case 4:
        return std::ldexp(1.0, -1070 + detail);  // below the smallest normal double
      case 5:
        return std::pow(10.0, -75 + detail % 145);  // 1e-75 to 1e69
      case 6:
        return typical * std::pow(10.0, static_cast<int>(detail % 13) - 6);
      default:
        return typical * (0.25 + detail / 64.0);
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A sound converter of the kind, shaped as `shape` is (outputs, snubber, divider, input
// capacitors), with every part that may be left out present: the names its decks use are every
// name a deck of that shape may use.
converter_circuit sound_converter_shaped_as(const converter_circuit& shape) {
  converter_circuit c;
  switch (shape.kind) {
    case converter_kind::buck:
      c = test::buck_28_40_to_24().circuit;
      break;
    case converter_kind::buckboost:
      c = test::buckboost_5_10_to_minus_12().circuit;
      break;
    case converter_kind::boost:
      c = test::boost_5_9_to_12().circuit;
      break;
    case converter_kind::flyback:
      c = test::flyback_10_15_to_5().circuit;
      break;
  }
  const output_stage first = c.outputs.front();
  c.outputs.clear();
  for (std::size_t i = 0; i < shape.outputs.size(); ++i) {
    output_stage o = first;
    o.voltage = (shape.outputs[i].voltage < 0 ? -1 : 1) * std::fabs(first.voltage) / (i + 1);
    o.minimum_load_current = 0.01;
    if (o.capacitor.esr <= 0) o.capacitor.esr = 0.05;
    c.outputs.push_back(o);
  }
  c.inductor_resistance = 0.1;
  const capacitor_part input = {4.7e-05, 0.1};
  c.input_capacitors.assign(shape.input_capacitors.size(), input);
  c.divider = shape.divider.internal ? internal_divider(first.voltage)
                                     : feedback_divider{37400, 2000, false};
  c.snubber = shape.snubber.present() ? snubber_parts{1870, 33e-09} : snubber_parts{};
  return c;
}

bool is_number(std::string_view token) {
  double value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  return ec == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

// The tokens of the deck's lines outside the comments: cut at blanks and at the marks of its
// syntax, so that "ic=12", "PULSE(0 1 ...)" and "v(out)*2" are read piece by piece.
template <typename Each>
void for_each_token(std::string_view deck, Each each) {
  std::size_t start = 0;
  while (start < deck.size()) {
    std::size_t end = deck.find('\n', start);
    if (end == std::string_view::npos) end = deck.size();
    std::string_view line = deck.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == '*') continue;
    std::size_t i = 0;
    while (i < line.size()) {
      auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '=' || c == '(' || c == ')' || c == ',' || c == '{' ||
               c == '}' || c == '*' || c == '/' || c == '<' || c == '>' || c == '?' || c == ':' ||
               c == '\'' || c == '"';
      };
      while (i < line.size() && separator(line[i]))
        ++i;
      std::size_t token_end = i;
      while (token_end < line.size() && !separator(line[token_end]))
        ++token_end;
      if (token_end > i) each(line.substr(i, token_end - i), line);
      i = token_end;
    }
  }
}

std::set<std::string> names_in(std::string_view deck) {
  std::set<std::string> names;
  for_each_token(deck, [&](std::string_view token, std::string_view) {
    if (!is_number(token)) names.emplace(token);
  });
  return names;
}

void check_deck(std::string_view deck, const std::set<std::string>& known, std::string_view what) {
  for_each_token(deck, [&](std::string_view token, std::string_view line) {
    if (!is_number(token) && known.count(std::string(token)) == 0)
      fuzz::fail(std::string(what) + ": a token that is neither a number nor a name of the deck",
                 std::string(token) + "\nin the line: " + std::string(line));
  });
  if (!deck.ends_with(".end\n")) fuzz::fail(std::string(what) + ": the deck does not end", deck);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  byte_source in(data, size);
  // The chip's figures and the control's constants are the family's, as the design sets them;
  // what the engineer types or a catalogue supplies takes any value.
  converter_circuit shape;
  shape.kind = static_cast<converter_kind>(in.byte() % 4);
  converter_circuit c = sound_converter_shaped_as(shape);
  const bool flyback = c.kind == converter_kind::flyback;
  c.vin_min = in.value(10);
  c.vin_max = in.value(15);
  const int outputs = flyback ? 1 + in.byte() % 3 : (in.byte() % 8 == 0 ? 0 : 1);
  c.outputs.clear();
  for (int i = 0; i < outputs; ++i) {
    output_stage o;
    o.voltage = in.value(c.kind == converter_kind::buckboost ? -12 : 5);
    o.full_load_current = in.value(0.5);
    if (in.byte() % 2) o.minimum_load_current = in.value(0.05);
    o.capacitor = {in.value(330e-6), in.value(0.1)};
    o.diode_drop = in.value(0.5);
    o.turns_ratio = in.value(0.5);
    c.outputs.push_back(o);
  }
  c.inductance = in.value(470e-6);
  c.inductor_resistance = in.value(0.1);
  c.transformer.primary_inductance = in.value(600e-6);
  c.input_capacitors.clear();
  for (int i = 0, n = in.byte() % 3; i < n; ++i)
    c.input_capacitors.push_back({in.value(47e-6), in.value(0.05)});
  if (in.byte() % 2) {
    c.divider = {in.value(6190), in.value(2000), false};
  } else {
    c.divider = internal_divider(c.outputs.empty() ? 5 : c.outputs.front().voltage);
  }
  c.step_up.compensation_resistor = in.value(750);
  c.step_up.compensation_capacitor = in.value(2.2e-6);
  c.snubber = in.byte() % 2 ? snubber_parts{in.value(1870), in.value(33e-9)} : snubber_parts{};

  const std::string problem = circuit_problem(c);
  if (!problem.empty()) return 0;

  const converter_circuit sound = sound_converter_shaped_as(c);
  const double period = 1 / c.chip.switching_frequency;
  const std::vector<operating_corner> corners = standard_corners(c);
  const std::vector<operating_corner> sound_corners = standard_corners(sound);
  const operating_corner& corner = corners[in.byte() % corners.size()];

  netlist_request request;
  request.corner = corner;
  request.kind = static_cast<run_kind>(in.byte() % 3);
  request.integration = in.byte() % 2 ? integration_method::gear : integration_method::trapezoidal;
  request.stop_time = period * (1 + in.byte());
  request.max_step = in.byte() % 2 ? 0 : period / (1 + in.byte());
  netlist_request sound_request = request;
  sound_request.corner = sound_corners.front();
  if (request.kind == run_kind::loop_gain) {
    // One to five tones, as a run of the loop measurement injects them at once.
    loop_injection injection;
    const int tones = 1 + in.byte() % 5;
    for (int k = 0; k < tones; ++k) {
      injected_tone t{c.chip.switching_frequency / (4 + in.byte()), in.value(0.005),
                      0.1 * in.byte()};
      if (!std::isfinite(t.amplitude)) t.amplitude = 0.005;
      injection.tones.push_back(t);
    }
    injection.ramp_time = period * in.byte();
    request.injection = injection;
    request.precise = in.byte() % 2;
    sound_request.injection = loop_injection{{{1000, 0.005, 0}, {3000, 0.002, 2}}, 1e-3};
    sound_request.precise = request.precise;
  }
  const netlist first = write_netlist(c, request);
  const netlist sound_deck = write_netlist(sound, sound_request);
  std::set<std::string> known = names_in(sound_deck.text);
  check_deck(first.text, known, "a run from the estimate");

  // The same run from a captured state: the deck's own state variables, with finite values.
  if (in.byte() % 2) {
    circuit_state state;
    for (const state_variable& v : first.states) {
      const double x = in.value(1);
      state[v.element] = std::isfinite(x) ? x : 0;
    }
    request.start = state;
    sound_request.start = circuit_state{};
    for (const state_variable& v : sound_deck.states)
      (*sound_request.start)[v.element] = 1;
    known.merge(names_in(write_netlist(sound, sound_request).text));
    check_deck(write_netlist(c, request).text, known, "a run from a captured state");
  }

  const double low = in.value(10);
  const double high = in.value(1e4);
  if (std::isfinite(low) && std::isfinite(high) && low > 0 && high > low && high / low < 1e6) {
    std::set<std::string> averaged =
        names_in(write_averaged_netlist(sound, sound_corners.front(), 10, 1e4, 10));
    check_deck(write_averaged_netlist(c, corner, low, high, 1 + in.byte() % 20), averaged,
               "the averaged model");
  }
  check_deck(export_netlist(c), names_in(export_netlist(sound)), "the netlist taken away");
  return 0;
}
