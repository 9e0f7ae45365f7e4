#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/cells/param_list.hpp"

namespace qx {

// A further rating of a chosen part ("Vmax", "Iripple", "ESR", "Imax", "Tolerance" ...).
using property_entry = rating;
// Where a part can be had: the maker code and the maker's part number.
using source_entry = part_source;

// An external part of the converter in the component column: its main value plus the catalogue
// data of the chosen part.
class component_entry : public param_entry {
 public:
  using param_entry::param_entry;
  // The entry as a component record of the design file.
  component_record component() const;

  std::vector<property_entry> property_list;
  std::vector<source_entry> source_list;
};

std::unique_ptr<component_entry> new_component_entry(std::string_view name,
                                                     std::unique_ptr<value_object> value,
                                                     std::string_view description);
void add_property(std::string_view name, double value, std::string_view unit,
                  component_entry& entry);
void add_source(std::string_view maker, std::string_view part_number, component_entry& entry);
// The first property of that exact name, or 0 when the part has none.
double get_property(std::string_view name, const component_entry& entry);
void clear_catalogue_data(component_entry& entry);
// The entry a component record shows.
std::unique_ptr<component_entry> component_entry_of(const component_record& record);

class component_list : public param_list {
 public:
  using param_list::param_list;
  component_entry& add_component(std::unique_ptr<component_entry> entry);
  // The entry of that name, or null.
  component_entry* find_component(std::string_view name);
  const component_entry* find_component(std::string_view name) const;
  // After a change, every changed part loses its catalogue data.
  bool edit_list() override;
  component_entry& add_record(const component_record& record);
  std::vector<component_record> component_records() const;
  component_entry& component_at(std::size_t i);
  const component_entry& component_at(std::size_t i) const;
};

}  // namespace qx
