#include "report/json_writer.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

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
    char* end =
        nlohmann::detail::to_chars(slot.text.data(), slot.text.data() + slot.text.size(), value);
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
  append_json_string(out_, name);
  out_ += style_ == layout::indented ? ": " : ":";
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
  append_json_string(out_, value);
  return *this;
}

json_writer& json_writer::number(double value) {
  separate();
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  out_ += number_text(value);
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
