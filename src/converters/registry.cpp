/*
 * Gives code that holds a design_model one table of functions per converter, so that it need not
 * know the concrete design type. A model's place in the variant is its converter_kind, and that
 * number also picks its row in the table. The functions unpack the model with std::get, which
 * throws when handed another converter's model, so a descriptor must be chosen from the model it
 * is used on.
 */
#include "converters/registry.hpp"

#include <array>
#include <type_traits>

#include "alternatives/answer_bases.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_report.hpp"
#include "topologies/boost/boost_schematic.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_report.hpp"
#include "topologies/buck/buck_schematic.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_report.hpp"
#include "topologies/buckboost/buckboost_schematic.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_report.hpp"
#include "topologies/flyback/flyback_schematic.hpp"

namespace qx {
namespace {

// The index of the model's alternative.
template <class Model, std::size_t I = 0>
constexpr std::size_t alternative_of() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, design_model>, Model>) {
    return I;
  } else {
    // A type that is not in design_model runs past the last alternative and stops the build.
    return alternative_of<Model, I + 1>();
  }
}

// The converters' own functions over the model that holds them, found by their argument's type.
template <class Model>
converter_descriptor describe() {
  constexpr auto kind = static_cast<converter_kind>(alternative_of<Model>());
  static_assert(Model::kind == kind, "a model stands in design_model at its converter's place");
  return {
      identity_of(kind),
      [](const design_model& m) {
        // Decided at compile time: a design whose requirements have no output_count reports one
        // output.
        if constexpr (requires(const Model& d) { d.req.output_count; }) {
          return std::get<Model>(m).req.output_count;
        } else {
          return 1;
        }
      },
      [](record_reader& in, int outputs) -> design_model {
        return read_design_file<Model>(in, outputs);
      },
      [](record_writer& out, const design_model& m) { write_design_file(out, std::get<Model>(m)); },
      [](const design_model& m) { return input_records(std::get<Model>(m)); },
      [](const design_model& m, const stability_outcome* settled) {
        return report_of(std::get<Model>(m), settled);
      },
      [](schematic_canvas& canvas, const design_model& m) {
        draw_schematic(canvas, std::get<Model>(m));
      },
      [](const design_model& m, const catalogue_files& files, std::size_t most_sets,
         bool other_answers) {
        const Model& d = std::get<Model>(m);
        std::vector<alternatives::base_design<Model>> bases;
        if (other_answers) bases = alternatives::answer_bases(d, files);
        design_alternatives found;
        found.result = alternatives::search(d, files, bases, most_sets);
        // Moved only after the search has read them, and in the same order, since a ranked
        // alternative refers to its base by position.
        for (alternatives::base_design<Model>& b : bases)
          found.bases.push_back({std::move(b.choices), std::move(b.model)});
        return found;
      },
      [](design_model& m, const design_alternatives& found, std::size_t rank) {
        if (rank >= found.result.ranked.size()) return false;
        const alternatives::alternative& a = found.result.ranked[rank];
        Model& d = std::get<Model>(m);
        // Base 0 is the design as it stands; higher numbers count from one. With three bases, base
        // 3 copies bases[2] over the design and base 4 is refused with the design untouched. The
        // copy must come before take, or it would overwrite what take put in.
        if (a.base > 0) {
          if (a.base > found.bases.size()) return false;
          d = std::get<Model>(found.bases[a.base - 1].model);
        }
        alternatives::take(d, a);
        return true;
      },
  };
}

const std::array<converter_descriptor, converter_kind_count>& descriptors() {
  // Rows must follow the numeric order of converter_kind, because descriptor_of uses the kind as
  // index. The assertion in describe checks the order of the variant, not of this list.
  static const std::array<converter_descriptor, converter_kind_count> all = {
      describe<buck::design>(),
      describe<boost::design>(),
      describe<buckboost::design>(),
      describe<flyback::design>(),
  };
  return all;
}

}  // namespace

converter_kind kind_of(const design_model& model) {
  return static_cast<converter_kind>(model.index());
}

const converter_descriptor& descriptor_of(converter_kind kind) {
  return descriptors()[static_cast<std::size_t>(kind)];
}

const converter_descriptor& descriptor_of(const design_model& model) {
  return descriptor_of(kind_of(model));
}

// Kind and output count are filled in first because the title is made from them.
design_report report_heading(const design_model& model) {
  const converter_descriptor& d = descriptor_of(model);
  design_report r;
  r.converter = d.identity.kind;
  r.outputs = d.outputs(model);
  r.title = part_list_title(r.converter, r.outputs);
  r.requirements = d.input_records(model);
  return r;
}

}  // namespace qx
