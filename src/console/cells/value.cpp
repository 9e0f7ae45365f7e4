#include "console/cells/value.hpp"

#include <cctype>

#include "console/console.hpp"
#include "model/notation.hpp"

namespace qx {
namespace {

bool is_digit(int key) {
  return key >= '0' && key <= '9';
}

std::string cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(text.size(), length)));
}

}  // namespace

real_value::real_value(double v, std::string_view u, appfunction c)
    : value(v), unit(cut(u, name_length)), check(c) {}

std::string real_value::shown_text() const {
  return put_number_text(value) + unit;
}

void real_value::show() const {
  write_text(shown_text());
}

bool real_value::edit(int& key, int x, int y, int width) {
  if (key != '-' && key != '.' && !is_digit(key)) return false;
  number_typing typing(static_cast<char>(key));
  int d = 0;
  // The number as typed so far, the end of a long one where the cursor is.
  auto draw_field = [&] {
    set_colours(colours().edit_field);
    blank_field(x, y, width);
    go_to(x + 1, y);
    std::string_view text = typing.text();
    std::size_t visible = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    write_text(text.size() > visible ? text.substr(text.size() - visible) : text);
  };
  // It stands over the column for as long as it is typed.
  scoped_overlay field(draw_field);
  for (;;) {
    draw_field();
    d = read_key();
    if (d == key_backspace || d == key_left) {
      // Deleting from an empty text abandons the edit.
      if (!typing.erase_last()) return false;
    } else if (d == key_enter || d == key_up || d == key_down) {
      if (d == key_enter && typing.empty()) return false;
      break;
    } else if (!typing.append(d) && d != key_escape) {
      // ESC was answered "no" at the exit question: nothing to ring for.
      ring_bell();
    }
  }
  double typed = parse_number(typing.text());
  if (!run_check(check, typed)) {
    // The cell refused stays under the cursor, for the number typed again.
    key = 0;
    return false;
  }
  value = typed;
  key = d;
  return true;
}

void real_value::fill_record(value_record& record) const {
  record.value_kind = value_record::kind::real;
  record.value = value;
  record.unit = unit;
  record.check = check;
}

choice_value::choice_value(std::string_view k, std::string_view first, std::string_view second)
    : current(k.empty() ? ' ' : k[0]),
      keys(cut(k, 2)),
      first_name(cut(first, name_length)),
      second_name(cut(second, name_length)) {}

std::string choice_value::shown_text() const {
  return is_first() ? first_name : second_name;
}

void choice_value::show() const {
  write_text(shown_text());
}

bool choice_value::edit(int& key, int, int, int) {
  int upper = key < 128 ? std::toupper(key) : key;
  for (char k : keys) {
    if (upper == static_cast<unsigned char>(k)) {
      current = k;
      return true;
    }
  }
  return false;
}

void choice_value::fill_record(value_record& record) const {
  record.value_kind = value_record::kind::choice;
  record.choice = current;
  record.choice_keys = keys;
  record.first_name = first_name;
  record.second_name = second_name;
}

std::unique_ptr<real_value> new_real_value(double value, std::string_view unit, appfunction check) {
  return std::make_unique<real_value>(value, unit, check);
}

std::unique_ptr<choice_value> new_choice_value(std::string_view keys, std::string_view first_name,
                                               std::string_view second_name) {
  return std::make_unique<choice_value>(keys, first_name, second_name);
}

std::unique_ptr<value_object> value_of_record(const value_record& record) {
  if (record.value_kind == value_record::kind::real)
    return new_real_value(record.value, record.unit, record.check);
  auto choice = new_choice_value(record.choice_keys, record.first_name, record.second_name);
  choice->current = record.choice;
  return choice;
}

}  // namespace qx
