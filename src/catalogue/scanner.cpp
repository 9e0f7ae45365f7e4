#include <algorithm>
#include <cstdio>
#include <string>

#include "catalogue/catalogue.hpp"
#include "catalogue/record_line.hpp"

namespace qx {

using catalogue_detail::line_reader;
using catalogue_detail::number_status;
using catalogue_detail::read_number;
using catalogue_detail::record_text;

catalogue_criterion at_least(double floor) {
  return {criterion_kind::at_least, floor, 0};
}
catalogue_criterion at_most(double ceiling) {
  return {criterion_kind::at_most, ceiling, 0};
}
catalogue_criterion between(double lower, double upper) {
  return {criterion_kind::between, lower, upper};
}

namespace catalogue_detail {

catalogue_source split_record_text(std::string_view text) {
  std::size_t backslash = text.find('\\');
  if (backslash == std::string_view::npos) return {};
  return {std::string(text.substr(0, backslash)), std::string(text.substr(backslash + 1))};
}

catalogue_scan limits_of(std::span<const catalogue_criterion> criteria, bool readable) {
  catalogue_scan not_chosen;
  not_chosen.readable = readable;
  for (std::size_t i = 0; i < criteria.size(); ++i)
    not_chosen.fields[i] = criteria[i].limit;
  return not_chosen;
}

std::span<const catalogue_criterion> at_most_ten(std::span<const catalogue_criterion> criteria) {
  return criteria.first(std::min(criteria.size(), max_catalogue_fields));
}

}  // namespace catalogue_detail

namespace {

using catalogue_detail::ends_inside;
using catalogue_detail::split_record_text;

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the record's numbers after its discarded first character and tests each against its
// criterion as soon as it is read. A line fails as a whole at its first failing field, so the
// rest need not be read: a malformed field further on could only have failed the line too.
bool record_fits(std::string_view line, bool cut, std::span<const catalogue_criterion> criteria,
                 double* values, const char*& after_numbers) {
  const char* p = line.data() + 1;
  const char* end = line.data() + line.size();
  for (std::size_t i = 0; i < criteria.size(); ++i) {
    if (read_number(p, end, values[i]) != number_status::ok) return false;
    if (!fits_criterion(values[i], criteria[i])) return false;
  }
  if (ends_inside(cut, p, end)) return false;
  after_numbers = p;
  return true;
}

// Whether a record line names the same part: every number exactly equal in its position.
bool same_part(std::string_view line, bool cut, const double* chosen, std::size_t count,
               const char*& after_numbers) {
  const char* p = line.data() + 1;
  const char* end = line.data() + line.size();
  for (std::size_t i = 0; i < count; ++i) {
    double value;
    if (read_number(p, end, value) != number_status::ok) return false;
    if (value != chosen[i]) return false;
  }
  if (ends_inside(cut, p, end)) return false;
  after_numbers = p;
  return true;
}

}  // namespace

catalogue_scan scan_catalogue(std::string_view path,
                              std::span<const catalogue_criterion> criteria) {
  criteria = criteria.first(std::min(criteria.size(), max_catalogue_fields));
  catalogue_scan not_chosen;
  for (std::size_t i = 0; i < criteria.size(); ++i)
    not_chosen.fields[i] = criteria[i].limit;

  std::string name(path);
  std::unique_ptr<std::FILE, file_closer> file(std::fopen(name.c_str(), "rb"));
  auto cannot_read = [&] {
    not_chosen.readable = false;
    return not_chosen;
  };
  if (!file) return cannot_read();

  line_reader reader(file.get());
  std::string_view line;
  bool cut = false;
  catalogue_scan result;
  const char* after_numbers = nullptr;
  while (reader.next_line(line, cut)) {
    if (line.empty() || line.front() == '#') continue;
    if (record_fits(line, cut, criteria, result.fields.data(), after_numbers)) {
      result.chosen = true;
      break;
    }
  }
  if (result.chosen) {
    const char* line_end = line.data() + line.size();
    result.sources.push_back(split_record_text(record_text(after_numbers, line_end)));
    // The same part from further makers: identical records after it, comments between them
    // allowed. A run longer than the sources kept is passed over.
    while (result.sources.size() < max_catalogue_sources && reader.next_line(line, cut)) {
      if (!line.empty() && line.front() == '#') continue;
      if (line.empty() ||
          !same_part(line, cut, result.fields.data(), criteria.size(), after_numbers))
        break;
      result.sources.push_back(
          split_record_text(record_text(after_numbers, line.data() + line.size())));
    }
  }
  if (reader.failed()) return cannot_read();
  if (!result.chosen) return not_chosen;
  return result;
}

std::optional<std::string> read_catalogue_bytes(std::string_view path) {
  std::string name(path);
  std::unique_ptr<std::FILE, file_closer> file(std::fopen(name.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string bytes;
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
    bytes.append(block, got);
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

std::string catalogue_files::path_of(std::string_view file_name) const {
  if (folder_.empty()) return std::string(file_name);
  std::string path = folder_;
  if (path.back() != '/') path += '/';
  path += file_name;
  return path;
}

}  // namespace qx
