#pragma once

// The part list of a design, made from its report: the one source of the printer's part list,
// the PDF's and the bill of materials' lines. Each entry is the lines one entry prints (without
// line ends): an input or a circuit result one line, a part its value line, its properties and
// sources and an empty line.

#include <string>
#include <vector>

#include "report/design_report.hpp"

namespace qx {

using part_list_entry = std::vector<std::string>;

struct part_list {
  std::string title;  // the title line, indented
  // Under "Circuit Parameters": the input column, then the circuit results.
  std::vector<part_list_entry> inputs;
  std::vector<part_list_entry> circuit_results;
  // Under "Component List": the component column, then the parts printed without a value (U1,
  // and a flyback's T1).
  std::vector<part_list_entry> components;
  std::vector<part_list_entry> without_value;
};

part_list part_list_of(const design_report& report);

// The headings and blank lines between the sections, as the printout has them.
inline constexpr const char* circuit_parameters_heading = "Circuit Parameters";
inline constexpr const char* component_list_heading = "Component List";

// Every line of the part list in the order printed: the title and an empty line, the circuit
// parameters' heading, the inputs, an empty line, the circuit results, two empty lines, the
// component list's heading, the components and the parts without a value.
std::vector<std::string> part_list_lines(const part_list& list);

}  // namespace qx
