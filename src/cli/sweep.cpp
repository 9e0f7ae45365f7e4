#include "cli/sweep.hpp"

#include "cli/alternatives_output.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

#include "model/text_encoding.hpp"
#include "report/report_json.hpp"

namespace qx::cli {
namespace {

constexpr std::size_t kMostValuesPerName = 1'000'000;
constexpr std::size_t kMostCombinations = 1'000'000'000;

std::string in_quotes(std::string_view text) {
  return "'" + echoed_text(text) + "'";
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
  const engineering_number number = read_engineering_text(part);
  if (number.reading == number_reading::out_of_range)
    throw usage_error(in_quotes(name) + ": " + in_quotes(part) + " in the range " +
                      in_quotes(range) + " is out of range");
  if (number.reading != number_reading::number)
    throw usage_error(in_quotes(name) + ": " + in_quotes(part) + " in the range " +
                      in_quotes(range) + " is not a number");
  return number.value;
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

void write_values(json_writer& out, std::string_view name, const given_values& values) {
  out.key(name).begin_object();
  for (const auto& [value_name, value] : values) {
    out.key(value_name);
    if (value.number) {
      out.number(*value.number);
    } else {
      out.text(value.text);
    }
  }
  out.end_object();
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
  // The number of values of each axis, in order.
  std::vector<std::size_t> sizes() const {
    std::vector<std::size_t> out;
    for (const auto& axis : axes_)
      out.push_back(axis.values.size());
    return out;
  }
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
    text += echoed_text(name) + "=" + echoed_text(value.text);
  }
  return text;
}

// One design of a sweep: what it was asked with, how it went, and its report when finished.
struct swept_design {
  given_values choices;
  design_outcome outcome;
  std::optional<design_report> report;
  rank_key rank;
};

swept_design design_one(converter_kind c, const given_values& values, const given_values& choices,
                        const catalogue_files& files) {
  swept_design out;
  out.choices = choices;
  given_values all = values;
  all.insert(all.end(), choices.begin(), choices.end());
  out.outcome = run_request(make_request(c, all), files);
  if (out.outcome.run.designed()) out.report = report_of_outcome(out.outcome);
  out.rank = rank_of(out.outcome, out.report ? &*out.report : nullptr);
  return out;
}

void write_design(json_writer& out, const swept_design& d) {
  out.boolean("designed", d.outcome.run.designed()).key("design");
  write_outcome(out, d.outcome, d.report ? &*d.report : nullptr);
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

// An alternative's members after its rank: its choices, its design and the better sets of
// parts for it.
void write_alternative(json_writer& out, const swept_design& d, const catalogue_files& files) {
  write_values(out, "choices", d.choices);
  write_design(out, d);
  // Sets of other parts are searched for a design with findings, as the review offers them.
  std::vector<alternatives::alternative> sets;
  if (d.report && !d.report->review.findings.empty())
    sets = better_part_sets(d.outcome, files, part_alternatives_per_design,
                            sweep_part_sets_per_design);
  write_part_alternatives(out, sets, d.report ? *d.report : design_report{});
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

rank_key rank_of(const design_outcome& outcome, const design_report* report) {
  rank_key key;
  key.designed = outcome.run.designed() && report != nullptr;
  if (!key.designed) return key;
  findings counted = report->requirement_findings;
  if (report->review.obstacle.empty())
    counted.insert(counted.end(), report->review.findings.begin(), report->review.findings.end());
  if (report->simulation)
    for (const finding& f : report->simulation->findings)
      if (f.level == severity::fail) counted.push_back(f);
  std::vector<double> efficiencies;
  for (const review::loss_estimate& estimate : report->review.losses.estimates)
    efficiencies.push_back(estimate.efficiency);
  int parts = 0;
  for (const reported_part& p : report->parts) {
    part counted_part;
    counted_part.sources = p.sources;
    parts += alternatives::part_count(counted_part);
  }
  key.review = alternatives::rank_of(counted, efficiencies, parts);
  return key;
}

bool ranks_before(const rank_key& a, const rank_key& b) {
  if (a.designed != b.designed) return a.designed;
  return alternatives::ranks_before(a.review, b.review);
}

namespace {

// What every job of a sweep reads and none changes.
struct sweep_plan {
  converter_kind c;
  const combinations& all;
  const sweep_options& options;
  const catalogue_files& files;
};

// The requests of combination `i`, made as its designs will make them: usage_error when one is
// refused.
void check_combination(const sweep_plan& plan, std::size_t i) {
  const given_values values = plan.all.at(i);
  try {
    if (plan.options.alternatives) {
      for (const auto& choices : choice_combinations(open_choices(plan.c, values, plan.files))) {
        given_values with_choices = values;
        with_choices.insert(with_choices.end(), choices.begin(), choices.end());
        make_request(plan.c, with_choices);
      }
    } else {
      make_request(plan.c, values);
    }
  } catch (const usage_error& e) {
    throw usage_error("combination " + std::to_string(i + 1) + " (" + describe(values) +
                      "): " + e.what());
  }
}

// The first combination whose requests are refused, found without making every combination's
// requests. The requests refuse a combination for one of its values at a time, each weighed
// against the names given (which every combination shares), never for two values together: a
// flyback's count of outputs is one value that the names given allow or refuse, and the choices
// left open are only ever offered as the requests take them. So when the first combination
// passes, a combination is refused exactly when one of its values is refused with the first
// combination's other values, and the first combination refused is the earliest of the
// combinations that differ from the first in one value only: each axis is checked value by
// value, as far as it can still lead to an earlier one.
std::optional<std::size_t> first_refused(const sweep_plan& plan) {
  auto refused = [&](std::size_t i) {
    try {
      check_combination(plan, i);
      return false;
    } catch (const usage_error&) {
      return true;
    }
  };
  if (refused(0)) return 0;
  std::optional<std::size_t> first;
  std::size_t stride = plan.all.size();
  for (std::size_t size : plan.all.sizes()) {
    stride /= size;
    for (std::size_t value = 1; value < size; ++value) {
      const std::size_t i = value * stride;
      if (first && i >= *first) break;
      if (refused(i)) {
        first = i;
        break;
      }
    }
  }
  return first;
}

// Every combination is checked before the first line is written, in order: the first refused
// names itself, unless the designs of the combinations before it are already more than the
// sweep may make. Answers the size of the sweep.
sweep_size check_before_designing(const sweep_plan& plan) {
  sweep_size size;
  size.combinations = plan.all.size();
  const std::size_t most = plan.options.most_designs;
  auto refuse_beyond_the_limit = [&](const std::string& what) {
    throw usage_error("the sweep would make " + what + ", more than the " + std::to_string(most) +
                      " designs a sweep makes unless --max-designs allows more");
  };
  // Every combination makes one design at least.
  if (size.combinations > most)
    refuse_beyond_the_limit(std::to_string(size.combinations) + " designs or more");
  const std::optional<std::size_t> refused = first_refused(plan);
  const std::size_t passed = refused.value_or(plan.all.size());
  if (!plan.options.alternatives) {
    size.designs = passed;
  } else {
    // One design for every choice left open.
    for (std::size_t i = 0; i < passed; ++i) {
      size.designs += choice_combinations(open_choices(plan.c, plan.all.at(i), plan.files)).size();
      if (size.designs > most)
        refuse_beyond_the_limit("more than " + std::to_string(most) + " designs");
    }
  }
  if (refused) check_combination(plan, *refused);
  return size;
}

// The JSON line of combination `i` in `line` (what it held before is dropped); answers whether
// it was designed (with alternatives: any of them).
bool write_line(const sweep_plan& plan, std::size_t i, std::string& line) {
  const converter_kind c = plan.c;
  const catalogue_files& files = plan.files;
  const given_values values = plan.all.at(i);
  line.clear();
  json_writer writer(line);
  writer.begin_object().integer("combination", static_cast<std::int64_t>(i + 1));
  write_values(writer, "set", values);
  bool designed = false;
  if (!plan.options.alternatives) {
    swept_design d = design_one(c, values, {}, files);
    designed = d.outcome.run.designed();
    write_design(writer, d);
  } else {
    const std::vector<given_values> choices = choice_combinations(open_choices(c, values, files));
    if (plan.options.best) {
      // Only the first in rank is kept: the earliest of those that rank alike.
      std::optional<swept_design> best;
      for (const auto& chosen : choices) {
        swept_design d = design_one(c, values, chosen, files);
        designed = designed || d.outcome.run.designed();
        if (!best || ranks_before(d.rank, best->rank)) best = std::move(d);
      }
      writer.integer("alternatives_considered", static_cast<std::int64_t>(choices.size()))
          .integer("rank", 1);
      write_alternative(writer, *best, files);
    } else {
      // Each alternative's design is written as it is made; the texts are put in rank order.
      struct written {
        rank_key rank;
        std::string text;
      };
      std::vector<written> ranked;
      for (const auto& chosen : choices) {
        swept_design d = design_one(c, values, chosen, files);
        designed = designed || d.outcome.run.designed();
        written w{d.rank, {}};
        json_writer alternative = json_writer::member_list(w.text);
        write_alternative(alternative, d, files);
        ranked.push_back(std::move(w));
      }
      std::stable_sort(ranked.begin(), ranked.end(),
                       [](const auto& a, const auto& b) { return ranks_before(a.rank, b.rank); });
      writer.key("alternatives").begin_array();
      for (std::size_t r = 0; r < ranked.size(); ++r) {
        writer.begin_object().integer("rank", static_cast<std::int64_t>(r + 1));
        writer.members(ranked[r].text).end_object();
      }
      writer.end_array();
    }
  }
  writer.end_object();
  line += '\n';
  return designed;
}

bool stop_requested(const sweep_options& options) {
  return options.stop_requested && options.stop_requested();
}

// How often the writer, waiting for the next line, looks whether the sweep is to stop, and a job
// waiting for its slot looks whether it is free.
constexpr auto kStopPoll = std::chrono::milliseconds(20);
// The finished lines the window holds, per job.
constexpr std::size_t kWindowPerJob = 4;

// The lines on their way out, gathered into blocks of a quarter of a megabyte: the output then
// takes a few large writes instead of two for every line. A block holds whole lines only, and
// no line is held back longer than a tenth of a second, so that an engineer watching a slow
// sweep (alternatives take a good part of a second a design) still sees its lines come.
class line_output {
 public:
  explicit line_output(std::ostream& out) : out_(out) {}
  // False when the output could not take what was written.
  bool add(std::string_view line) {
    if (pending_.empty()) first_held_ = std::chrono::steady_clock::now();
    pending_ += line;
    return (pending_.size() < kBlock && !held_too_long()) || flush();
  }
  bool held_too_long() const {
    return !pending_.empty() && std::chrono::steady_clock::now() - first_held_ >= kLongestHeld;
  }
  bool flush() {
    if (!pending_.empty())
      out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
    return static_cast<bool>(out_);
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 18;
  static constexpr auto kLongestHeld = std::chrono::milliseconds(100);
  std::ostream& out_;
  std::string pending_;
  std::chrono::steady_clock::time_point first_held_;
};

// A sweep on several threads: each takes the next combination as it becomes free and makes its
// line whole, alone; the calling thread writes the lines in the order of the combinations, all
// those finished at once. A job is at most a window of lines ahead of the writer, so memory does
// not grow with the sweep: each job holds its own line, and the window a few lines a job, enough
// that a job seldom waits for one whose design takes longer. A job that does wait, waits for its
// own slot of the window, and the writer is woken only for the line it waits for.
class parallel_sweep {
 public:
  parallel_sweep(const sweep_plan& plan, std::size_t jobs)
      : plan_(plan), jobs_(jobs), slots_(kWindowPerJob * jobs) {}

  void run(line_output& output, sweep_summary& summary) {
    std::vector<std::thread> threads;
    threads.reserve(jobs_);
    for (std::size_t j = 0; j < jobs_; ++j)
      threads.emplace_back([this] { work(); });
    std::exception_ptr failure;
    try {
      write(output, summary);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    for (slot& s : slots_)
      s.free.notify_all();
    for (std::thread& thread : threads)
      thread.join();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  struct slot {
    std::string text;
    bool ready = false;
    bool designed = false;
    std::exception_ptr error;
    std::condition_variable free;  // the line before in this slot is written, or the sweep stops
  };

  void work() {
    std::string line;
    for (;;) {
      const std::size_t i = next_claim_.fetch_add(1);
      if (i >= plan_.all.size()) return;
      bool designed = false;
      std::exception_ptr error;
      try {
        designed = write_line(plan_, i, line);
      } catch (...) {
        error = std::current_exception();
      }
      bool wanted = false;
      {
        std::unique_lock lock(mutex_);
        slot& s = slots_[i % slots_.size()];
        // A job that has run a window ahead of the writer waits with its line. It also looks
        // again now and then by itself: a wake-up that does not come (a million-design sweep on
        // a loaded machine once stopped so, every job waiting with its slot long free) then
        // costs a poll, never a sweep that stops for good.
        while (!stopping_ && i >= next_write_ + slots_.size())
          s.free.wait_for(lock, kStopPoll);
        if (stopping_) return;
        s.text.swap(line);
        s.designed = designed;
        s.error = error;
        s.ready = true;
        wanted = i == next_write_;
      }
      if (wanted) ready_.notify_one();
      if (error) return;
    }
  }

  struct taken {
    std::string text;
    bool designed = false;
    std::exception_ptr error;
  };

  void write(line_output& output, sweep_summary& summary) {
    std::vector<taken> batch(slots_.size());
    const std::size_t total = plan_.all.size();
    std::size_t i = 0;
    while (i < total) {
      std::size_t count = 0;
      {
        std::unique_lock lock(mutex_);
        while (!slots_[i % slots_.size()].ready) {
          if (stop_requested(plan_.options)) {
            summary.stopped = true;
            return;
          }
          // The lines written so far go out while the next one is still being made.
          if (output.held_too_long()) break;
          ready_.wait_for(lock, kStopPoll);
        }
        // Every line finished in order from here on, at once.
        for (; i + count < total && count < slots_.size(); ++count) {
          slot& s = slots_[(i + count) % slots_.size()];
          if (!s.ready) break;
          batch[count].text.swap(s.text);
          batch[count].designed = s.designed;
          batch[count].error = std::exchange(s.error, nullptr);
          s.ready = false;
        }
        next_write_ = i + count;
      }
      if (count == 0) {
        if (!output.flush()) {
          summary.output_failed = true;
          return;
        }
        continue;
      }
      // Every job waiting on a freed slot looks again.
      for (std::size_t k = 0; k < count; ++k)
        slots_[(i + k) % slots_.size()].free.notify_all();
      for (std::size_t k = 0; k < count; ++k) {
        if (batch[k].error) {
          output.flush();
          std::rethrow_exception(batch[k].error);
        }
        if (batch[k].designed) ++summary.designed;
        if (!output.add(batch[k].text)) {
          summary.output_failed = true;
          return;
        }
        if (i + k + 1 < total && stop_requested(plan_.options)) {
          summary.stopped = true;
          return;
        }
      }
      i += count;
    }
  }

  const sweep_plan& plan_;
  const std::size_t jobs_;
  std::vector<slot> slots_;
  std::atomic<std::size_t> next_claim_{0};
  std::mutex mutex_;
  std::condition_variable ready_;  // the line the writer waits for is finished
  std::size_t next_write_ = 0;
  bool stopping_ = false;
};

}  // namespace

sweep_summary run_sweep(converter_kind c, const std::vector<sweep_axis>& axes,
                        const sweep_options& options, const catalogue_files& files,
                        std::ostream& out) {
  const combinations all(axes);
  const sweep_plan plan{c, all, options, files};
  const sweep_size size = check_before_designing(plan);
  if (options.on_size) options.on_size(size);

  sweep_summary summary;
  summary.combinations = all.size();
  const std::size_t jobs = std::clamp<std::size_t>(options.jobs, 1, all.size());
  line_output output(out);
  if (jobs > 1) {
    parallel_sweep(plan, jobs).run(output, summary);
  } else {
    // One buffer for every line: a line is some ten thousand characters, and growing a new
    // string to that for each line copies it over and over.
    std::string line;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (stop_requested(options)) {
        summary.stopped = true;
        break;
      }
      if (write_line(plan, i, line)) ++summary.designed;
      // Designing on for an output that takes nothing would only keep the engineer waiting.
      if (!output.add(line)) {
        summary.output_failed = true;
        break;
      }
    }
  }
  if (!output.flush()) summary.output_failed = true;
  return summary;
}

}  // namespace qx::cli
