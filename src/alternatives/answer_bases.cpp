#include "alternatives/answer_bases.hpp"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "model/notation.hpp"
#include "rules/thermal.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/boost/boost_run.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"
#include "topologies/flyback/flyback_rules.hpp"
#include "topologies/flyback/flyback_run.hpp"

namespace qx::alternatives {
namespace {

// One way of answering the questions that are not requirements.
struct answer_set {
  std::vector<rectifier_kind> diodes;     // per output
  std::optional<thermal_answer> thermal;  // when the thermal check is made
};

std::string rectifier_letter_of(rectifier_kind kind) {
  return kind == rectifier_kind::fast ? "F" : "S";
}

std::string package_letter(int package_kind) {
  return package_kind == package_k ? "K" : "T";
}

// The thermal answer the design was checked with, when it was: θJA is set by the package
// question of every thermal check and by nothing else.
std::optional<thermal_answer> thermal_of(const design_results& results) {
  if (!(results.thermal.theta_ja > 0)) return std::nullopt;
  thermal_answer a;
  a.package_kind = results.thermal.package_kind;
  a.heat_sink = results.reported.find("Sink to ambient");
  return a;
}

// The thermal answers besides the design's: each package free-standing, and with the heat sink
// its junction would need at the design's losses; the military range takes only the K package.
std::vector<std::optional<thermal_answer>> thermal_variants(
    const std::optional<thermal_answer>& own, const common_requirements& common,
    const std::function<junction_estimate(double)>& estimate) {
  std::vector<std::optional<thermal_answer>> out = {own};
  if (!own) return out;
  // Only a junction beyond its limit asks for another package or a heat sink: the losses the
  // package changes are not worth a change of their own.
  const double own_theta = junction_to_ambient(own->package_kind, own->heat_sink);
  if (!judge_junction_temperature(own->package_kind, common.tamax, estimate(own_theta).temperature,
                                  own_theta)
           .exceeded)
    return out;
  for (int package : {package_k, package_t}) {
    if (package == package_t && military_range_required(common)) continue;
    const double theta = junction_to_ambient(package, std::nullopt);
    const junction_estimate free_air = estimate(theta);
    const thermal_verdict verdict =
        judge_junction_temperature(package, common.tamax, free_air.temperature, theta);
    std::vector<std::optional<double>> sinks = {std::nullopt};
    if (verdict.exceeded && !verdict.beyond_any_sink && verdict.required_sink > 0)
      sinks.push_back(heat_sink_rating(verdict.required_sink));
    for (const std::optional<double>& sink : sinks) {
      thermal_answer a{package, sink};
      if (a.package_kind == own->package_kind && a.heat_sink == own->heat_sink) continue;
      out.push_back(a);
    }
  }
  return out;
}

// Every combination of the outputs' rectifiers and the thermal answers, the design's own first.
std::vector<answer_set> answer_sets(const std::vector<rectifier_kind>& own_diodes,
                                    const std::vector<std::optional<thermal_answer>>& thermal) {
  std::vector<std::vector<rectifier_kind>> diodes = {{}};
  for (rectifier_kind own : own_diodes) {
    std::vector<std::vector<rectifier_kind>> next;
    for (const auto& partial : diodes)
      for (rectifier_kind kind :
           {own, own == rectifier_kind::fast ? rectifier_kind::schottky : rectifier_kind::fast}) {
        auto extended = partial;
        extended.push_back(kind);
        next.push_back(std::move(extended));
      }
    diodes = std::move(next);
  }
  std::vector<answer_set> out;
  for (const auto& d : diodes)
    for (const auto& t : thermal)
      out.push_back({d, t});
  return out;
}

// What the answers change against the design's, by the names a design without the dialogue
// takes them under.
std::vector<choice_change> changes_of(const answer_set& a, const std::vector<rectifier_kind>& own,
                                      const std::optional<thermal_answer>& own_thermal,
                                      bool numbered) {
  std::vector<choice_change> out;
  for (std::size_t i = 0; i < a.diodes.size(); ++i) {
    if (a.diodes[i] == own[i]) continue;
    const std::string index = numbered ? std::to_string(i + 1) : "";
    out.push_back({"Diode" + index, rectifier_letter_of(a.diodes[i]),
                   std::string(a.diodes[i] == rectifier_kind::fast ? "fast-recovery" : "Schottky") +
                       " D" + (numbered ? index : "1")});
  }
  if (a.thermal && own_thermal) {
    if (a.thermal->package_kind != own_thermal->package_kind)
      out.push_back({"package", package_letter(a.thermal->package_kind),
                     "package " + package_letter(a.thermal->package_kind)});
    if (a.thermal->heat_sink != own_thermal->heat_sink) {
      if (a.thermal->heat_sink)
        out.push_back({"heatsink", three_digit_text(*a.thermal->heat_sink),
                       "heat sink of " + three_digit_text(*a.thermal->heat_sink) + " C/W"});
      else
        out.push_back({"heatsink", "none", "no heat sink"});
    }
  }
  return out;
}

template <class Design, class Requirements, class Answers, class Redesign, class SetDiodes>
std::vector<base_design<Design>> bases_of(const Design& d, const std::vector<rectifier_kind>& own,
                                          const std::function<junction_estimate(double)>& estimate,
                                          bool numbered, Answers answers, Redesign redesign,
                                          SetDiodes set_diodes) {
  const std::optional<thermal_answer> own_thermal = thermal_of(d.results);
  std::vector<base_design<Design>> out;
  const auto sets = answer_sets(own, thermal_variants(own_thermal, d.req.common, estimate));
  for (std::size_t i = 1; i < sets.size(); ++i) {
    Requirements r = d.req;
    set_diodes(r, sets[i].diodes);
    Answers a = answers;
    a.thermal = sets[i].thermal;
    auto made = redesign(r, a);
    if (!made.run.designed()) continue;
    out.push_back({changes_of(sets[i], own, own_thermal, numbered), std::move(made.model)});
  }
  return out;
}

}  // namespace

double heat_sink_rating(double required) {
  if (!(required > 0)) return 0;
  const double scale = std::pow(10.0, std::floor(std::log10(required)) - 1);
  return std::floor(required / scale + 1e-9) * scale;
}

std::vector<base_design<buck::design>> answer_bases(const buck::design& d,
                                                    const catalogue_files& files) {
  buck::answers a;
  // A custom inductor is the inductance it gave, whichever way the engineer gave it.
  if (d.inductor.custom_inductor)
    a.inductor = {inductor_choice::inductance, d.inductor.inductance};
  return bases_of<buck::design, buck::requirements>(
      d, {d.req.diode},
      [&](double theta) { return buck::junction_temperature(d.req, d.inductor, d.loop, theta); },
      false, a,
      [&](const buck::requirements& r, const buck::answers& x) {
        return buck::run_design(r, x, files);
      },
      [](buck::requirements& r, const std::vector<rectifier_kind>& k) { r.diode = k[0]; });
}

std::vector<base_design<buckboost::design>> answer_bases(const buckboost::design& d,
                                                         const catalogue_files& files) {
  return bases_of<buckboost::design, buckboost::requirements>(
      d, {d.req.diode},
      [&](double theta) {
        return buckboost::junction_temperature(d.req, d.inductor, d.loop, theta);
      },
      false, buckboost::answers{},
      [&](const buckboost::requirements& r, const buckboost::answers& x) {
        return buckboost::run_design(r, x, files);
      },
      [](buckboost::requirements& r, const std::vector<rectifier_kind>& k) { r.diode = k[0]; });
}

std::vector<base_design<boost::design>> answer_bases(const boost::design& d,
                                                     const catalogue_files& files) {
  boost::answers a;
  if (d.inductor.custom_inductor)
    a.inductor = {inductor_choice::inductance, d.inductor.inductance};
  return bases_of<boost::design, boost::requirements>(
      d, {d.req.diode},
      [&](double theta) { return boost::junction_temperature(d.req, d.inductor, theta); }, false, a,
      [&](const boost::requirements& r, const boost::answers& x) {
        return boost::run_design(r, x, files);
      },
      [](boost::requirements& r, const std::vector<rectifier_kind>& k) { r.diode = k[0]; });
}

std::vector<base_design<flyback::design>> answer_bases(const flyback::design& d,
                                                       const catalogue_files& files) {
  flyback::answers a;
  // A designed transformer is designed again for its conduction with the other rectifiers.
  if (d.transformer.source == flyback::transformer_source::standard)
    a.transformer.choice = flyback::transformer_choice::standard;
  else
    a.transformer.choice = d.transformer.mode == conduction_mode::continuous
                               ? flyback::transformer_choice::continuous
                               : flyback::transformer_choice::discontinuous;
  std::vector<rectifier_kind> own;
  for (int i = 0; i < d.req.output_count; ++i)
    own.push_back(d.req.outputs[static_cast<std::size_t>(i)].diode);
  return bases_of<flyback::design, flyback::requirements>(
      d, own,
      [&](double theta) { return flyback::junction_temperature(d.req, d.transformer, theta); },
      true, a,
      [&](const flyback::requirements& r, const flyback::answers& x) {
        return flyback::run_design(r, x, files);
      },
      [](flyback::requirements& r, const std::vector<rectifier_kind>& k) {
        for (std::size_t i = 0; i < k.size(); ++i)
          r.outputs[i].diode = k[i];
      });
}

}  // namespace qx::alternatives
