#include "simulation/waveform_analysis.hpp"

#include <algorithm>
#include <cmath>

namespace qx::simulation {
namespace {

// Index of the last sample at or before t (0 when t precedes every sample).
std::size_t sample_before(const std::vector<double>& time, double t) {
  auto it = std::upper_bound(time.begin(), time.end(), t);
  return it == time.begin() ? 0 : static_cast<std::size_t>(it - time.begin()) - 1;
}

double interpolate(const std::vector<double>& time, const std::vector<double>& value, double t) {
  if (time.empty() || value.size() != time.size()) return 0;
  if (t <= time.front()) return value.front();
  if (t >= time.back()) return value.back();
  std::size_t i = sample_before(time, t);
  double span = time[i + 1] - time[i];
  if (span <= 0) return value[i];
  double f = (t - time[i]) / span;
  return value[i] + f * (value[i + 1] - value[i]);
}

int index_of(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::vector<double> sampled_run::values(const std::string& name) const {
  if (name.empty()) return std::vector<double>(time.size(), 0.0);
  auto it = vectors.find(name);
  if (it == vectors.end() || it->second.size() != time.size())
    return std::vector<double>(time.size(), 0.0);
  return it->second;
}

std::vector<double> sampled_run::difference(const std::string& positive,
                                            const std::string& negative) const {
  std::vector<double> a = values(positive);
  std::vector<double> b = values(negative);
  for (std::size_t i = 0; i < a.size(); ++i)
    a[i] -= b[i];
  return a;
}

double sampled_run::at(const std::string& name, double t) const {
  if (name.empty()) return 0;
  auto it = vectors.find(name);
  if (it == vectors.end()) return 0;
  return interpolate(time, it->second, t);
}

window_view cut(const std::vector<double>& time, const std::vector<double>& value, double start,
                double end) {
  window_view w;
  if (time.empty() || value.size() != time.size() || end <= start) return w;
  w.time.push_back(start);
  w.value.push_back(interpolate(time, value, start));
  for (std::size_t i = sample_before(time, start) + 1; i < time.size() && time[i] < end; ++i) {
    if (time[i] <= start) continue;
    w.time.push_back(time[i]);
    w.value.push_back(value[i]);
  }
  w.time.push_back(end);
  w.value.push_back(interpolate(time, value, end));
  return w;
}

double window_mean(const std::vector<double>& time, const std::vector<double>& value, double start,
                   double end) {
  window_view w = cut(time, value, start, end);
  if (w.time.size() < 2) return 0;
  double integral = 0;
  for (std::size_t i = 1; i < w.time.size(); ++i)
    integral += (w.value[i] + w.value[i - 1]) / 2 * (w.time[i] - w.time[i - 1]);
  return integral / (end - start);
}

double window_max(const std::vector<double>& time, const std::vector<double>& value, double start,
                  double end) {
  window_view w = cut(time, value, start, end);
  return w.value.empty() ? 0 : *std::max_element(w.value.begin(), w.value.end());
}

double window_min(const std::vector<double>& time, const std::vector<double>& value, double start,
                  double end) {
  window_view w = cut(time, value, start, end);
  return w.value.empty() ? 0 : *std::min_element(w.value.begin(), w.value.end());
}

double share_below(const std::vector<double>& time, const std::vector<double>& value,
                   double threshold, double start, double end) {
  window_view w = cut(time, value, start, end);
  if (w.time.size() < 2) return 0;
  double below = 0;
  for (std::size_t i = 1; i < w.time.size(); ++i)
    if (std::fabs(w.value[i]) < threshold && std::fabs(w.value[i - 1]) < threshold)
      below += w.time[i] - w.time[i - 1];
  return below / (end - start);
}

double on_share(const std::vector<double>& time, const std::vector<double>& drive, double start,
                double end) {
  if (time.empty() || drive.size() != time.size() || end <= start) return 0;
  // The switch's state before the window, from the drive up to its start.
  bool on = false;
  std::size_t first = sample_before(time, start);
  for (std::size_t i = 0; i <= first && i < time.size(); ++i) {
    if (drive[i] > 0.5)
      on = true;
    else if (drive[i] < -0.5)
      on = false;
  }
  double on_time = 0;
  double last = start;
  for (std::size_t i = first + 1; i < time.size() && time[i] <= end; ++i) {
    if (time[i] <= start) continue;
    if (on) on_time += time[i] - last;
    last = time[i];
    if (drive[i] > 0.5)
      on = true;
    else if (drive[i] < -0.5)
      on = false;
  }
  if (on) on_time += end - last;
  return on_time / (end - start);
}

std::vector<double> resample(const std::vector<double>& time, const std::vector<double>& value,
                             double start, double end, std::size_t count) {
  std::vector<double> out;
  if (count < 2) return out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    out.push_back(interpolate(
        time, value,
        start + (end - start) * static_cast<double>(i) / static_cast<double>(count - 1)));
  return out;
}

bool cycle_averager::add(double t, double v) {
  if (!started_) {
    started_ = true;
    last_t_ = t;
    last_v_ = v;
    return false;
  }
  if (t <= last_t_) return false;
  bool completed = false;
  double boundary = static_cast<double>(means_.size() + 1) * period_;
  while (t >= boundary) {
    double vb = last_v_ + (v - last_v_) * (boundary - last_t_) / (t - last_t_);
    integral_ += (last_v_ + vb) / 2 * (boundary - last_t_);
    means_.push_back(integral_ / period_);
    integral_ = 0;
    last_t_ = boundary;
    last_v_ = vb;
    completed = true;
    boundary = static_cast<double>(means_.size() + 1) * period_;
  }
  integral_ += (last_v_ + v) / 2 * (t - last_t_);
  last_t_ = t;
  last_v_ = v;
  return completed;
}

window_tone_fit::window_tone_fit(std::vector<double> frequencies, double segment,
                                 std::size_t segments, std::size_t signals)
    : segment_(segment),
      segments_(std::max<std::size_t>(segments, 1)),
      last_v_(signals, 0.0),
      last_phasor_(frequencies.size(), 1.0) {
  const std::complex<double> j(0, 1);
  for (double f : frequencies)
    omega_.push_back(2 * 3.14159265358979323846 * f);
  moments empty;
  empty.tone.assign(omega_.size(), 0.0);
  sums_.assign(signals, empty);
  // The line u = (n + ½ − N / 2) / (N / 2) over the segments n = 0 … N − 1 and the parabola
  // u² less its mean: both sum to nothing, and to nothing against each other.
  const double n_segments = static_cast<double>(segments_);
  double mean_square = 0;
  for (std::size_t n = 0; n < segments_; ++n) {
    const double u = (static_cast<double>(n) + 0.5 - n_segments / 2) / (n_segments / 2);
    line_.push_back(u);
    mean_square += u * u / n_segments;
  }
  for (double u : line_)
    bow_.push_back(u * u - mean_square);
  for (std::size_t n = 0; n < segments_; ++n) {
    line_line_ += segment_ * line_[n] * line_[n];
    bow_bow_ += segment_ * bow_[n] * bow_[n];
    line_bow_ += segment_ * line_[n] * bow_[n];
  }
  // Held over segment n, [nT, (n + 1) T], against e^(jωt): ∫ = e^(jωnT) (e^(jωT) − 1) / (jω).
  for (double w : omega_) {
    const std::complex<double> one = (std::exp(j * (w * segment_)) - 1.0) / (j * w);
    std::complex<double> line = 0, bow = 0;
    for (std::size_t n = 0; n < segments_; ++n) {
      const std::complex<double> e = std::exp(j * (w * segment_ * static_cast<double>(n))) * one;
      line += line_[n] * e;
      bow += bow_[n] * e;
    }
    line_tone_.push_back(line);
    bow_tone_.push_back(bow);
  }
}

void window_tone_fit::integrate(double t0, double t1, const std::vector<double>& v0,
                                const std::vector<double>& v1) {
  if (t1 <= t0) return;
  const std::complex<double> j(0, 1);
  std::vector<std::complex<double>> phasor(omega_.size());
  for (std::size_t k = 0; k < omega_.size(); ++k)
    phasor[k] = std::exp(-j * (omega_[k] * t1));
  for (std::size_t i = 0; i < sums_.size(); ++i) {
    const double b = (v1[i] - v0[i]) / (t1 - t0);
    moments& m = sums_[i];
    m.mean += (v0[i] + v1[i]) / 2 * (t1 - t0);
    // ∫ v e^(−jωt) dt has the antiderivative e^(−jωt) (j v / ω + b / ω²), b the slope.
    for (std::size_t k = 0; k < omega_.size(); ++k) {
      const double w = omega_[k];
      m.tone[k] += phasor[k] * (j * v1[i] / w + b / (w * w)) -
                   last_phasor_[k] * (j * v0[i] / w + b / (w * w));
    }
  }
  last_phasor_ = std::move(phasor);
}

bool window_tone_fit::add(double t, const std::vector<double>& values) {
  if (!started_) {
    started_ = true;
    last_t_ = t;
    last_v_ = values;
    const std::complex<double> j(0, 1);
    for (std::size_t k = 0; k < omega_.size(); ++k)
      last_phasor_[k] = std::exp(-j * (omega_[k] * t));
    return false;
  }
  if (t <= last_t_) return false;
  bool completed = false;
  double boundary = static_cast<double>(done_ + 1) * segment_;
  while (t >= boundary) {
    std::vector<double> at(values.size());
    double f = (boundary - last_t_) / (t - last_t_);
    for (std::size_t k = 0; k < values.size(); ++k)
      at[k] = last_v_[k] + f * (values[k] - last_v_[k]);
    integrate(last_t_, boundary, last_v_, at);
    kept_.push_back(sums_);
    if (kept_.size() > 2 * segments_) kept_.pop_front();
    for (moments& m : sums_) {
      m.mean = 0;
      std::fill(m.tone.begin(), m.tone.end(), 0.0);
    }
    ++done_;
    last_t_ = boundary;
    last_v_ = at;
    completed = true;
    boundary = static_cast<double>(done_ + 1) * segment_;
  }
  integrate(last_t_, t, last_v_, values);
  last_t_ = t;
  last_v_ = values;
  return completed;
}

std::vector<std::vector<std::complex<double>>> window_tone_fit::window(std::size_t end) const {
  const std::size_t tones = omega_.size();
  std::vector<std::vector<std::complex<double>>> out(sums_.size(),
                                                     std::vector<std::complex<double>>(tones));
  if (end < segments_ || end > done_ || done_ - end + segments_ > kept_.size()) return out;
  const std::size_t last = kept_.size() - (done_ - end);  // one past the window's last segment
  const double length = static_cast<double>(segments_) * segment_;
  const double start = static_cast<double>(end - segments_) * segment_;
  const std::complex<double> j(0, 1);
  // The normal equations in the drift's line and parabola (the constant is orthogonal to all
  // else and left out) and each tone's cos ω_k t and sin ω_k t. Over whole periods ∫cos² =
  // ∫sin² = W / 2 and the tones' other products are 0, so only the drift couples them: with P
  // the drift's 2 × 2 products, C its products with the tones (those of a window starting at 0,
  // turned by e^(jω_k × the window's start)), the drift's coefficients solve
  // (P − (2 / W) C Cᵀ) α = r_drift − (2 / W) C r_tones, and the tones' are
  // (2 / W) (r_tones − Cᵀ α).
  std::vector<std::complex<double>> line(tones), bow(tones);
  for (std::size_t k = 0; k < tones; ++k) {
    const std::complex<double> turn = std::exp(j * (omega_[k] * start));
    line[k] = turn * line_tone_[k];
    bow[k] = turn * bow_tone_[k];
  }
  const double half = 2 / length;
  double m00 = line_line_, m01 = line_bow_, m11 = bow_bow_;
  for (std::size_t k = 0; k < tones; ++k) {
    // C's columns for cos and sin are the real and imaginary parts of line and bow.
    m00 -= half * std::norm(line[k]);
    m11 -= half * std::norm(bow[k]);
    m01 -= half * (line[k].real() * bow[k].real() + line[k].imag() * bow[k].imag());
  }
  const double det = m00 * m11 - m01 * m01;
  if (!(std::fabs(det) > 0)) return out;
  for (std::size_t i = 0; i < sums_.size(); ++i) {
    double r_line = 0, r_bow = 0;
    std::vector<std::complex<double>> tone(tones, 0.0);
    for (std::size_t g = last - segments_, m = 0; g < last; ++g, ++m) {
      const moments& seg = kept_[g][i];
      r_line += line_[m] * seg.mean;
      r_bow += bow_[m] * seg.mean;
      for (std::size_t k = 0; k < tones; ++k)
        tone[k] += seg.tone[k];
    }
    // ∫ v e^(−jωt) = ∫ v cos ωt − j ∫ v sin ωt: the right sides for cos and sin.
    std::vector<double> rc(tones), rs(tones);
    double s_line = r_line, s_bow = r_bow;
    for (std::size_t k = 0; k < tones; ++k) {
      rc[k] = tone[k].real();
      rs[k] = -tone[k].imag();
      s_line -= half * (line[k].real() * rc[k] + line[k].imag() * rs[k]);
      s_bow -= half * (bow[k].real() * rc[k] + bow[k].imag() * rs[k]);
    }
    const double a_line = (m11 * s_line - m01 * s_bow) / det;
    const double a_bow = (m00 * s_bow - m01 * s_line) / det;
    for (std::size_t k = 0; k < tones; ++k) {
      const double a = half * (rc[k] - line[k].real() * a_line - bow[k].real() * a_bow);
      const double b = half * (rs[k] - line[k].imag() * a_line - bow[k].imag() * a_bow);
      // a cos ωt + b sin ωt = Re((a − jb) e^(jωt)).
      out[i][k] = std::complex<double>(a, -b);
    }
  }
  return out;
}

bool windows_settled(double older, double old, double latest, double tolerance) {
  double d1 = latest - old;
  double d2 = old - older;
  if (std::fabs(d1) > tolerance) return false;
  if (d1 * d2 > 0 && std::fabs(d2) > std::fabs(d1)) {
    // A decaying approach: what is still to come is d1 r / (1 − r), r = d1 / d2.
    double r = d1 / d2;
    return std::fabs(d1 * r / (1 - r)) <= tolerance;
  }
  return std::fabs(d2) <= 3 * tolerance;
}

steady_state_watch::steady_state_watch(double period, std::vector<std::string> watched,
                                       std::vector<double> tolerances, int window, int least_cycles,
                                       int most_cycles)
    : period_(period),
      watched_(std::move(watched)),
      tolerances_(std::move(tolerances)),
      window_(window),
      least_(std::max(least_cycles, 3 * window)),
      most_(most_cycles) {}

void steady_state_watch::give_up_without_regulation(std::string feedback, std::string ground,
                                                    double reference, int cycles) {
  feedback_ = std::move(feedback);
  ground_ = std::move(ground);
  reference_ = reference;
  give_up_ = cycles;
  feedback_averager_ = cycle_averager(period_);
}

bool steady_state_watch::at_rest(int cycles) {
  const std::vector<double>& supply = supply_averager_.means();
  if (static_cast<int>(supply.size()) < cycles ||
      static_cast<int>(boundary_energy_.size()) <= cycles)
    return false;
  double given = 0;
  for (int k = cycles - window_; k < cycles; ++k)
    given += -supply_voltage_ * supply[static_cast<std::size_t>(k)] * period_;
  double change = boundary_energy_[static_cast<std::size_t>(cycles)] -
                  boundary_energy_[static_cast<std::size_t>(cycles - window_)];
  stored_change_ = given > 0 ? change / given : 0;
  return given > 0 && std::fabs(change) <= rest_fraction_ * given;
}

bool steady_state_watch::regulation_lost_for_long(int cycles) const {
  if (give_up_ <= 0 || cycles < least_ + give_up_) return false;
  const std::vector<double>& m = feedback_averager_.means();
  if (static_cast<int>(m.size()) < give_up_) return false;
  for (std::size_t k = m.size() - static_cast<std::size_t>(give_up_); k < m.size(); ++k)
    if (std::fabs(m[k] - reference_) <= 0.02 * reference_) return false;
  return true;
}

void steady_state_watch::watch_energy(std::vector<energy_term> terms, std::string supply_current,
                                      double supply_voltage, double rest_fraction) {
  energy_terms_ = std::move(terms);
  supply_ = std::move(supply_current);
  supply_voltage_ = supply_voltage;
  rest_fraction_ = rest_fraction;
  supply_averager_ = cycle_averager(period_);
}

void steady_state_watch::vectors(const std::vector<std::string>& names) {
  time_index_ = index_of(names, "time");
  supply_index_ = supply_.empty() ? -1 : index_of(names, supply_);
  energy_indexes_.clear();
  for (const energy_term& term : energy_terms_) {
    std::vector<std::pair<int, double>> indexes;
    for (const auto& [name, weight] : term.weights)
      indexes.emplace_back(index_of(names, name), weight);
    energy_indexes_.push_back(std::move(indexes));
  }
  feedback_index_ = feedback_.empty() ? -1 : index_of(names, feedback_);
  ground_index_ = ground_.empty() ? -1 : index_of(names, ground_);
  indexes_.clear();
  averagers_.clear();
  for (const std::string& w : watched_) {
    indexes_.push_back(index_of(names, w));
    averagers_.emplace_back(period_);
  }
}

bool steady_state_watch::point(const std::vector<double>& values) {
  if (done_) return true;
  if (time_index_ < 0) return false;
  double t = values[static_cast<std::size_t>(time_index_)];
  last_time_ = t;
  bool completed = false;
  for (std::size_t i = 0; i < averagers_.size(); ++i) {
    double v = indexes_[i] >= 0 ? values[static_cast<std::size_t>(indexes_[i])] : 0.0;
    completed = averagers_[i].add(t, v) || completed;
  }
  if (feedback_index_ >= 0) {
    double v = values[static_cast<std::size_t>(feedback_index_)];
    if (ground_index_ >= 0) v -= values[static_cast<std::size_t>(ground_index_)];
    feedback_averager_.add(t, v);
  }
  if (rest_fraction_ > 0 && supply_index_ >= 0) {
    double energy = 0;
    for (std::size_t k = 0; k < energy_terms_.size(); ++k) {
      double x = 0;
      for (const auto& [index, weight] : energy_indexes_[k])
        if (index >= 0) x += weight * values[static_cast<std::size_t>(index)];
      energy += energy_terms_[k].coefficient * x * x;
    }
    if (!energy_started_) {
      energy_started_ = true;
      boundary_energy_.push_back(energy);
    } else if (t > energy_last_t_) {
      double boundary = static_cast<double>(boundary_energy_.size()) * period_;
      while (t >= boundary) {
        double f = (boundary - energy_last_t_) / (t - energy_last_t_);
        boundary_energy_.push_back(energy_last_ + f * (energy - energy_last_));
        boundary = static_cast<double>(boundary_energy_.size()) * period_;
      }
    }
    energy_last_t_ = t;
    energy_last_ = energy;
    supply_averager_.add(t, values[static_cast<std::size_t>(supply_index_)]);
  }
  if (!completed) return false;
  int cycles = most_;
  for (const cycle_averager& a : averagers_)
    cycles = std::min(cycles, static_cast<int>(a.means().size()));
  if (averagers_.empty()) cycles = static_cast<int>(t / period_);
  cycles_ = cycles;
  if (cycles >= most_) {
    done_ = true;
    return true;
  }
  if (cycles < least_) return false;
  if (regulation_lost_for_long(cycles)) {
    lost_regulation_ = true;
    done_ = true;
    return true;
  }
  bool all = true;
  for (std::size_t i = 0; i < averagers_.size() && all; ++i) {
    const std::vector<double>& m = averagers_[i].means();
    auto window_average = [&](int last) {
      double sum = 0;
      for (int k = last - window_; k < last; ++k)
        sum += m[static_cast<std::size_t>(k)];
      return sum / window_;
    };
    double latest = window_average(cycles);
    double old = window_average(cycles - window_);
    double older = window_average(cycles - 2 * window_);
    all = windows_settled(older, old, latest, tolerances_[i]);
  }
  if (!all) return false;
  // The outputs have settled. At rest too: done. Not yet at rest, or with the feedback pin
  // standing off the reference: the slow state is what still moves, and the caller may correct
  // it rather than wait.
  bool rest = rest_fraction_ <= 0 || at_rest(cycles);
  const std::vector<double>& f = feedback_averager_.means();
  if (standing_tolerance_ > 0 && static_cast<int>(f.size()) >= window_) {
    double sum = 0;
    for (std::size_t k = f.size() - static_cast<std::size_t>(window_); k < f.size(); ++k)
      sum += f[k];
    double error = sum / window_ - reference_;
    if (std::fabs(error) > standing_tolerance_ || !rest) {
      standing_error_found_ = true;
      standing_error_ = error;
      done_ = true;
      return true;
    }
  }
  if (!rest) return false;
  settled_ = true;
  done_ = true;
  return true;
}

double steady_state_watch::progress() const {
  if (done_) return 1;
  return std::clamp(last_time_ / (most_ * period_), 0.0, 1.0);
}

start_up_watch::start_up_watch(double period, std::string output, double target, int most_cycles)
    : period_(period),
      output_(std::move(output)),
      target_(target),
      most_(most_cycles),
      averager_(period) {}

void start_up_watch::vectors(const std::vector<std::string>& names) {
  time_index_ = index_of(names, "time");
  output_index_ = index_of(names, output_);
}

bool start_up_watch::point(const std::vector<double>& values) {
  // Halted once: the points the simulator still sends before it stops change nothing.
  if (end_time_ >= 0) return true;
  if (time_index_ < 0 || output_index_ < 0) return false;
  double t = values[static_cast<std::size_t>(time_index_)];
  last_time_ = t;
  // The output's magnitude, so that a negative output rises like a positive one.
  double v = values[static_cast<std::size_t>(output_index_)];
  if (target_ < 0) v = -v;
  double target = std::fabs(target_);
  if (!averager_.add(t, v)) return false;
  int cycles = static_cast<int>(averager_.means().size());
  if (cycles >= most_) {
    end_time_ = t;
    return true;
  }
  double mean = averager_.means().back();
  if (reached_cycle_ < 0) {
    if (mean >= 0.98 * target) {
      reached_cycle_ = cycles;
      best_cycle_ = cycles;
      best_mean_ = mean;
    }
    return false;
  }
  if (mean > best_mean_) {
    best_mean_ = mean;
    best_cycle_ = cycles;
  }
  // The overshoot is over when the output has come back below its final level, when it has made
  // no new maximum for 20 cycles, or at the latest once as long again as the rise took has
  // passed (at least 40 cycles): an output still creeping up by then has no overshoot to speak
  // of beyond what it reached.
  if ((best_mean_ > target && mean < target) || cycles - best_cycle_ >= 20 ||
      cycles - reached_cycle_ >= std::max(40, reached_cycle_)) {
    end_time_ = t;
    return true;
  }
  return false;
}

double start_up_watch::progress() const {
  return std::clamp(last_time_ / (most_ * period_), 0.0, 1.0);
}

}  // namespace qx::simulation
