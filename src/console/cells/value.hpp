#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/cells/value_checks.hpp"
#include "model/design_records.hpp"

namespace qx {

// What one table cell holds: a real with a unit and a check, or one of two named choices.
class value_object {
 public:
  virtual ~value_object() = default;
  // Draws the value at the cursor in the colours in force.
  virtual void show() const = 0;
  // Edits the value in place starting from `key`; true when it changed. `key` returns the key
  // that ended the edit, or 0 when a typed number was refused (the cell keeps the cursor).
  virtual bool edit(int& key, int x, int y, int width) = 0;
  // Puts the value into a record of the design file's lists.
  virtual void fill_record(value_record& record) const = 0;
  // The text show() draws.
  virtual std::string shown_text() const = 0;
};

class real_value : public value_object {
 public:
  real_value(double value, std::string_view unit, appfunction check);
  void show() const override;
  bool edit(int& key, int x, int y, int width) override;
  void fill_record(value_record& record) const override;
  std::string shown_text() const override;

  double value;
  std::string unit;  // at most 20 characters
  appfunction check;
};

class choice_value : public value_object {
 public:
  choice_value(std::string_view keys, std::string_view first_name, std::string_view second_name);
  void show() const override;
  bool edit(int& key, int x, int y, int width) override;
  void fill_record(value_record& record) const override;
  std::string shown_text() const override;
  bool is_first() const { return !keys.empty() && current == keys[0]; }

  char current;
  std::string keys;  // two upper-case letters, first and second
  std::string first_name;
  std::string second_name;
};

std::unique_ptr<real_value> new_real_value(double value, std::string_view unit, appfunction check);
std::unique_ptr<choice_value> new_choice_value(std::string_view keys, std::string_view first_name,
                                               std::string_view second_name);
// The value a record holds.
std::unique_ptr<value_object> value_of_record(const value_record& record);

}  // namespace qx
