#pragma once

// Every converter the program designs, one descriptor each, and the one model type that holds
// any of them. Whatever is made of a converter's design without the dialogue (its design file,
// its input column, its report with the review and the simulation's input, its schematic) is
// found through its descriptor; the dialogue's own screens are made for the same kinds.

#include <cstddef>
#include <variant>
#include <vector>

#include "alternatives/part_search.hpp"
#include "catalogue/catalogue.hpp"
#include "model/converter.hpp"
#include "model/design_records.hpp"
#include "model/record_io.hpp"
#include "report/design_report.hpp"
#include "rules/stability.hpp"
#include "schematic/canvas.hpp"
#include "topologies/boost/boost_model.hpp"
#include "topologies/buck/buck_model.hpp"
#include "topologies/buckboost/buckboost_model.hpp"
#include "topologies/flyback/flyback_model.hpp"

namespace qx {

// A converter's model; the index of the alternative it holds is its kind.
using design_model = std::variant<buck::design, boost::design, buckboost::design, flyback::design>;
converter_kind kind_of(const design_model& model);

// The other sets of catalogue parts and answers for a finished design: the designs made with
// the answers it was not given (each with the answers that differ), and the search over the
// catalogues from it and from each of them, ranked. An alternative's `base` counts from 1 into
// `bases`; 0 is the design itself.
struct design_alternatives {
  struct base {
    std::vector<alternatives::choice_change> choices;
    design_model model;
  };
  std::vector<base> bases;
  alternatives::search_result result;
};

struct converter_descriptor {
  const converter_identity& identity;
  // The number of outputs of a design.
  int (*outputs)(const design_model& model);
  // The design file after its keyword line (and the count of outputs of a converter that may
  // have more than one); a file malformed anywhere throws design_file_error.
  design_model (*read_file)(record_reader& in, int outputs);
  // The whole design file, keyword line first.
  void (*write_file)(record_writer& out, const design_model& model);
  // The input column as the screen shows it.
  std::vector<value_record> (*input_records)(const design_model& model);
  // The report with the design review and the simulation's input: only for a finished design.
  // With `settled`, the loop as the rules left it in the model with the outcome they found, for
  // a design whose parts have not changed since its stability step; otherwise analysed again.
  design_report (*report)(const design_model& model, const stability_outcome* settled);
  void (*draw_schematic)(schematic_canvas& canvas, const design_model& model);
  // The alternatives of a finished design, reviewing about `most_sets` sets of parts; with
  // `other_answers` also from the design made with each answer it was not given.
  design_alternatives (*find_alternatives)(const design_model& model, const catalogue_files& files,
                                           std::size_t most_sets, bool other_answers);
  // The design with the alternative of that rank (0 the best) taken in, its parts as the
  // catalogue readers would have chosen them and its loop settled anew; false, and the design
  // as it was, for a rank beyond the list.
  bool (*take_alternative)(design_model& model, const design_alternatives& found, std::size_t rank);
};

const converter_descriptor& descriptor_of(converter_kind kind);
const converter_descriptor& descriptor_of(const design_model& model);

// What the report of any design begins with, however far it got: the converter, its outputs, the
// part list's title and the input column.
design_report report_heading(const design_model& model);

}  // namespace qx
