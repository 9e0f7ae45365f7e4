#include "model/notation.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qx {
namespace {

// Adds one unit in the last place to a string of decimal digits with an optional point.
std::string increment_decimal(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// |value| with `decimals` decimals, rounded half away from zero on the exact binary value.
// A double lies exactly half-way between two `decimals`-digit numbers only when value ×
// 2^(decimals + 1) is an odd integer; every other value is rounded correctly by to_chars.
std::string fixed_magnitude(double magnitude, int decimals) {
  std::array<char, 400> buffer{};
  double scaled = std::ldexp(magnitude, decimals + 1);
  bool tie = std::isfinite(scaled) && scaled < 9.0e15 && std::floor(scaled) == scaled &&
             std::fmod(scaled, 2.0) == 1.0;
  if (tie) {
    // The exact value has decimals + 1 fractional digits, the last a 5: drop it and round up.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                   std::chars_format::fixed, decimals + 1);
    if (ec != std::errc()) return "?";
    std::string text(buffer.data(), end);
    text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return increment_decimal(text);
  }
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

std::string pad_left(std::string text, int width) {
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// Exponent form that fits `width` characters, for values the scaled forms cannot hold.
std::string exponent_form(double value, int width) {
  std::array<char, 64> buffer{};
  for (int decimals = 2; decimals >= 0; --decimals) {
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific, decimals);
    std::string text(buffer.data(), end);
    if (ec == std::errc() && static_cast<int>(text.size()) <= width) return pad_left(text, width);
  }
  return std::string(static_cast<std::size_t>(width), '*');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string format_fixed(double value, int width, int decimals) {
  if (!std::isfinite(value)) return pad_left("?", width);
  std::string text = fixed_magnitude(std::fabs(value), decimals);
  if (std::signbit(value) && value != 0.0) text.insert(0, 1, '-');
  return pad_left(text, width);
}

namespace {

// One prefix of an engineering notation: a value of at least `bound` in magnitude (where its
// rounded figure would already read as the next prefix's) is shown scaled by it, divided by
// `factor` for mega and kilo, multiplied by it for milli and below; the unit step also shows 0.
struct prefix_step {
  double bound;
  double factor;
  bool divides;
  char letter;
};
using prefix_steps = std::array<prefix_step, 6>;

struct prefixed_value {
  double scaled;
  char letter;
};

// The value scaled by the first prefix whose bound it reaches, from mega down to nano; pico
// below them all.
prefixed_value with_prefix(double x, const prefix_steps& steps) {
  for (const prefix_step& step : steps)
    if (x >= step.bound || (step.factor == 1 && x == 0) || x <= -step.bound)
      return {step.divides ? x / step.factor : x * step.factor, step.letter};
  return {x * 1e12, 'p'};
}

// The bounds of the result columns' 7.2 figures and of the schematic's three-digit figures.
constexpr prefix_steps kResultPrefixes = {{{999990, 1e6, true, 'M'},
                                           {999.99, 1e3, true, 'K'},
                                           {0.09999, 1, false, ' '},
                                           {0.00099999, 1e3, false, 'm'},
                                           {9.9999e-07, 1e6, false, 'u'},
                                           {9.9999e-10, 1e9, false, 'n'}}};
constexpr prefix_steps kShortPrefixes = {{{999000, 1e6, true, 'M'},
                                          {999, 1e3, true, 'K'},
                                          {0.099, 1, false, ' '},
                                          {0.000999, 1e3, false, 'm'},
                                          {9.99e-07, 1e6, false, 'u'},
                                          {9.99e-10, 1e9, false, 'n'}}};

}  // namespace

std::string put_number_text(double x) {
  if (!std::isfinite(x)) return "    ?.?? ";
  const prefixed_value p = with_prefix(x, kResultPrefixes);
  std::string number = format_fixed(p.scaled, 7, 2);
  if (number.size() > 7) return exponent_form(x, 8) + " ";
  return p.letter == ' ' ? number + " " : number + " " + p.letter;
}

std::string number_text(double x) {
  if (!std::isfinite(x)) return "     ? ";
  const auto [scaled, letter] = with_prefix(x, kShortPrefixes);
  int decimals = scaled > 99.9 ? 0 : scaled > 9.99 ? 1 : scaled > 0.999 ? 2 : 3;
  std::string text = format_fixed(scaled, 5, decimals);
  if (text.size() > 6) text.resize(6);
  text += letter;
  return text;
}

namespace {

// The exponents a real may have are below this in magnitude.
constexpr long kExponentLimit = 64;

// A text read as a decimal real: its form, the sign, where the mantissa's digits and point stand
// and the exponent (capped at the limit, so that no count of digits can overflow it).
struct real_scan {
  real_form form = real_form::none;
  bool negative = false;
  std::size_t mantissa_start = 0;
  std::size_t mantissa_end = 0;
  long exponent = 0;
};

real_scan scan_real(std::string_view text) {
  real_scan scan;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    scan.negative = text[i] == '-';
    ++i;
  }
  scan.mantissa_start = i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i]))
    ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i]))
      ++i, ++digits;
  }
  if (digits == 0) return scan;
  scan.mantissa_end = i;
  long exponent = 0;
  bool exponent_negative = false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
      ++i, ++exponent_digits;
    }
    if (exponent_digits == 0) return scan;
  }
  if (i != text.size()) return scan;
  if (exponent >= kExponentLimit) {
    scan.form = real_form::exponent_too_large;
    return scan;
  }
  scan.exponent = exponent_negative ? -exponent : exponent;
  scan.form = real_form::real;
  return scan;
}

}  // namespace

real_form form_of_real(std::string_view text) {
  return scan_real(text).form;
}

bool convert_real(std::string_view text, double& value) {
  const real_scan scan = scan_real(text);
  if (scan.form != real_form::real) return false;
  // The validated mantissa with its exponent, in the form from_chars reads.
  std::string plain(text.substr(scan.mantissa_start, scan.mantissa_end - scan.mantissa_start));
  if (plain.front() == '.') plain.insert(0, 1, '0');
  if (plain.back() == '.') plain.pop_back();
  plain += 'e';
  plain += std::to_string(scan.exponent);
  double magnitude = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(magnitude))
    return false;
  value = scan.negative ? -magnitude : magnitude;
  return true;
}

double parse_number(std::string_view text) {
  double value = 0;
  if (convert_real(text, value)) return value;
  std::string_view part = text.substr(0, std::min<std::size_t>(text.size(), 80));
  for (;;) {
    if (part.empty()) return 0;
    part.remove_suffix(1);
    if (part.empty()) return 0;
    if (convert_real(part, value)) break;
  }
  char next = text[part.size()];
  switch (next) {
    case 'M':
      return value * 1e6;
    case 'K':
    case 'k':
      return value * 1e3;
    case 'm':
      return value * 1e-3;
    case 'U':
    case 'u':
      return value * 1e-6;
    case 'N':
    case 'n':
      return value * 1e-9;
    case 'P':
    case 'p':
      return value * 1e-12;
    default:
      return value;
  }
}

std::string real_record_text(double value) {
  if (!std::isfinite(value)) value = 0;
  // The exact decimal expansion of the double (at most 767 significant digits), so that the
  // twelfth digit is the true one and not already rounded.
  std::array<char, 1024> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                 std::chars_format::scientific, 800);
  std::string exact(buffer.data(), end);
  std::size_t e_pos = exact.find('e');
  int exponent = std::atoi(exact.c_str() + e_pos + 1);
  std::string digits;
  for (std::size_t i = 0; i < e_pos; ++i)
    if (is_digit(exact[i])) digits += exact[i];
  std::string mantissa = digits.substr(0, 11);
  if (digits[11] >= '5') {
    mantissa = increment_decimal(mantissa);
    if (mantissa.size() > 11) {  // 9.99999999995 became 10.0000000000
      mantissa.pop_back();
      ++exponent;
    }
  }
  if (value == 0) exponent = 0;
  std::string out;
  out += std::signbit(value) && value != 0 ? '-' : ' ';
  out += mantissa[0];
  out += '.';
  out += mantissa.substr(1);
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int magnitude = std::abs(exponent);
  if (magnitude >= 100) {
    out += std::to_string(magnitude);
  } else {
    out += static_cast<char>('0' + magnitude / 10);
    out += static_cast<char>('0' + magnitude % 10);
  }
  return out;
}

bool nearly_equal(double a, double b) {
  return std::fabs(a - b) < 1e-08;
}

double max_real(double a, double b) {
  return a > b ? a : b;
}

double min_real(double a, double b) {
  double m = max_real(-a, -b);
  return m == 0 ? 0.0 : -m;
}

namespace {

// `value` with three significant digits in fixed notation, trailing zeros and point removed.
std::string three_digits(double value) {
  if (!std::isfinite(value)) return "?";
  if (value == 0) return "0";
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  int decimals = exponent >= 2 ? 0 : 2 - exponent;
  std::array<char, 512> buffer{};  // room for 1e308 in fixed notation
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "?";
  std::string text(buffer.data(), end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

std::string quantity_text(double value, std::string_view unit) {
  static constexpr std::array<const char*, 7> letters = {"p", "n", "\u00B5", "m", "", "k", "M"};
  std::string result;
  if (!std::isfinite(value) || value == 0) {
    result = three_digits(value);
  } else {
    // The scale that brings the magnitude into [1, 1000), rounded first so that 999.7 becomes
    // 1 k and not 1000.
    int group = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3));
    if (group < -4) group = -4;
    if (group > 2) group = 2;
    double mantissa = value / std::pow(1000.0, group);
    std::string digits = three_digits(mantissa);
    double shown = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), shown);
    if (std::fabs(shown) >= 1000 && group < 2) {
      ++group;
      digits = three_digits(value / std::pow(1000.0, group));
    }
    result = digits + " " + letters[static_cast<std::size_t>(group + 4)];
    result += unit;
    return result;
  }
  result += " ";
  result += unit;
  return result;
}

std::string degrees_text(double value) {
  return three_digits(value) + std::string(degree_sign);
}

std::string three_digit_text(double value) {
  return three_digits(value);
}

std::string percent_text(double fraction) {
  return three_digits(fraction * 100) + " %";
}

char si_prefix(int group) {
  static constexpr std::array<char, highest_si_group - lowest_si_group + 1> prefixes = {
      'p', 'n', 'u', 'm', 0, 'k', 'M', 'G'};
  return prefixes[static_cast<std::size_t>(group - lowest_si_group)];
}

std::string rounded_text(double value, int decimals) {
  if (!std::isfinite(value)) return "--";
  decimals = std::clamp(decimals, 0, 9);
  // Rounded here first, so that a value just under a half never shows as "-0".
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0.00"
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "--";
  return std::string(buffer.data(), end);
}

std::string si_text(double value, std::string_view unit, bool blank_before_unit) {
  const std::string blank = blank_before_unit ? " " : "";
  if (!std::isfinite(value)) return "--";
  if (value == 0) return "0" + blank + std::string(unit);
  const double magnitude = std::fabs(value);
  int group = std::clamp(static_cast<int>(std::floor(std::log10(magnitude) / 3)), lowest_si_group,
                         highest_si_group);
  double mantissa = 0;
  int decimals = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    mantissa = value / std::pow(1000.0, group);
    const double size = std::fabs(mantissa);
    decimals = size >= 100 ? 0 : size >= 10 ? 1 : 2;
    const double scale = std::pow(10.0, decimals);
    mantissa = std::round(mantissa * scale) / scale;
    // 999.6 rounds up to the next prefix.
    if (std::fabs(mantissa) < 1000 || group >= highest_si_group) break;
    ++group;
  }
  std::string digits = rounded_text(mantissa, decimals);
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0')
      digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  std::string text = digits + blank;
  if (si_prefix(group) != 0) text += si_prefix(group);
  text += unit;
  return text;
}

std::string exact_text(double value) {
  std::array<char, 32> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

std::string significant_text(double value, int digits) {
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::general, digits);
  return ec == std::errc{} ? std::string(buffer.data(), end) : exact_text(value);
}

std::string decimal_text(double value, int decimals) {
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return exact_text(value);
  std::string text(buffer.data(), end);
  // A value that rounds to zero reads "0.00", never "-0.00".
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace qx
