#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/cells/value.hpp"
#include "console/console.hpp"
#include "model/design_records.hpp"

namespace qx {

// A named value in a screen column, with its relation mark and its help line.
class param_entry {
 public:
  param_entry(std::string_view name, std::unique_ptr<value_object> value,
              std::string_view description);
  virtual ~param_entry() = default;

  virtual bool has_name(std::string_view text) const { return name == text; }
  // The entry as a record of the design file's lists.
  value_record record() const;

  // Normal or highlighted cell (the highlighted one also shows the description on the status
  // line).
  void draw(bool highlighted) const;
  // The value as a real_value or choice_value, or null when it is the other kind.
  real_value* real();
  const real_value* real() const;
  choice_value* choice();
  const choice_value* choice() const;

  std::string name;  // at most 20 characters
  std::unique_ptr<value_object> value;
  char relation = '=';   // '<' upper limit, '>' lower limit
  bool changed = false;  // set when the user changes the value; never reset
  int x = 0;
  int y = 0;
  int width = 26;
  colour_pair colours;
  param_entry* up = nullptr;
  param_entry* down = nullptr;
  std::string description;  // at most 80 characters
};

// An ordered list of entries shown in a screen window, filled top to bottom and then in further
// sub-columns 26 columns to the right. A bottom row of zero or below counts from the screen's
// last row, wherever that is as the terminal changes its height: -2 is the row above the frame
// of the three columns.
class param_list {
 public:
  static constexpr int above_frame_bottom = -2;

  param_list(int x1, int x2, int y1, int y2, colour_pair colours, std::string_view help);
  virtual ~param_list() = default;
  param_list(const param_list&) = delete;
  param_list& operator=(const param_list&) = delete;

  // The plain list operations.
  void append_node(std::unique_ptr<param_entry> entry);
  std::unique_ptr<param_entry> unlink_node(param_entry* entry);
  std::unique_ptr<param_entry> pop_node();
  void rewind() { cursor_ = 0; }
  param_entry* next_node();

  param_entry& add_entry(std::string_view name, std::unique_ptr<value_object> value,
                         std::string_view description);
  // Takes the named entry off the list; the others keep their places on the screen.
  void remove_entry(std::string_view name);
  param_entry* find_entry(std::string_view name);
  const param_entry* find_entry(std::string_view name) const;
  // The value of a named real entry; the entry must exist.
  double get_real(std::string_view name) const;
  void set_real(std::string_view name, double value);
  void set_relation(std::string_view name, char relation);

  void show_list() const;
  // Cursor editing until End; true when at least one value was changed.
  virtual bool edit_list();
  // The entries as records, and a new entry made from a record.
  std::vector<value_record> records() const;
  param_entry& add_record(const value_record& record);

  // Gives the entry its place and colours after the present last entry.
  void place(param_entry& entry);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  param_entry& at(std::size_t i) { return *entries_[i]; }
  const param_entry& at(std::size_t i) const { return *entries_[i]; }
  const std::vector<std::unique_ptr<param_entry>>& entries() const { return entries_; }

  // The window's bottom row on the screen as it is now.
  int bottom() const;

  int x1, x2, y1, y2;
  colour_pair colours;
  std::string help;

 protected:
  std::vector<std::unique_ptr<param_entry>> entries_;
  std::size_t cursor_ = 0;
};

}  // namespace qx
