#include "alternatives/alternatives_text.hpp"

#include <cmath>

#include "model/notation.hpp"

namespace qx::alternatives {
namespace {

std::string count_text(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "0 failures, 3 cautions, worst-case efficiency 79.8 %, 7 parts".
std::string rank_text(const rank_key& rank) {
  std::string text = count_text(rank.fails, "failure", "failures") + ", " +
                     count_text(rank.cautions, "caution", "cautions");
  if (std::isfinite(rank.worst_efficiency))
    text += ", worst-case efficiency " + percent_text(rank.worst_efficiency);
  return text + ", " + count_text(rank.parts, "part", "parts");
}

}  // namespace

std::vector<std::size_t> shown_alternatives(const search_result& r, std::size_t most) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < r.ranked.size() && shown.size() < most; ++i) {
    if (!ranks_before(r.ranked[i].review.rank, r.design.rank)) break;
    shown.push_back(i);
  }
  return shown;
}

std::vector<std::string> wrapped(const std::string& text, std::size_t width, std::size_t indent) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (line.empty())
      line = std::string(lines.empty() ? 0 : indent, ' ') + word;
    else
      line += " " + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> alternatives_lines(const search_result& r,
                                            const std::vector<std::size_t>& shown,
                                            std::size_t width) {
  std::vector<std::string> lines = {"ALTERNATIVES: OTHER SETS OF CATALOGUE PARTS", ""};
  auto add = [&](const std::string& text, std::size_t indent) {
    for (std::string& line : wrapped(text, width, indent))
      lines.push_back(std::move(line));
  };
  add("The design as it is: " + rank_text(r.design.rank) + ".", 1);
  add(std::to_string(r.reviewed) + " sets of parts reviewed" +
          (r.exhaustive ? "" : " (each part kept to those that rank best when it alone changes)") +
          ".",
      1);
  lines.push_back("");
  if (shown.empty()) {
    add("No other set of catalogue parts ranks before the design.", 1);
  } else {
    for (std::size_t n = 0; n < shown.size(); ++n) {
      const alternative& a = r.ranked[shown[n]];
      add(std::to_string(n + 1) + ". " + summary_line(a) + "; " + rank_text(a.review.rank) + ".",
          3);
    }
  }
  if (!r.remedies.empty()) {
    lines.push_back("");
    for (const remedy& m : r.remedies)
      add(m.text, 1);
  }
  return lines;
}

}  // namespace qx::alternatives
