#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "catalogue/record_line.hpp"

namespace qx {

using catalogue_detail::ends_inside;
using catalogue_detail::limits_of;
using catalogue_detail::line_reader;
using catalogue_detail::number_status;
using catalogue_detail::read_number;
using catalogue_detail::record_text;
using catalogue_detail::split_record_text;

namespace {

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// What an index keeps of each line, in one byte: its kind, whether it was cut short, how many
// leading numbers read (at most ten), and whether the last of them ends where a cut line was cut.
enum class line_kind : std::uint8_t { empty, comment, record };
constexpr std::uint8_t kNumbersMask = 0x0F;
constexpr std::uint8_t kCutBit = 0x10;
constexpr std::uint8_t kLastAtCutBit = 0x20;
constexpr int kKindShift = 6;

constexpr line_kind kind_of(std::uint8_t shape) {
  return static_cast<line_kind>(shape >> kKindShift);
}
constexpr std::size_t numbers_of(std::uint8_t shape) {
  return shape & kNumbersMask;
}

// Whether a scan taking `count` numbers reads them on this line: it has that many, and the last
// of them does not reach the cut of a line cut short (only the last number read can end there).
constexpr bool reads(std::uint8_t shape, std::size_t count) {
  const std::size_t numbers = numbers_of(shape);
  if (count > numbers) return false;
  return count == 0 || count < numbers ||
         (shape & (kCutBit | kLastAtCutBit)) != (kCutBit | kLastAtCutBit);
}

// The numbers of a record line as a scan reads them: after the discarded first character, up to
// the first that is not a number, at most ten. Answers the line's shape.
std::uint8_t read_record(std::string_view line, bool cut,
                         std::array<double, max_catalogue_fields>& values) {
  const char* p = line.data() + 1;
  const char* end = line.data() + line.size();
  std::size_t numbers = 0;
  while (numbers < max_catalogue_fields &&
         read_number(p, end, values[numbers]) == number_status::ok)
    ++numbers;
  auto shape = static_cast<std::uint8_t>((static_cast<int>(line_kind::record) << kKindShift) |
                                         static_cast<int>(numbers));
  if (cut) shape |= kCutBit;
  if (numbers > 0 && ends_inside(cut, p, end)) shape |= kLastAtCutBit;
  return shape;
}

std::uint8_t shape_of(std::string_view line, bool cut,
                      std::array<double, max_catalogue_fields>& values) {
  if (line.empty()) return static_cast<std::uint8_t>(line_kind::empty) << kKindShift;
  if (line.front() == '#') {
    auto shape = static_cast<std::uint8_t>(static_cast<int>(line_kind::comment) << kKindShift);
    return cut ? static_cast<std::uint8_t>(shape | kCutBit) : shape;
  }
  return read_record(line, cut, values);
}

// Lines whose place in the file is kept, when the bytes are not: every 64th.
constexpr std::size_t kLinesPerPlace = 64;
// A block of a file read again for a chosen line: a line is never longer than this.
constexpr std::size_t kRereadBlock = catalogue_detail::line_length_limit + 1;
// Chosen lines of a large file whose sources are remembered, before they are forgotten.
constexpr std::size_t kMostRemembered = 1 << 16;

// The numbers of the record lines, in order, in blocks that never move once written (so that a
// catalogue of millions of records is not copied as it grows); a line's numbers are never split
// between two blocks.
class number_store {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;

  void append(const double* values, std::size_t count) {
    if (count == 0) return;
    if (blocks_.empty() || used_ + count > kBlock) {
      blocks_.push_back(std::make_unique_for_overwrite<double[]>(kBlock));
      used_ = 0;
    }
    std::copy_n(values, count, blocks_.back().get() + used_);
    used_ += count;
  }

  // Where the next line's numbers go, or come from.
  struct position {
    std::ptrdiff_t block = -1;  // none yet
    std::size_t used = 0;
  };
  position end() const { return {static_cast<std::ptrdiff_t>(blocks_.size()) - 1, used_}; }

  // Walks the store line by line in the order the lines were appended, from `from` on.
  class cursor {
   public:
    explicit cursor(const number_store& store) : store_(&store) {}
    cursor(const number_store& store, position from)
        : store_(&store), block_(from.block), used_(from.used) {}
    // The numbers of the next line with `count` of them.
    const double* next(std::size_t count) {
      if (count == 0) return nullptr;
      if (block_ < 0 || used_ + count > kBlock) {
        ++block_;
        used_ = 0;
      }
      const double* at = store_->blocks_[static_cast<std::size_t>(block_)].get() + used_;
      used_ += count;
      return at;
    }

   private:
    const number_store* store_;
    std::ptrdiff_t block_ = -1;
    std::size_t used_ = 0;
  };

 private:
  std::vector<std::unique_ptr<double[]>> blocks_;
  std::size_t used_ = 0;
};

// When a file was last changed, to tell whether it is still the file that was indexed.
struct file_stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_seconds = 0;
  long modified_nanoseconds = 0;
  bool operator==(const file_stamp&) const = default;
};

std::optional<file_stamp> stamp_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return file_stamp{status.st_dev, status.st_ino, status.st_size,
                    static_cast<std::int64_t>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec};
}

}  // namespace

// A run of lines whose every record a scan may pass over at once: where their numbers begin,
// and the lowest and the highest value of each field among them (none: +inf and -inf).
constexpr std::size_t kLinesPerZone = 64;
struct zone {
  number_store::position numbers;
  std::array<double, max_catalogue_fields> lowest;
  std::array<double, max_catalogue_fields> highest;
};

// Whether some record of the zone may meet every criterion: each one on its own must be met by
// one of them at least.
bool may_fit(const zone& z, std::span<const catalogue_criterion> criteria) {
  for (std::size_t i = 0; i < criteria.size(); ++i) {
    const catalogue_criterion& c = criteria[i];
    switch (c.kind) {
      case criterion_kind::at_least:
        if (!(z.highest[i] >= c.limit)) return false;
        break;
      case criterion_kind::at_most:
        if (!(z.lowest[i] <= c.limit)) return false;
        break;
      case criterion_kind::between:
        if (!(z.highest[i] >= c.limit && z.lowest[i] <= c.upper_limit)) return false;
        break;
    }
  }
  return true;
}

struct catalogue_index::index {
  std::vector<std::uint8_t> shapes;  // one a line
  // The numbers of each record line, in line order.
  number_store numbers;
  // The lines by runs of kLinesPerZone, so that a scan passes over those that cannot fit.
  std::vector<zone> zones;
  // Kept bytes (a small file): the bytes up to the end mark, and where every line begins.
  std::string bytes;
  std::vector<std::uint64_t> line_begins;
  // Bytes not kept (a large file): where every 64th line begins, and the file as indexed.
  bool bytes_kept = true;
  std::vector<std::uint64_t> place_begins;
  std::string path;
  file_stamp stamp;
  // The sources of chosen lines read again from the file, by line and count of numbers.
  mutable std::mutex remembered_mutex;
  mutable std::map<std::pair<std::size_t, std::size_t>, std::vector<catalogue_source>> remembered;

  void add_line(std::string_view line, bool cut, std::uint64_t begin) {
    std::array<double, max_catalogue_fields> values{};
    const std::uint8_t shape = shape_of(line, cut, values);
    if (bytes_kept) {
      line_begins.push_back(begin);
    } else if (shapes.size() % kLinesPerPlace == 0) {
      place_begins.push_back(begin);
    }
    if (shapes.size() % kLinesPerZone == 0) {
      zone z;
      z.numbers = numbers.end();
      z.lowest.fill(std::numeric_limits<double>::infinity());
      z.highest.fill(-std::numeric_limits<double>::infinity());
      zones.push_back(z);
    }
    zone& z = zones.back();
    for (std::size_t i = 0; i < numbers_of(shape); ++i) {
      z.lowest[i] = std::min(z.lowest[i], values[i]);
      z.highest[i] = std::max(z.highest[i], values[i]);
    }
    shapes.push_back(shape);
    numbers.append(values.data(), numbers_of(shape));
  }

  // Line `i` of the kept bytes, as the line reader gives it.
  std::string_view kept_line(std::size_t i) const {
    const std::size_t begin = static_cast<std::size_t>(line_begins[i]);
    const std::size_t feed = bytes.find('\n', begin);
    const std::size_t end = feed == std::string::npos ? bytes.size() : feed;
    std::size_t length = end - begin;
    if (length > catalogue_detail::line_length_limit)
      return {bytes.data() + begin, catalogue_detail::line_length_limit};
    while (length > 0 && bytes[begin + length - 1] == '\r')
      --length;
    return {bytes.data() + begin, length};
  }

  // The source of a record line: the text after its first `count` numbers, which read again as
  // `expected` (false when they do not: the line is not the one indexed).
  static bool source_of(std::string_view line, std::size_t count, const double* expected,
                        catalogue_source& source) {
    const char* p = line.data() + 1;
    const char* end = line.data() + line.size();
    for (std::size_t i = 0; i < count; ++i) {
      double value = 0;
      if (read_number(p, end, value) != number_status::ok || value != expected[i]) return false;
    }
    source = split_record_text(record_text(p, end));
    return true;
  }

  // The sources of the run a scan chose: the chosen line and the identical records after it,
  // comments between them passed over, as the index tells them; `walk` stands after the chosen
  // line's numbers. False when a line's text does not read as the index has it (the file has
  // changed since).
  template <typename Line>
  bool gather_sources(std::size_t chosen, std::size_t count, const double* values,
                      number_store::cursor walk, Line&& line_at,
                      std::vector<catalogue_source>& sources) const {
    catalogue_source source;
    if (!source_of(line_at(chosen), count, values, source)) return false;
    sources.push_back(std::move(source));
    for (std::size_t i = chosen + 1; i < shapes.size() && sources.size() < max_catalogue_sources;
         ++i) {
      const std::uint8_t shape = shapes[i];
      if (kind_of(shape) == line_kind::comment) continue;
      if (kind_of(shape) == line_kind::empty || !reads(shape, count)) break;
      const double* own = walk.next(numbers_of(shape));
      if (!std::equal(values, values + count, own)) break;
      if (!source_of(line_at(i), count, values, source)) return false;
      sources.push_back(std::move(source));
    }
    return true;
  }

  // The sources of the chosen line read again from the file (or remembered from the last time);
  // false when the file is no longer the one indexed.
  bool sources_from_file(std::size_t chosen, std::size_t count, const double* values,
                         number_store::cursor walk, std::vector<catalogue_source>& sources) const {
    if (stamp_of(path) != stamp) return false;
    {
      std::lock_guard lock(remembered_mutex);
      auto found = remembered.find({chosen, count});
      if (found != remembered.end()) {
        sources = found->second;
        return true;
      }
    }
    file_handle file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    const std::size_t first = chosen / kLinesPerPlace * kLinesPerPlace;
    line_reader reader(file.get(), place_begins[chosen / kLinesPerPlace], kRereadBlock);
    std::size_t at = first;
    std::string_view line;
    bool cut = false;
    bool lost = false;
    // The lines are met in order: each is read up to the one asked for.
    auto line_at = [&](std::size_t wanted) -> std::string_view {
      while (at <= wanted) {
        if (!reader.next_line(line, cut)) {
          lost = true;
          return {" ", 1};
        }
        ++at;
      }
      return line;
    };
    if (!gather_sources(chosen, count, values, walk, line_at, sources) || lost || reader.failed())
      return false;
    std::lock_guard lock(remembered_mutex);
    if (remembered.size() >= kMostRemembered) remembered.clear();
    remembered.emplace(std::make_pair(chosen, count), sources);
    return true;
  }
};

catalogue_index::catalogue_index(std::unique_ptr<index> built) : index_(std::move(built)) {}
catalogue_index::catalogue_index(catalogue_index&&) noexcept = default;
catalogue_index& catalogue_index::operator=(catalogue_index&&) noexcept = default;
catalogue_index::~catalogue_index() = default;

catalogue_index::catalogue_index(std::string bytes) : index_(std::make_unique<index>()) {
  index& x = *index_;
  x.bytes = std::move(bytes);
  // The bytes after an end mark are no part of the catalogue.
  if (std::size_t mark = x.bytes.find(catalogue_detail::end_of_file_mark);
      mark != std::string::npos)
    x.bytes.resize(mark);
  line_reader reader(x.bytes);
  std::string_view line;
  bool cut = false;
  while (reader.next_line(line, cut))
    x.add_line(line, cut, reader.line_offset());
}

std::optional<catalogue_index> catalogue_index::of_file(const std::string& path,
                                                        std::uint64_t largest_kept) {
  std::optional<file_stamp> stamp = stamp_of(path);
  if (stamp && static_cast<std::uint64_t>(stamp->size) <= largest_kept) {
    std::optional<std::string> bytes = read_catalogue_bytes(path);
    if (!bytes) return std::nullopt;
    return catalogue_index(std::move(*bytes));
  }
  file_handle file(std::fopen(path.c_str(), "rb"));
  if (!file || !stamp) return std::nullopt;
  auto built = std::make_unique<index>();
  built->bytes_kept = false;
  built->path = path;
  built->stamp = *stamp;
  line_reader reader(file.get());
  std::string_view line;
  bool cut = false;
  while (reader.next_line(line, cut))
    built->add_line(line, cut, reader.line_offset());
  if (reader.failed()) return std::nullopt;
  return catalogue_index(std::move(built));
}

catalogue_scan catalogue_index::scan(std::span<const catalogue_criterion> criteria) const {
  criteria = catalogue_detail::at_most_ten(criteria);
  const index& x = *index_;
  const std::size_t count = criteria.size();
  number_store::cursor walk(x.numbers);
  std::optional<std::size_t> chosen;
  const double* values = nullptr;
  for (std::size_t z = 0; z < x.zones.size() && !chosen; ++z) {
    if (!may_fit(x.zones[z], criteria)) continue;
    walk = number_store::cursor(x.numbers, x.zones[z].numbers);
    const std::size_t last = std::min(x.shapes.size(), (z + 1) * kLinesPerZone);
    for (std::size_t line = z * kLinesPerZone; line < last; ++line) {
      const std::uint8_t shape = x.shapes[line];
      if (kind_of(shape) != line_kind::record) continue;
      const std::size_t numbers = numbers_of(shape);
      values = walk.next(numbers);
      const std::size_t compared = std::min(count, numbers);
      std::size_t i = 0;
      while (i < compared && fits_criterion(values[i], criteria[i]))
        ++i;
      if (i == compared && reads(shape, count)) {
        chosen = line;
        break;
      }
    }
  }
  if (!chosen) return limits_of(criteria, true);
  catalogue_scan result;
  result.chosen = true;
  std::copy_n(values, count, result.fields.begin());
  if (x.bytes_kept) {
    x.gather_sources(
        *chosen, count, values, walk, [&](std::size_t i) { return x.kept_line(i); },
        result.sources);
  } else if (!x.sources_from_file(*chosen, count, values, walk, result.sources)) {
    // The file has changed since it was indexed: it is scanned as it now is.
    return scan_catalogue(x.path, criteria);
  }
  return result;
}

// The ten files by their names, each indexed at its first scan; any other name is kept apart.
struct catalogue_files::kept_catalogues {
  struct kept_file {
    std::string_view name;
    std::once_flag read;
    std::optional<catalogue_index> index;
  };
  std::array<kept_file, 10> files{
      kept_file{capacitor_catalogue, {}, {}},
      kept_file{esr_capacitor_catalogue, {}, {}},
      kept_file{general_capacitor_catalogue, {}, {}},
      kept_file{inductor_catalogue, {}, {}},
      kept_file{discontinuous_inductor_catalogue, {}, {}},
      kept_file{transformer_catalogue, {}, {}},
      kept_file{resistor_catalogue, {}, {}},
      kept_file{compensation_resistor_catalogue, {}, {}},
      kept_file{fast_diode_catalogue, {}, {}},
      kept_file{schottky_diode_catalogue, {}, {}},
  };
  std::mutex others_mutex;
  std::map<std::string, std::optional<catalogue_index>, std::less<>> others;
};

catalogue_files::catalogue_files(std::string folder, catalogue_reading reading)
    : folder_(std::move(folder)), reading_(reading) {
  if (reading_ == catalogue_reading::once) kept_ = std::make_shared<kept_catalogues>();
}

const std::optional<catalogue_index>& catalogue_files::kept(std::string_view file_name) const {
  for (auto& file : kept_->files)
    if (file.name == file_name) {
      std::call_once(file.read, [&] { file.index = catalogue_index::of_file(path_of(file_name)); });
      return file.index;
    }
  std::lock_guard lock(kept_->others_mutex);
  auto kept = kept_->others.find(file_name);
  if (kept == kept_->others.end())
    kept =
        kept_->others.emplace(std::string(file_name), catalogue_index::of_file(path_of(file_name)))
            .first;
  return kept->second;
}

std::vector<catalogue_scan> catalogue_index::scan_every(
    std::span<const catalogue_criterion> criteria) const {
  criteria = catalogue_detail::at_most_ten(criteria);
  const index& x = *index_;
  const std::size_t count = criteria.size();
  std::vector<catalogue_scan> every;
  number_store::cursor walk(x.numbers);
  // The numbers of the part whose run of identical records the lines are in, if any.
  std::optional<std::array<double, max_catalogue_fields>> run;
  for (std::size_t i = 0; i < x.shapes.size(); ++i) {
    const std::uint8_t shape = x.shapes[i];
    if (kind_of(shape) == line_kind::comment) continue;
    if (kind_of(shape) != line_kind::record) {
      run.reset();
      continue;
    }
    const std::size_t numbers = numbers_of(shape);
    const double* values = walk.next(numbers);
    if (run && reads(shape, count) && std::equal(run->begin(), run->begin() + count, values))
      continue;  // a further maker of the part before: one of its sources
    run.reset();
    const std::size_t compared = std::min(count, numbers);
    std::size_t f = 0;
    while (f < compared && fits_criterion(values[f], criteria[f]))
      ++f;
    if (f != compared || !reads(shape, count)) continue;
    catalogue_scan part;
    part.chosen = true;
    std::copy_n(values, count, part.fields.begin());
    if (x.bytes_kept) {
      x.gather_sources(
          i, count, values, walk, [&](std::size_t l) { return x.kept_line(l); }, part.sources);
    } else if (!x.sources_from_file(i, count, values, walk, part.sources)) {
      // The file has changed since it was indexed: it is read as it now is.
      std::optional<catalogue_index> now = of_file(x.path);
      return now ? now->scan_every(criteria) : std::vector<catalogue_scan>{};
    }
    run.emplace();
    std::copy_n(values, count, run->begin());
    every.push_back(std::move(part));
  }
  return every;
}

std::vector<catalogue_scan> catalogue_files::scan_every(
    std::string_view file_name, std::span<const catalogue_criterion> criteria,
    findings& notices) const {
  std::optional<catalogue_index> read_now;
  const std::optional<catalogue_index>* index = &read_now;
  if (reading_ == catalogue_reading::once)
    index = &kept(file_name);
  else
    read_now = catalogue_index::of_file(path_of(file_name));
  if (!*index) {
    std::string text = "Could not open file \"";
    text += file_name;
    notices.push_back({"catalogue_unreadable", severity::caution, text});
    return {};
  }
  return (*index)->scan_every(criteria);
}

catalogue_scan catalogue_files::scan(std::string_view file_name,
                                     std::span<const catalogue_criterion> criteria,
                                     findings& notices) const {
  catalogue_scan scan;
  if (reading_ == catalogue_reading::every_scan) {
    scan = scan_catalogue(path_of(file_name), criteria);
  } else if (const std::optional<catalogue_index>& index = kept(file_name)) {
    scan = index->scan(criteria);
  } else {
    scan = limits_of(catalogue_detail::at_most_ten(criteria), false);
  }
  if (!scan.readable) {
    std::string text = "Could not open file \"";
    text += file_name;
    notices.push_back({"catalogue_unreadable", severity::caution, text});
  }
  return scan;
}

}  // namespace qx
