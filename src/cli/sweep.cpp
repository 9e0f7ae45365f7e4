#include "cli/sweep.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

namespace qx::cli {
namespace {

using json = nlohmann::ordered_json;

constexpr std::size_t kMostValuesPerName = 1'000'000;
constexpr std::size_t kMostCombinations = 1'000'000'000;

std::string in_quotes(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The value to 12 significant digits: what was meant, without the last bits of a sum.
double rounded_to_12_digits(double value) {
  std::array<char, 40> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::general, 12);
  double rounded = value;
  if (ec == std::errc()) std::from_chars(buffer.data(), end, rounded);
  return rounded;
}

double range_number(std::string_view name, std::string_view part, std::string_view range) {
  std::optional<double> number = read_engineering_number(part);
  if (!number)
    throw usage_error(in_quotes(name) + ": " + in_quotes(part) + " in the range " +
                      in_quotes(range) + " is not a number");
  return *number;
}

void add_range(std::vector<given_value>& out, std::string_view name, std::string_view range) {
  std::vector<std::string_view> parts = split(range, ':');
  if (parts.size() != 3)
    throw usage_error(in_quotes(name) + ": a range is FROM:TO:STEP, not " + in_quotes(range));
  const double from = range_number(name, parts[0], range);
  const double to = range_number(name, parts[1], range);
  const double step = range_number(name, parts[2], range);
  const double steps = (to - from) / step;
  if (step == 0 || !std::isfinite(steps) || steps < -1e-6)
    throw usage_error(in_quotes(name) + ": the step of " + in_quotes(range) +
                      " does not lead from FROM to TO");
  if (steps + 1 > static_cast<double>(kMostValuesPerName))
    throw usage_error(in_quotes(name) + ": " + in_quotes(range) +
                      " has more than a million values");
  const auto count = static_cast<std::size_t>(std::floor(steps + 1e-6)) + 1;
  for (std::size_t i = 0; i < count; ++i)
    out.push_back(given_number(rounded_to_12_digits(from + static_cast<double>(i) * step)));
}

json value_json(const given_value& value) {
  if (value.number) return *value.number;
  return value.text;
}

json set_json(const given_values& values) {
  json out = json::object();
  for (const auto& [name, value] : values)
    out[name] = value_json(value);
  return out;
}

// Any finding of severity "fail" anywhere in a design's JSON: the requirements' and whatever
// further findings the report carries.
bool has_fail_finding(const json& j) {
  if (j.is_object()) {
    auto severity = j.find("severity");
    if (severity != j.end() && severity->is_string() && *severity == "fail") return true;
    for (const auto& item : j)
      if ((item.is_object() || item.is_array()) && has_fail_finding(item)) return true;
  } else if (j.is_array()) {
    for (const auto& item : j)
      if ((item.is_object() || item.is_array()) && has_fail_finding(item)) return true;
  }
  return false;
}

// The combinations of the axes by number, the last axis varying fastest.
class combinations {
 public:
  explicit combinations(const std::vector<sweep_axis>& axes) : axes_(axes) {
    count_ = 1;
    for (const auto& axis : axes_) {
      if (axis.values.empty()) throw usage_error(in_quotes(axis.name) + " has no values");
      if (count_ > kMostCombinations / axis.values.size())
        throw usage_error("the sweep has more than a thousand million combinations");
      count_ *= axis.values.size();
    }
  }
  std::size_t size() const { return count_; }
  given_values at(std::size_t index) const {
    given_values values(axes_.size());
    for (std::size_t a = axes_.size(); a-- > 0;) {
      const sweep_axis& axis = axes_[a];
      values[a] = {axis.name, axis.values[index % axis.values.size()]};
      index /= axis.values.size();
    }
    return values;
  }

 private:
  const std::vector<sweep_axis>& axes_;
  std::size_t count_ = 0;
};

std::string describe(const given_values& values) {
  std::string text;
  for (const auto& [name, value] : values) {
    if (!text.empty()) text += ", ";
    text += name + "=" + value.text;
  }
  return text;
}

// One design of a sweep with its JSON and rank.
struct swept_design {
  given_values choices;
  bool designed = false;
  json design;
  rank_key rank;
};

// `ranked`: the design is one of alternatives, and its rank is wanted.
swept_design design_one(converter_kind c, const given_values& values, const given_values& choices,
                        const catalogue_files& files, bool ranked) {
  swept_design out;
  out.choices = choices;
  given_values all = values;
  all.insert(all.end(), choices.begin(), choices.end());
  design_outcome outcome = run_request(make_request(c, all), files);
  out.designed = outcome.run.designed();
  if (out.designed) {
    design_report report = report_of_outcome(outcome);
    out.design = outcome_json(outcome, report);
    if (ranked) out.rank = rank_of(outcome, &report, out.design);
  } else {
    out.design = outcome_json(outcome);
    if (ranked) out.rank = rank_of(outcome, nullptr, out.design);
  }
  return out;
}

// Every combination of the open choices.
std::vector<given_values> choice_combinations(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& open) {
  std::vector<given_values> out(1);
  for (const auto& [name, choices] : open) {
    std::vector<given_values> next;
    for (const auto& partial : out)
      for (const auto& choice : choices) {
        given_values extended = partial;
        extended.emplace_back(name, given_text(choice));
        next.push_back(std::move(extended));
      }
    out = std::move(next);
  }
  return out;
}

json alternative_json(const swept_design& d, std::size_t rank) {
  json j;
  j["rank"] = rank;
  j["choices"] = set_json(d.choices);
  j["designed"] = d.designed;
  j["design"] = d.design;
  return j;
}

}  // namespace

std::vector<given_value> sweep_values(std::string_view name, std::string_view text) {
  std::vector<given_value> out;
  for (std::string_view item : split(text, ',')) {
    if (item.empty())
      throw usage_error(in_quotes(name) + " has an empty item in " + in_quotes(text));
    if (item.find(':') != std::string_view::npos) {
      add_range(out, name, item);
    } else {
      out.push_back(given_text(std::string(item)));
    }
    if (out.size() > kMostValuesPerName)
      throw usage_error(in_quotes(name) + " has more than a million values");
  }
  return out;
}

rank_key rank_of(const design_outcome& outcome, const design_report* report, const json& design) {
  constexpr double lowest = -std::numeric_limits<double>::infinity();
  rank_key key;
  key.efficiency = lowest;
  key.phase_margin = lowest;
  if (!outcome.run.designed() || report == nullptr) return key;
  key.fails = any_failure(outcome.run.shown) || has_fail_finding(design);
  key.has_stand_in = std::any_of(report->parts.begin(), report->parts.end(),
                                 [](const auto& p) { return p.origin == part_origin::stand_in; });
  for (const review::loss_estimate& estimate : report->review.losses.estimates)
    if (std::isfinite(estimate.efficiency))
      key.efficiency = key.efficiency == lowest ? estimate.efficiency
                                                : std::min(key.efficiency, estimate.efficiency);
  if (report->loop.outcome.found) key.phase_margin = report->loop.outcome.phase_margin;
  return key;
}

bool ranks_before(const rank_key& a, const rank_key& b) {
  if (a.fails != b.fails) return !a.fails;
  if (a.has_stand_in != b.has_stand_in) return !a.has_stand_in;
  if (a.efficiency != b.efficiency) return a.efficiency > b.efficiency;
  return a.phase_margin > b.phase_margin;
}

sweep_summary run_sweep(converter_kind c, const std::vector<sweep_axis>& axes,
                        const sweep_options& options, const catalogue_files& files,
                        std::ostream& out) {
  combinations all(axes);
  // Every combination is checked before the first line is written.
  for (std::size_t i = 0; i < all.size(); ++i) {
    given_values values = all.at(i);
    try {
      if (options.alternatives) {
        for (const auto& choices : choice_combinations(open_choices(c, values, files))) {
          given_values with_choices = values;
          with_choices.insert(with_choices.end(), choices.begin(), choices.end());
          make_request(c, with_choices);
        }
      } else {
        make_request(c, values);
      }
    } catch (const usage_error& e) {
      throw usage_error("combination " + std::to_string(i + 1) + " (" + describe(values) +
                        "): " + e.what());
    }
  }

  sweep_summary summary;
  summary.combinations = all.size();
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i) {
    given_values values = all.at(i);
    json line;
    line["combination"] = i + 1;
    line["set"] = set_json(values);
    if (!options.alternatives) {
      swept_design d = design_one(c, values, {}, files, false);
      if (d.designed) ++summary.designed;
      line["designed"] = d.designed;
      line["design"] = std::move(d.design);
    } else {
      std::vector<swept_design> designs;
      for (const auto& choices : choice_combinations(open_choices(c, values, files)))
        designs.push_back(design_one(c, values, choices, files, true));
      std::stable_sort(designs.begin(), designs.end(),
                       [](const auto& a, const auto& b) { return ranks_before(a.rank, b.rank); });
      if (std::any_of(designs.begin(), designs.end(), [](const auto& d) { return d.designed; }))
        ++summary.designed;
      if (options.best) {
        line["alternatives_considered"] = designs.size();
        json first = alternative_json(designs.front(), 1);
        for (auto item = first.begin(); item != first.end(); ++item)
          line[item.key()] = std::move(item.value());
      } else {
        json ranked = json::array();
        for (std::size_t r = 0; r < designs.size(); ++r)
          ranked.push_back(alternative_json(designs[r], r + 1));
        line["alternatives"] = std::move(ranked);
      }
    }
    // One buffer for every line: a line is some ten thousand characters, and growing a new
    // string to that for each line copies it over and over.
    text.clear();
    nlohmann::detail::serializer<json>(nlohmann::detail::output_adapter<char>(text), ' ')
        .dump(line, false, false, 0);
    text += '\n';
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  return summary;
}

}  // namespace qx::cli
