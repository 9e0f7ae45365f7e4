#include "alternatives/part_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "review/findings.hpp"
#include "review/review.hpp"
#include "rules/design_steps.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_report.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/boost/boost_run.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_report.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_report.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/buckboost/buckboost_run.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_report.hpp"
#include "topologies/flyback/flyback_rules.hpp"
#include "topologies/flyback/flyback_run.hpp"

namespace qx::alternatives {
namespace {

// What the search varies at one or more positions of the component column: their names, where
// the model keeps their parts, and every choice of parts for them (one part per position).
enum class slot_kind { capacitor, inductor, divider };

// The limits a part at a position must meet: its value (capacitance or inductance) and, for a
// capacitor, its ESR; infinity where there is no bound above.
struct value_limits {
  double least_value = 0;
  double most_value = std::numeric_limits<double>::infinity();
  double least_esr = 0;
  double most_esr = std::numeric_limits<double>::infinity();
};

template <class Design>
struct slot {
  slot_kind kind = slot_kind::capacitor;
  std::vector<std::string> names;
  std::vector<part& (*)(Design&)> at;
  std::vector<std::vector<part>> candidates;
  value_limits limits;
};

// A slot of one position from the parts a reader could have chosen for it.
template <class Design>
slot<Design> single(slot_kind kind, std::string name, part& (*at)(Design&), std::vector<part> parts,
                    value_limits limits) {
  slot<Design> s;
  s.kind = kind;
  s.names = {std::move(name)};
  s.at = {at};
  for (part& p : parts)
    s.candidates.push_back({std::move(p)});
  s.limits = limits;
  return s;
}

constexpr double unbounded = std::numeric_limits<double>::infinity();

// The inductor's limit by the conduction the limits assume: a floor in continuous conduction,
// a ceiling in discontinuous.
template <class Inductor>
value_limits inductor_limits(const Inductor& inductor) {
  if (inductor.mode == conduction_mode::continuous) return {inductor.inductance, unbounded, 0, 0};
  return {0, inductor.inductance, 0, 0};
}

// The same catalogue part: the same value, ratings and sources.
bool same_part(const part& a, const part& b) {
  if (a.origin != b.origin || a.value != b.value || a.ratings.size() != b.ratings.size() ||
      a.sources.size() != b.sources.size())
    return false;
  for (std::size_t i = 0; i < a.ratings.size(); ++i)
    if (a.ratings[i].name != b.ratings[i].name || a.ratings[i].value != b.ratings[i].value)
      return false;
  for (std::size_t i = 0; i < a.sources.size(); ++i)
    if (a.sources[i].maker != b.sources[i].maker ||
        a.sources[i].part_number != b.sources[i].part_number)
      return false;
  return true;
}

template <class Design>
int parts_of(Design& d) {
  int count = 1;  // the regulator
  for (const part* p : component_parts(d))
    count += part_count(*p);
  // A heat sink is a part too.
  if (d.results.thermal.theta_ja > 0 && d.results.reported.find("Sink to ambient")) ++count;
  return count;
}

// The loops already analysed, by what they depend on: the capacitance and ESR of each output
// capacitor and the inductance, as the parts give them. The crossover search is most of a
// review's work, and many sets share their loop (the same part from other makers, other
// voltages, other dividers).
template <class Design>
class loop_memo {
 public:
  // The design's loop settled with its parts as they stand: from the memo when it is there.
  explicit loop_memo(const std::vector<slot<Design>>& slots) : slots_(slots) {}
  stability_outcome settle(Design& d) {
    // What the search varies; the rest of the design is the base's in every set.
    std::vector<double> key;
    for (const slot<Design>& s : slots_)
      if (s.kind != slot_kind::divider)
        for (auto at : s.at)
          key.insert(key.end(), {at(d).value, at(d).rating_value("ESR")});
    auto found = loops_.find(key);
    if (found != loops_.end()) {
      d.loop = found->second.first;
      return found->second.second;
    }
    stability_outcome outcome = settle_loop(d);
    loops_.emplace(std::move(key), std::make_pair(d.loop, outcome));
    return outcome;
  }

 private:
  const std::vector<slot<Design>>& slots_;
  std::map<std::vector<double>, std::pair<decltype(Design::loop), stability_outcome>> loops_;
};

// The design as built with its parts as they stand: the loop settled with them, then reviewed as
// far as ranking it needs (the report of a set taken reviews it whole).
template <class Design>
review::design_review review_of(Design& d, stability_outcome& loop,
                                loop_memo<Design>* memo = nullptr) {
  loop = memo != nullptr ? memo->settle(d) : settle_loop(d);
  return review::review_design(built_design_of(d, loop), review::review_extent::ranking);
}

// The set reviewed and ranked; `parts` is its part count where the caller knows it already.
template <class Design>
reviewed_set review_set(Design& d, loop_memo<Design>* memo = nullptr,
                        std::optional<int> parts = std::nullopt) {
  reviewed_set out;
  const review::design_review r = review_of(d, out.loop, memo);
  out.review_findings = r.findings;
  for (const review::loss_estimate& e : r.losses.estimates)
    out.efficiencies.push_back(e.efficiency);
  out.rank = rank_of(out.review_findings, out.efficiencies, parts ? *parts : parts_of(d));
  return out;
}

bool has_code(const findings& list, std::string_view code) {
  return std::any_of(list.begin(), list.end(), [&](const finding& f) { return f.code == code; });
}

// The divider of an adjustable output: the 1 % resistors within 5 % of each leg's nominal value,
// every pair of them.
constexpr double divider_search_span = 1.05;
constexpr double divider_tolerance = 1;

template <class Design>
void add_divider_slot(std::vector<slot<Design>>& slots, const Design& d,
                      const catalogue_files& files, findings& notices) {
  if (d.lim.r1 <= 0 || d.lim.r2 <= 0) return;
  std::vector<part> high = every_resistor(files, notices, d.lim.r1 / divider_search_span,
                                          d.lim.r1 * divider_search_span, divider_tolerance);
  std::vector<part> low = every_resistor(files, notices, d.lim.r2 / divider_search_span,
                                         d.lim.r2 * divider_search_span, divider_tolerance);
  slot<Design> s;
  s.kind = slot_kind::divider;
  s.names = {"R1", "R2"};
  s.at = {[](Design& m) -> part& { return m.chosen.r1; },
          [](Design& m) -> part& { return m.chosen.r2; }};
  for (const part& r1 : high)
    for (const part& r2 : low)
      s.candidates.push_back({r1, r2});
  if (!s.candidates.empty()) slots.push_back(std::move(s));
}

// The step-down chip's converters choose alike: the output capacitor within its ESR window, the
// inductor by the conduction its limits assume.
template <class Design>
std::vector<slot<Design>> step_down_slots(const Design& d, double output_magnitude,
                                          const catalogue_files& files, findings& notices) {
  std::vector<slot<Design>> slots;
  slots.push_back(
      single<Design>(slot_kind::capacitor, "Cout", [](Design& m) -> part& { return m.chosen.cout; },
                     every_esr_capacitor(files, notices, output_magnitude, d.lim.cout_min,
                                         d.lim.cap_ripple_current, d.lim.esr_min, d.lim.esr_max),
                     {d.lim.cout_min, unbounded, d.lim.esr_min, d.lim.esr_max}));
  slots.push_back(single<Design>(
      slot_kind::inductor, "L", [](Design& m) -> part& { return m.chosen.inductor; },
      d.inductor.mode == conduction_mode::continuous
          ? every_inductor(files, notices, d.inductor.inductance, d.inductor.peak_current)
          : every_discontinuous_inductor(files, notices, d.inductor.inductance,
                                         d.inductor.peak_current),
      inductor_limits(d.inductor)));
  add_divider_slot(slots, d, files, notices);
  return slots;
}

std::vector<slot<buck::design>> slots_of(const buck::design& d, const catalogue_files& files,
                                         findings& notices) {
  return step_down_slots(d, d.req.vout, files, notices);
}

std::vector<slot<buckboost::design>> slots_of(const buckboost::design& d,
                                              const catalogue_files& files, findings& notices) {
  return step_down_slots(d, -d.req.vout, files, notices);
}

std::vector<slot<boost::design>> slots_of(const boost::design& d, const catalogue_files& files,
                                          findings& notices) {
  std::vector<slot<boost::design>> slots;
  slots.push_back(single<boost::design>(
      slot_kind::capacitor, "Cout", [](boost::design& m) -> part& { return m.chosen.cout; },
      every_capacitor(files, notices, d.req.vout, d.lim.cout_min, d.inductor.cap_ripple_current,
                      d.lim.esr_max),
      {d.lim.cout_min, unbounded, 0, d.lim.esr_max}));
  slots.push_back(single<boost::design>(
      slot_kind::inductor, "L", [](boost::design& m) -> part& { return m.chosen.inductor; },
      every_inductor(files, notices, d.inductor.inductance, d.inductor.peak_current),
      {d.inductor.inductance, unbounded, 0, 0}));
  add_divider_slot(slots, d, files, notices);
  return slots;
}

std::vector<slot<flyback::design>> slots_of(const flyback::design& d, const catalogue_files& files,
                                            findings& notices) {
  using accessor = part& (*)(flyback::design&);
  constexpr accessor outputs[] = {[](flyback::design& m) -> part& { return m.chosen.cout[0]; },
                                  [](flyback::design& m) -> part& { return m.chosen.cout[1]; },
                                  [](flyback::design& m) -> part& { return m.chosen.cout[2]; }};
  std::vector<slot<flyback::design>> slots;
  for (std::size_t i = 0; i < static_cast<std::size_t>(d.req.output_count); ++i) {
    const flyback::output_requirement& out = d.req.outputs[i];
    slots.push_back(single<flyback::design>(
        slot_kind::capacitor, "Cout" + std::to_string(i + 1), outputs[i],
        every_capacitor(files, notices, std::fabs(out.vout), d.lim.cout_min[i],
                        d.lim.secondary_peak_current[i], d.lim.esr_max[i]),
        {d.lim.cout_min[i], unbounded, 0, d.lim.esr_max[i]}));
  }
  add_divider_slot(slots, d, files, notices);
  return slots;
}

// Puts a slot's choice into the model; true when it is the part the original has there.
template <class Design>
bool put(const slot<Design>& s, std::size_t choice, Design& work, Design& original) {
  bool own = true;
  for (std::size_t p = 0; p < s.at.size(); ++p) {
    part& at = s.at[p](work);
    at = s.candidates[choice][p];
    own = own && same_part(at, s.at[p](original));
  }
  return own;
}

// Every combination of the slots' parts is `count` sets; too many, and each slot keeps the parts
// that rank best when it alone changes (its reader's own choice always among them), as many as
// keep the product within the bound.
// The divider sets the output voltage and nothing else of the circuit: it is chosen apart from
// the power parts, as the pair that ranks best alone (then the one nearest the nominal output),
// and the combinations take it or the design's own pair.
template <class Design>
void choose_divider_alone(const Design& base, slot<Design>& s, std::size_t& reviewed) {
  Design work = base;
  Design& original = const_cast<Design&>(base);
  std::optional<std::size_t> own;
  std::size_t best = 0;
  rank_key best_rank;
  double best_error = 0;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    if (put(s, i, work, original)) own = i;
    stability_outcome loop;
    const review::design_review r = review_of(work, loop);
    ++reviewed;
    std::vector<double> efficiencies;
    for (const review::loss_estimate& e : r.losses.estimates)
      efficiencies.push_back(e.efficiency);
    const rank_key rank = rank_of(r.findings, efficiencies, parts_of(work));
    const double error = std::fabs(r.point.divider_error);
    if (i == 0 || ranks_before(rank, best_rank) ||
        (!ranks_before(best_rank, rank) && error < best_error)) {
      best = i;
      best_rank = rank;
      best_error = error;
    }
  }
  std::vector<std::vector<part>> kept;
  if (own) kept.push_back(s.candidates[*own]);
  if (!own || *own != best) kept.push_back(s.candidates[best]);
  s.candidates = std::move(kept);
}

template <class Design>
bool narrow_slots(const Design& base, std::vector<slot<Design>>& slots, std::size_t& reviewed,
                  std::size_t most_sets) {
  for (slot<Design>& s : slots)
    if (s.kind == slot_kind::divider) choose_divider_alone(base, s, reviewed);
  double count = 1;
  for (const slot<Design>& s : slots)
    count *= static_cast<double>(s.candidates.size());
  if (count <= static_cast<double>(most_sets)) return false;
  // The slots with fewer parts than an even share keep them all; the others share what is left.
  std::vector<std::size_t> sizes;
  for (const slot<Design>& s : slots)
    sizes.push_back(s.candidates.size());
  std::sort(sizes.begin(), sizes.end());
  double budget = static_cast<double>(most_sets);
  std::size_t keep = 1;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const double even = std::pow(budget, 1.0 / static_cast<double>(sizes.size() - i));
    if (static_cast<double>(sizes[i]) <= even) {
      budget /= static_cast<double>(sizes[i]);
      continue;
    }
    keep = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(even)));
    break;
  }
  Design& original = const_cast<Design&>(base);
  for (slot<Design>& s : slots) {
    if (s.candidates.size() <= keep) continue;
    Design work = base;
    std::vector<std::pair<rank_key, std::size_t>> ranks;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < s.candidates.size(); ++i) {
      if (put(s, i, work, original)) kept.push_back(i);
      ranks.push_back({review_set(work).rank, i});
      ++reviewed;
    }
    std::stable_sort(ranks.begin(), ranks.end(),
                     [](const auto& a, const auto& b) { return ranks_before(a.first, b.first); });
    for (const auto& [rank, i] : ranks)
      if (kept.size() < keep && std::find(kept.begin(), kept.end(), i) == kept.end())
        kept.push_back(i);
    std::sort(kept.begin(), kept.end());
    std::vector<std::vector<part>> narrowed;
    for (std::size_t i : kept)
      narrowed.push_back(std::move(s.candidates[i]));
    s.candidates = std::move(narrowed);
  }
  return true;
}

// Every combination of the slots' parts from one base, each reviewed; the base's own set is left
// out for the design itself (it is the design) and kept for any other base (the design made with
// other answers). In catalogue order, the last slot varying fastest.
template <class Design>
void search_base(const Design& base, std::size_t base_index,
                 const std::vector<choice_change>& choices, std::vector<slot<Design>> slots,
                 std::size_t most_sets, search_result& result) {
  std::erase_if(slots, [](const slot<Design>& s) { return s.candidates.empty(); });
  if (narrow_slots(base, slots, result.reviewed, most_sets)) result.exhaustive = false;
  Design work = base;
  Design& original = const_cast<Design&>(base);
  loop_memo<Design> loops(slots);
  // The parts a set counts are the base's with those of the slots exchanged: counted once, when
  // every slot is a position of the component column (else each set is counted whole).
  std::optional<int> base_parts;
  {
    const std::vector<part*> column = component_parts(work);
    bool every_slot_listed = true;
    for (const slot<Design>& s : slots)
      for (auto at : s.at)
        every_slot_listed =
            every_slot_listed && std::find(column.begin(), column.end(), &at(work)) != column.end();
    if (every_slot_listed) base_parts = parts_of(work);
  }
  std::vector<std::size_t> index(slots.size(), 0);
  for (;;) {
    bool own = true;
    for (std::size_t i = 0; i < slots.size(); ++i)
      own = put(slots[i], index[i], work, original) && own;
    if (!own || base_index > 0) {
      std::optional<int> parts = base_parts;
      if (parts)
        for (const slot<Design>& s : slots)
          for (auto at : s.at)
            *parts += part_count(at(work)) - part_count(at(original));
      alternative a;
      a.base = base_index;
      a.choices = choices;
      a.review = review_set(work, &loops, parts);
      ++result.reviewed;
      for (std::size_t i = 0; i < slots.size(); ++i)
        for (std::size_t p = 0; p < slots[i].at.size(); ++p) {
          const part& taken = slots[i].candidates[index[i]][p];
          if (!same_part(slots[i].at[p](original), taken))
            a.changes.push_back({slots[i].names[p], taken});
        }
      a.review.rank.changes = static_cast<int>(a.changes.size() + a.choices.size());
      a.clears = cleared_codes(result.design.review_findings, a.review.review_findings);
      result.ranked.push_back(std::move(a));
    }
    std::size_t s = slots.size();
    while (s > 0 && ++index[s - 1] == slots[s - 1].candidates.size()) {
      index[s - 1] = 0;
      --s;
    }
    if (s == 0) break;
  }
}

// The part a remedy tries at a position: a catalogue part of that value (and ESR, for a
// capacitor) rated beyond any stress, so that only the value decides.
part hypothetical(double value, std::optional<double> esr) {
  constexpr double unlimited = 1e9;
  part p;
  p.origin = part_origin::catalogue;
  p.value = value;
  if (esr) {
    p.add_rating("Vmax", unlimited, "V");
    p.add_rating("Iripple", unlimited, "A");
    p.add_rating("ESR", *esr, "Ohm");
  } else {
    p.add_rating("Imax", unlimited, "A");
  }
  return p;
}

// The ranges of a value over a logarithmic grid from `low` to `high` within which the finding is
// gone, each edge found to a part in a thousand.
template <class Design>
std::vector<std::pair<double, double>> clearing_ranges(Design work, part& (*at)(Design&),
                                                       std::string_view code, double low,
                                                       double high,
                                                       const std::function<part(double)>& make) {
  constexpr int steps_per_decade = 24;
  auto clears = [&](double value) {
    at(work) = make(value);
    stability_outcome loop;
    return !has_code(review_of(work, loop).findings, code);
  };
  auto edge = [&](double inside, double outside) {
    for (int i = 0; i < 12; ++i) {
      const double middle = std::sqrt(inside * outside);
      (clears(middle) ? inside : outside) = middle;
    }
    return inside;
  };
  std::vector<std::pair<double, double>> ranges;
  const int steps = static_cast<int>(std::ceil(std::log10(high / low) * steps_per_decade));
  double previous = low;
  bool previous_clears = clears(low);
  double start = low;
  for (int i = 1; i <= steps; ++i) {
    const double value = low * std::pow(10.0, static_cast<double>(i) / steps_per_decade);
    const bool now = clears(value);
    if (now && !previous_clears) start = edge(value, previous);
    if (!now && previous_clears) ranges.push_back({start, edge(previous, value)});
    previous = value;
    previous_clears = now;
  }
  if (previous_clears) ranges.push_back({start, previous});
  return ranges;
}

// The range nearest the value the design has, in the ratio of the values.
std::pair<double, double> nearest(const std::vector<std::pair<double, double>>& ranges,
                                  double value) {
  auto distance = [&](const std::pair<double, double>& r) {
    if (value < r.first) return r.first / value;
    if (value > r.second) return value / r.second;
    return 1.0;
  };
  return *std::min_element(ranges.begin(), ranges.end(),
                           [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

// A range found on the grid from `low` to `high`: an edge at the grid's end is open.
needed_value needed(std::string part, std::string quantity, std::string unit,
                    const std::pair<double, double>& r, double low, double high) {
  constexpr double at_edge = 1.0001;
  needed_value n{std::move(part), std::move(quantity), std::move(unit), r.first, r.second};
  if (r.first <= low * at_edge) n.least = 0;
  if (r.second >= high / at_edge) n.most = std::numeric_limits<double>::infinity();
  return n;
}

// A value as the review's texts write it: in SI symbols, the ohm as "Ω" (the JSON keeps the
// catalogues' "Ohm" as the unit's name).
std::string value_text(double value, std::string_view unit) {
  return quantity_text(value, unit == "Ohm" ? ohm_sign : unit);
}

std::string needed_text(const needed_value& n) {
  const bool open_below = n.least <= 0;
  const bool open_above = std::isinf(n.most);
  if (open_below && open_above) return "any " + n.quantity;
  if (open_below) return value_text(n.most, n.unit) + " or less";
  if (open_above) return value_text(n.least, n.unit) + " or more";
  return value_text(n.least, n.unit) + " to " + value_text(n.most, n.unit);
}

// What a capacitor or an inductor at one position would need for the finding to go: for a
// capacitor, with its capacitance the ESR range, and with its ESR the capacitance; for an
// inductor its inductance.
template <class Design>
void value_remedy(const Design& base, const slot<Design>& s, std::string_view code, remedy& out) {
  Design work = base;
  auto at = s.at.front();
  const std::string& name = s.names.front();
  const part own = at(work);
  const double value = own.value;
  if (!(value > 0)) return;
  const value_limits& lim = s.limits;
  auto add = [&](needed_value n, std::string text) {
    out.needs.push_back(std::move(n));
    out.text += (out.text.empty() ? "" : "; or ") + text;
  };
  // The values tried: within the part's limits, and from a tenth to a hundred times the
  // design's value (its ESR from 1 mOhm to 10 Ohm) where the limits are open.
  const double low = std::max(lim.least_value, value / 10);
  const double high = std::min(lim.most_value, value * (s.kind == slot_kind::capacitor ? 100 : 10));
  if (s.kind == slot_kind::capacitor) {
    const double esr = own.rating_value("ESR");
    const double least_esr = std::max(lim.least_esr, 1e-3);
    const double most_esr = std::min(lim.most_esr, 10.0);
    if (least_esr < most_esr) {
      auto by_esr = clearing_ranges<Design>(work, at, code, least_esr, most_esr,
                                            [&](double e) { return hypothetical(value, e); });
      if (!by_esr.empty()) {
        needed_value n = needed(name, "ESR", "Ohm", nearest(by_esr, esr > 0 ? esr : least_esr),
                                least_esr, most_esr);
        if (lim.least_esr > 0 && n.least == 0) n.least = lim.least_esr;
        if (std::isfinite(lim.most_esr) && std::isinf(n.most)) n.most = lim.most_esr;
        add(n, "a " + quantity_text(value, "F") + " " + name + " with an ESR of " + needed_text(n));
      }
    }
    if (esr > 0 && low < high) {
      auto by_value = clearing_ranges<Design>(work, at, code, low, high,
                                              [&](double c) { return hypothetical(c, esr); });
      if (!by_value.empty()) {
        needed_value n = needed(name, "capacitance", "F", nearest(by_value, value), low, high);
        if (n.least == 0) n.least = lim.least_value;
        add(n, "a " + name + " of " + needed_text(n) + " with " + value_text(esr, "Ohm"));
      }
    }
  } else if (s.kind == slot_kind::inductor && low < high) {
    auto by_value = clearing_ranges<Design>(
        work, at, code, low, high, [&](double l) { return hypothetical(l, std::nullopt); });
    if (!by_value.empty()) {
      needed_value n = needed(name, "inductance", "H", nearest(by_value, value), low, high);
      if (n.least == 0) n.least = lim.least_value;
      if (std::isinf(n.most) && std::isfinite(lim.most_value)) n.most = lim.most_value;
      add(n, "an " + name + " of " + needed_text(n));
    }
  }
}

// The rating each overstressed part would need: the stress itself, and for a capacitor's
// voltage the review's margin above it.
void rating_remedy(const review::operating_point& op, remedy& out) {
  for (const review::part_stress& s : op.stresses) {
    if (s.part == "U1" || !s.rating || s.origin != part_origin::catalogue) continue;
    double needed_rating = 0;
    if (s.value > *s.rating) needed_rating = s.value;
    if (s.capacitor && s.kind == review::stress_kind::voltage)
      needed_rating = std::max(needed_rating, s.value / (1 - review::least_voltage_margin));
    if (!(needed_rating > *s.rating)) continue;
    const bool voltage = s.kind == review::stress_kind::voltage;
    needed_value n{s.part, std::string(review::stress_kind_name(s.kind)) + " rating",
                   voltage ? "V" : "A", needed_rating, std::numeric_limits<double>::infinity()};
    out.needs.push_back(n);
    out.text += (out.text.empty() ? "" : "; ") + s.part + " rated for " +
                quantity_text(needed_rating, n.unit) + " " +
                std::string(review::stress_kind_name(s.kind)) + " or more";
  }
}

// The divider that sets the nominal output: R1 for the chosen R2.
template <class Design>
void divider_remedy(const Design& d, double nominal_magnitude, remedy& out) {
  const double r2 = d.chosen.r2.value;
  if (!(r2 > 0) || !(nominal_magnitude > reference_voltage)) return;
  // Vout = 1.235 V × (1 + R1 / R2).
  const double r1 = r2 * (nominal_magnitude / reference_voltage - 1);
  out.needs.push_back({"R1", "resistance", "Ohm", r1, r1});
  out.text += "R1 = " + value_text(r1, "Ohm") + " with R2 = " + value_text(r2, "Ohm") +
              " (no pair of 1 % resistors in the catalogue comes within " +
              percent_text(review::greatest_divider_error) + ")";
}

double nominal_output(const buck::design& d) {
  return d.req.vout;
}
double nominal_output(const buckboost::design& d) {
  return -d.req.vout;
}
double nominal_output(const boost::design& d) {
  return d.req.vout;
}
double nominal_output(const flyback::design& d) {
  return std::fabs(d.req.outputs[0].vout);
}

template <class Design>
void find_remedies(const Design& d, const std::vector<slot<Design>>& slots, search_result& result) {
  std::vector<std::string> done;
  for (const finding& f : result.design.review_findings) {
    if (std::find(done.begin(), done.end(), f.code) != done.end()) continue;
    done.push_back(f.code);
    const bool cleared =
        std::any_of(result.ranked.begin(), result.ranked.end(), [&](const alternative& a) {
          return std::find(a.clears.begin(), a.clears.end(), f.code) != a.clears.end();
        });
    if (cleared) continue;
    remedy r;
    r.code = f.code;
    if (f.code == "part_overstressed") {
      Design work = d;
      stability_outcome loop;
      rating_remedy(review_of(work, loop).point, r);
    } else if (f.code == "divider_error") {
      divider_remedy(d, nominal_output(d), r);
    } else if (f.code == "low_phase_margin" || f.code == "high_crossover" ||
               f.code == "switch_peak_over_limit" || f.code == "mode_differs") {
      // The capacitors for the loop; the inductor for the loop, the switch's peak and the
      // conduction.
      const bool loop = f.code == "low_phase_margin" || f.code == "high_crossover";
      for (const slot<Design>& s : slots)
        if (s.kind == slot_kind::inductor || (loop && s.kind == slot_kind::capacitor))
          value_remedy(d, s, f.code, r);
    }
    // What the part would be for: the margin the review asks of a loop, its highest crossover.
    std::string goal;
    if (f.code == "low_phase_margin")
      goal = "for a phase margin of " + degrees_text(review::phase_margin_caution) + " ";
    if (f.code == "high_crossover")
      goal = "for a crossover at or below " +
             quantity_text(review::crossover_fraction * switching_frequency, "Hz") + " ";
    r.text = "No set of catalogue parts clears " + f.code +
             (r.text.empty() ? std::string(".") : ": " + goal + "it would take " + r.text + ".");
    result.remedies.push_back(std::move(r));
  }
}

template <class Design>
search_result search_design(const Design& d, const catalogue_files& files,
                            const std::vector<base_design<Design>>& bases, std::size_t most_sets) {
  search_result result;
  Design work = d;
  result.design = review_set(work);
  result.reviewed = 1;
  std::vector<slot<Design>> own_slots = slots_of(d, files, result.notices);
  const std::size_t own_share = bases.empty() ? most_sets : most_sets / 2;
  const std::size_t other_share = bases.empty() ? 0 : (most_sets - own_share) / bases.size();
  search_base(d, 0, {}, own_slots, own_share, result);
  for (std::size_t b = 0; b < bases.size(); ++b)
    search_base(bases[b].model, b + 1, bases[b].choices,
                slots_of(bases[b].model, files, result.notices), other_share, result);
  std::stable_sort(result.ranked.begin(), result.ranked.end(),
                   [](const alternative& a, const alternative& b) {
                     return ranks_before(a.review.rank, b.review.rank);
                   });
  // The position a remedy varies keeps the design's own part otherwise.
  for (slot<Design>& s : own_slots)
    s.candidates.clear();
  find_remedies(d, own_slots, result);
  return result;
}

// The junction temperature with the design's package and heat sink: the losses depend on the
// conduction the chosen inductor gives.
junction_estimate junction_again(const buck::design& d) {
  return buck::junction_temperature(d.req, d.inductor, d.loop, d.results.thermal.theta_ja);
}
junction_estimate junction_again(const buckboost::design& d) {
  return buckboost::junction_temperature(d.req, d.inductor, d.loop, d.results.thermal.theta_ja);
}
junction_estimate junction_again(const boost::design& d) {
  return boost::junction_temperature(d.req, d.inductor, d.results.thermal.theta_ja);
}
junction_estimate junction_again(const flyback::design& d) {
  return flyback::junction_temperature(d.req, d.transformer, d.results.thermal.theta_ja);
}

template <class Design>
void take_changes(Design& d, const alternative& a) {
  const std::vector<component_record> records = component_records(d);
  const std::vector<part*> parts = component_parts(d);
  for (const part_change& change : a.changes)
    for (std::size_t i = 0; i < records.size() && i < parts.size(); ++i)
      if (records[i].entry.name == change.name) *parts[i] = change.chosen;
  record_stability(d.results, settle_loop(d));
  // θJA is set by the package question of every thermal check and by nothing else.
  if (d.results.thermal.theta_ja > 0)
    record_thermal_check(d.results, d.req.common.tamax, junction_again(d));
}

}  // namespace

search_result search(const buck::design& d, const catalogue_files& files,
                     const std::vector<base_design<buck::design>>& bases, std::size_t most_sets) {
  return search_design(d, files, bases, most_sets);
}
search_result search(const buckboost::design& d, const catalogue_files& files,
                     const std::vector<base_design<buckboost::design>>& bases,
                     std::size_t most_sets) {
  return search_design(d, files, bases, most_sets);
}
search_result search(const boost::design& d, const catalogue_files& files,
                     const std::vector<base_design<boost::design>>& bases, std::size_t most_sets) {
  return search_design(d, files, bases, most_sets);
}
search_result search(const flyback::design& d, const catalogue_files& files,
                     const std::vector<base_design<flyback::design>>& bases,
                     std::size_t most_sets) {
  return search_design(d, files, bases, most_sets);
}

void take(buck::design& d, const alternative& a) {
  take_changes(d, a);
}
void take(buckboost::design& d, const alternative& a) {
  take_changes(d, a);
}
void take(boost::design& d, const alternative& a) {
  take_changes(d, a);
}
void take(flyback::design& d, const alternative& a) {
  take_changes(d, a);
}

std::string summary_line(const alternative& a) {
  std::string text;
  for (const choice_change& c : a.choices) {
    if (!text.empty()) text += ", ";
    text += c.shown;
  }
  for (const part_change& c : a.changes) {
    if (!text.empty()) text += ", ";
    const char* unit = c.name.starts_with("L") ? "H" : c.name.starts_with("R") ? "Ohm" : "F";
    text += c.name + " " + value_text(c.chosen.value, unit);
    if (!c.chosen.sources.empty())
      text += " " + c.chosen.sources.front().maker + " " + c.chosen.sources.front().part_number;
  }
  if (text.empty()) text = "the parts as the catalogues choose them";
  text += ":";
  if (a.review.loop.found)
    text += " phase margin " + degrees_text(a.review.loop.phase_margin) + ",";
  if (a.clears.empty()) {
    text += " clears nothing";
  } else {
    text += " clears";
    for (std::size_t i = 0; i < a.clears.size(); ++i)
      text += (i == 0 ? " " : ", ") + a.clears[i];
  }
  return text;
}

}  // namespace qx::alternatives
