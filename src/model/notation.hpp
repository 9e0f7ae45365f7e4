#pragma once

#include <string>
#include <string_view>

namespace qx {

// Numbers as text and text as numbers, every form in one place and each named for where it is
// read. All of them are independent of the locale: a netlist must read "1.5", never "1,5".
//
// The program's own engineering notation takes the scale letters p, n, u, m, K, M (a capital K
// for kilo, as the engineer types it); the pictures' labels take the SI prefixes p, n, u, m, k,
// M, G.

// `value` with `decimals` decimals, right-aligned in `width` (wider when it does not fit),
// rounded to the nearest, halves away from zero on the exact value of the double.
std::string format_fixed(double value, int width, int decimals);

// The text put_number writes: the value scaled into 7 characters with 2 decimals, then " M",
// " K", " m", " u", " n", " p", or a single blank for an unscaled value (8 characters then,
// 9 with a scale letter). A value too large for the form is written in exponent form in the
// same width; a value that is not finite as "    ?.??".
std::string put_number_text(double value);

// Compact form for schematic labels: at most 6 characters and the scale letter or a blank.
std::string number_text(double value);

// The review's and the report's sentences, in UTF-8: three significant digits, trailing zeros
// dropped, the SI prefix (p n µ m k M) before the unit: "1.48 A", "615 µH", "4.97 kHz",
// "37.4 kΩ", "0 V". The screen turns the symbols into its own character set.
std::string quantity_text(double value, std::string_view unit);
// The SI symbols the review writes.
inline constexpr std::string_view ohm_sign = "\u03A9";       // Ω
inline constexpr std::string_view degree_sign = "\u00B0";    // °
inline constexpr std::string_view celsius_unit = "\u00B0C";  // °C
// A phase angle with three significant digits and the degree sign: "34.6°".
std::string degrees_text(double value);
// Three significant digits without a scale letter: "0.894", "17.2", "1.3".
std::string three_digit_text(double value);
// A fraction as a percentage with three significant digits: 0.0137 gives "1.37 %".
std::string percent_text(double fraction);

// The pictures' labels: three significant digits and an SI prefix, then the unit: "1.23 kHz",
// "52 kHz", "-500 mV". Trailing zeros are dropped. Zero is "0" and the unit; a value that is
// not finite is "--".
std::string si_text(double value, std::string_view unit, bool blank_before_unit = true);
// The SI prefix of 1000 to the power `group` (-4 pico to 3 giga; 0 none).
char si_prefix(int group);
inline constexpr int lowest_si_group = -4;
inline constexpr int highest_si_group = 3;
// A label's number with a fixed count of decimals (0 to 9), rounded half away from zero after
// scaling, never "-0"; "--" for a value that is not finite.
std::string rounded_text(double value, int decimals);

// Netlists and the simulation's sentences. The shortest text that reads back as exactly `value`
// ("0.0001", "4.7e-05", "52000"); `value` to `digits` significant digits, as short as it reads
// ("0.00033", "1.923077e-05"); `value` with `decimals` digits after the point, correctly rounded
// as C's printf rounds, never "-0" ("12.00").
std::string exact_text(double value);
std::string significant_text(double value, int digits);
std::string decimal_text(double value, int decimals);

// Engineering notation to number: a plain decimal real if the whole text is one; otherwise the
// longest leading part (of the first 80 characters) that is one, scaled by the letter after it.
// A text without a number gives 0.
double parse_number(std::string_view text);

// A plain decimal real (leading blanks, sign, digits, point, digits, exponent below 64 in
// magnitude) filling the whole text; false when the text is not one.
bool convert_real(std::string_view text, double& value);
// Whether a text has that form, or would but for an exponent of 64 or more in magnitude.
enum class real_form { none, real, exponent_too_large };
real_form form_of_real(std::string_view text);

// The 17-character real form of design files: a blank or '-', one digit, a point, ten digits,
// 'E', the exponent's sign and two digits; eleven significant digits, the twelfth deciding
// upward. A non-finite value is written as 0.
std::string real_record_text(double value);

bool nearly_equal(double a, double b);
double max_real(double a, double b);
double min_real(double a, double b);

}  // namespace qx
