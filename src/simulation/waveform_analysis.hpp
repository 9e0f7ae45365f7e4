#pragma once

// Measurements on a run's sampled waveforms: averages, peaks and ripple over whole switching
// cycles, the conduction mode, the switch's duty cycle, the tones of a loop-gain injection; and
// the watches that halt a run once it has settled or once its start-up is over.

#include <atomic>
#include <complex>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "simulation/ngspice_engine.hpp"

namespace qx::simulation {

// A run's samples: the simulator's time points, not evenly spaced.
struct sampled_run {
  std::vector<double> time;
  std::map<std::string, std::vector<double>> vectors;

  // The vector `name`; an empty name is system ground (all zeros).
  std::vector<double> values(const std::string& name) const;
  // The difference of two vectors (either may be ground).
  std::vector<double> difference(const std::string& positive, const std::string& negative) const;
  // `name` at time `t`, interpolated linearly.
  double at(const std::string& name, double t) const;
};

// The samples of `v` over [start, end], with the values at both ends interpolated in.
struct window_view {
  std::vector<double> time;
  std::vector<double> value;
};
window_view cut(const std::vector<double>& time, const std::vector<double>& value, double start,
                double end);

// Time-weighted mean over [start, end] (trapezoids between samples).
double window_mean(const std::vector<double>& time, const std::vector<double>& value, double start,
                   double end);
// Largest and smallest value over [start, end].
double window_max(const std::vector<double>& time, const std::vector<double>& value, double start,
                  double end);
double window_min(const std::vector<double>& time, const std::vector<double>& value, double start,
                  double end);
// The share of [start, end] during which |value| stays below `threshold`.
double share_below(const std::vector<double>& time, const std::vector<double>& value,
                   double threshold, double start, double end);
// The share of [start, end] during which the switch is on, from its drive (on above 0.5, off
// below −0.5, held in between).
double on_share(const std::vector<double>& time, const std::vector<double>& drive, double start,
                double end);

// `count` evenly spaced samples of `value` over [start, end], for the waveform picture.
std::vector<double> resample(const std::vector<double>& time, const std::vector<double>& value,
                             double start, double end, std::size_t count);

// Means of a vector over each whole switching cycle, accumulated from a run's time points.
class cycle_averager {
 public:
  explicit cycle_averager(double period) : period_(period) {}
  // Adds the point (t, v); answers true when it completed one or more cycles.
  bool add(double t, double v);
  const std::vector<double>& means() const { return means_; }

 private:
  double period_;
  bool started_ = false;
  double last_t_ = 0, last_v_ = 0;
  double integral_ = 0;
  std::vector<double> means_;
};

// The components at several frequencies of several signals over a window of whole segments
// (switching cycles) sliding segment by segment from time 0, accumulated from a run's time
// points. Each window is fitted by least squares with the tones and a slow drift, a parabola in
// the segment's number held over each segment: v(t) ≈ c0 + c1 n + c2 n² + Σ Re(A_k e^(jω_k t)),
// so that what is still settling slowly (the compensation's integrator, an output on its way to
// rest) does not leak into the tones even over a single period of the lowest. Held over whole
// segments the drift is orthogonal to the switching ripple, which a smooth parabola is not: the
// ripple, often a hundred times the tones, leaks into neither. Every integral is exact over each
// linear piece between time points. The window must hold whole periods of every frequency (each
// a whole multiple of one over its length): then the tones are orthogonal to one another and to
// the switching ripple, whose harmonics are multiples of it too.
class window_tone_fit {
 public:
  window_tone_fit(std::vector<double> frequencies, double segment, std::size_t segments,
                  std::size_t signals);
  // Adds the point (t, values); answers true when it completed one or more segments.
  bool add(double t, const std::vector<double>& values);
  // Segments completed so far.
  std::size_t segments_done() const { return done_; }
  // For the window that ended with segment `end` (counted from 1; at least `segments`, at most
  // `segments_done()`, and not more than the window's length behind the latest): each signal's
  // complex amplitude at each frequency, [signal][frequency].
  std::vector<std::vector<std::complex<double>>> window(std::size_t end) const;

 private:
  // One segment's integrals of one signal: ∫v, and ∫v e^(−jω_k t) for each frequency.
  struct moments {
    double mean = 0;
    std::vector<std::complex<double>> tone;
  };
  void integrate(double t0, double t1, const std::vector<double>& v0,
                 const std::vector<double>& v1);
  std::vector<double> omega_;
  double segment_;
  std::size_t segments_;
  // The drift's two shapes over the window's segments (a line and a parabola, each summing to
  // nothing), their products with each other, and each one's ∫ e^(jω_k t) over a window that
  // starts at time 0, per frequency.
  std::vector<double> line_, bow_;
  double line_line_ = 0, bow_bow_ = 0, line_bow_ = 0;
  std::vector<std::complex<double>> line_tone_, bow_tone_;
  std::size_t done_ = 0;
  bool started_ = false;
  double last_t_ = 0;
  std::vector<double> last_v_;
  std::vector<std::complex<double>> last_phasor_;  // e^(−jω_k t) at last_t_
  std::vector<moments> sums_;                      // the segment in progress, per signal
  // The moments of the last 2 × `segments` segments, per signal, oldest first.
  std::deque<std::vector<moments>> kept_;
};

// Whether a series of window means has settled: the last change below `tolerance`, and what is
// left of an exponential approach (Aitken's estimate from the last three windows) below it too.
bool windows_settled(double older, double old, double latest, double tolerance);

// Halts a run once the watched vectors' means over the last `window` cycles agree with the
// windows before (within the tolerances, one per vector), after at least `least_cycles`; or at
// `most_cycles` whatever they do.
class steady_state_watch : public run_observer {
 public:
  steady_state_watch(double period, std::vector<std::string> watched,
                     std::vector<double> tolerances, int window, int least_cycles, int most_cycles);
  void vectors(const std::vector<std::string>& names) override;
  bool point(const std::vector<double>& values) override;

  // Also halts the run, unsettled, once the feedback pin (against `ground`, empty for system
  // ground) has stayed more than 2 % off `reference` for `cycles` cycles after the least: the
  // loop has lost regulation, and the output may take seconds to come to rest.
  void give_up_without_regulation(std::string feedback, std::string ground, double reference,
                                  int cycles);

  bool settled() const { return settled_; }
  bool lost_regulation() const { return lost_regulation_; }
  // Halted with the outputs settled while the feedback pin still stands off the reference by
  // more than `standing_tolerance`, or while the stored energy still moves (when it is
  // watched): the compensation's slow state is not yet where it belongs. The pin's mean over the
  // last window minus the reference.
  bool standing_error_found() const { return standing_error_found_; }
  double standing_error() const { return standing_error_; }
  void set_standing_tolerance(double tolerance) { standing_tolerance_ = tolerance; }

  // The power stage's stored energy, Σ coefficient × (Σ weight × vector)², and the energy the
  // supply gives (its voltage times the current into the supply's branch, negated): the run
  // counts as settled only once the stored energy changes over the last window by no more than
  // `rest_fraction` of the energy the supply gave in it. At rest no energy is still going into
  // the capacitors and inductors to be taken for a loss.
  struct energy_term {
    std::vector<std::pair<std::string, double>> weights;
    double coefficient = 0;
  };
  void watch_energy(std::vector<energy_term> terms, std::string supply_current,
                    double supply_voltage, double rest_fraction);
  // Over the last window when the watch halted: the stored energy's change over the energy the
  // supply gave (0 when the energy is not watched).
  double stored_energy_change() const { return stored_change_; }
  // The cycles completed when the watch halted the run: the measurement window ends there.
  int cycles() const { return cycles_; }
  double progress() const;

 private:
  bool regulation_lost_for_long(int cycles) const;
  bool at_rest(int cycles);

  double period_;
  std::vector<std::string> watched_;
  std::vector<double> tolerances_;
  int window_, least_, most_;
  int time_index_ = -1;
  std::vector<int> indexes_;
  std::vector<cycle_averager> averagers_;
  bool settled_ = false;
  bool done_ = false;
  int cycles_ = 0;
  std::atomic<double> last_time_{0};  // read by the caller's thread for progress
  std::string feedback_, ground_;
  double reference_ = 0;
  int give_up_ = 0;
  int feedback_index_ = -1, ground_index_ = -1;
  cycle_averager feedback_averager_{1};
  bool lost_regulation_ = false;
  double standing_tolerance_ = 0;  // 0: not checked
  bool standing_error_found_ = false;
  double standing_error_ = 0;
  std::vector<energy_term> energy_terms_;
  std::vector<std::vector<std::pair<int, double>>> energy_indexes_;
  std::string supply_;
  int supply_index_ = -1;
  double supply_voltage_ = 0;
  double rest_fraction_ = 0;
  bool energy_started_ = false;
  double energy_last_t_ = 0, energy_last_ = 0;
  std::vector<double> boundary_energy_;  // the stored energy at each cycle boundary, from cycle 0
  cycle_averager supply_averager_{1};
  double stored_change_ = 0;
};

// Halts a start-up run once the output has risen to `target` and its overshoot is over: the
// cycle mean has fallen back below the target, or has made no new maximum for a while.
class start_up_watch : public run_observer {
 public:
  start_up_watch(double period, std::string output, double target, int most_cycles);
  void vectors(const std::vector<std::string>& names) override;
  bool point(const std::vector<double>& values) override;

  bool reached() const { return reached_cycle_ >= 0; }
  // The time at which the watch halted the run: what the run did after it does not count.
  double end_time() const { return end_time_; }
  double progress() const;

 private:
  double period_;
  std::string output_;
  double target_;
  int most_;
  int time_index_ = -1, output_index_ = -1;
  cycle_averager averager_;
  int reached_cycle_ = -1;
  int best_cycle_ = -1;
  double best_mean_ = 0;
  double end_time_ = -1;
  std::atomic<double> last_time_{0};
};

}  // namespace qx::simulation
