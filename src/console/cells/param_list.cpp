#include "console/cells/param_list.hpp"

#include <algorithm>

#include "platform/terminal.hpp"

namespace qx {
namespace {

std::string cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(text.size(), length)));
}

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace

param_entry::param_entry(std::string_view n, std::unique_ptr<value_object> v, std::string_view d)
    : name(cut(n, name_length)), value(std::move(v)), description(cut(d, description_length)) {}

real_value* param_entry::real() {
  return dynamic_cast<real_value*>(value.get());
}
const real_value* param_entry::real() const {
  return dynamic_cast<const real_value*>(value.get());
}
choice_value* param_entry::choice() {
  return dynamic_cast<choice_value*>(value.get());
}
const choice_value* param_entry::choice() const {
  return dynamic_cast<const choice_value*>(value.get());
}

void param_entry::draw(bool highlighted) const {
  // A screen made shorter than the column shows what fits above the frame's bottom line.
  if (y > screen_rows() - 2) return;
  if (highlighted) {
    set_colours(colours.bg, colours.fg);
  } else {
    set_colours(colours);
  }
  blank_field(x, y, width);
  go_to(x, y);
  std::string text = right_aligned(name, 8);
  text += ' ';
  text += relation;
  text += ' ';
  write_text(text);
  if (value) value->show();
  if (highlighted) show_status(description);
}

value_record param_entry::record() const {
  value_record r;
  r.name = name;
  if (value) value->fill_record(r);
  r.relation = relation;
  r.description = description;
  return r;
}

param_list::param_list(int left, int right, int top, int bottom, colour_pair c, std::string_view h)
    : x1(left), x2(right), y1(top), y2(bottom), colours(c), help(cut(h, description_length)) {}

int param_list::bottom() const {
  return y2 > 0 ? y2 : screen_rows() + y2;
}

void param_list::append_node(std::unique_ptr<param_entry> entry) {
  entries_.push_back(std::move(entry));
}

std::unique_ptr<param_entry> param_list::unlink_node(param_entry* entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [entry](const auto& e) { return e.get() == entry; });
  if (it == entries_.end()) return nullptr;
  // The cursor neighbours close the gap, so that editing never reaches a removed entry.
  if (entry->up != nullptr) entry->up->down = entry->down;
  if (entry->down != nullptr) entry->down->up = entry->up;
  std::size_t index = static_cast<std::size_t>(it - entries_.begin());
  std::unique_ptr<param_entry> taken = std::move(*it);
  entries_.erase(it);
  if (cursor_ > index) --cursor_;
  taken->up = nullptr;
  taken->down = nullptr;
  return taken;
}

std::unique_ptr<param_entry> param_list::pop_node() {
  if (entries_.empty()) return nullptr;
  return unlink_node(entries_.front().get());
}

param_entry* param_list::next_node() {
  if (cursor_ >= entries_.size()) return nullptr;
  return entries_[cursor_++].get();
}

void param_list::place(param_entry& entry) {
  entry.colours = colours;
  entry.width = 26;
  if (entries_.empty()) {
    entry.x = x1;
    entry.y = y1;
    return;
  }
  param_entry& last = *entries_.back();
  last.down = &entry;
  entry.up = &last;
  entry.x = last.x;
  entry.y = last.y + 1;
  if (entry.y > bottom()) {
    entry.x = last.x + last.width;
    entry.y = y1;
  }
}

param_entry& param_list::add_entry(std::string_view name, std::unique_ptr<value_object> value,
                                   std::string_view description) {
  auto entry = std::make_unique<param_entry>(name, std::move(value), description);
  place(*entry);
  param_entry& added = *entry;
  append_node(std::move(entry));
  return added;
}

void param_list::remove_entry(std::string_view name) {
  if (param_entry* entry = find_entry(name)) unlink_node(entry);
}

param_entry* param_list::find_entry(std::string_view name) {
  rewind();
  while (param_entry* entry = next_node())
    if (entry->has_name(name)) return entry;
  return nullptr;
}

const param_entry* param_list::find_entry(std::string_view name) const {
  for (const auto& entry : entries_)
    if (entry->has_name(name)) return entry.get();
  return nullptr;
}

double param_list::get_real(std::string_view name) const {
  const param_entry* entry = find_entry(name);
  const real_value* real = entry != nullptr ? entry->real() : nullptr;
  return real != nullptr ? real->value : 0.0;
}

void param_list::set_real(std::string_view name, double value) {
  param_entry* entry = find_entry(name);
  real_value* real = entry != nullptr ? entry->real() : nullptr;
  if (real != nullptr) real->value = value;
}

void param_list::set_relation(std::string_view name, char relation) {
  if (param_entry* entry = find_entry(name)) entry->relation = relation;
}

void param_list::show_list() const {
  // What stood over the columns goes with the list drawn anew.
  drop_overlays();
  set_colours(colours);
  terminal().screen().clear_rect(x1, y1, x2, bottom());
  for (const auto& entry : entries_)
    entry->draw(false);
}

namespace {

param_entry* moved(param_entry* entry, int key) {
  if (key == key_up && entry->up != nullptr) return entry->up;
  if ((key == key_down || key == key_enter) && entry->down != nullptr) return entry->down;
  return entry;
}

}  // namespace

bool param_list::edit_list() {
  bool result = false;
  show_list();
  if (entries_.empty()) return false;
  param_entry* current = entries_.front().get();
  // The entry under the cursor, highlighted with its help on the status line, stands over the
  // list for as long as it is edited.
  scoped_overlay cursor([&current] { current->draw(true); });
  current->draw(true);
  show_prompt(help);
  int key = 0;
  do {
    key = read_key();
    bool edited = current->value &&
                  current->value->edit(key, current->x + 11, current->y, current->width - 11);
    if (edited) {
      current->changed = true;
      current->draw(false);
      current = moved(current, key);
      current->draw(true);
      show_prompt(help);
      result = true;
    } else {
      show_prompt(help);
      current->draw(false);
      current = moved(current, key);
      current->draw(true);
    }
  } while (key != key_end);
  current->draw(false);
  show_status("");
  return result;
}

std::vector<value_record> param_list::records() const {
  std::vector<value_record> out;
  for (const auto& entry : entries_)
    out.push_back(entry->record());
  return out;
}

param_entry& param_list::add_record(const value_record& record) {
  param_entry& entry = add_entry(record.name, value_of_record(record), record.description);
  entry.relation = record.relation;
  return entry;
}

}  // namespace qx
