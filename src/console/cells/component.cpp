#include "console/cells/component.hpp"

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

void print_catalogue_data(const component_entry& entry) {
  if (!entry.property_list.empty()) {
    print_line("       Properties:");
    for (const auto& property : entry.property_list)
      print_property(property);
  }
  if (!entry.source_list.empty()) {
    print_line("       Sources:");
    for (const auto& source : entry.source_list)
      print_source(source);
  }
  print_line();
}

}  // namespace

void print_property(const property_entry& property) {
  print_text(right_aligned(property.name, 24));
  print_text(": ");
  print_number(property.value);
  print_line(property.unit);
}

void print_source(const source_entry& source) {
  if (source.part_number.empty()) return;
  print_text(right_aligned(source.maker, 24));
  print_text("    ");
  print_line(source.part_number);
}

component_record component_entry::component() const {
  component_record r;
  r.entry = record();
  r.properties = property_list;
  r.sources = source_list;
  return r;
}

void component_entry::print_entry() const {
  param_entry::print_entry();
  print_catalogue_data(*this);
}

std::unique_ptr<component_entry> new_component_entry(std::string_view name,
                                                     std::unique_ptr<value_object> value,
                                                     std::string_view description) {
  return std::make_unique<component_entry>(name, std::move(value), description);
}

void add_property(std::string_view name, double value, std::string_view unit,
                  component_entry& entry) {
  entry.property_list.push_back(
      property_entry{cut(name, name_length), value, cut(unit, name_length)});
}

void add_source(std::string_view maker, std::string_view part_number, component_entry& entry) {
  entry.source_list.push_back(source_entry{cut(maker, name_length), cut(part_number, name_length)});
}

double get_property(std::string_view name, const component_entry& entry) {
  for (const auto& property : entry.property_list)
    if (property.name == name) return property.value;
  return 0;
}

void clear_catalogue_data(component_entry& entry) {
  entry.property_list.clear();
  entry.source_list.clear();
}

std::unique_ptr<component_entry> component_entry_of(const component_record& record) {
  auto entry = new_component_entry(record.entry.name, value_of_record(record.entry),
                                   record.entry.description);
  entry->relation = record.entry.relation;
  entry->property_list = record.properties;
  entry->source_list = record.sources;
  return entry;
}

void print_part_entry(const component_entry& entry) {
  print_text(entry.name);
  print_line(" :: ");
  print_catalogue_data(entry);
}

component_entry& component_list::add_component(std::unique_ptr<component_entry> entry) {
  place(*entry);
  component_entry& added = *entry;
  append_node(std::move(entry));
  return added;
}

component_entry* component_list::find_component(std::string_view name) {
  return dynamic_cast<component_entry*>(find_entry(name));
}

const component_entry* component_list::find_component(std::string_view name) const {
  return dynamic_cast<const component_entry*>(find_entry(name));
}

component_entry& component_list::component_at(std::size_t i) {
  return static_cast<component_entry&>(at(i));
}

const component_entry& component_list::component_at(std::size_t i) const {
  return static_cast<const component_entry&>(at(i));
}

bool component_list::edit_list() {
  if (!param_list::edit_list()) return false;
  // A value typed by the user no longer belongs to a catalogue part.
  for (auto& entry : entries_)
    if (auto* component = dynamic_cast<component_entry*>(entry.get()); component && entry->changed)
      clear_catalogue_data(*component);
  return true;
}

void component_list::print_list() const {
  param_list::print_list();
}

component_entry& component_list::add_record(const component_record& record) {
  return add_component(component_entry_of(record));
}

std::vector<component_record> component_list::component_records() const {
  std::vector<component_record> out;
  for (std::size_t i = 0; i < size(); ++i)
    out.push_back(component_at(i).component());
  return out;
}

}  // namespace qx
