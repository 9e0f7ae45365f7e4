#include "simulation/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <thread>

#include "model/notation.hpp"
#include "platform/worker_processes.hpp"
#include "simulation/averaged_model.hpp"
#include "simulation/netlist.hpp"
#include "simulation/ngspice_engine.hpp"
#include "simulation/operating_estimate.hpp"
#include "simulation/tone_measurement.hpp"
#include "simulation/waveform_analysis.hpp"
#include "simulation/wire.hpp"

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
// At rest, besides: over the window the power stage's stored energy changes by no more than a
// thousandth of the energy the supply gave, so that no energy still going into the capacitors
// and inductors is taken for a loss (the efficiency is off by less than 0.1 of its percent).
constexpr double rest_fraction = 1e-3;
// A corner whose feedback pin stays 2 % off the reference for 40 cycles has lost regulation.
constexpr int give_up_cycles = 40;
// Settled outputs not yet at rest, or with the feedback pin more than 0.3 % off the reference:
// the compensation's slow state is corrected, at most three times.
constexpr double standing_fraction = 0.003;
constexpr int most_corrections = 3;
// A slow loop needs longer before its settling can be judged: up to 150 cycles.
constexpr int most_least_cycles = 150;
// A start-up is followed for three times the rise the estimate expects (the rise, its overshoot
// and its return), at least 150 cycles and at most 1,500 (29 ms): the one start-up runs beside
// the loop's tones, which take as long.
constexpr int least_start_up_cycles = 150;
constexpr int most_start_up_cycles = 1500;
constexpr double start_up_rises = 3;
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

// The loop measurement. Eight tones over a decade around the crossover, at 1, 2, 3, 5, 6, 7, 9
// and 10 times a base frequency whose period is a whole, even number of switching cycles, the
// lowest at half the crossover and none above a quarter of the switching frequency (above it the
// switching's own sidebands crowd them). They go in two runs: the base's odd multiples 1, 3, 5, 7
// and 9, and twice the base's 1, 3 and 5. Within a run the sum or the difference of any two tones
// is an even multiple of its base: what the loop's curvature makes of two tones falls on none of
// them.
// A window of whole periods of the base holds whole periods of every tone and whole switching
// cycles, so that neither the tones nor the switching ripple leak into one another.
constexpr double loop_decade_span = 10;
constexpr double lowest_tone_share = 0.5;  // of the crossover
constexpr int highest_harmonic = 10;       // the decade's top, in multiples of its base
constexpr int fewest_cycles_per_tone_period = 4;
// Both runs of a decade fit windows of two periods of its base. Over a single period the drift's
// line is much like the lowest tone's sine (their correlation is 0.78 over one period, 0.39 over
// two), so the fit that tells them apart passes 1 / √(1 − 0.78²) = 1.6 times what the switching
// leaves in the window, its cycle-to-cycle spread, into that tone (1.09 over two); and the
// higher run's tones, over one period of its own base, would be measured over a quarter of the
// cycles. With windows that short the spread alone keeps them differing by more than they are
// held to, long after the injection's transient has died.
constexpr int base_periods_per_window = 2;
// Each tone's first amplitude swings the duty cycle by half a percent, as the averaged model
// answers it: the same small-signal swing at every tone, where a fixed share of the output would
// leave the low tones, whose high loop gain makes the divider's side of the injection the
// smallest, under the simulator's own error, and push the tones near the crossover out of the
// loop's linear range. A run's five tones, in Schroeder's phases, swing it by little more than
// one percent together. Never more than a hundredth of the output; without the averaged model a
// thousandth of it. The second amplitude is twice the first: a loop that is linear there
// answers both alike, to 1 dB and 3 degrees.
constexpr double tone_duty_swing = 0.005;
constexpr double tone_current_swing = 0.02;
constexpr double tone_output_swing = 0.01;
constexpr double tone_fraction = 0.001;
constexpr double amplitude_ratio = 2;
constexpr double amplitude_agreement_db = 1;
constexpr double amplitude_agreement_deg = 3;
// The fit's windows slide cycle by cycle; the injection's own transient has died once windows
// some cycles apart agree to half a percent (0.04 dB, 0.3 degrees) and what an exponential
// approach still has to come is below that too. The tones rise over three loop time constants
// 1 / (2π fc), and only windows after that count. A transient that has not died in forty loop
// time constants, two windows and 1,200 cycles (23 ms: the slowest modes of these loops, an
// output filter ringing below the crossover or the compensation's zero, decay within a few
// milliseconds) will not: a group whose tones fail a check is measured again with windows twice
// as long and twice the time, once.
constexpr double window_agreement = 0.005;
constexpr double settling_time_constants = 3;
constexpr double most_settling_time_constants = 40;
constexpr int fewest_settling_windows = 2;
constexpr int fewest_settling_cycles = 1200;
constexpr int remeasure_scale = 2;
// Neighbouring tones: the measured change from one tone to the next follows the averaged model's
// change between the same frequencies to 3 dB and 20 degrees; without the averaged model, a loop
// gain that rises by more than 3 dB or turns by 90 degrees or more between neighbours is no
// physical loop's.
constexpr double neighbour_agreement_db = 3;
constexpr double neighbour_agreement_deg = 20;
constexpr double neighbour_rise_db = 3;
constexpr double neighbour_turn_deg = 90;

// Shares of the progress bar: a corner's run to rest 1, the start-up 1, the loop 3.
constexpr double corner_weight = 1;
constexpr double start_up_weight = 1;
constexpr double loop_weight = 3;
// How often the waiting thread looks at the cancel request and the deadline while no worker
// speaks, and how much progress a worker leaves unreported.
constexpr auto watch_interval = std::chrono::milliseconds(10);
constexpr double progress_step = 0.01;

using progress_sink = std::function<void(double)>;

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
  metered(Watch& watch, const progress_sink& progress, const netlist& n, double max_step)
      : watch_(watch), progress_(progress), events_(n.probes.comparators, max_step) {}
  void vectors(const std::vector<std::string>& names) override {
    watch_.vectors(names);
    events_.vectors(names);
  }
  bool point(const std::vector<double>& values) override {
    bool halt = watch_.point(values);
    breakpoint_ = events_.next(values);
    if (++count_ % 256 == 0 && progress_) progress_(watch_.progress());
    return halt;
  }
  double breakpoint() override { return breakpoint_; }

 private:
  Watch& watch_;
  const progress_sink& progress_;
  event_locator events_;
  double breakpoint_ = -1;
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

// The energy the power stage holds: every capacitor's ½CV² and every inductor's ½LI²; for the
// flyback's transformer, its magnetising energy ½ Lp Im², Im the primary's current and every
// secondary's through its turns ratio (the leakage's own energy is a fiftieth of it and left
// out). Each term as coefficient × (Σ weight × vector)².
std::vector<steady_state_watch::energy_term> energy_terms(const converter_circuit& c,
                                                          const netlist& n) {
  std::vector<steady_state_watch::energy_term> terms;
  steady_state_watch::energy_term magnetising;
  magnetising.coefficient = c.transformer.primary_inductance / 2;
  for (const state_variable& v : n.states) {
    if (!v.power_stage) continue;
    if (c.kind == converter_kind::flyback && v.inductor) {
      double weight = 0;
      if (v.element == "Lp") weight = 1;
      for (std::size_t i = 0; i < c.outputs.size(); ++i)
        if (v.element == "Ls" + std::to_string(i + 1)) weight = c.outputs[i].turns_ratio;
      magnetising.weights.emplace_back(v.positive, weight);
      continue;
    }
    steady_state_watch::energy_term term;
    term.coefficient = v.value / 2;
    if (!v.positive.empty()) term.weights.emplace_back(v.positive, 1);
    if (!v.negative.empty()) term.weights.emplace_back(v.negative, -1);
    terms.push_back(std::move(term));
  }
  if (c.kind == converter_kind::flyback) terms.push_back(std::move(magnetising));
  return terms;
}

double stored_energy(const std::vector<steady_state_watch::energy_term>& terms,
                     const sampled_run& s, double t) {
  double energy = 0;
  for (const steady_state_watch::energy_term& term : terms) {
    double x = 0;
    for (const auto& [name, weight] : term.weights)
      x += weight * s.at(name, t);
    energy += term.coefficient * x * x;
  }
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

// The root mean square of `value` over [start, end].
double window_rms(const std::vector<double>& time, const std::vector<double>& value, double start,
                  double end) {
  std::vector<double> squared = value;
  for (double& x : squared)
    x = x * x;
  return std::sqrt(std::max(window_mean(time, squared, start, end), 0.0));
}

// Everything a corner reports, over the window [start, end] of whole switching cycles.
void measure(corner_result& r, const converter_circuit& c, const sampled_run& s, const netlist& n,
             double start, double end) {
  const probe_names& p = n.probes;
  const double period = 1 / c.chip.switching_frequency;
  r.measured_cycles = static_cast<int>(std::lround((end - start) / period));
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
    m.diode_peak_reverse =
        window_max(s.time, s.difference(p.diode_cathodes[i], p.diode_anodes[i]), start, end);
    m.capacitor_rms_current = window_rms(s.time, s.values(p.capacitor_currents[i]), start, end);
    r.output_power += std::pow(window_rms(s.time, v, start, end), 2) / load;
    r.outputs.push_back(m);
  }
  std::vector<double> switch_current = s.values(p.switch_current);
  r.switch_peak_current = window_max(s.time, switch_current, start, end);
  r.switch_peak_voltage = window_max(s.time, s.difference(p.switch_high, p.switch_low), start, end);
  std::vector<double> inductor = s.values(p.inductor_current);
  r.inductor_peak_current = window_max(s.time, inductor, start, end);
  // The energy balance over whole cycles: what the supply gave, less what the stage's capacitors
  // and inductors took on (nothing, at rest), against what the loads took.
  r.input_power = -r.corner.vin * window_mean(s.time, s.values(p.supply_current), start, end);
  std::vector<steady_state_watch::energy_term> terms = energy_terms(c, n);
  double stored = stored_energy(terms, s, end) - stored_energy(terms, s, start);
  double given = r.input_power * (end - start);
  r.stored_energy_change = given > 0 ? stored / given : 0;
  double delivered = given - stored;
  r.efficiency = delivered > 0 ? std::min(r.output_power * (end - start) / delivered, 1.0) : 0;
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

// The compensation's slow state: the step-up chip's Cc, the step-down amplifier's integral.
// Cc settles with the time constant Rc × Cc, the integral with 1 / ωi: often tens of
// milliseconds. Once the fast loop has settled, a wrong start of it shows as a standing error at
// the feedback pin (pin minus reference) beside the one it keeps at rest, which the
// compensation's proportional path turns into exactly the correction the slow state needs:
// gm × Rc × e off Cc, K × e off the integral. The step-up amplifier's output resistance Ro keeps
// Vc / (gm Ro) of error at rest; the integral keeps none. The amplifier's output itself already
// holds what the modulator needs and stays; the outputs go where the divider puts them.
void correct_slow_state(const converter_circuit& c, circuit_state& state, double error,
                        double feedback) {
  if (uses_step_down_chip(c.kind)) {
    double top = step_down_ramp(1) + 0.05;
    if (state.count("Cintegral"))
      state["Cintegral"] =
          std::clamp(state["Cintegral"] - c.step_down.amplifier_gain * error, -0.05, top);
  } else if (state.count("Cc")) {
    const step_up_control& s = c.step_up;
    double top = s.current_sense_gain * (c.chip.switch_current_limit +
                                         s.slope_compensation / c.chip.switching_frequency) +
                 0.05;
    error += state["Cc"] / (s.transconductance * chip::step_up_amp_output_resistance);
    state["Cc"] =
        std::clamp(state["Cc"] - s.transconductance * s.compensation_resistor * error, -0.05, top);
  }
  if (feedback <= 0) return;
  double scale = 1 - error / feedback;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    auto it = state.find("Cout" + std::to_string(i + 1));
    if (it != state.end()) it->second *= scale;
  }
}

struct corner_run {
  corner_result result;
  std::optional<circuit_state> end_state;
};

// One corner to rest, from the estimated operating point: run until the outputs have settled and
// the stored energy holds still; while the feedback pin then still stands off the reference,
// correct the slow state and run on from where the last run ended (up to twice). Its
// measurements, and its state at the end of the measurement window.
corner_run run_steady_state(const converter_circuit& c, const operating_corner& corner,
                            double crossover_hz, const progress_sink& progress) {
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
      watch->watch_energy(energy_terms(c, *n), n->probes.supply_current, corner.vin, rest_fraction);
      if (attempt < most_corrections)
        watch->set_standing_tolerance(standing_fraction * c.chip.reference_voltage);
      metered<steady_state_watch> observer(*watch, progress, *n, request.max_step);
      outcome = run_netlist(n->text, wanted_vectors(*n), &observer, {});
      if (!gave_up(outcome)) break;
    }
    if (outcome.status == run_status::failed) {
      r.status = corner_status::failed;
      r.message = outcome.message;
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
      correct_slow_state(c, state, watch->standing_error(),
                         c.chip.reference_voltage + watch->standing_error());
      request.start = state;
      // The fast loop is settled already: a continued run is judged after a few windows.
      least = 3 * measurement_window;
      continue;
    }
    measure(r, c, s, *n, end - measurement_window * period, end);
    r.status = watch->settled() ? corner_status::measured : corner_status::not_settled;
    r.simulated_time = simulated;
    out.end_state = state;
    return out;
  }
}

// A start-up from rest: the highest output it reaches on the way to `target`, and the highest
// voltage across the open switch meanwhile.
struct start_up_run {
  bool measured = false;
  std::string note;
  double peak = 0;              // V, signed like the output
  double switch_peak = 0;       // V
  double chip_supply_peak = 0;  // V
};

start_up_run run_start_up(const converter_circuit& c, const operating_corner& corner, double target,
                          const progress_sink& progress) {
  start_up_run out;
  const double period = 1 / c.chip.switching_frequency;
  // A rise that will clearly take longer than the run follows is not run at all.
  double rise = estimated_rise_time(c, corner);
  const double longest = most_start_up_cycles * period;
  if (!std::isfinite(rise) || rise * 2 > longest) {
    out.note = std::isfinite(rise)
                   ? "the output needs about " + decimal_text(rise * 1e3, 1) +
                         " ms to rise, longer than the " + decimal_text(longest * 1e3, 2) +
                         " ms a start-up is followed"
                   : "the chip's current limit leaves no current over to raise the output";
    return out;
  }
  const int cycles = std::clamp(static_cast<int>(std::ceil(start_up_rises * rise / period)),
                                least_start_up_cycles, most_start_up_cycles);
  const double followed = cycles * period;
  netlist_request request;
  request.corner = corner;
  request.kind = run_kind::start_up;
  request.stop_time = (cycles + 2) * period;
  request.max_step = step_for(c);
  for (integration_method method : methods) {
    request.integration = method;
    netlist n = write_netlist(c, request);
    start_up_watch watch(period, n.probes.output_voltages[0], target, cycles);
    metered<start_up_watch> observer(watch, progress, n, request.max_step);
    std::vector<std::string> wanted = {"time", n.probes.output_voltages[0]};
    for (const std::string& v : {n.probes.switch_high, n.probes.switch_low, std::string("vin")})
      if (!v.empty() && v != n.probes.output_voltages[0]) wanted.push_back(v);
    run_outcome outcome = run_netlist(n.text, wanted, &observer, {});
    if (gave_up(outcome) && method == integration_method::trapezoidal) continue;
    if (outcome.status == run_status::failed) {
      out.note = "the start-up did not converge: " + outcome.message;
      return out;
    }
    if (!watch.reached()) {
      out.note = "the output had not risen to its settled level within " +
                 decimal_text(followed * 1e3, 2) + " ms";
      return out;
    }
    sampled_run s = samples_of(outcome);
    // Up to the instant the watch halted the run: what the simulator still did before it
    // stopped depends on timing, not on the circuit.
    double end = watch.end_time() >= 0 ? watch.end_time() : s.time.back();
    double sign = target < 0 ? -1 : 1;
    std::vector<double> v = s.values(n.probes.output_voltages[0]);
    for (double& x : v)
      x *= sign;
    out.measured = true;
    out.peak = sign * window_max(s.time, v, 0, end);
    out.switch_peak =
        window_max(s.time, s.difference(n.probes.switch_high, n.probes.switch_low), 0, end);
    out.chip_supply_peak = window_max(s.time, s.difference("vin", n.probes.chip_ground), 0, end);
    return out;
  }
  return out;
}

// The tones of the loop measurement: the loop gain −y / x at each tone from fits of x (the
// divider's side of the injection) and y (the regulated side), both against the chip's ground,
// over a window of whole periods of every tone sliding by whole switching cycles; the run halts
// once, at every tone, the windows ending some cycles apart have come to agree (the injection's
// own transient has died out), or after the most it may take.
class tone_watch {
 public:
  // The fit takes `fitted` (the tones and what the loop's curvature makes of them); the watch
  // reports those at `reported`, the injected tones.
  tone_watch(const probe_names& p, const std::vector<double>& fitted,
             std::vector<std::size_t> reported, double period, int window_cycles, int first_end,
             int most_cycles, int spacing)
      : sense_(p.sense),
        regulated_(p.regulated),
        ground_(p.chip_ground),
        fit_(fitted, period, static_cast<std::size_t>(window_cycles), 2),
        reported_(std::move(reported)),
        period_(period),
        spacing_(spacing),
        first_end_(first_end),
        most_cycles_(most_cycles),
        gains_(reported_.size()) {}

  void vectors(const std::vector<std::string>& names) {
    auto index = [&](const std::string& name) {
      if (name.empty()) return -1;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
      return -1;
    };
    time_ = index("time");
    sense_index_ = index(sense_);
    regulated_index_ = index(regulated_);
    ground_index_ = index(ground_);
  }

  bool point(const std::vector<double>& values) {
    if (done_) return true;
    if (time_ < 0 || sense_index_ < 0) return false;
    auto at = [&](int i) { return i < 0 ? 0.0 : values[static_cast<std::size_t>(i)]; };
    double t = at(time_);
    last_time_ = t;
    double g = at(ground_index_);
    if (!fit_.add(t, {at(sense_index_) - g, at(regulated_index_) - g})) return false;
    const int done = static_cast<int>(fit_.segments_done());
    if (done >= first_end_) {
      gains_ = gains_at(done);
      end_ = done;
      if (done - 2 * spacing_ >= first_end_ && converged(done)) {
        settled_ = true;
        done_ = true;
      }
    }
    if (done >= most_cycles_) done_ = true;
    return done_;
  }

  double progress() const { return std::clamp(last_time_ / (most_cycles_ * period_), 0.0, 1.0); }
  bool settled() const { return settled_; }
  const std::vector<std::complex<double>>& gains() const { return gains_; }
  // The switching cycles before the window that gave the gains, none when there is none.
  int settling_cycles(int window_cycles) const { return end_ > 0 ? end_ - window_cycles : 0; }
  bool measured() const { return end_ > 0; }

 private:
  std::vector<std::complex<double>> gains_at(int end) const {
    std::vector<std::vector<std::complex<double>>> w = fit_.window(static_cast<std::size_t>(end));
    std::vector<std::complex<double>> out(reported_.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
      const std::complex<double> x = w[0][reported_[k]], y = w[1][reported_[k]];
      out[k] = std::abs(x) > 0 ? -y / x : std::complex<double>(0, 0);
    }
    return out;
  }

  // At every tone the latest window agrees with the one `spacing_` cycles before to
  // `window_agreement`, and an approach by a constant ratio from one to the next has less than
  // that still to come.
  bool converged(int end) const {
    std::vector<std::complex<double>> latest = gains_at(end), before = gains_at(end - spacing_),
                                      earlier = gains_at(end - 2 * spacing_);
    for (std::size_t k = 0; k < latest.size(); ++k) {
      std::complex<double> d1 = latest[k] - before[k], d2 = before[k] - earlier[k];
      double scale = std::abs(latest[k]);
      if (scale <= 0 || std::abs(d1) > window_agreement * scale) return false;
      if (std::abs(d2) > 0 && std::abs(d1) < std::abs(d2)) {
        std::complex<double> ratio = d1 / d2;
        if (std::abs(d1 * ratio / (1.0 - ratio)) > window_agreement * scale) return false;
      } else if (std::abs(d2) > 3 * window_agreement * scale) {
        return false;
      }
    }
    return true;
  }

  std::string sense_, regulated_, ground_;
  window_tone_fit fit_;
  std::vector<std::size_t> reported_;
  double period_;
  int spacing_;
  int first_end_;
  int most_cycles_;
  int time_ = -1, sense_index_ = -1, regulated_index_ = -1, ground_index_ = -1;
  std::vector<std::complex<double>> gains_;
  int end_ = 0;
  bool settled_ = false;
  bool done_ = false;
  double last_time_ = 0;
};

}  // namespace

namespace {

// The cycles a run is given to settle after its first whole window: forty loop time constants
// (the ramp holds three), at least two windows and 1,200 cycles; `scale` times that when
// measured again.
int most_settling_cycles(int window_cycles, int first_end, int scale) {
  const int ramp_cycles = first_end - window_cycles;
  const int time_constants = static_cast<int>(
      std::ceil(ramp_cycles * most_settling_time_constants / settling_time_constants));
  return scale * std::max({fewest_settling_windows * window_cycles, time_constants,
                           fewest_settling_cycles});
}

int first_window_end(int window_cycles, double ramp_time, double period) {
  return static_cast<int>(std::ceil(ramp_time / period - 1e-9)) + window_cycles;
}

}  // namespace

int most_tone_cycles(int window_cycles, double ramp_time, double period, int scale) {
  const int first_end = first_window_end(window_cycles, ramp_time, period);
  return first_end + most_settling_cycles(window_cycles, first_end, scale);
}

tone_reading measure_tones(const std::string& deck, const tone_probes& probes,
                           const std::vector<double>& frequencies, double period, int window_cycles,
                           double ramp_time, int scale, double max_step,
                           const std::function<void(double)>& progress) {
  tone_reading out;
  if (frequencies.empty() || window_cycles <= 0 || period <= 0) {
    out.message = "no tone to measure";
    return out;
  }
  const int first_end = first_window_end(window_cycles, ramp_time, period);
  const int most_cycles = most_tone_cycles(window_cycles, ramp_time, period, scale);
  probe_names p;
  p.sense = probes.sense;
  p.regulated = probes.regulated;
  p.chip_ground = probes.ground;
  p.comparators = probes.events;
  netlist n;
  n.probes = p;
  // Windows compared an eighth of a window apart, but never closer than the tone's ramp (the
  // loop's settling time): a transient that rings near a tone beats slowly with it, and windows
  // a few cycles apart would agree while it still stands; a window apart at most. The drift the
  // fit takes out is no such transient.
  const int ramp_cycles = first_end - window_cycles;
  const int spacing = std::min(window_cycles, std::max(window_cycles / 8, ramp_cycles));
  // The tones are whole multiples m_k of the window's own frequency; their products, sums and
  // differences of the multiples, are multiples of the multiples' greatest common divisor g.
  // Every multiple of g up to twice the highest tone is fitted, so that none of them, not
  // orthogonal to the drift over a window of few periods, leaks through the drift into a tone.
  const double window_frequency = 1 / (window_cycles * period);
  std::vector<long> multiples;
  long divisor = 0;
  for (double f : frequencies) {
    multiples.push_back(std::max(1L, std::lround(f / window_frequency)));
    divisor = std::gcd(divisor, multiples.back());
  }
  const long highest = *std::max_element(multiples.begin(), multiples.end());
  std::vector<double> fitted;
  for (long m = divisor; m <= 2 * highest; m += divisor)
    fitted.push_back(static_cast<double>(m) * window_frequency);
  std::vector<std::size_t> reported;
  for (long m : multiples)
    reported.push_back(static_cast<std::size_t>(m / divisor - 1));
  tone_watch watch(p, fitted, reported, period, window_cycles, first_end, most_cycles,
                   std::max(1, spacing));
  progress_sink sink = progress;
  metered<tone_watch> observer(watch, sink, n, max_step);
  run_outcome outcome = run_netlist(deck, {"time"}, &observer, {});
  if (outcome.status == run_status::failed) {
    out.message = outcome.message;
    out.gave_up = gave_up(outcome);
    return out;
  }
  bool signal = watch.measured();
  for (const std::complex<double>& g : watch.gains())
    signal = signal && std::abs(g) > 0;
  if (!signal) {
    out.message = "the loop measurement saw no signal";
    return out;
  }
  out.ok = true;
  out.gains = watch.gains();
  out.settled = watch.settled();
  out.window_cycles = window_cycles;
  out.settling_cycles = watch.settling_cycles(window_cycles);
  return out;
}

namespace {

// One run of the loop measurement: a group of tones (odd multiples of the group's base, a whole
// number of switching cycles long), each at its amplitude, from the captured state at rest.
struct tone_group {
  int base_cycles = 0;         // switching cycles per period of the group's base
  int window_cycles = 0;       // switching cycles per window, a whole number of base periods
  std::vector<int> harmonics;  // each tone an odd multiple of the base
};

struct tone_run {
  bool ok = false;
  std::string message;
  std::vector<std::complex<double>> gains;
  bool settled = false;
  int settling_cycles = 0;
  int window_cycles = 0;
};

tone_run run_tones(const converter_circuit& c, const corner_result& corner,
                   const circuit_state& state, const tone_group& group,
                   const std::vector<double>& amplitudes, double least_time, int scale,
                   const progress_sink& progress) {
  tone_run out;
  const double period = netlist_period(c);
  const int window_cycles = group.window_cycles * scale;
  // The tones rise over the loop's settling time (at least two switching cycles); a window
  // counts only once it lies wholly after that.
  const double ramp = std::max(least_time, 2 * period);
  netlist_request request;
  request.corner = corner.corner;
  request.kind = run_kind::loop_gain;
  request.start = state;
  request.stop_time = (most_tone_cycles(window_cycles, ramp, period, scale) + 2) * period;
  request.max_step = step_for(c);
  // The tones at the divider stand a little above the simulator's own error where the loop's
  // gain is high: its relative tolerance a tenth of its own keeps the windows' fits steady
  // (with it they agree as soon as the transient has died, without it they may never). Where
  // the simulator gives up at that tolerance with both integrations (a flyback's leakage ringing
  // on the switch's edge), the run is made again at its own.
  loop_injection injection;
  injection.ramp_time = ramp;
  std::vector<double> frequencies;
  const std::size_t count = group.harmonics.size();
  for (std::size_t k = 0; k < count; ++k) {
    injected_tone t;
    t.frequency = group.harmonics[k] / (group.base_cycles * period);
    t.amplitude = amplitudes[k];
    // Schroeder's phases, π k (k + 1) / K with k from 0: the tones' peaks fall apart, so that their
    // sum stays near the square root of their number times one of them.
    const double kk = static_cast<double>(k);
    t.phase = std::fmod(pi * kk * (kk + 1) / static_cast<double>(count), 2 * pi);
    frequencies.push_back(t.frequency);
    injection.tones.push_back(t);
  }
  request.injection = injection;
  for (bool precise : {true, false}) {
    request.precise = precise;
    for (integration_method method : methods) {
      request.integration = method;
      netlist n = write_netlist(c, request);
      tone_probes probes{n.probes.sense, n.probes.regulated, n.probes.chip_ground,
                         n.probes.comparators};
      tone_reading r = measure_tones(n.text, probes, frequencies, period, window_cycles, ramp,
                                     scale, request.max_step, progress);
      const bool last = !precise && method == integration_method::gear;
      if (!r.ok && r.gave_up && !last) continue;
      out.ok = r.ok;
      out.message = r.message;
      out.gains = r.gains;
      out.settled = r.settled;
      out.settling_cycles = r.settling_cycles;
      out.window_cycles = r.window_cycles;
      return out;
    }
  }
  return out;
}

// ---- Results through the workers' pipes ----

void put_corner(wire_writer& w, const operating_corner& corner) {
  w.number(corner.vin);
  w.flag(corner.load == load_level::full);
  w.numbers(corner.load_currents);
}

operating_corner get_corner(wire_reader& r) {
  operating_corner corner;
  corner.vin = r.number();
  corner.load = r.flag() ? load_level::full : load_level::minimum;
  corner.load_currents = r.numbers();
  return corner;
}

void put_corner_run(wire_writer& w, const corner_run& run) {
  const corner_result& c = run.result;
  put_corner(w, c.corner);
  w.text(c.label);
  w.count(static_cast<std::uint64_t>(c.status));
  w.text(c.message);
  w.count(c.outputs.size());
  for (const output_measurement& o : c.outputs)
    w.numbers({o.mean_voltage, o.ripple, o.load_current, o.diode_peak_current, o.diode_peak_reverse,
               o.capacitor_rms_current});
  w.numbers({c.switch_peak_current, c.switch_peak_voltage, c.inductor_peak_current, c.duty_cycle,
             c.input_power, c.output_power, c.stored_energy_change, c.efficiency,
             c.feedback_voltage, c.simulated_time, c.chip_supply_peak_voltage});
  w.count(static_cast<std::uint64_t>(c.measured_cycles));
  w.flag(c.mode == conduction_mode::continuous);
  w.flag(c.in_regulation);
  w.flag(c.current_limited);
  w.flag(c.duty_at_maximum);
  w.numbers(c.waveform.time_s);
  w.numbers(c.waveform.inductor_current);
  w.numbers(c.waveform.switch_voltage);
  w.numbers(c.waveform.output_voltage);
  w.flag(run.end_state.has_value());
  if (run.end_state) w.named_numbers(*run.end_state);
}

corner_run get_corner_run(wire_reader& r) {
  corner_run run;
  corner_result& c = run.result;
  c.corner = get_corner(r);
  c.label = r.text();
  c.status = static_cast<corner_status>(r.count());
  c.message = r.text();
  std::uint64_t outputs = r.count();
  for (std::uint64_t i = 0; i < outputs && r.ok(); ++i) {
    std::vector<double> v = r.numbers();
    if (v.size() != 6) break;
    c.outputs.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  std::vector<double> v = r.numbers();
  if (v.size() == 11) {
    c.switch_peak_current = v[0];
    c.switch_peak_voltage = v[1];
    c.inductor_peak_current = v[2];
    c.duty_cycle = v[3];
    c.input_power = v[4];
    c.output_power = v[5];
    c.stored_energy_change = v[6];
    c.efficiency = v[7];
    c.feedback_voltage = v[8];
    c.simulated_time = v[9];
    c.chip_supply_peak_voltage = v[10];
  }
  c.measured_cycles = static_cast<int>(r.count());
  c.mode = r.flag() ? conduction_mode::continuous : conduction_mode::discontinuous;
  c.in_regulation = r.flag();
  c.current_limited = r.flag();
  c.duty_at_maximum = r.flag();
  c.waveform.time_s = r.numbers();
  c.waveform.inductor_current = r.numbers();
  c.waveform.switch_voltage = r.numbers();
  c.waveform.output_voltage = r.numbers();
  if (r.flag()) run.end_state = r.named_numbers();
  return run;
}

void put_start_up(wire_writer& w, const start_up_run& s) {
  w.flag(s.measured);
  w.text(s.note);
  w.number(s.peak);
  w.number(s.switch_peak);
  w.number(s.chip_supply_peak);
}

start_up_run get_start_up(wire_reader& r) {
  start_up_run s;
  s.measured = r.flag();
  s.note = r.text();
  s.peak = r.number();
  s.switch_peak = r.number();
  s.chip_supply_peak = r.number();
  return s;
}

void put_points(wire_writer& w, const std::vector<loop_point>& points) {
  std::vector<double> flat;
  for (const loop_point& p : points)
    flat.insert(flat.end(), {p.frequency, p.magnitude_db, p.phase_deg});
  w.numbers(flat);
}

std::vector<loop_point> get_points(wire_reader& r) {
  std::vector<double> flat = r.numbers();
  std::vector<loop_point> points;
  for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
    points.push_back({flat[i], flat[i + 1], flat[i + 2]});
  return points;
}

void put_averaged(wire_writer& w, const averaged_loop& a) {
  w.flag(a.computed);
  w.text(a.message);
  put_points(w, a.points);
  w.numbers(a.duty_response);
  w.numbers(a.current_response);
  w.numbers(a.output_response);
  w.number(a.inductor_current);
  w.flag(a.crossover_hz.has_value());
  w.number(a.crossover_hz.value_or(0));
  w.flag(a.phase_margin_deg.has_value());
  w.number(a.phase_margin_deg.value_or(0));
}

averaged_loop get_averaged(wire_reader& r) {
  averaged_loop a;
  a.computed = r.flag();
  a.message = r.text();
  a.points = get_points(r);
  a.duty_response = r.numbers();
  a.current_response = r.numbers();
  a.output_response = r.numbers();
  a.inductor_current = r.number();
  bool crossover = r.flag();
  double f = r.number();
  bool margin = r.flag();
  double m = r.number();
  if (crossover) a.crossover_hz = f;
  if (margin) a.phase_margin_deg = m;
  return a;
}

void put_tones(wire_writer& w, const tone_run& t) {
  w.flag(t.ok);
  w.text(t.message);
  std::vector<double> flat;
  for (const std::complex<double>& g : t.gains)
    flat.insert(flat.end(), {g.real(), g.imag()});
  w.numbers(flat);
  w.flag(t.settled);
  w.count(static_cast<std::uint64_t>(t.settling_cycles));
  w.count(static_cast<std::uint64_t>(t.window_cycles));
}

tone_run get_tones(wire_reader& r) {
  tone_run t;
  t.ok = r.flag();
  t.message = r.text();
  std::vector<double> flat = r.numbers();
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
    t.gains.emplace_back(flat[i], flat[i + 1]);
  t.settled = r.flag();
  t.settling_cycles = static_cast<int>(r.count());
  t.window_cycles = static_cast<int>(r.count());
  return t;
}

// What a worker sends: progress as 'p' and a fraction, its result as 'r' and the result's bytes.
constexpr char progress_message = 'p';
constexpr char result_message = 'r';

std::string progress_bytes(double fraction) {
  wire_writer w;
  w.number(fraction);
  return progress_message + w.bytes();
}

// A worker's reporting of its progress: only steps of a percent, so that the pipe stays quiet.
progress_sink reporting_progress(worker_channel& channel) {
  auto last = std::make_shared<double>(-1);
  return [&channel, last](double fraction) {
    if (fraction - *last < progress_step) return;
    *last = fraction;
    channel.send(progress_bytes(fraction));
  };
}

// ---- The runs at once, each in a worker process of its own ----

// One run: its work (done in the worker, answering the result's bytes), its share of the
// progress bar, and what the simulation does with its result once it is back.
struct task {
  std::function<std::string(const progress_sink&)> work;
  std::function<void(const std::string& result, const std::string& failure)> done;
  double weight = 0;
  double progress = 0;
  enum class state { waiting, running, finished } now = state::waiting;
  std::string result;
  bool has_result = false;
};

class run_set {
 public:
  run_set(unsigned workers, std::atomic<double>* progress)
      : limit_(std::max(1u, workers)), progress_(progress) {}

  // Tasks are started in the order they were added, as workers come free.
  void add(task t) {
    total_weight_ += t.weight;
    tasks_.push_back(std::move(t));
  }

  // Runs every task, those added on the way too, until all are done or the deadline passes or
  // the caller cancels: then every worker is stopped.
  simulation_status run(clock::time_point deadline, const std::atomic<bool>* cancel) {
    for (;;) {
      start_waiting();
      if (running_ == 0) return simulation_status::completed;
      if (cancel && cancel->load()) {
        workers_.stop_all();
        return simulation_status::cancelled;
      }
      clock::time_point now = clock::now();
      if (now > deadline) {
        workers_.stop_all();
        return simulation_status::timed_out;
      }
      auto wait = std::min<clock::duration>(watch_interval, deadline - now);
      std::optional<worker_event> e =
          workers_.next(std::chrono::duration_cast<std::chrono::milliseconds>(wait) +
                        std::chrono::milliseconds(1));
      if (e) handle(*e);
    }
  }

 private:
  void start_waiting() {
    for (std::size_t i = 0; i < tasks_.size() && running_ < limit_; ++i) {
      task& t = tasks_[i];
      if (t.now != task::state::waiting) continue;
      std::string why;
      std::optional<std::size_t> worker = workers_.start(
          [&t](worker_channel& channel) {
            progress_sink progress = reporting_progress(channel);
            std::string bytes = t.work(progress);
            channel.send(result_message + bytes);
          },
          why);
      if (!worker) {
        t.now = task::state::finished;
        t.done("", why);
        continue;
      }
      t.now = task::state::running;
      owners_[*worker] = i;
      ++running_;
    }
  }

  void handle(const worker_event& e) {
    auto owner = owners_.find(e.worker);
    if (owner == owners_.end()) return;
    task& t = tasks_[owner->second];
    if (e.what == worker_event::kind::message) {
      if (!e.bytes.empty() && e.bytes[0] == progress_message) {
        wire_reader r(e.bytes.substr(1));
        t.progress = std::clamp(r.number(), 0.0, 1.0);
        report();
      } else if (!e.bytes.empty() && e.bytes[0] == result_message) {
        t.result = e.bytes.substr(1);
        t.has_result = true;
      }
      return;
    }
    owners_.erase(owner);
    --running_;
    t.now = task::state::finished;
    t.progress = 1;
    std::string failure;
    if (!t.has_result)
      failure = "the simulation's worker process ended without a result (" +
                (e.reason.empty() ? std::string("no reason given") : e.reason) + ")";
    t.done(t.result, failure);
    report();
  }

  void report() {
    if (!progress_ || total_weight_ <= 0) return;
    double done = 0;
    for (const task& t : tasks_)
      done += t.weight * (t.now == task::state::finished ? 1 : t.progress);
    // Tasks added on the way add to the whole: the bar never runs back.
    shown_ = std::max(shown_, std::clamp(done / total_weight_, 0.0, 1.0));
    progress_->store(shown_);
  }

  unsigned limit_;
  std::atomic<double>* progress_;
  worker_processes workers_;
  std::deque<task> tasks_;
  std::map<std::size_t, std::size_t> owners_;
  unsigned running_ = 0;
  double total_weight_ = 0;
  double shown_ = 0;
};

// ---- The loop measurement's tones ----

// The base's period in switching cycles: whole and even (the second group's base is twice the
// frequency), the lowest tone near `low`, and the highest, ten times the base, at a quarter of
// the switching frequency at most.
int base_cycles_for(double low, double period) {
  const int fewest = highest_harmonic * fewest_cycles_per_tone_period;
  int cycles = 2 * static_cast<int>(std::lround(1 / (low * period) / 2));
  return std::max(cycles, fewest);
}

// The two groups of a decade from the base of `base_cycles` switching cycles.
std::vector<tone_group> decade_groups(int base_cycles) {
  const int window = base_periods_per_window * base_cycles;
  return {{base_cycles, window, {1, 3, 5, 7, 9}}, {base_cycles / 2, window, {1, 3, 5}}};
}

// The decade the tones span: from half the crossover expected to five times it (a tone's
// period, which its window must hold whole, is the longer the lower it lies: the decade leans to
// the faster side), lowered as a whole where its top would pass a quarter of the switching
// frequency.
double lowest_tone(const converter_circuit& c, double crossover) {
  const double highest = 1 / (fewest_cycles_per_tone_period * netlist_period(c));
  double low = crossover * lowest_tone_share;
  return std::min(low, highest / loop_decade_span);
}

// The phase of `points` at `f`, interpolated in log frequency (unwrapped between neighbours),
// with the magnitude.
std::optional<loop_point> interpolate_points(const std::vector<loop_point>& points, double f) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i - 1].frequency <= f && f <= points[i].frequency) {
      double a = std::log(f / points[i - 1].frequency) /
                 std::log(points[i].frequency / points[i - 1].frequency);
      double ph0 = points[i - 1].phase_deg, ph1 = points[i].phase_deg;
      ph1 -= 360 * std::round((ph1 - ph0) / 360);
      loop_point p;
      p.frequency = f;
      p.magnitude_db =
          points[i - 1].magnitude_db + a * (points[i].magnitude_db - points[i - 1].magnitude_db);
      p.phase_deg = ph0 + a * (ph1 - ph0);
      return p;
    }
  }
  return std::nullopt;
}

// One of the averaged model's swings per volt of injection (`response`, one per point) at `f`,
// interpolated in log frequency and log magnitude; none where the model gave none.
std::optional<double> response_at(const averaged_loop& a, const std::vector<double>& response,
                                  double f) {
  if (!a.computed || response.size() != a.points.size()) return std::nullopt;
  for (std::size_t i = 1; i < a.points.size(); ++i) {
    const double f0 = a.points[i - 1].frequency, f1 = a.points[i].frequency;
    if (f0 <= f && f <= f1) {
      const double r0 = response[i - 1], r1 = response[i];
      if (r0 <= 0 || r1 <= 0) return std::nullopt;
      const double w = std::log(f / f0) / std::log(f1 / f0);
      return std::exp(std::log(r0) + w * (std::log(r1) - std::log(r0)));
    }
  }
  return std::nullopt;
}

double wrapped_degrees(double d) {
  return d - 360 * std::round(d / 360);
}

loop_point point_of(double frequency, std::complex<double> gain) {
  loop_point p;
  p.frequency = frequency;
  p.magnitude_db = 20 * std::log10(std::max(std::abs(gain), 1e-12));
  p.phase_deg = std::arg(gain) * 180 / pi;
  return p;
}

std::string hertz_text(double f) {
  return f >= 1000 ? decimal_text(f / 1000, 2) + " kHz" : decimal_text(f, 1) + " Hz";
}

// The loop measurement as it goes: the groups of tones, their two runs each, the checks.
class loop_measurement {
 public:
  struct group_runs {
    tone_group group;
    std::vector<double> amplitudes;  // the first amplitude of each tone; the second twice it
    std::optional<tone_run> runs[2];
    int scale = 1;
    bool remeasured = false;
    int outstanding = 0;
  };
  // A tone: its group and its place there.
  struct tone_ref {
    std::size_t group = 0;
    std::size_t index = 0;
    double frequency = 0;
  };

  loop_measurement(const converter_circuit& c, const corner_result& corner,
                   const circuit_state& state, double crossover, const averaged_loop& averaged,
                   run_set& runs, loop_result& result)
      : c_(c), corner_(corner), state_(state), averaged_(averaged), runs_(runs), result_(result) {
    output_ = std::fabs(corner.outputs.at(0).mean_voltage);
    least_time_ = settling_time_constants / (2 * pi * crossover);
    std::vector<tone_group> groups =
        decade_groups(base_cycles_for(lowest_tone(c, crossover), netlist_period(c)));
    // Every run together weighs as the loop's share of the bar.
    double cycles = 0;
    for (const tone_group& g : groups)
      cycles += g.window_cycles;
    weight_per_cycle_ = cycles > 0 ? loop_weight / (2 * cycles) : 0;
    for (const tone_group& g : groups)
      add_group(g);
  }

  bool run_failed() const { return run_failed_; }

 private:
  // The first amplitude of a tone at `f`: the largest that swings, as the averaged model answers
  // it, the duty cycle by no more than half a percent, the inductor's average current by no more
  // than 2 % of it and the output by no more than 1 % of it. Without the averaged model, a
  // thousandth of the output.
  double amplitude_at(double f) const {
    std::optional<double> duty = response_at(averaged_, averaged_.duty_response, f);
    std::optional<double> current = response_at(averaged_, averaged_.current_response, f);
    std::optional<double> output = response_at(averaged_, averaged_.output_response, f);
    if (!duty || !current || !output) return tone_fraction * output_;
    return std::min({tone_duty_swing / *duty,
                     tone_current_swing * averaged_.inductor_current / *current,
                     tone_output_swing * output_ / *output});
  }

  void add_group(const tone_group& g) {
    groups_.push_back({});
    group_runs& r = groups_.back();
    r.group = g;
    const double period = netlist_period(c_);
    for (int h : g.harmonics)
      r.amplitudes.push_back(amplitude_at(h / (g.base_cycles * period)));
    measure(groups_.size() - 1);
  }

  void measure(std::size_t index) {
    group_runs& g = groups_[index];
    g.runs[0].reset();
    g.runs[1].reset();
    g.outstanding = 2;
    for (int a = 0; a < 2; ++a) {
      task k;
      std::vector<double> amplitudes = g.amplitudes;
      for (double& x : amplitudes)
        x *= a == 0 ? 1 : amplitude_ratio;
      tone_group group = g.group;
      int scale = g.scale;
      double least = least_time_;
      const converter_circuit& c = c_;
      const corner_result& corner = corner_;
      const circuit_state& state = state_;
      k.weight = weight_per_cycle_ * group.window_cycles * scale;
      k.work = [&c, &corner, &state, group, amplitudes, least,
                scale](const progress_sink& progress) {
        wire_writer w;
        put_tones(w, run_tones(c, corner, state, group, amplitudes, least, scale, progress));
        return w.bytes();
      };
      k.done = [this, index, a](const std::string& bytes, const std::string& failure) {
        group_runs& g = groups_[index];
        tone_run run;
        if (failure.empty()) {
          wire_reader r(bytes);
          run = get_tones(r);
          if (!r.ok() || (run.ok && run.gains.size() != g.group.harmonics.size())) {
            run = tone_run{};
            run.message = "the loop measurement's result was garbled";
          }
        } else {
          run.message = failure;
        }
        g.runs[a] = run;
        if (--g.outstanding == 0 && ++finished_ == groups_.size()) evaluate();
      };
      runs_.add(std::move(k));
    }
  }

  // Every tone, in frequency order.
  std::vector<tone_ref> tones() const {
    std::vector<tone_ref> out;
    const double period = netlist_period(c_);
    for (std::size_t g = 0; g < groups_.size(); ++g)
      for (std::size_t i = 0; i < groups_[g].group.harmonics.size(); ++i)
        out.push_back(
            {g, i, groups_[g].group.harmonics[i] / (groups_[g].group.base_cycles * period)});
    std::sort(out.begin(), out.end(),
              [](const tone_ref& a, const tone_ref& b) { return a.frequency < b.frequency; });
    return out;
  }

  std::complex<double> gain_of(const tone_ref& t, int run) const {
    return groups_[t.group].runs[run]->gains[t.index];
  }

  // Every group is in: check the tones, measure again where a check failed, extend the tones
  // where they do not reach the crossover, or give the result.
  void evaluate() {
    for (const group_runs& g : groups_)
      for (const std::optional<tone_run>& r : g.runs)
        if (!r || !r->ok) {
          fail(r ? r->message : "a tone was not measured", true);
          return;
        }
    const std::vector<tone_ref> all = tones();
    std::vector<std::string> problems(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
      problems[i] = amplitude_problem(all[i]);
    neighbour_problems(all, problems);
    std::vector<bool> again(groups_.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!problems[i].empty() && !groups_[all[i].group].remeasured) again[all[i].group] = true;
    bool any = false;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      if (!again[g]) continue;
      if (!any) finished_ = groups_.size();
      any = true;
      // Measured again with more cycles and a window twice as long.
      --finished_;
      groups_[g].remeasured = true;
      groups_[g].scale = remeasure_scale;
    }
    if (any) {
      for (std::size_t g = 0; g < groups_.size(); ++g)
        if (again[g]) measure(g);
      return;
    }
    publish(all);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!problems[i].empty()) {
        fail("the loop measurement is not reliable: " + problems[i], false);
        return;
      }
    std::optional<crossover_point> x = find_crossover(result_.points);
    if (!x && !extended_) {
      // One more decade, half a decade beyond the end where the gain is still on the wrong
      // side of 0 dB.
      extended_ = true;
      const bool above = result_.points.back().magnitude_db > 0;
      const int base = groups_.front().group.base_cycles;
      const int shifted =
          2 * static_cast<int>(std::lround((above ? base / std::sqrt(loop_decade_span)
                                                  : base * std::sqrt(loop_decade_span)) /
                                           2));
      if (shifted >= highest_harmonic * fewest_cycles_per_tone_period) {
        finished_ = groups_.size();
        for (const tone_group& g : decade_groups(shifted))
          add_group(g);
        return;
      }
    }
    result_.measured = true;
    if (x) {
      result_.crossover_hz = x->frequency;
      result_.phase_margin_deg = x->phase_margin;
    } else {
      result_.message = "the loop gain does not cross 0 dB between " +
                        hertz_text(result_.points.front().frequency) + " and " +
                        hertz_text(result_.points.back().frequency);
    }
  }

  // Why the tone's two amplitudes do not give one loop gain, or an empty text.
  std::string amplitude_problem(const tone_ref& t) const {
    const tone_run& a = *groups_[t.group].runs[0];
    const tone_run& b = *groups_[t.group].runs[1];
    std::string at = " at " + hertz_text(t.frequency);
    if (!a.settled || !b.settled)
      return "the injection's transient had not died out after " +
             std::to_string(std::max(a.settling_cycles, b.settling_cycles)) + " switching cycles" +
             at;
    std::complex<double> ratio = gain_of(t, 1) / gain_of(t, 0);
    double db = 20 * std::log10(std::abs(ratio));
    double deg = std::arg(ratio) * 180 / pi;
    if (std::fabs(db) > amplitude_agreement_db || std::fabs(deg) > amplitude_agreement_deg)
      return "two amplitudes gave loop gains " + decimal_text(std::fabs(db), 1) + " dB and " +
             decimal_text(std::fabs(deg), 1) + " degrees apart" + at;
    return {};
  }

  // Neighbouring tones against a physical loop's: the averaged model's change between the same
  // frequencies where it was computed, else a gain that does not rise or turn abruptly.
  void neighbour_problems(const std::vector<tone_ref>& all,
                          std::vector<std::string>& problems) const {
    const averaged_loop& avg = result_.averaged;
    for (std::size_t i = 1; i < all.size(); ++i) {
      loop_point p0 = point_of(all[i - 1].frequency, gain_of(all[i - 1], 0));
      loop_point p1 = point_of(all[i].frequency, gain_of(all[i], 0));
      double dm = p1.magnitude_db - p0.magnitude_db;
      double dp = wrapped_degrees(p1.phase_deg - p0.phase_deg);
      std::string between =
          " between " + hertz_text(p0.frequency) + " and " + hertz_text(p1.frequency);
      std::string problem;
      std::optional<loop_point> a0, a1;
      if (avg.computed) {
        a0 = interpolate_points(avg.points, p0.frequency);
        a1 = interpolate_points(avg.points, p1.frequency);
      }
      if (a0 && a1) {
        double am = a1->magnitude_db - a0->magnitude_db;
        double ap = a1->phase_deg - a0->phase_deg;
        if (std::fabs(dm - am) > neighbour_agreement_db ||
            std::fabs(wrapped_degrees(dp - ap)) > neighbour_agreement_deg)
          problem = "the loop gain changes by " + decimal_text(dm, 1) + " dB and " +
                    decimal_text(dp, 0) + " degrees" + between + ", where the averaged model's " +
                    "changes by " + decimal_text(am, 1) + " dB and " + decimal_text(ap, 0) +
                    " degrees";
      } else if (dm > neighbour_rise_db || std::fabs(dp) >= neighbour_turn_deg) {
        problem = "the loop gain changes by " + decimal_text(dm, 1) + " dB and " +
                  decimal_text(dp, 0) + " degrees" + between + ", more than a physical loop can";
      }
      if (problem.empty()) continue;
      if (problems[i - 1].empty()) problems[i - 1] = problem;
      if (problems[i].empty()) problems[i] = problem;
    }
  }

  void publish(const std::vector<tone_ref>& all) {
    result_.points.clear();
    result_.tones.clear();
    for (const tone_ref& t : all) {
      const group_runs& g = groups_[t.group];
      const tone_run& a = *g.runs[0];
      const tone_run& b = *g.runs[1];
      tone_measurement m;
      m.gain = point_of(t.frequency, gain_of(t, 0));
      m.second = point_of(t.frequency, gain_of(t, 1));
      m.amplitude = g.amplitudes[t.index];
      m.settling_cycles = std::max(a.settling_cycles, b.settling_cycles);
      m.window_cycles = a.window_cycles;
      m.settled = a.settled && b.settled;
      m.remeasured = g.remeasured;
      result_.points.push_back(m.gain);
      result_.tones.push_back(m);
    }
  }

  // The measurement gives no crossover and no margin; a run that failed outright is the
  // simulation's failure too.
  void fail(const std::string& why, bool run_failed) {
    bool whole = true;
    for (const group_runs& g : groups_)
      for (const std::optional<tone_run>& r : g.runs)
        whole = whole && r && r->ok;
    if (whole) publish(tones());
    result_.measured = false;
    result_.crossover_hz.reset();
    result_.phase_margin_deg.reset();
    result_.message = why;
    run_failed_ = run_failed;
  }

  const converter_circuit& c_;
  const corner_result& corner_;
  const circuit_state& state_;
  const averaged_loop& averaged_;
  run_set& runs_;
  loop_result& result_;
  double output_ = 0;
  double least_time_ = 0;
  double weight_per_cycle_ = 0;
  std::deque<group_runs> groups_;
  std::size_t finished_ = 0;
  bool extended_ = false;
  bool run_failed_ = false;
};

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

unsigned default_workers() {
  // Where many simulations run at once (a test suite on every core), each takes a share.
  if (const char* text = std::getenv("QXDESIGN_SIMULATION_WORKERS")) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n > 0 && n <= 1024) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t start_up_corner_index() {
  return 3;
}

simulation_result simulate(const converter_circuit& c, const simulation_options& options,
                           std::atomic<double>* progress, const std::atomic<bool>* cancel) {
  clock::time_point begin = clock::now();
  simulation_result result;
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
  const std::vector<operating_corner> corners = standard_corners(c);
  for (const operating_corner& corner : corners) {
    corner_result r;
    r.corner = corner;
    r.label = corner_label(corner);
    result.corners.push_back(r);
  }
  const std::size_t loop_index = loop_corner_index(c.kind);
  const std::size_t start_index = start_up_corner_index();
  result.start_up_corner = start_index;
  const double crossover_guess = loop_base_crossover(c, options);
  unsigned workers = options.workers > 0 ? options.workers : default_workers();
  run_set runs(workers, progress);

  std::vector<std::optional<circuit_state>> end_states(corners.size());
  std::vector<bool> corner_done(corners.size(), false);
  std::optional<start_up_run> start_up;
  bool start_up_done = !options.measure_start_up;
  std::optional<averaged_loop> averaged;
  std::optional<loop_measurement> loop;
  std::string loop_failure;
  loop_result& lr = result.loop;

  // The loop is measured once its corner is at rest and the averaged model has said where its
  // crossover is.
  auto begin_loop = [&] {
    if (!options.measure_loop || loop || !corner_done[loop_index] || !averaged) return;
    const corner_result& corner = result.corners[loop_index];
    lr.corner_label = corner.label;
    lr.averaged = *averaged;
    if (!end_states[loop_index] || corner.status == corner_status::failed) {
      lr.message = "the loop corner could not be simulated";
      return;
    }
    if (!corner.in_regulation) {
      lr.message = "the output is not in regulation at " + corner.label;
      return;
    }
    // The loop is measured about an operating point at rest and in the loop's own hands.
    if (corner.current_limited) {
      lr.message = "the switch is held at the chip's current limit at " + corner.label +
                   ", where the loop is not in control";
      return;
    }
    if (corner.status != corner_status::measured) {
      lr.message = "the loop corner " + corner.label + " did not come to rest";
      return;
    }
    double centre = averaged->crossover_hz ? *averaged->crossover_hz : crossover_guess;
    loop.emplace(c, corner, *end_states[loop_index], centre, lr.averaged, runs, lr);
  };

  for (std::size_t i = 0; i < corners.size(); ++i) {
    task t;
    t.weight = corner_weight;
    operating_corner corner = corners[i];
    t.work = [&c, corner, crossover_guess](const progress_sink& p) {
      wire_writer w;
      put_corner_run(w, run_steady_state(c, corner, crossover_guess, p));
      return w.bytes();
    };
    t.done = [&, i](const std::string& bytes, const std::string& failure) {
      corner_result& r = result.corners[i];
      if (failure.empty()) {
        wire_reader reader(bytes);
        corner_run run = get_corner_run(reader);
        if (reader.ok()) {
          r = std::move(run.result);
          end_states[i] = std::move(run.end_state);
        } else {
          r.status = corner_status::failed;
          r.message = "the corner's result was garbled";
        }
      } else {
        r.status = corner_status::failed;
        r.message = failure;
      }
      corner_done[i] = true;
      begin_loop();
    };
    runs.add(std::move(t));
  }
  if (options.measure_start_up) {
    task t;
    t.weight = start_up_weight;
    operating_corner corner = corners[start_index];
    double target = result.set_voltage;
    t.work = [&c, corner, target](const progress_sink& p) {
      wire_writer w;
      put_start_up(w, run_start_up(c, corner, target, p));
      return w.bytes();
    };
    t.done = [&](const std::string& bytes, const std::string& failure) {
      start_up_run s;
      if (failure.empty()) {
        wire_reader reader(bytes);
        s = get_start_up(reader);
      } else {
        s.note = "the start-up was not simulated: " + failure;
      }
      start_up = s;
      start_up_done = true;
    };
    runs.add(std::move(t));
  }
  if (options.measure_loop) {
    task t;
    operating_corner corner = corners[loop_index];
    t.work = [&c, corner](const progress_sink&) {
      wire_writer w;
      put_averaged(w, averaged_loop_gain(c, corner));
      return w.bytes();
    };
    t.done = [&](const std::string& bytes, const std::string& failure) {
      averaged_loop a;
      if (failure.empty()) {
        wire_reader reader(bytes);
        a = get_averaged(reader);
      } else {
        a.message = failure;
      }
      averaged = a;
      begin_loop();
    };
    runs.add(std::move(t));
  }

  simulation_status status = runs.run(begin + options.timeout, cancel);

  for (const corner_result& r : result.corners)
    if (r.status == corner_status::failed && result.message.empty())
      result.message = r.label + ": " + r.message;
  if (start_up && start_up_done) {
    corner_result& r = result.corners[start_index];
    bool regulating =
        (r.status == corner_status::measured || r.status == corner_status::not_settled) &&
        r.in_regulation && !r.outputs.empty();
    if (regulating) {
      r.start_up_note = start_up->note;
      if (start_up->measured) {
        double settled = r.outputs[0].mean_voltage;
        r.start_up_measured = true;
        r.start_up_peak = start_up->peak;
        r.start_up_overshoot = std::max(0.0, std::fabs(start_up->peak) - std::fabs(settled));
        r.start_up_switch_peak_voltage = start_up->switch_peak;
        r.start_up_chip_supply_peak_voltage = start_up->chip_supply_peak;
      }
    }
  }
  if (loop && loop->run_failed() && result.message.empty() &&
      status == simulation_status::completed)
    result.message = "loop gain: " + lr.message;
  if (status == simulation_status::timed_out && result.message.empty()) {
    const double limit = std::chrono::duration<double>(options.timeout).count();
    result.message =
        "it ran past its time limit of " + decimal_text(limit, limit < 10 ? 1 : 0) + " s";
  }
  if (status != simulation_status::completed) return finish(status);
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
