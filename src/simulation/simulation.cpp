#include "simulation/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "simulation/netlist.hpp"
#include "simulation/ngspice_engine.hpp"
#include "simulation/number_text.hpp"
#include "simulation/operating_estimate.hpp"
#include "simulation/waveform_analysis.hpp"

namespace qx::simulation {
namespace {

using clock = std::chrono::steady_clock;
constexpr double pi = 3.14159265358979323846;

// Steady state: the output's mean over 8 cycles agrees with the 8 cycles before to 0.02 % of the
// output, after at least 24 cycles, and after at most 300 whatever it does.
constexpr int measurement_window = 8;
constexpr int least_steady_cycles = 24;

constexpr int most_steady_cycles = 300;
constexpr double settled_fraction = 2e-4;
// A corner whose feedback pin stays 2 % off the reference for 40 cycles has lost regulation.
constexpr int give_up_cycles = 40;
// Settled outputs with the feedback pin more than 0.3 % off the reference: the compensation's
// slow state is corrected, at most twice.
constexpr double standing_fraction = 0.003;
constexpr int most_corrections = 2;
// A slow loop needs longer before its settling can be judged: up to 150 cycles.
constexpr int most_least_cycles = 150;
// A start-up is followed for at most 150 cycles.
constexpr int most_start_up_cycles = 150;
// Cycles kept for the waveform picture, and samples per cycle.
constexpr int waveform_cycles = 4;
constexpr std::size_t waveform_samples_per_cycle = 100;
// The converter regulates while the feedback pin holds the reference to 2 % (a light-load corner
// of a slow loop may still be settling by 1 %) and the switch has on-time to spare; a current
// limit that trips while the output still holds is a finding of its own, not a loss of
// regulation.
constexpr double regulation_tolerance = 0.02;
// Without the current-limit comparator's record, a switch current within 1 % of the limit counts
// as limited.
constexpr double limit_margin = 0.99;
// The inductor current counts as stopped below 2 % of its peak, and the converter as
// discontinuous when it stays there for more than 3 % of the cycle.
constexpr double stopped_fraction = 0.02;
constexpr double discontinuous_share = 0.03;
// The loop's tones: harmonics of half the crossover from half to four times the crossover, each
// at 0.1 % of the output, rising smoothly over half a period of the base; measured over one
// period of the base (at least 16 switching cycles).
const std::vector<int> loop_harmonics = {1, 2, 3, 4, 6, 8};
constexpr double tone_fraction = 0.001;
constexpr double loop_settling = 0.5;  // of the measurement window
constexpr int least_loop_cycles = 16;

struct run_budget {
  clock::time_point deadline;
  const std::atomic<bool>* cancel;
  bool expired() const { return clock::now() > deadline || (cancel && cancel->load()); }
};

// Progress over the whole simulation: the runs are weighed by their expected length.
class progress_meter {
 public:
  progress_meter(std::atomic<double>* out, double total) : out_(out), total_(total) {}
  void begin(double weight) { current_ = weight; }
  void part(double fraction) {
    if (out_) out_->store(std::clamp((done_ + current_ * fraction) / total_, 0.0, 1.0));
  }
  void end() {
    done_ += current_;
    current_ = 0;
    part(0);
  }

 private:
  std::atomic<double>* out_;
  double total_;
  double done_ = 0;
  double current_ = 0;
};

// Finds the instants the switch turns off. The simulator would find a comparator's swing only
// within its time step, a fiftieth of the period; so, from each comparator's input at the last
// two time points, the moment it will reach its threshold is
// foretold, and the simulator places a time point there when it falls within the next step.
class event_locator {
 public:
  event_locator(std::vector<comparator_probe> comparators, double max_step)
      : comparators_(std::move(comparators)), max_step_(max_step) {}

  void vectors(const std::vector<std::string>& names) {
    auto index = [&](const std::string& name) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
      return -1;
    };
    time_ = index("time");
    plus_.clear();
    minus_.clear();
    for (const comparator_probe& p : comparators_) {
      plus_.push_back(index(p.plus));
      minus_.push_back(p.minus.empty() ? -1 : index(p.minus));
    }
    last_.assign(comparators_.size(), 0.0);
    have_last_ = false;
  }

  // The next instant to place a time point at, or −1.
  double next(const std::vector<double>& values) {
    if (time_ < 0) return -1;
    double t = values[static_cast<std::size_t>(time_)];
    double best = -1;
    for (std::size_t k = 0; k < comparators_.size(); ++k) {
      if (plus_[k] < 0) continue;
      double d =
          values[static_cast<std::size_t>(plus_[k])] -
          (minus_[k] >= 0 ? values[static_cast<std::size_t>(minus_[k])] : comparators_[k].level) -
          overdrive;
      if (have_last_ && t > last_time_ && d < 0 && d > last_[k]) {
        double slope = (d - last_[k]) / (t - last_time_);
        double when = t - d / slope;
        if (when > t + max_step_ * 1e-3 && when < t + max_step_ && (best < 0 || when < best))
          best = when;
      }
      last_[k] = d;
    }
    last_time_ = t;
    have_last_ = true;
    if (best > 0 && std::fabs(best - requested_) < max_step_ * 1e-3) return -1;
    if (best > 0) requested_ = best;
    return best;
  }

 private:
  static constexpr double overdrive = 0;
  std::vector<comparator_probe> comparators_;
  double max_step_;
  int time_ = -1;
  std::vector<int> plus_, minus_;
  std::vector<double> last_;
  double last_time_ = 0;
  bool have_last_ = false;
  double requested_ = -1;
};

// An observer that passes points to a watch, locates the switching events and reports its
// progress as the run goes.
template <class Watch>
class metered : public run_observer {
 public:
  metered(Watch& watch, progress_meter& meter, const netlist& n, double max_step)
      : watch_(watch), meter_(meter), events_(n.probes.comparators, max_step) {}
  void vectors(const std::vector<std::string>& names) override {
    watch_.vectors(names);
    events_.vectors(names);
  }
  bool point(const std::vector<double>& values) override {
    bool halt = watch_.point(values);
    breakpoint_ = events_.next(values);
    if (++count_ % 256 == 0) meter_.part(watch_.progress());
    return halt;
  }
  double breakpoint() override { return breakpoint_; }

 private:
  Watch& watch_;
  progress_meter& meter_;
  event_locator events_;
  double breakpoint_ = -1;
  unsigned count_ = 0;
};

// Follows the run's time for progress when no watch halts it.
class timed : public run_observer {
 public:
  timed(double stop_time, progress_meter& meter, const netlist& n, double max_step)
      : stop_(stop_time), meter_(meter), events_(n.probes.comparators, max_step) {}
  void vectors(const std::vector<std::string>& names) override {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == "time") index_ = static_cast<int>(i);
    events_.vectors(names);
  }
  bool point(const std::vector<double>& values) override {
    breakpoint_ = events_.next(values);
    if (index_ >= 0 && ++count_ % 256 == 0)
      meter_.part(values[static_cast<std::size_t>(index_)] / stop_);
    return false;
  }
  double breakpoint() override { return breakpoint_; }

 private:
  double stop_;
  progress_meter& meter_;
  event_locator events_;
  double breakpoint_ = -1;
  int index_ = -1;
  unsigned count_ = 0;
};

std::vector<std::string> wanted_vectors(const netlist& n) {
  std::vector<std::string> wanted = n.saved;
  wanted.push_back("time");
  return wanted;
}

sampled_run samples_of(run_outcome& outcome) {
  sampled_run s;
  s.time = std::move(outcome.vectors["time"]);
  outcome.vectors.erase("time");
  s.vectors = std::move(outcome.vectors);
  return s;
}

// The state at time t: every capacitor's voltage and inductor's current.
circuit_state state_at(const sampled_run& s, const netlist& n, double t) {
  circuit_state state;
  for (const state_variable& v : n.states)
    state[v.element] = s.at(v.positive, t) - s.at(v.negative, t);
  return state;
}

double step_for(const converter_circuit& c) {
  return 1 / c.chip.switching_frequency / 50;
}

// The energy the power stage holds at time t: every capacitor's ½CV² and every inductor's ½LI²;
// for the flyback's transformer, its magnetising energy ½ Lp Im², Im the primary's current and
// every secondary's through its turns ratio.
double stored_energy(const converter_circuit& c, const sampled_run& s, const netlist& n, double t) {
  double energy = 0;
  double magnetising = 0;
  for (const state_variable& v : n.states) {
    if (!v.power_stage) continue;
    double x = s.at(v.positive, t) - s.at(v.negative, t);
    if (c.kind == converter_kind::flyback && v.inductor) {
      if (v.element == "Lp")
        magnetising += x;
      else
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
          if (v.element == "Ls" + std::to_string(i + 1))
            magnetising += c.outputs[i].turns_ratio * x;
      continue;
    }
    energy += v.value * x * x / 2;
  }
  if (c.kind == converter_kind::flyback)
    energy += c.transformer.primary_inductance * magnetising * magnetising / 2;
  return energy;
}

// The largest rise of `value` from one sample to the next over [start, end]: how far a peak can
// lie above the highest sample.
// The jump of a continuous-conduction switch current as the switch closes is not a rise: only
// steps along the ramp, both ends of them above a twentieth of the peak and less than half the
// peak apart, count.
double largest_rise(const std::vector<double>& time, const std::vector<double>& value, double start,
                    double end, double peak) {
  double rise = 0;
  for (std::size_t i = 1; i < time.size(); ++i) {
    if (time[i] <= start || time[i] > end) continue;
    double step = value[i] - value[i - 1];
    if (value[i - 1] > peak / 20 && step < peak / 2) rise = std::max(rise, step);
  }
  return rise;
}

void measure(corner_result& r, const converter_circuit& c, const sampled_run& s, const netlist& n,
             double start, double end) {
  const probe_names& p = n.probes;
  const double period = 1 / c.chip.switching_frequency;
  r.outputs.clear();
  r.output_power = 0;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    std::vector<double> v = s.values(p.output_voltages[i]);
    output_measurement m;
    m.mean_voltage = window_mean(s.time, v, start, end);
    m.ripple = window_max(s.time, v, start, end) - window_min(s.time, v, start, end);
    double load = load_resistance(c.outputs[i], r.corner.load_currents[i]);
    m.load_current = std::fabs(m.mean_voltage) / load;
    m.diode_peak_current = window_max(s.time, s.values(p.diode_currents[i]), start, end);
    std::vector<double> squared = v;
    for (double& x : squared)
      x = x * x;
    r.output_power += window_mean(s.time, squared, start, end) / load;
    r.outputs.push_back(m);
  }
  std::vector<double> switch_current = s.values(p.switch_current);
  r.switch_peak_current = window_max(s.time, switch_current, start, end);
  std::vector<double> inductor = s.values(p.inductor_current);
  r.inductor_peak_current = window_max(s.time, inductor, start, end);
  r.input_power = -r.corner.vin * window_mean(s.time, s.values(p.supply_current), start, end);
  // The power balance over the window counts what the stage's capacitors and inductors gave up
  // or took on, so that a corner still drifting reads a true efficiency.
  double stored = (stored_energy(c, s, n, end) - stored_energy(c, s, n, start)) / (end - start);
  double delivered = r.input_power - stored;
  r.efficiency = delivered > 0 ? std::min(r.output_power / delivered, 1.0) : 0;
  r.duty_cycle = on_share(s.time, s.values(p.drive), start, end);
  r.feedback_voltage = window_mean(s.time, s.difference(p.feedback, p.chip_ground), start, end);
  // The current limit has acted when its comparator tripped within the window. Without that
  // record, a peak within one sample's rise of the limit counts.
  if (s.vectors.count(p.current_limit)) {
    r.current_limited = window_max(s.time, s.values(p.current_limit), start, end) > 0.5;
  } else {
    double resolution = largest_rise(s.time, switch_current, start, end, r.switch_peak_current);
    r.current_limited =
        r.switch_peak_current + resolution >= limit_margin * c.chip.switch_current_limit;
  }
  r.duty_at_maximum = r.duty_cycle >= limit_margin * c.chip.maximum_duty;
  r.in_regulation = std::fabs(r.feedback_voltage - c.chip.reference_voltage) <=
                        regulation_tolerance * c.chip.reference_voltage &&
                    !r.duty_at_maximum;
  // The magnetising current of the flyback's transformer, referred to the primary: the primary's
  // current and every rectifier's current through its turns ratio.
  std::vector<double> magnetising = inductor;
  if (c.kind == converter_kind::flyback) {
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      std::vector<double> d = s.values(p.diode_currents[i]);
      for (std::size_t k = 0; k < magnetising.size(); ++k)
        magnetising[k] += c.outputs[i].turns_ratio * d[k];
    }
  }
  double peak = window_max(s.time, magnetising, start, end);
  r.mode =
      share_below(s.time, magnetising, stopped_fraction * peak, start, end) <= discontinuous_share
          ? conduction_mode::continuous
          : conduction_mode::discontinuous;
  // The waveform picture: the last cycles of the window.
  double from = std::max(start, end - waveform_cycles * period);
  std::size_t count = waveform_samples_per_cycle * waveform_cycles + 1;
  corner_waveform& w = r.waveform;
  w.time_s.clear();
  for (std::size_t k = 0; k < count; ++k)
    w.time_s.push_back((end - from) * static_cast<double>(k) / static_cast<double>(count - 1));
  w.inductor_current = resample(s.time, inductor, from, end, count);
  w.switch_voltage = resample(s.time, s.values(p.switch_node), from, end, count);
  w.output_voltage = resample(s.time, s.values(p.output_voltages[0]), from, end, count);
}

// The simulator gave up on the run (too small a time step, a singular matrix): the run is worth
// repeating with Gear's integration, which damps what the trapezoidal rule lets ring.
bool gave_up(const run_outcome& outcome) {
  return outcome.status == run_status::failed &&
         (outcome.message.find("too small") != std::string::npos ||
          outcome.message.find("singular") != std::string::npos ||
          outcome.message.find("aborted") != std::string::npos);
}

const integration_method methods[] = {integration_method::trapezoidal, integration_method::gear};

struct corner_run {
  corner_result result;
  std::optional<circuit_state> end_state;
};

// One corner to steady state, from the estimate; its measurements and its state at the end of
// the window.
// The compensation's slow state: the step-up chip's Cc, the step-down amplifier's integral.
// Cc settles with the time constant Rc × Cc, the integral with 1 / ωi: often tens of
// milliseconds. Once the fast loop has settled, a wrong start of it shows as a standing error e
// at the feedback pin (pin minus reference), which the compensation's proportional path turns
// into exactly the correction the slow state needs: gm × Rc × e off Cc, K × e off the integral.
void correct_slow_state(const converter_circuit& c, circuit_state& state, double error) {
  if (uses_step_down_chip(c.kind)) {
    double correction = -c.step_down.amplifier_gain * error;
    double top = step_down_ramp(1) + 0.05;
    for (const char* name : {"Cintegral", "Camplifier"})
      if (state.count(name)) state[name] = std::clamp(state[name] + correction, -0.05, top);
  } else if (state.count("Cc")) {
    const step_up_control& s = c.step_up;
    double top = s.current_sense_gain * (c.chip.switch_current_limit +
                                         s.slope_compensation / c.chip.switching_frequency) +
                 0.05;
    state["Cc"] =
        std::clamp(state["Cc"] - s.transconductance * s.compensation_resistor * error, -0.05, top);
  }
}

// One corner to steady state, from the estimated operating point: run until the outputs have
// settled; while the feedback pin then still stands off the reference, correct the slow state
// and run on from where the last run ended (up to twice). Its measurements, and its state
// at the end of the measurement window.
corner_run run_steady_state(const converter_circuit& c, const operating_corner& corner,
                            double crossover_hz, const run_budget& budget, progress_meter& meter) {
  corner_run out;
  corner_result& r = out.result;
  r.corner = corner;
  r.label = corner_label(corner);
  const double period = 1 / c.chip.switching_frequency;
  // The loop settles over three of its time constants 1 / (2π fc); only then does a standing
  // error at the feedback pin belong to the slow state.
  int least = std::clamp(
      static_cast<int>(std::ceil(3 / (2 * pi * crossover_hz) / period)) + measurement_window,
      least_steady_cycles, most_least_cycles);
  netlist_request request;
  request.corner = corner;
  request.kind = run_kind::steady_state;
  request.max_step = step_for(c);
  request.stop_time = (most_steady_cycles + 10) * period;
  operating_estimate e = estimate_operating_point(c, corner);
  std::vector<double> tolerances;
  for (double v : e.output_voltages)
    tolerances.push_back(settled_fraction * std::max(std::fabs(v), c.chip.reference_voltage));
  double simulated = 0;
  for (int attempt = 0;; ++attempt) {
    std::optional<netlist> n;
    std::optional<steady_state_watch> watch;
    run_outcome outcome;
    for (integration_method method : methods) {
      request.integration = method;
      n = write_netlist(c, request);
      watch.emplace(period, n->probes.output_voltages, tolerances, measurement_window, least,
                    most_steady_cycles);
      watch->give_up_without_regulation(n->probes.feedback, n->probes.chip_ground,
                                        c.chip.reference_voltage, give_up_cycles);
      if (attempt < most_corrections)
        watch->set_standing_tolerance(standing_fraction * c.chip.reference_voltage);
      metered<steady_state_watch> observer(*watch, meter, *n, request.max_step);
      outcome =
          run_netlist(n->text, wanted_vectors(*n), &observer, {budget.deadline, budget.cancel});
      if (!gave_up(outcome)) break;
    }
    if (outcome.status == run_status::failed) {
      r.status = corner_status::failed;
      r.message = outcome.message;
      return out;
    }
    if (outcome.status == run_status::cancelled || outcome.status == run_status::timed_out) {
      r.status = corner_status::not_run;
      return out;
    }
    sampled_run s = samples_of(outcome);
    int cycles = watch->cycles();
    if (cycles < measurement_window) {
      r.status = corner_status::failed;
      r.message = "the run ended before a whole measurement window";
      return out;
    }
    double end = cycles * period;
    circuit_state state = state_at(s, *n, end);
    simulated += end;
    if (watch->standing_error_found()) {
      correct_slow_state(c, state, watch->standing_error());
      request.start = state;
      continue;
    }
    measure(r, c, s, *n, end - measurement_window * period, end);
    r.status = watch->settled() ? corner_status::measured : corner_status::not_settled;
    r.simulated_time = simulated;
    out.end_state = state;
    return out;
  }
}

// The same corner started from rest: the highest output it reaches on the way to `settled`.
void run_start_up(const converter_circuit& c, corner_result& r, const run_budget& budget,
                  progress_meter& meter) {
  const double period = 1 / c.chip.switching_frequency;
  netlist_request request;
  request.corner = r.corner;
  request.kind = run_kind::start_up;
  request.stop_time = (most_start_up_cycles + 2) * period;
  request.max_step = step_for(c);
  double settled = r.outputs.at(0).mean_voltage;
  double followed = most_start_up_cycles * period;
  // A rise that will clearly take longer than the run follows is not run at all.
  double rise = estimated_rise_time(c, r.corner);
  if (rise > 2 * followed) {
    r.start_up_note = std::isfinite(rise)
                          ? "the output needs about " + fixed_text(rise * 1e3, 1) +
                                " ms to rise, longer than the " + fixed_text(followed * 1e3, 2) +
                                " ms a start-up is followed"
                          : "the chip's current limit leaves no current over to raise the output";
    return;
  }
  for (integration_method method : methods) {
    request.integration = method;
    netlist n = write_netlist(c, request);
    start_up_watch watch(period, n.probes.output_voltages[0], settled, most_start_up_cycles);
    metered<start_up_watch> observer(watch, meter, n, request.max_step);
    std::vector<std::string> wanted = {"time", n.probes.output_voltages[0]};
    run_outcome outcome = run_netlist(n.text, wanted, &observer, {budget.deadline, budget.cancel});
    if (gave_up(outcome) && method == integration_method::trapezoidal) continue;
    if (outcome.status == run_status::failed) {
      r.start_up_note = "the start-up did not converge: " + outcome.message;
      return;
    }
    if (outcome.status == run_status::cancelled || outcome.status == run_status::timed_out) return;
    if (!watch.reached()) {
      r.start_up_note = "the output had not risen to its settled level within " +
                        fixed_text(followed * 1e3, 2) + " ms";
      return;
    }
    sampled_run s = samples_of(outcome);
    std::vector<double> v = s.values(n.probes.output_voltages[0]);
    double sign = settled < 0 ? -1 : 1;
    double highest = 0;
    for (double x : v)
      highest = std::max(highest, sign * x);
    r.start_up_measured = true;
    r.start_up_peak = sign * highest;
    r.start_up_overshoot = std::max(0.0, highest - std::fabs(settled));
    return;
  }
}

// The loop gain at the harmonics of `base`, from the loop corner's captured state.
struct loop_run {
  bool ok = false;
  std::string message;
  std::vector<loop_point> points;
};

loop_run run_loop(const converter_circuit& c, const corner_result& corner,
                  const circuit_state& state, double base, const run_budget& budget,
                  progress_meter& meter) {
  loop_run out;
  const double period = 1 / c.chip.switching_frequency;
  // A whole number of switching cycles per base period, so that the switching ripple falls on
  // harmonics of the base above the tones and leaves them untouched.
  int cycles_per_base =
      std::max(4, static_cast<int>(std::lround(c.chip.switching_frequency / base)));
  double exact_base = c.chip.switching_frequency / cycles_per_base;
  // At least 16 switching cycles to measure over, a whole number of base periods.
  int periods = (least_loop_cycles + cycles_per_base - 1) / cycles_per_base;
  double window = periods * cycles_per_base * period;
  double settle = std::max(loop_settling * window, least_loop_cycles * period);
  // Tones up to a quarter of the switching frequency: above it the switching's own sidebands
  // crowd them.
  std::vector<int> harmonics;
  for (int h : loop_harmonics)
    if (h * exact_base <= c.chip.switching_frequency / 4) harmonics.push_back(h);
  if (harmonics.size() < 2) {
    out.message = "the loop's crossover is too close to the switching frequency to measure";
    return out;
  }
  netlist_request request;
  request.corner = corner.corner;
  request.kind = run_kind::loop_gain;
  request.start = state;
  request.stop_time = settle + window;
  request.max_step = step_for(c);
  loop_injection injection;
  injection.base_frequency = exact_base;
  injection.harmonics = harmonics;
  injection.amplitude = tone_fraction * std::fabs(corner.outputs.at(0).mean_voltage);
  injection.ramp_time = settle;
  request.injection = injection;
  netlist n;
  run_outcome outcome;
  for (integration_method method : methods) {
    request.integration = method;
    n = write_netlist(c, request);
    timed observer(request.stop_time, meter, n, request.max_step);
    std::vector<std::string> wanted = {"time", n.probes.sense};
    if (!n.probes.regulated.empty()) wanted.push_back(n.probes.regulated);
    if (!n.probes.chip_ground.empty()) wanted.push_back(n.probes.chip_ground);
    outcome = run_netlist(n.text, wanted, &observer, {budget.deadline, budget.cancel});
    if (!gave_up(outcome)) break;
  }
  if (outcome.status != run_status::finished) {
    out.message =
        outcome.status == run_status::failed ? outcome.message : "the loop measurement was stopped";
    return out;
  }
  sampled_run s = samples_of(outcome);
  // Injection in series at the divider's top: x is the divider's side, y the regulated output's,
  // both against the chip's ground; the loop gain is −y / x.
  std::vector<double> x = s.difference(n.probes.sense, n.probes.chip_ground);
  std::vector<double> y = s.difference(n.probes.regulated, n.probes.chip_ground);
  double end = request.stop_time;
  double start = end - window;
  std::vector<double> frequencies;
  for (int h : harmonics)
    frequencies.push_back(h * exact_base);
  // The compensation's slow state still drifts a little: the fit takes it out with the tones.
  std::vector<std::complex<double>> ax = fit_tones(s.time, x, frequencies, start, end);
  std::vector<std::complex<double>> ay = fit_tones(s.time, y, frequencies, start, end);
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    if (std::abs(ax[k]) <= 0) {
      out.message = "the loop measurement saw no signal";
      return out;
    }
    std::complex<double> gain = -ay[k] / ax[k];
    loop_point p;
    p.frequency = frequencies[k];
    p.magnitude_db = 20 * std::log10(std::max(std::abs(gain), 1e-12));
    p.phase_deg = std::arg(gain) * 180 / pi;
    out.points.push_back(p);
  }
  out.ok = true;
  return out;
}

// A loop gain falls with frequency around its crossover; a measured magnitude that rises by more
// than 3 dB from one tone to the next tells of a disturbed measurement (the loop not at rest, a
// limit cycle), which gives no crossover to trust.
bool plausible(const std::vector<loop_point>& p) {
  for (std::size_t i = 1; i < p.size(); ++i)
    if (p[i].magnitude_db > p[i - 1].magnitude_db + 3) return false;
  return true;
}

// Where the magnitude crosses 0 dB between two measured points: interpolated in log frequency,
// and the phase with it (unwrapped between the two points).
void find_crossover(loop_result& loop) {
  const std::vector<loop_point>& p = loop.points;
  for (std::size_t i = 1; i < p.size(); ++i) {
    double m0 = p[i - 1].magnitude_db, m1 = p[i].magnitude_db;
    if (m0 >= 0 && m1 < 0) {
      double f = (0 - m0) / (m1 - m0);
      double lf = std::log(p[i - 1].frequency) +
                  f * (std::log(p[i].frequency) - std::log(p[i - 1].frequency));
      double ph0 = p[i - 1].phase_deg, ph1 = p[i].phase_deg;
      while (ph1 - ph0 > 180)
        ph1 -= 360;
      while (ph1 - ph0 < -180)
        ph1 += 360;
      double phase = ph0 + f * (ph1 - ph0);
      double margin = 180 + phase;
      while (margin > 180)
        margin -= 360;
      while (margin <= -180)
        margin += 360;
      loop.crossover_hz = std::exp(lf);
      loop.phase_margin_deg = margin;
      return;
    }
  }
}

}  // namespace

double loop_base_crossover(const converter_circuit& c, const simulation_options& options) {
  if (options.analysed_crossover_hz && *options.analysed_crossover_hz > 0)
    return *options.analysed_crossover_hz;
  // Without an analysis, a loop crossing over at a fiftieth of the switching frequency.
  return c.chip.switching_frequency / 50;
}

std::size_t loop_corner_index(converter_kind kind) {
  return kind == converter_kind::buck || kind == converter_kind::boost ? 2 : 0;
}

simulation_result simulate(const converter_circuit& c, const simulation_options& options,
                           std::atomic<double>* progress, const std::atomic<bool>* cancel) {
  clock::time_point begin = clock::now();
  simulation_result result;
  run_budget budget{begin + options.timeout, cancel};
  auto finish = [&](simulation_status status) {
    result.status = status;
    result.elapsed_seconds = std::chrono::duration<double>(clock::now() - begin).count();
    if (progress && status == simulation_status::completed) progress->store(1);
    return result;
  };
  std::string problem = circuit_problem(c);
  if (!problem.empty()) {
    result.message = "the circuit cannot be simulated: " + problem;
    return finish(simulation_status::failed);
  }
  std::string why;
  if (!simulator_available(&why)) {
    result.message = why;
    return finish(simulation_status::failed);
  }
  result.set_voltage = divider_output_voltage(c);
  std::vector<operating_corner> corners = standard_corners(c);
  // Weights: a steady-state run as 1, a start-up as 1, the loop as 3.
  double total =
      corners.size() * (options.measure_start_up ? 2 : 1) + (options.measure_loop ? 3 : 0);
  progress_meter meter(progress, total);
  std::size_t loop_index = loop_corner_index(c.kind);
  std::optional<circuit_state> loop_state;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    meter.begin(1);
    corner_run run =
        run_steady_state(c, corners[i], loop_base_crossover(c, options), budget, meter);
    meter.end();
    result.corners.push_back(std::move(run.result));
    corner_result& r = result.corners.back();
    if (r.status == corner_status::not_run) break;
    if (r.status == corner_status::failed && result.message.empty())
      result.message = r.label + ": " + r.message;
    if (i == loop_index && r.status != corner_status::failed) loop_state = run.end_state;
    if (options.measure_start_up) {
      meter.begin(1);
      if (r.status != corner_status::failed && r.in_regulation && !budget.expired())
        run_start_up(c, r, budget, meter);
      meter.end();
    }
    if (budget.expired()) break;
  }
  // Corners the simulation did not reach.
  for (std::size_t i = result.corners.size(); i < corners.size(); ++i) {
    corner_result r;
    r.corner = corners[i];
    r.label = corner_label(corners[i]);
    result.corners.push_back(r);
  }
  if (options.measure_loop && !budget.expired()) {
    loop_result& loop = result.loop;
    const corner_result& corner = result.corners[loop_index];
    loop.corner_label = corner.label;
    if (!loop_state || corner.status == corner_status::failed) {
      loop.message = "the loop corner could not be simulated";
    } else if (!corner.in_regulation) {
      loop.message = "the output is not in regulation at " + corner.label;
    } else {
      double crossover = loop_base_crossover(c, options);
      meter.begin(3);
      // Tones from half to four times the crossover; once more, lower or higher, when the
      // loop gain does not cross 0 dB among them.
      loop_run run = run_loop(c, corner, *loop_state, crossover / 2, budget, meter);
      if (run.ok) {
        loop.points = run.points;
        find_crossover(loop);
        if (!loop.crossover_hz && !budget.expired()) {
          bool above = loop.points.back().magnitude_db > 0;
          loop_run again = run_loop(c, corner, *loop_state, above ? crossover * 2 : crossover / 6,
                                    budget, meter);
          if (again.ok) {
            loop.points.insert(above ? loop.points.end() : loop.points.begin(),
                               again.points.begin(), again.points.end());
            std::sort(
                loop.points.begin(), loop.points.end(),
                [](const loop_point& a, const loop_point& b) { return a.frequency < b.frequency; });
            find_crossover(loop);
          }
        }
        loop.measured = true;
        if (!plausible(loop.points)) {
          loop.crossover_hz.reset();
          loop.phase_margin_deg.reset();
          loop.message =
              "the loop measurement was disturbed: its gain does not fall steadily "
              "with frequency";
        } else if (!loop.crossover_hz)
          loop.message = "the loop gain does not cross 0 dB between " +
                         std::to_string(static_cast<int>(loop.points.front().frequency)) + " and " +
                         std::to_string(static_cast<int>(loop.points.back().frequency)) + " Hz";
      } else {
        loop.message = run.message;
        if (result.message.empty() && !budget.expired())
          result.message = "loop gain: " + run.message;
      }
      meter.end();
    }
  }
  if (cancel && cancel->load()) return finish(simulation_status::cancelled);
  if (clock::now() > budget.deadline) return finish(simulation_status::timed_out);
  return finish(result.message.empty() ? simulation_status::completed : simulation_status::failed);
}

simulation_job::simulation_job(converter_circuit c, simulation_options options) {
  worker_ = std::thread([this, c = std::move(c), options] {
    simulation_result r = simulate(c, options, &progress_, &cancel_);
    result_ = std::move(r);
    finished_ = true;
  });
}

simulation_job::~simulation_job() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

const simulation_result& simulation_job::wait() {
  if (worker_.joinable()) worker_.join();
  return result_;
}

}  // namespace qx::simulation
