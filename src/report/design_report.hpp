#pragma once

// A design as a report: what the engineer asked for, what the rules found, the limit values, the
// chosen parts with their sources and ratings, the loop with its gain over frequency, the thermal
// results and the circuit parameters, in one plain structure that the JSON report, the bill of
// materials and the printed report are made from. The columns come from the same records the
// screens show.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/complex.hpp"
#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/design_records.hpp"
#include "model/finding.hpp"
#include "model/part.hpp"
#include "report/simulation_input.hpp"
#include "review/review.hpp"
#include "rules/stability.hpp"

namespace qx {

// A chosen part as the component column, the regulator entry and the transformer entry show it.
struct reported_part {
  std::string name;
  std::string designator;  // as the schematic labels the part: "L1", "D", "D2" ...
  std::string description;
  double value = 0;
  std::string unit;
  part_origin origin = part_origin::catalogue;
  std::vector<rating> ratings;
  std::vector<part_source> sources;
};

// One point of the loop gain: magnitude in dB and phase in degrees.
struct loop_point {
  double frequency_hz = 0;
  double magnitude_db = 0;
  double phase_deg = 0;
};

struct loop_report {
  stability_outcome outcome;
  std::vector<loop_point> gain;
};

struct thermal_report {
  bool checked = false;  // the thermal check ran on this design
  int package_kind = package_k;
  double theta_ja = 0;
  double junction_temp = 0;
};

struct design_report {
  converter_kind converter = converter_kind::buck;
  int outputs = 1;
  std::string title;  // the part list's title: "BUCK CONVERTER", "2 OUTPUT FLYBACK CONVERTER"
  std::vector<value_record> requirements;  // the input column
  findings requirement_findings;           // the broken rules and notes of the requirements
  std::vector<value_record> limits;        // the limit column
  std::vector<reported_part> parts;        // the component column, then U1 (and T1)
  loop_report loop;
  thermal_report thermal;
  std::vector<reported_value> circuit_parameters;
  // The design as the review reads it, and its review of the parts as chosen: operating point,
  // losses and findings.
  review::built_design built;
  review::design_review review;
  // The converter as the circuit simulation takes it, and the last simulation of exactly these
  // parts when one was run.
  simulation_input simulation_in;
  std::optional<simulation_outcome> simulation;
};

reported_part reported_part_of(const component_record& record, part_origin origin);

// Keeps a simulation of the design with its report: where it measured the loop reliably, the
// review judges the loop by that measurement from then on.
void attach_simulation(design_report& report, simulation_outcome outcome);

// The loop gain at `points_per_decade` frequencies a decade from 10 Hz to the switching
// frequency, and at the crossover when one was found, in rising frequency.
std::vector<loop_point> loop_points(const std::function<complex_value(double)>& gain,
                                    const stability_outcome& outcome, int points_per_decade = 20);

// The text of a part's origin as reports write it.
std::string_view origin_name(part_origin origin);

}  // namespace qx
