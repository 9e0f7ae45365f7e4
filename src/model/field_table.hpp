#pragma once

// The field block of a design file as one table per converter: each row names a line, its kind
// and where its value lives in the converter's model. The writer and the reader walk the same
// rows, so that a field can't be written by one and forgotten by the other.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/converter.hpp"
#include "model/record_io.hpp"

namespace qx {

// What a reader learnt besides the model: the line each row was read from and the texts of
// text rows, for the checks of copies that come later in the file.
struct field_reading {
  std::map<std::string, int, std::less<>> lines;
  std::map<std::string, std::string, std::less<>> texts;
  int line_of(std::string_view label) const;
  const std::string& text_of(std::string_view label) const;
};

template <class Model>
struct file_field {
  // A mode is a flag line: true for continuous conduction.
  enum class kind { real, flag, mode, text, integer };
  std::string label;  // what the line holds, as reports name it
  kind line_kind = kind::real;
  // A real, flag or integer: its place in the model.
  std::function<double&(Model&)> real;
  std::function<bool&(Model&)> flag;
  std::function<conduction_mode&(Model&)> mode;
  std::function<int&(Model&)> integer;
  // A value the model derives from other values rather than keeps (the output option, the
  // diode's drop): the writer writes it, the reader checks the line against it.
  std::function<double(const Model&)> derived_real;
  // A text line: what the writer writes, and what the reader makes of it (it may refuse the
  // file through the reader).
  std::function<std::string(const Model&)> write_text;
  std::function<void(Model&, const std::string&, const record_reader&)> read_text;
  // A line that only some designs have (the divider of an adjustable output).
  std::function<bool(const Model&)> present;
  // Checks run as soon as the line is read: a copy of a value read earlier must agree.
  std::function<void(const Model&, const field_reading&, const record_reader&)> verify;
};

template <class Model>
using field_table = std::vector<file_field<Model>>;

// Rows of a model's table. Called through the class (`file_rows<design>::real(...)`) or a
// pointer to its functions, so that a lambda converts to the place without deduction.
template <class Model>
struct file_rows {
  // A real (flag, conduction mode) line whose value lives at `place`.
  static file_field<Model> real(std::string label, std::function<double&(Model&)> place) {
    file_field<Model> f;
    f.label = std::move(label);
    f.real = std::move(place);
    return f;
  }
  static file_field<Model> flag(std::string label, std::function<bool&(Model&)> place) {
    file_field<Model> f;
    f.label = std::move(label);
    f.line_kind = file_field<Model>::kind::flag;
    f.flag = std::move(place);
    return f;
  }
  static file_field<Model> mode(std::string label, std::function<conduction_mode&(Model&)> place) {
    file_field<Model> f;
    f.label = std::move(label);
    f.line_kind = file_field<Model>::kind::mode;
    f.mode = std::move(place);
    return f;
  }
};

// Text shown in reports for a value: the 17-character form without its leading blank.
std::string file_value_text(double value);

template <class Model>
void write_fields(record_writer& out, const field_table<Model>& table, const Model& model) {
  Model& m = const_cast<Model&>(model);  // the accessors are only read here
  for (const auto& field : table) {
    if (field.present && !field.present(model)) continue;
    switch (field.line_kind) {
      case file_field<Model>::kind::real:
        out.real(field.derived_real ? field.derived_real(model) : field.real(m));
        break;
      case file_field<Model>::kind::flag:
        out.boolean(field.flag(m));
        break;
      case file_field<Model>::kind::mode:
        out.boolean(field.mode(m) == conduction_mode::continuous);
        break;
      case file_field<Model>::kind::integer:
        out.integer(field.integer(m));
        break;
      case file_field<Model>::kind::text:
        out.line(field.write_text(model));
        break;
    }
  }
}

template <class Model>
field_reading read_fields(record_reader& in, const field_table<Model>& table, Model& model) {
  field_reading reading;
  for (const auto& field : table) {
    if (field.present && !field.present(model)) continue;
    switch (field.line_kind) {
      case file_field<Model>::kind::real: {
        double value = in.real();
        if (field.derived_real) {
          double expected = field.derived_real(model);
          if (value != expected)
            in.fail_at_last(field.label + " is " + file_value_text(value) +
                            " but the design gives " + file_value_text(expected));
        } else {
          field.real(model) = value;
        }
        break;
      }
      case file_field<Model>::kind::flag:
        field.flag(model) = in.boolean();
        break;
      case file_field<Model>::kind::mode:
        field.mode(model) =
            in.boolean() ? conduction_mode::continuous : conduction_mode::discontinuous;
        break;
      case file_field<Model>::kind::integer:
        field.integer(model) = static_cast<int>(in.integer());
        break;
      case file_field<Model>::kind::text: {
        std::string text = in.text_line(name_length);
        reading.texts[field.label] = text;
        field.read_text(model, text, in);
        break;
      }
    }
    reading.lines[field.label] = in.last_line_number();
    if (field.verify) field.verify(model, reading, in);
  }
  return reading;
}

}  // namespace qx
