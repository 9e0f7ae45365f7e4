#include "report/json_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/detail/conversions/to_chars.hpp>

#include "model/text_encoding.hpp"

namespace qx {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr char kHexDigits[] = "0123456789abcdef";

// The escape of a byte below 0x80, or nothing when the byte stands for itself.
std::string_view escape_of(unsigned char byte, std::array<char, 6>& buffer) {
  switch (byte) {
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  if (byte >= 0x20) return {};
  buffer = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
  return {buffer.data(), buffer.size()};
}

// The bytes that stand for themselves in a JSON string: all of ASCII but the control characters,
// the quotation mark and the backslash.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x80; ++byte)
    plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
  return plain;
}();

// How many of the eight bytes from `at` on stand for themselves before the first that does not,
// eight bytes at a time: a byte below 0x20, a quotation mark, a backslash or one of 0x80 and above
// sets the high bit of its lane (and perhaps of lanes above it, never below).
std::size_t plain_run(const char* at) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  std::uint64_t x = 0;
  std::memcpy(&x, at, sizeof x);
  auto zero_lanes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  const std::uint64_t flagged = ((x - ones * 0x20) & ~x & highs) | zero_lanes(x ^ (ones * '"')) |
                                zero_lanes(x ^ (ones * '\\')) | (x & highs);
  if (flagged == 0) return 8;
  return static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
}

// The shortest digits, as the JSON library writes them: Loitsch's Grisu2 ("Printing
// Floating-Point Numbers Quickly and Accurately with Integers", PLDI 2010) with the library's
// own cached powers of ten, rounding and layout, so that every number is the library's to the
// byte. Only the arithmetic is quicker, each step giving the same integers: the 64 x 64-bit
// product rounded to its upper half in one 128-bit multiplication (the library adds four 32-bit
// partial products and the same half for rounding), a normalisation by counting the leading
// zeros instead of shifting bit by bit, and the integer part's digits by division by constant
// powers of ten, two at a time when the fraction alone already exceeds the rounding interval
// (the library then also writes every one of them, one division by a variable power at a time).

namespace dtoa = nlohmann::detail::dtoa_impl;

// Plain (not exponential) layout for a decimal exponent of the first digit from -4 to 14, as the
// library writes: 0.0001 and 100000000000000.0, but 1e-05 and 1e+15.
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = std::numeric_limits<double>::digits10;

// f * 2^e, f with 64 significant bits when normalised.
struct scaled {
  std::uint64_t f;
  int e;
};

scaled normalised(scaled x) {
  const int shift = std::countl_zero(x.f);
  return {x.f << shift, x.e - shift};
}

__extension__ using product_bits = unsigned __int128;

// x * y rounded to the upper 64 bits of the product, ties up.
scaled times(scaled x, scaled y) {
  const product_bits product = static_cast<product_bits>(x.f) * y.f + (std::uint64_t{1} << 63);
  return {static_cast<std::uint64_t>(product >> 64), x.e + y.e + 64};
}

constexpr std::array<std::uint32_t, 10> kPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// x / 10^n for n in 0..9, each a division by a constant.
std::uint32_t over_power_of_ten(std::uint32_t x, int n) {
  switch (n) {
    case 0:
      return x;
    case 1:
      return x / 10;
    case 2:
      return x / 100;
    case 3:
      return x / 1000;
    case 4:
      return x / 10000;
    case 5:
      return x / 100000;
    case 6:
      return x / 1000000;
    case 7:
      return x / 10000000;
    case 8:
      return x / 100000000;
    default:
      return x / 1000000000;
  }
}

// k with 10^(k-1) <= n < 10^k (1 for 0).
int decimal_digits(std::uint32_t n) {
  int k = 1;
  while (k < 10 && n >= kPowersOfTen[static_cast<std::size_t>(k)])
    ++k;
  return k;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of v = buffer * 10^exponent within [low, high] (Loitsch's digit generation with the
// library's rounding towards w); low, w and high share an exponent between -60 and -32.
void generate_digits(char* buffer, int& length, int& exponent, scaled low, scaled w, scaled high) {
  std::uint64_t delta = high.f - low.f;
  std::uint64_t distance = high.f - w.f;
  const int shift = -high.e;
  const std::uint64_t one = std::uint64_t{1} << shift;
  auto integer = static_cast<std::uint32_t>(high.f >> shift);
  std::uint64_t fraction = high.f & (one - 1);
  int n = decimal_digits(integer);
  if (fraction > delta) {
    // No digit of the integer part can be the last: every one of them is written.
    char* at = buffer + length + n;
    while (integer >= 100) {
      const std::uint32_t rest = integer / 100;
      at -= 2;
      std::memcpy(at, kDigitPairs + 2 * (integer - 100 * rest), 2);
      integer = rest;
    }
    if (integer >= 10) {
      at -= 2;
      std::memcpy(at, kDigitPairs + 2 * integer, 2);
    } else {
      *--at = static_cast<char>('0' + integer);
    }
    length += n;
    n = 0;
  }
  while (n > 0) {
    const std::uint32_t digit = over_power_of_ten(integer, n - 1);
    integer -= digit * kPowersOfTen[static_cast<std::size_t>(n - 1)];
    buffer[length++] = static_cast<char>('0' + digit);
    --n;
    const std::uint64_t rest = (std::uint64_t{integer} << shift) + fraction;
    if (rest <= delta) {
      exponent += n;
      dtoa::grisu2_round(buffer, length, distance, delta, rest,
                         std::uint64_t{kPowersOfTen[static_cast<std::size_t>(n)]} << shift);
      return;
    }
  }
  int fraction_digits = 0;
  for (;;) {
    fraction *= 10;
    buffer[length++] = static_cast<char>('0' + (fraction >> shift));
    fraction &= one - 1;
    ++fraction_digits;
    delta *= 10;
    distance *= 10;
    if (fraction <= delta) break;
  }
  exponent -= fraction_digits;
  dtoa::grisu2_round(buffer, length, distance, delta, fraction, one);
}

// The library's text of a finite double ("5.0", "0.0001", "1e-05", "-1.5e+300"): at most 24
// characters, written from `first` on; answers their end.
char* shortest_text(char* first, double value) {
  if (std::signbit(value)) {
    value = -value;
    *first++ = '-';
  }
  if (value == 0) {
    std::memcpy(first, "0.0", 3);
    return first + 3;
  }
  constexpr int kSignificandBits = std::numeric_limits<double>::digits - 1;  // 52
  constexpr int kBias = std::numeric_limits<double>::max_exponent - 1 + kSignificandBits;
  constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kSignificandBits;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t biased_exponent = bits >> kSignificandBits;
  const std::uint64_t significand = bits & (kHiddenBit - 1);
  const scaled v = biased_exponent == 0 ? scaled{significand, 1 - kBias}
                                        : scaled{significand + kHiddenBit,
                                                 static_cast<int>(biased_exponent) - kBias};
  // The boundaries halfway to the neighbouring doubles; the lower one is nearer at a power of two.
  const bool lower_is_nearer = significand == 0 && biased_exponent > 1;
  const scaled plus = normalised({2 * v.f + 1, v.e - 1});
  const scaled minus_unaligned =
      lower_is_nearer ? scaled{4 * v.f - 1, v.e - 2} : scaled{2 * v.f - 1, v.e - 1};
  const scaled minus{minus_unaligned.f << (minus_unaligned.e - plus.e), plus.e};
  const dtoa::cached_power cached = dtoa::get_cached_power_for_binary_exponent(plus.e);
  const scaled power{cached.f, cached.e};
  const scaled w = times(normalised(v), power);
  const scaled low = times(minus, power);
  const scaled high = times(plus, power);
  int length = 0;
  int exponent = -cached.k;
  generate_digits(first, length, exponent, {low.f + 1, low.e}, w, {high.f - 1, high.e});
  return dtoa::format_buffer(first, length, exponent, kLowestPlainExponent, kHighestPlainExponent);
}

// Whether every byte of `text` stands for itself in a JSON string. A report has some thousand
// members, names and short texts of plain ASCII nearly all: each is then appended whole, without
// the escaping walk.
bool all_plain(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8)
    if (plain_run(text.data() + i) != 8) return false;
  for (; i < text.size(); ++i)
    if (!kPlainBytes[static_cast<unsigned char>(text[i])]) return false;
  return true;
}

// The numbers of a sweep's reports repeat: the frequencies of every loop gain, the catalogue's
// ratings, the requirements. Their texts are kept, each thread its own, by the double's bits,
// each with its bits and length in one slot, so that a lookup reads one place.
struct number_text_slot {
  std::uint64_t bits;
  std::uint8_t length;  // 0: the slot is empty (as every slot starts, zeroed with the thread)
  // The longest text is 24 characters ("-2.2250738585072014e-308"); the digit writer asks for a
  // sign's place and 23 more.
  std::array<char, 31> text;
};
constexpr int kNumberTextSlotBits = 12;
thread_local std::array<number_text_slot, std::size_t{1} << kNumberTextSlotBits> g_number_texts;

// The shortest digits that read back as the same double, in the form JSON readers have had from
// the start: 5.0, 0.0001, 1e-05, 1e+16.
std::string_view number_text(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // Fibonacci hashing: the top bits of the product spread neighbouring doubles over the slots.
  number_text_slot& slot =
      g_number_texts[(bits * 0x9E3779B97F4A7C15u) >> (64 - kNumberTextSlotBits)];
  if (slot.length == 0 || slot.bits != bits) {
    char* end = shortest_text(slot.text.data(), value);
    slot.bits = bits;
    slot.length = static_cast<std::uint8_t>(end - slot.text.data());
  }
  return {slot.text.data(), slot.length};
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::array<char, 6> buffer{};
  std::size_t run = 0;  // the start of the bytes that stand for themselves, not yet appended
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      const std::size_t plain = plain_run(text.data() + i);
      i += plain;
      if (plain == 8) continue;
    }
    if (i >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (kPlainBytes[byte]) {
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out.append(text.data() + run, i - run);
      out += escape_of(byte, buffer);
      run = ++i;
      continue;
    }
    std::size_t valid = 0;
    if (std::size_t length = utf8_character_length(text.substr(i), valid); length != 0) {
      i += length;
      continue;
    }
    out.append(text.data() + run, i - run);
    out += kReplacementCharacter;
    i += valid;
    run = i;
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

json_writer::json_writer(std::string& out, layout style) : out_(out), style_(style) {}

json_writer json_writer::member_list(std::string& out) {
  json_writer writer(out, layout::compact);
  writer.has_member_.push_back(false);
  return writer;
}

json_writer& json_writer::members(std::string_view written) {
  if (written.empty()) return *this;
  if (has_member_.back()) out_ += ',';
  has_member_.back() = true;
  out_ += written;
  return *this;
}

void json_writer::indent(std::size_t level) {
  out_ += '\n';
  out_.append(2 * level, ' ');
}

void json_writer::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_member_.empty()) return;
  if (has_member_.back()) out_ += ',';
  has_member_.back() = true;
  if (style_ == layout::indented) indent(has_member_.size());
}

void json_writer::open(char bracket) {
  separate();
  out_ += bracket;
  has_member_.push_back(false);
}

void json_writer::close(char bracket) {
  const bool any = has_member_.back();
  has_member_.pop_back();
  if (any && style_ == layout::indented) indent(has_member_.size());
  out_ += bracket;
}

json_writer& json_writer::key(std::string_view name) {
  separate();
  if (all_plain(name)) {
    out_ += '"';
    out_.append(name.data(), name.size());
    out_ += '"';
  } else {
    append_json_string(out_, name);
  }
  if (style_ == layout::indented) {
    out_ += ": ";
  } else {
    out_ += ':';
  }
  after_key_ = true;
  return *this;
}

json_writer& json_writer::begin_object() {
  open('{');
  return *this;
}

json_writer& json_writer::end_object() {
  close('}');
  return *this;
}

json_writer& json_writer::begin_array() {
  open('[');
  return *this;
}

json_writer& json_writer::end_array() {
  close(']');
  return *this;
}

json_writer& json_writer::text(std::string_view value) {
  separate();
  if (all_plain(value)) {
    out_ += '"';
    out_.append(value.data(), value.size());
    out_ += '"';
  } else {
    append_json_string(out_, value);
  }
  return *this;
}

json_writer& json_writer::number(double value) {
  separate();
  const std::string_view digits = std::isfinite(value) ? number_text(value) : "null";
  out_.append(digits.data(), digits.size());
  return *this;
}

json_writer& json_writer::integer(std::int64_t value) {
  separate();
  std::array<char, 24> digits{};
  auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)error;  // 24 characters hold every 64-bit integer
  out_.append(digits.data(), end);
  return *this;
}

json_writer& json_writer::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

json_writer& json_writer::null() {
  separate();
  out_ += "null";
  return *this;
}

}  // namespace qx
