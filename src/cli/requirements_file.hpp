#pragma once

// The requirements file of the design and sweep commands: one JSON object whose names are those
// --set takes and whose values are numbers or texts, or, for a sweep, lists of them. Names are
// matched without regard to case and given once. The file is read at most so far
// (requirements_file_limit bytes); a value nested any deeper than a list of numbers and texts is
// refused as soon as it is met, so that no depth of nesting and no number of names costs more
// than one pass over the file.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/requests.hpp"

namespace qx::cli {

inline constexpr std::size_t requirements_file_limit = 16 * 1024 * 1024;

// One item of the file: a JSON text as written (a sweep reads lists and ranges in it), or a JSON
// number, read as the same text given with --set would be.
struct file_item {
  bool is_text = false;
  given_value value;
};

struct file_requirement {
  std::string name;
  bool is_list = false;
  std::vector<file_item> items;  // one for a value that is no list
};

// The names and values of the file in the order written; usage_error says why a file cannot be
// taken (unreadable, too large, not JSON, not one object, a name given twice, a value that is no
// number or text, a number out of range).
std::vector<file_requirement> read_requirements_file(const std::string& path);
// The same for the file's bytes, read already (`path` names it in the messages).
std::vector<file_requirement> read_requirements_text(const std::string& path,
                                                     std::string_view bytes);

}  // namespace qx::cli
