#include "console/cells/component.hpp"

namespace qx {
namespace {

std::string cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(text.size(), length)));
}

}  // namespace

component_record component_entry::component() const {
  component_record r;
  r.entry = record();
  r.properties = property_list;
  r.sources = source_list;
  return r;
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
