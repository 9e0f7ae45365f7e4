#include "alternatives/ranking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::alternatives {

bool ranks_before(const rank_key& a, const rank_key& b) {
  if (a.fails != b.fails) return a.fails < b.fails;
  if (a.cautions != b.cautions) return a.cautions < b.cautions;
  const double steps_a = std::round(a.worst_efficiency / efficiency_resolution);
  const double steps_b = std::round(b.worst_efficiency / efficiency_resolution);
  if (steps_a != steps_b) return steps_a > steps_b;
  if (a.parts != b.parts) return a.parts < b.parts;
  return a.changes < b.changes;
}

rank_key rank_of(const findings& review_findings, const std::vector<double>& efficiencies,
                 int parts) {
  rank_key key;
  for (const finding& f : review_findings) {
    if (f.level == severity::fail) ++key.fails;
    if (f.level == severity::caution) ++key.cautions;
  }
  key.worst_efficiency = -std::numeric_limits<double>::infinity();
  bool first = true;
  for (double e : efficiencies) {
    if (!std::isfinite(e)) continue;
    key.worst_efficiency = first ? e : std::min(key.worst_efficiency, e);
    first = false;
  }
  key.parts = parts;
  return key;
}

int part_count(const part& p) {
  if (p.sources.empty()) return 1;
  const std::string& number = p.sources.front().part_number;
  if (number.size() > 3 && (number[0] == '2' || number[0] == '3') &&
      number.compare(1, 2, "x ") == 0)
    return number[0] - '0';
  return 1;
}

std::vector<std::string> cleared_codes(const findings& design, const findings& alternative) {
  std::vector<std::string> cleared;
  for (const finding& f : design) {
    const bool still = std::any_of(alternative.begin(), alternative.end(),
                                   [&](const finding& g) { return g.code == f.code; });
    if (!still && std::find(cleared.begin(), cleared.end(), f.code) == cleared.end())
      cleared.push_back(f.code);
  }
  return cleared;
}

}  // namespace qx::alternatives
