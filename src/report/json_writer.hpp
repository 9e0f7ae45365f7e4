#pragma once

// JSON text written as it is made, straight into a string: no document is built first. The
// layout is the one tools have read from the start: compact ({"a":1,"b":[2,3]}) or indented by
// two blanks a level with ": " after a key; an empty object or array is {} or [] in both.
// Numbers are written in the shortest form that reads back as the same double ("0.1", "5.0",
// "1e-05"), a number that is not finite as null. Texts are UTF-8: the quotation mark, the
// backslash and the control characters are escaped, and a byte that does not belong to a valid
// UTF-8 character is written as U+FFFD, the replacement character, so that a name read from a
// file in another character set still gives valid JSON.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class json_writer {
 public:
  enum class layout { compact, indented };

  // Appends to `out`, which must outlive the writer.
  explicit json_writer(std::string& out, layout style = layout::compact);

  // A member's name; its value follows.
  json_writer& key(std::string_view name);

  json_writer& begin_object();
  json_writer& end_object();
  json_writer& begin_array();
  json_writer& end_array();

  json_writer& text(std::string_view value);
  json_writer& number(double value);
  json_writer& integer(std::int64_t value);
  json_writer& boolean(bool value);
  json_writer& null();

  // Members in one call each.
  json_writer& text(std::string_view name, std::string_view value) { return key(name).text(value); }
  json_writer& number(std::string_view name, double value) { return key(name).number(value); }
  json_writer& integer(std::string_view name, std::int64_t value) {
    return key(name).integer(value);
  }
  json_writer& boolean(std::string_view name, bool value) { return key(name).boolean(value); }
  json_writer& null(std::string_view name) { return key(name).null(); }

  // A writer of an object's members without its braces, to be put into an object later with
  // `members` (in the compact layout): the members can then be made before what leads them.
  static json_writer member_list(std::string& out);
  // Members written apart by a member_list writer, after those written so far.
  json_writer& members(std::string_view written);

 private:
  // What comes before a value or a key: the comma after the one before, the line end and the
  // indent of the level.
  void separate();
  void open(char bracket);
  void close(char bracket);
  void indent(std::size_t level);

  std::string& out_;
  layout style_;
  // Whether each open object or array has had a member yet (one byte each: a packed bit vector
  // costs more at every value than it saves).
  std::vector<std::uint8_t> has_member_;
  bool after_key_ = false;
};

// `text` as a JSON string with its quotation marks, appended to `out`: see json_writer.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qx
