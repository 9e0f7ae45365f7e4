#include "simulation/netlist.hpp"

#include <algorithm>
#include <cmath>

#include "model/chip_constants.hpp"
#include "model/notation.hpp"
#include "simulation/operating_estimate.hpp"

namespace qx::simulation {
namespace {

// Thermal voltage kT/q at the simulator's 27 degrees.
constexpr double thermal_voltage = 0.025865;
constexpr double pi = 3.14159265358979323846;
// The oscillator's edges: its phase falls back to 0 within 10 ns.
constexpr double edge_time = 10e-9;
// The core's loss across every inductor: it also damps the switch node's ringing when the
// inductor runs dry.
constexpr double core_loss_resistance = 100e3;  // Ohm
// The flyback switch's output capacitance, which the transformer's leakage inductance rings
// with when the switch turns off.
constexpr double flyback_switch_capacitance = 100e-12;  // F
// A tenth of the simulator's own relative tolerance (1e-3).
constexpr double precise_relative_tolerance = 1e-4;

// An engineering-notation text for comments: "470 uH", "4.7 uF", "0.1 Ohm".
std::string human(double value, const char* unit) {
  static const struct {
    double scale;
    const char* prefix;
  } scales[] = {{1e6, "M"},  {1e3, "k"},  {1, ""},     {1e-3, "m"},
                {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}};
  double magnitude = std::fabs(value);
  for (const auto& s : scales) {
    if (magnitude >= s.scale * 0.9995 || s.scale == 1e-12) {
      double scaled = value / s.scale;
      int decimals = std::fabs(scaled) >= 100 ? 0 : std::fabs(scaled) >= 10 ? 1 : 2;
      std::string text = decimal_text(scaled, decimals);
      if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
          text.pop_back();
        if (text.back() == '.') text.pop_back();
      }
      return text + " " + s.prefix + unit;
    }
  }
  return exact_text(value) + " " + unit;
}

// Netlist values to seven significant digits: exact enough for every part and the oscillator's
// timing, short enough to read.
std::string num(double value) {
  return significant_text(value, 7);
}

// The saturation current of a diode with emission coefficient 1 that drops `drop` at `current`.
double saturation_current(double drop, double current) {
  return current / std::expm1(drop / thermal_voltage);
}

// The deck as it is written: lines, the vectors to keep and the state variables.
class deck {
 public:
  void comment(const std::string& text) { text_ += "* " + text + "\n"; }
  void line(const std::string& text) { text_ += text + "\n"; }
  void blank() { text_ += "*\n"; }

  void save(const std::string& vector) {
    if (std::find(saved_.begin(), saved_.end(), vector) == saved_.end()) saved_.push_back(vector);
  }

  // A power-stage capacitor from `a` to `b` with its ESR in series on the `b` side, starting at
  // `voltage`.
  void capacitor(const std::string& name, const std::string& a, const std::string& b,
                 double capacitance, double esr, double voltage) {
    std::string plate = b;
    if (esr > 0) {
      plate = lower(name) + "_esr";
      line(name + " " + a + " " + plate + " " + num(capacitance) + " ic=" + num(voltage));
      line("R" + name + "_esr " + plate + " " + b + " " + num(esr));
    } else {
      line(name + " " + a + " " + b + " " + num(capacitance) + " ic=" + num(voltage));
    }
    track_capacitor(name, a, plate, capacitance, true);
  }

  // A capacitor whose voltage belongs to the state, without series resistance: in the power
  // stage, or in the chip's model.
  void plain_capacitor(const std::string& name, const std::string& a, const std::string& b,
                       double capacitance, double voltage, bool power_stage) {
    line(name + " " + a + " " + b + " " + num(capacitance) + " ic=" + num(voltage));
    track_capacitor(name, a, b, capacitance, power_stage);
  }

  void inductor(const std::string& name, const std::string& a, const std::string& b,
                double inductance, double current) {
    line(name + " " + a + " " + b + " " + num(inductance) + " ic=" + num(current));
    std::string branch = lower(name) + "#branch";
    states_.push_back({name, branch, "", inductance, true, true});
    save(branch);
  }

  netlist finish(probe_names probes) {
    netlist n;
    n.text = std::move(text_);
    n.saved = std::move(saved_);
    n.states = std::move(states_);
    n.probes = std::move(probes);
    return n;
  }

  static std::string lower(std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
  }

  // A node's voltage as the simulator names its vector: the node's own name.
  static std::string voltage_of(const std::string& node) {
    return node == "0" ? std::string() : node;
  }

 private:
  void track_capacitor(const std::string& name, const std::string& a, const std::string& b,
                       double capacitance, bool power_stage) {
    states_.push_back({name, voltage_of(a), voltage_of(b), capacitance, false, power_stage});
    if (a != "0") save(voltage_of(a));
    if (b != "0") save(voltage_of(b));
  }

  std::string text_;
  std::vector<std::string> saved_;
  std::vector<state_variable> states_;
};

std::string output_node(const converter_circuit& c, std::size_t i) {
  return c.outputs.size() == 1 && c.kind != converter_kind::flyback ? "out"
                                                                    : "out" + std::to_string(i + 1);
}

// Everything one run starts from: the captured state where there is one, else the estimate (or
// rest, for a start-up).
class initial_values {
 public:
  initial_values(const netlist_request& r, const operating_estimate& e)
      : request_(r), estimate_(e) {}
  double get(const std::string& element, double estimated, double at_rest) const {
    if (request_.start) {
      auto it = request_.start->find(element);
      if (it != request_.start->end()) return it->second;
    }
    return request_.kind == run_kind::start_up ? at_rest : estimated;
  }
  const operating_estimate& estimate() const { return estimate_; }

 private:
  const netlist_request& request_;
  const operating_estimate& estimate_;
};

const char* chip_name(converter_kind kind) {
  return uses_step_down_chip(kind) ? "QX4401 step-down regulator" : "QX4402 step-up regulator";
}

void write_header(deck& d, const converter_circuit& c, const netlist_request& r,
                  const operating_estimate& e) {
  d.line(std::string("* qxdesign: ") + std::string(identity_of(c.kind).prose) +
         " converter on the " + chip_name(c.kind));
  d.comment("Corner: " + corner_label(r.corner) + ".");
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const output_stage& o = c.outputs[i];
    d.comment("Output " + std::to_string(i + 1) + ": " + decimal_text(o.voltage, 2) + " V at " +
              decimal_text(r.corner.load_currents[i], 3) + " A, load " +
              human(load_resistance(o, r.corner.load_currents[i]), "Ohm") + ".");
  }
  switch (r.kind) {
    case run_kind::steady_state:
      d.comment(std::string("Run: from ") +
                (r.start ? "a captured steady state" : "the estimated steady state") +
                " (duty cycle " + decimal_text(e.duty, 3) + ", " + std::string(mode_name(e.mode)) +
                " conduction).");
      break;
    case run_kind::start_up:
      d.comment("Run: start-up with the input applied, outputs and compensation at rest.");
      break;
    case run_kind::loop_gain:
      d.comment("Run: loop gain, a small signal injected in series with the feedback divider.");
      break;
  }
  d.comment("Switching at " + num(c.chip.switching_frequency) + " Hz.");
  d.blank();
}

// The supply and the input filter capacitors.
void write_input(deck& d, const converter_circuit& c, const netlist_request& r,
                 const initial_values& iv) {
  d.comment("---- Input ----");
  d.comment("The supply at " + decimal_text(r.corner.vin, 2) + " V");
  d.line("Vsupply vin 0 DC " + num(r.corner.vin));
  d.save("vin");
  for (std::size_t i = 0; i < c.input_capacitors.size(); ++i) {
    const capacitor_part& cin = c.input_capacitors[i];
    std::string name = "Cin" + std::to_string(i + 1);
    d.comment((i == 0 ? "Input filter capacitor " : "Second input capacitor ") + name + " " +
              human(cin.capacitance, "F") +
              (cin.esr > 0 ? ", ESR " + human(cin.esr, "Ohm") : std::string()));
    d.capacitor(name, "vin", "0", cin.capacitance, cin.esr,
                iv.get(name, r.corner.vin, r.corner.vin));
  }
  d.blank();
}

// The regulator's power switch, from `from` to `to` in the direction its current flows: its
// current sense, its saturation drop and the switch itself.
void write_switch(deck& d, const converter_circuit& c, const std::string& from,
                  const std::string& to, const std::string& pins) {
  d.comment("Power switch of the regulator (" + pins + "): current sense, saturation drop " +
            decimal_text(c.chip.switch_drop, 2) + " V, the switch");
  d.line("Vswitch " + from + " sw_drop 0");
  d.line("Vswitch_drop sw_drop sw_on " + num(c.chip.switch_drop));
  d.line("Sswitch sw_on " + to + " drive 0 power_switch ON");
  d.line(".model power_switch sw vt=0 vh=0.5 ron=" + num(switch_on_resistance) + " roff=1e6");
  // The switch's own junction from its low to its high end: where an inductor that has run dry
  // rings its node past the switch's far end, the junction conducts and holds it there.
  d.line("Dswitch_clamp " + to + " " + from + " switch_junction");
  d.line(".model switch_junction d is=1e-14 n=1");
  d.save("vswitch#branch");
}

// A rectifier whose model gives the design's forward drop at the output's full-load current.
void write_diode(deck& d, const converter_circuit& c, std::size_t i, const std::string& anode,
                 const std::string& cathode) {
  const output_stage& o = c.outputs[i];
  std::string n = std::to_string(i + 1);
  d.comment("Rectifier D" + n + ": " + decimal_text(o.diode_drop, 2) + " V forward at " +
            decimal_text(o.full_load_current, 3) + " A");
  d.line("Vdiode" + n + " " + anode + " d" + n + "_anode 0");
  d.line("D" + n + " d" + n + "_anode " + cathode + " rectifier" + n);
  d.line(".model rectifier" + n +
         " d is=" + num(saturation_current(o.diode_drop, o.full_load_current)) + " n=1");
  d.save("vdiode" + n + "#branch");
  d.save("d" + n + "_anode");
  if (cathode != "0") d.save(cathode);
}

// An output's capacitor and load, from `node` to ground.
void write_output(deck& d, const converter_circuit& c, std::size_t i, const netlist_request& r,
                  const initial_values& iv) {
  const output_stage& o = c.outputs[i];
  std::string n = std::to_string(i + 1);
  std::string node = output_node(c, i);
  std::string cap = "Cout" + n;
  d.comment("Output capacitor " + cap + " " + human(o.capacitor.capacitance, "F") +
            (o.capacitor.esr > 0 ? ", ESR " + human(o.capacitor.esr, "Ohm") : std::string()) +
            ", its current sensed for the ripple current");
  if (!o.esr_source.empty()) d.comment(o.esr_source);
  d.line("Vcout" + n + " " + node + " cout" + n + "_top 0");
  d.save("vcout" + n + "#branch");
  d.capacitor(cap, "cout" + n + "_top", "0", o.capacitor.capacitance, o.capacitor.esr,
              iv.get(cap, iv.estimate().output_voltages[i], 0));
  double load = load_resistance(o, r.corner.load_currents[i]);
  d.comment("Load: " + decimal_text(r.corner.load_currents[i], 3) + " A at " +
            decimal_text(o.voltage, 2) + " V");
  d.line("Rload" + n + " " + node + " 0 " + num(load));
  d.save(deck::voltage_of(node));
}

// The inductor of buck, boost and buck-boost, with its current sense and winding resistance.
void write_inductor(deck& d, const converter_circuit& c, const std::string& from,
                    const std::string& to, const initial_values& iv) {
  d.comment("Inductor L1 " + human(c.inductance, "H") +
            (c.inductor_resistance > 0 ? ", winding " + human(c.inductor_resistance, "Ohm")
                                       : std::string(", winding resistance not given")));
  d.line("Vinductor " + from + " l1_in 0");
  d.save("vinductor#branch");
  d.line("RL1_core l1_in " + to + " " + num(core_loss_resistance));
  if (c.inductor_resistance > 0) {
    d.inductor("L1", "l1_in", "l1_wind", c.inductance,
               iv.get("L1", iv.estimate().valley_current, 0));
    d.line("RL1 l1_wind " + to + " " + num(c.inductor_resistance));
  } else {
    d.inductor("L1", "l1_in", to, c.inductance, iv.get("L1", iv.estimate().valley_current, 0));
  }
}

// The feedback divider with the loop-gain injection source in series at its top: `regulated` is
// the node the chip holds, `chip_ground` the chip's ground.
void write_feedback(deck& d, const converter_circuit& c, const netlist_request& r,
                    const std::string& regulated, const std::string& chip_ground) {
  d.comment("---- Feedback ----");
  if (r.injection) {
    const loop_injection& inj = *r.injection;
    std::string tones;
    for (const injected_tone& t : inj.tones)
      tones += std::string(tones.empty() ? "" : ", ") + human(t.amplitude, "V") + " at " +
               decimal_text(t.frequency, 2) + " Hz";
    d.comment(std::string(inj.tones.size() == 1 ? "Loop-gain injection: a tone of "
                                                : "Loop-gain injection: tones of ") +
              tones + " in series with the divider");
    d.line(injection_source("sense", regulated, inj));
  } else {
    d.comment("Loop-gain injection point (no signal in this run)");
    d.line("Vloop sense " + regulated + " 0");
  }
  d.comment(c.divider.internal ? "The fixed-output part's own divider, R1 to R2 as " +
                                     decimal_text(c.divider.r1 / c.divider.r2, 4)
                               : "Divider R1 " + human(c.divider.r1, "Ohm") + ", R2 " +
                                     human(c.divider.r2, "Ohm"));
  d.line("R1 sense fb " + num(c.divider.r1));
  d.line("R2 fb " + chip_ground + " " + num(c.divider.r2));
  d.save("sense");
  d.save("fb");
  d.blank();
}

// The oscillator: the phase ramps from 0 to 1 each period and is back at 0 before the cycle
// ends; the maximum-duty signal ends the on-time and, while it lasts, readies the next cycle.
void write_oscillator(deck& d, const converter_circuit& c) {
  double period = 1 / c.chip.switching_frequency;
  double dmax = c.chip.maximum_duty;
  d.line("Vlogic logic_high 0 1");
  d.comment("Oscillator: phase runs from 0 to 1 every " + human(period, "s") +
            "; the on-time ends at " + decimal_text(dmax, 2) +
            " of the period at the latest; maxduty holds the switch off from then until the "
            "phase returns, when the next cycle starts");
  // Every time of a pulse is given, none as zero: the simulator reads a zero width as its
  // default, the whole run. The phase is back at 0 from 30 ns before the cycle ends.
  d.line("Vphase phase 0 PULSE(0 1 0 " + num(period - 5 * edge_time) + " " + num(edge_time) + " " +
         num(edge_time) + " " + num(period) + ")");
  // The maximum-duty signal rises when the phase passes the longest on-time and falls when the
  // phase is back near 0: a switch with hysteresis on the phase, so that it adds no breakpoints.
  // It clears the trip memory and holds the switch off until the next cycle.
  // It rises 2 % of the period after the duty limit, once the duty-limit comparator has ended
  // the on-time at its exact instant.
  double low = 0.05;
  double high = dmax + 0.02;
  d.line("Smaxduty logic_high maxduty phase 0 phase_past_maximum");
  d.line("Rmaxduty maxduty 0 1k");
  d.line(".model phase_past_maximum sw vt=" + num((high + low) / 2) +
         " vh=" + num((high - low) / 2) + " ron=1 roff=1e9");
}

// A comparator: 1 (the logic level) when `plus` exceeds `minus`, 0 when it is below; a
// transconductance of 1 A/V into 1 kOhm, clamped to the logic levels, turns a millivolt (or a
// milliampere, for a current) into the full swing, with current enough to trip the memory
// against its hold within a millivolt of the threshold. Its output charges the trip memory through
// a diode and 1 kOhm, and the memory's capacitor makes the simulator find the instant of the trip.
void write_comparator(deck& d, const std::string& name, const std::string& plus,
                      const std::string& minus) {
  std::string node = "cmp_" + name;
  d.line("G" + node + " 0 " + node + " " + plus + " " + minus + " 1");
  d.line("R" + node + " " + node + " 0 1k");
  d.line("D" + node + "_high " + node + " logic_high clamp_diode");
  d.line("D" + node + "_low 0 " + node + " clamp_diode");
  d.line("D" + node + "_trip " + node + " " + node + "_trip clamp_diode");
  d.line("R" + node + "_trip " + node + "_trip tripped 1k");
}

// The current limit: the switch current against the chip's limit.
void write_current_limit(deck& d, const converter_circuit& c) {
  d.line("Hlimit_sense limit_sense 0 Vswitch 1");
  d.line("Vlimit limit_level 0 " + num(c.chip.switch_current_limit));
  write_comparator(d, "limit", "limit_sense", "limit_level");
  d.save("cmp_limit");
}

// The maximum duty cycle: the phase past the longest on-time trips the memory like any other
// reset, at the exact instant (the maximum-duty switch above only clears the memory).
void write_duty_limit(deck& d, const converter_circuit& c) {
  d.line("Vduty_limit duty_limit 0 " + num(c.chip.maximum_duty));
  write_comparator(d, "maximum", "phase", "duty_limit");
}

// The latch. Any comparator that trips charges the trip memory, which then holds itself at the
// logic level (its own positive feedback) until the maximum-duty signal empties it at the end of
// the cycle: a reset holds until the next cycle whatever the current does after the switch has
// opened. The switch is on while drive = 1 − 2 × tripped − 2 × maxduty is positive; its
// hysteresis keeps it off through a trip memory still on its way up.
void write_latch(deck& d) {
  d.line("Ctrip tripped 0 10p ic=0");
  d.line("Vtrip_threshold trip_threshold 0 0.5");
  d.line("Gtrip_hold 0 tripped tripped trip_threshold 0.001");
  d.line("Dtrip_high tripped logic_high clamp_diode");
  d.line("Dtrip_low 0 tripped clamp_diode");
  d.line("Sclear tripped 0 maxduty 0 clear_switch");
  d.line(".model clear_switch sw vt=0.5 vh=0.1 ron=10 roff=1e9");
  d.line("Vdrive_base drive_base 0 1");
  d.line("Edrive_trip drive_trip drive_base tripped 0 -2");
  d.line("Edrive drive drive_trip maxduty 0 -2");
}

// The step-down chip's error amplifier against the reference: K times the error plus its
// integral, through the amplifier's pole, into the node "amp" the modulator compares with its
// ramp.
void write_step_down_amplifier(deck& d, const converter_circuit& c, const initial_values& iv,
                               const std::string& chip_ground) {
  const step_down_control& s = c.step_down;
  d.comment("Error amplifier: gain K = " + decimal_text(s.amplifier_gain, 0) + " against the " +
            decimal_text(c.chip.reference_voltage, 3) + " V reference, pole at " +
            human(s.amplifier_pole / (2 * pi), "Hz") + ", integrating below " +
            human(chip::step_down_integral_corner / (2 * pi), "Hz"));
  d.line("Vreference reference " + chip_ground + " " + num(c.chip.reference_voltage));
  d.line("Eerror error 0 reference fb 1");
  // 1 A/V into 1 / (K ωi) farad: the integral K ωi ∫ e dt.
  d.line("Gintegral 0 integral error 0 1");
  d.plain_capacitor("Cintegral", "integral", "0",
                    1 / (s.amplifier_gain * chip::step_down_integral_corner),
                    iv.get("Cintegral", iv.estimate().control_voltage, 0), false);
  d.comment("The integrator stays within the ramp's range");
  d.line("Dintegral_high integral integral_high clamp_diode");
  d.line("Vintegral_high integral_high 0 " + num(step_down_ramp(1) + 0.05));
  d.line("Dintegral_low integral_low integral clamp_diode");
  d.line("Vintegral_low integral_low 0 -0.05");
  d.line(".model clamp_diode d is=1e-12 n=0.2");
  d.comment("The amplifier's output: K times the error plus the integral, through its pole");
  d.line("Gproportional 0 amp error 0 " + num(s.amplifier_gain));
  d.line("Gsum 0 amp integral 0 1");
  d.line("Ramplifier amp 0 1");
  d.plain_capacitor("Camplifier", "amp", "0", 1 / s.amplifier_pole,
                    iv.get("Camplifier", iv.estimate().control_voltage, 0), false);
}

void write_step_down_chip(deck& d, const converter_circuit& c, const initial_values& iv,
                          const std::string& chip_ground) {
  d.comment("---- Regulator: step-down chip, voltage-mode PWM ----");
  write_oscillator(d, c);
  const double knee = step_down_chip::duty_factor_knee;
  const double slope = step_down_chip::ramp_amplitude;
  d.comment("Modulator ramp: " + decimal_text(slope, 2) +
            " V per unit of duty cycle above D = 0.55, steeper below it by 1 / F,");
  d.comment("F = exp(2.302 (D - 0.55)), so that the modulator's gain is Vin F / 0.8");
  d.line("Bramp ramp 0 V = v(phase) < " + num(knee) + " ? " + num(slope / 2.302) + " * (" +
         num(std::exp(2.302 * knee)) + " - exp(2.302 * (" + num(knee) + " - v(phase)))) : " +
         num(step_down_ramp(knee)) + " + " + num(slope) + " * (v(phase) - " + num(knee) + ")");
  write_step_down_amplifier(d, c, iv, chip_ground);
  d.comment(
      "Pulse logic: on as the cycle starts; off when the ramp passes the amplifier (at once "
      "if it is below the ramp's foot),");
  d.comment("at the " + decimal_text(c.chip.switch_current_limit, 2) +
            " A current limit or at the maximum duty");
  write_comparator(d, "pwm", "ramp", "amp");
  write_current_limit(d, c);
  write_duty_limit(d, c);
  write_latch(d);
  d.save("amp");
  d.blank();
}

// The step-up chip's transconductance amplifier into its Vc pin, with the compensation Rc, Cc
// and the clamps of Vc's swing.
void write_step_up_amplifier(deck& d, const converter_circuit& c, const initial_values& iv) {
  const step_up_control& s = c.step_up;
  double period = 1 / c.chip.switching_frequency;
  d.comment("Transconductance amplifier " + human(s.transconductance, "A/V") + " against the " +
            decimal_text(c.chip.reference_voltage, 3) + " V reference into the Vc pin");
  d.line("Vreference reference 0 " + num(c.chip.reference_voltage));
  d.line("Gamplifier 0 vc reference fb " + num(s.transconductance));
  d.line("Ramplifier vc 0 " + num(chip::step_up_amp_output_resistance));
  d.comment("Compensation: Rc " + human(s.compensation_resistor, "Ohm") + " in series with Cc " +
            human(s.compensation_capacitor, "F") + " from Vc to ground");
  d.line("Rc vc comp " + num(s.compensation_resistor));
  d.plain_capacitor("Cc", "comp", "0", s.compensation_capacitor,
                    iv.get("Cc", iv.estimate().control_voltage, 0), false);
  double ramp_height = s.current_sense_gain * s.slope_compensation * period;
  double vc_high = s.current_sense_gain * c.chip.switch_current_limit + ramp_height + 0.05;
  d.comment(
      "Vc swings from its floor, where cycles are skipped, to above the current limit's "
      "level");
  d.line("Dvc_high vc vc_high clamp_diode");
  d.line("Vvc_high vc_high 0 " + num(vc_high));
  d.line("Dvc_low vc_low vc clamp_diode");
  d.line("Vvc_low vc_low 0 -0.05");
  d.line(".model clamp_diode d is=1e-12 n=0.2");
}

void write_step_up_chip(deck& d, const converter_circuit& c, const initial_values& iv) {
  const step_up_control& s = c.step_up;
  double period = 1 / c.chip.switching_frequency;
  d.comment("---- Regulator: step-up chip, current-mode PWM ----");
  write_oscillator(d, c);
  bool blanking = s.minimum_on_time > 0;
  if (blanking) {
    d.comment("Minimum on-time " + human(s.minimum_on_time, "s") +
              ": the current comparator is ignored until it has passed");
    double fraction = s.minimum_on_time * c.chip.switching_frequency;
    d.line("Sblank_phase logic_high blank phase 0 phase_past_blanking");
    d.line("Rblank blank 0 1k");
    // On once the phase passes the minimum on-time, off again when it is back below a quarter of
    // it (the phase returns to 0 each cycle).
    d.line(".model phase_past_blanking sw vt=" + num(fraction * 5 / 8) +
           " vh=" + num(fraction * 3 / 8) + " ron=1 roff=1e9");
  }
  write_step_up_amplifier(d, c, iv);
  double ramp_height = s.current_sense_gain * s.slope_compensation * period;
  d.comment("Current sensing " + human(s.current_sense_gain, "V/A") +
            " and slope compensation: the sensed current plus a ramp of " +
            human(ramp_height, "V") + " per period");
  d.line("Hsensed sensed_current 0 Vswitch " + num(s.current_sense_gain));
  d.line("Esensed sensed sensed_current phase 0 " + num(ramp_height));
  d.comment("Pulse logic: on as the cycle starts; off when the sensed current reaches Vc" +
            std::string(blanking ? " (not before the minimum on-time)" : "") +
            ", at once while Vc is at its floor (the cycle is skipped),");
  d.comment("at the " + decimal_text(c.chip.switch_current_limit, 2) +
            " A current limit or at the maximum duty");
  write_comparator(d, "current", "sensed", "vc");
  if (blanking) {
    // Shorted while blank is low: the switch closes when −v(blank) rises above −0.4.
    d.line("Sblank cmp_current 0 0 blank blank_switch ON");
    d.line(".model blank_switch sw vt=-0.5 vh=0.1 ron=0.001 roff=1e9");
  }
  d.line("Vskip_level skip_level 0 0");
  write_comparator(d, "skip", "skip_level", "vc");
  write_current_limit(d, c);
  write_duty_limit(d, c);
  write_latch(d);
  d.save("vc");
  d.blank();
}

}  // namespace

probe_names converter_probes(const converter_circuit& c) {
  probe_names p;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    std::string n = std::to_string(i + 1);
    p.output_voltages.push_back(output_node(c, i));
    p.diode_currents.push_back("vdiode" + n + "#branch");
    p.diode_anodes.push_back("d" + n + "_anode");
    p.capacitor_currents.push_back("vcout" + n + "#branch");
    // Where each rectifier's cathode goes: the switch node (buck, buck-boost), the output
    // (boost, a positive flyback output) or the winding (a negative flyback output).
    std::string cathode;
    switch (c.kind) {
      case converter_kind::buck:
      case converter_kind::buckboost:
        cathode = "sw";
        break;
      case converter_kind::boost:
        cathode = output_node(c, i);
        break;
      case converter_kind::flyback:
        cathode = c.outputs[i].voltage > 0 ? output_node(c, i) : "s" + n;
        break;
    }
    p.diode_cathodes.push_back(cathode);
  }
  p.switch_current = "vswitch#branch";
  p.inductor_current = c.kind == converter_kind::flyback ? "vprimary#branch" : "vinductor#branch";
  p.supply_current = "vsupply#branch";
  p.switch_node = "sw";
  if (uses_step_down_chip(c.kind)) {
    p.switch_high = "vin";
    p.switch_low = "sw";
  } else {
    p.switch_high = "sw";
  }
  p.feedback = "fb";
  p.sense = "sense";
  p.drive = "drive";
  p.current_limit = "cmp_limit";
  // The instants that end the on-time: the pulse-width (or current) comparator, the current limit
  // and the duty limit.
  if (uses_step_down_chip(c.kind))
    p.comparators.push_back({"ramp", "amp", 0});
  else
    p.comparators.push_back({"sensed", "vc", 0});
  p.comparators.push_back({"limit_sense", "", c.chip.switch_current_limit});
  p.comparators.push_back({"phase", "", c.chip.maximum_duty});
  if (c.kind == converter_kind::buckboost) {
    p.chip_ground = p.output_voltages[0];
    p.regulated = "";  // system ground
  } else {
    p.chip_ground = "";
    p.regulated = p.output_voltages[0];
  }
  return p;
}

netlist write_netlist(const converter_circuit& c, const netlist_request& r) {
  operating_estimate e = estimate_operating_point(c, r.corner);
  initial_values iv(r, e);
  deck d;
  write_header(d, c, r, e);
  write_input(d, c, r, iv);
  d.comment("---- Power stage ----");
  std::string chip_ground = "0";
  std::string regulated = output_node(c, 0);
  switch (c.kind) {
    case converter_kind::buck:
      write_switch(d, c, "vin", "sw", "input to switch pin");
      write_diode(d, c, 0, "0", "sw");
      write_inductor(d, c, "sw", "out", iv);
      write_output(d, c, 0, r, iv);
      break;
    case converter_kind::boost:
      write_inductor(d, c, "vin", "sw", iv);
      write_switch(d, c, "sw", "0", "switch pin to ground");
      write_diode(d, c, 0, "sw", "out");
      write_output(d, c, 0, r, iv);
      break;
    case converter_kind::buckboost:
      // The chip's ground is the negative output: its switch pulls the inductor's top to the
      // input, and the inductor draws the output below ground through the diode.
      write_switch(d, c, "vin", "sw", "input to switch pin");
      write_inductor(d, c, "sw", "0", iv);
      write_diode(d, c, 0, "out", "sw");
      write_output(d, c, 0, r, iv);
      chip_ground = "out";
      regulated = "0";
      break;
    case converter_kind::flyback: {
      const transformer_part& t = c.transformer;
      d.comment("Transformer T1: primary " + human(t.primary_inductance, "H") +
                ", each winding coupled at " + decimal_text(t.coupling, 3));
      d.line("Vprimary vin primary_in 0");
      d.save("vprimary#branch");
      d.inductor("Lp", "primary_in", "sw", t.primary_inductance, iv.get("Lp", e.valley_current, 0));
      d.line("RLp_core primary_in sw " + num(core_loss_resistance));
      for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        const output_stage& o = c.outputs[i];
        std::string n = std::to_string(i + 1);
        std::string winding = "s" + n;
        std::string name = "Ls" + n;
        d.comment("Secondary " + n + ": " + decimal_text(o.turns_ratio, 4) +
                  " turns per primary turn, " +
                  human(t.primary_inductance * o.turns_ratio * o.turns_ratio, "H") +
                  (o.voltage > 0 ? "; it delivers while the switch is off"
                                 : "; reversed, for a negative output"));
        double inductance = t.primary_inductance * o.turns_ratio * o.turns_ratio;
        if (o.voltage > 0)
          d.inductor(name, "0", winding, inductance, iv.get(name, 0, 0));
        else
          d.inductor(name, winding, "0", inductance, iv.get(name, 0, 0));
      }
      for (std::size_t i = 0; i < c.outputs.size(); ++i)
        d.line("K" + std::to_string(i + 1) + " Lp Ls" + std::to_string(i + 1) + " " +
               num(t.coupling));
      for (std::size_t i = 0; i < c.outputs.size(); ++i)
        for (std::size_t j = i + 1; j < c.outputs.size(); ++j)
          d.line("K" + std::to_string(i + 1) + std::to_string(j + 1) + " Ls" +
                 std::to_string(i + 1) + " Ls" + std::to_string(j + 1) + " " + num(t.coupling));
      write_switch(d, c, "sw", "0", "switch pin to ground");
      if (!c.snubber.present()) {
        // Without a snubber the leakage inductance's current goes into the switch's capacitance
        // at turn-off and rings with it; the damping stands for the winding and core losses that
        // end the ringing in a real transformer. (With a snubber, its diode takes that current.)
        double leakage = t.primary_inductance * (1 - t.coupling * t.coupling);
        double damping = std::sqrt(leakage / flyback_switch_capacitance);
        d.comment("Switch capacitance " + human(flyback_switch_capacitance, "F") +
                  " and the damping of the leakage ringing (" + human(damping, "Ohm") + ")");
        // Across the switch itself: its charge goes round inside the switch, not through the
        // current sense.
        d.plain_capacitor("Csw", "sw_on", "0", flyback_switch_capacitance, iv.get("Csw", 0, 0),
                          true);
        d.line("Rdamp sw damp " + num(damping));
        d.plain_capacitor("Cdamp", "damp", "vin", 4 * flyback_switch_capacitance,
                          iv.get("Cdamp", 0, 0), true);
      }
      if (c.snubber.present()) {
        d.comment("Snubber: clamp diode Ds to Rs " + human(c.snubber.resistance, "Ohm") +
                  " parallel Cs " + human(c.snubber.capacitance, "F") + ", back to the input");
        d.line("Ds sw clamp snubber_diode");
        d.line(".model snubber_diode d is=2.5e-09 n=1.75");
        d.line("Rs clamp vin " + num(c.snubber.resistance));
        d.plain_capacitor("Cs", "clamp", "vin", c.snubber.capacitance,
                          iv.get("Cs", e.snubber_voltage, 0), true);
      }
      for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        std::string n = std::to_string(i + 1);
        if (c.outputs[i].voltage > 0)
          write_diode(d, c, i, "s" + n, output_node(c, i));
        else
          write_diode(d, c, i, output_node(c, i), "s" + n);
        write_output(d, c, i, r, iv);
      }
      break;
    }
  }
  d.save("sw");
  d.save("drive");
  d.save("vsupply#branch");
  d.blank();
  write_feedback(d, c, r, regulated, chip_ground);
  if (uses_step_down_chip(c.kind))
    write_step_down_chip(d, c, iv, chip_ground);
  else
    write_step_up_chip(d, c, iv);
  for (const comparator_probe& p : converter_probes(c).comparators) {
    d.save(p.plus);
    if (!p.minus.empty()) d.save(p.minus);
  }
  netlist n = d.finish(converter_probes(c));
  // The analysis, with the vectors to keep.
  double period = 1 / c.chip.switching_frequency;
  double max_step = r.max_step > 0 ? r.max_step : period / 50;
  n.text += "* ---- Analysis ----\n";
  // The trapezoidal rule is the faster; Gear's is the fallback when a run does not converge.
  if (r.integration == integration_method::gear) n.text += ".options method=gear\n";
  if (r.precise) n.text += ".options reltol=" + num(precise_relative_tolerance) + "\n";
  std::string saves = ".save";
  for (const std::string& v : n.saved)
    saves += v.find('#') == std::string::npos ? " v(" + v + ")" : " " + v;
  n.text += saves + "\n";
  n.text += ".tran " + num(max_step) + " " + num(r.stop_time) + " 0 " + num(max_step) + " uic\n";
  n.text += ".end\n";
  return n;
}

namespace {

// The averaged power stage. Over a cycle the inductor (the flyback's magnetising inductance) sees
// Von while the switch conducts, for the share d, and −Voff while the rectifier conducts, for the
// share d2; in discontinuous conduction it rests for the remainder. With iL the inductor's
// average current, the full-order model of discontinuous conduction (Sun, Mitchell, Greuel,
// Krein and Bass, IEEE Trans. Power Electronics 16(4), 2001) takes
//   d2 = min(1 − d, 2 L iL / (d T Von) − d),
// which is 1 − d in continuous conduction; the inductor's average voltage is d Von − d2 Voff, the
// switch passes iL d / (d + d2) and the rectifier iL d2 / (d + d2). The averaged switch node is a
// source that puts that voltage across the inductor.
struct averaged_stage {
  std::string inductance;  // H, as the deck writes it
  std::string on_voltage;  // Von, an expression of node voltages
};

std::string d2_expression(const converter_circuit& c, const averaged_stage& stage) {
  const double period = 1 / c.chip.switching_frequency;
  // No floor on iL: a Newton step through negative currents keeps its derivative, which the
  // operating point needs to converge; the solution has iL > 0.
  return "min(1 - v(d), 2 * " + stage.inductance + " * i(Vinductor) / (max(v(d), 1e-6) * " +
         num(period) + " * max(" + stage.on_voltage + ", 1e-3)) - v(d))";
}

void write_averaged_inductor(deck& d, const converter_circuit& c, const std::string& from,
                             const std::string& to) {
  d.line("Vinductor " + from + " l1_in 0");
  d.line("RL1_core l1_in " + to + " " + num(core_loss_resistance));
  if (c.inductor_resistance > 0) {
    d.line("L1 l1_in l1_wind " + num(c.inductance));
    d.line("RL1 l1_wind " + to + " " + num(c.inductor_resistance));
  } else {
    d.line("L1 l1_in " + to + " " + num(c.inductance));
  }
}

// The output capacitor (with its ESR) and the load.
void write_averaged_output(deck& d, const converter_circuit& c, std::size_t i,
                           const operating_corner& corner) {
  const output_stage& o = c.outputs[i];
  std::string n = std::to_string(i + 1);
  std::string node = output_node(c, i);
  if (o.capacitor.esr > 0) {
    d.line("Cout" + n + " " + node + " cout" + n + "_esr " + num(o.capacitor.capacitance));
    d.line("RCout" + n + "_esr cout" + n + "_esr 0 " + num(o.capacitor.esr));
  } else {
    d.line("Cout" + n + " " + node + " 0 " + num(o.capacitor.capacitance));
  }
  d.line("Rload" + n + " " + node + " 0 " + num(load_resistance(o, corner.load_currents[i])));
}

}  // namespace

std::string write_averaged_netlist(const converter_circuit& c, const operating_corner& corner,
                                   double low_hz, double high_hz, int points_per_decade,
                                   averaged_start start) {
  operating_estimate e = estimate_operating_point(c, corner);
  netlist_request r;
  r.corner = corner;
  initial_values iv(r, e);
  deck d;
  d.line(std::string("* qxdesign: ") + std::string(identity_of(c.kind).prose) +
         " converter on the " + chip_name(c.kind) + ", averaged model");
  d.comment("Corner: " + corner_label(corner) + ".");
  d.comment("Every switching cycle replaced by its average (the PWM switch, continuous and");
  d.comment("discontinuous conduction alike); the chip's amplifier and compensation as built;");
  d.comment("the loop gain by a small-signal analysis, a unit signal in series at the divider.");
  d.blank();
  d.line("Vsupply vin 0 DC " + num(corner.vin));
  const double drop = c.chip.switch_drop;
  const std::string vd1 = num(c.outputs[0].diode_drop);
  averaged_stage stage;
  stage.inductance =
      num(c.kind == converter_kind::flyback ? c.transformer.primary_inductance : c.inductance);
  std::string chip_ground = "0";
  std::string regulated = output_node(c, 0);
  // The rectifier's share of the inductor current, d2 / (d + d2). Where d2 falls below 0 (only
  // ever on the way to the operating point) it is taken as a smooth positive value, so that
  // the share keeps its slope in iL and the search does not stall on a flat step.
  const std::string rectifier = "(0.5 * (v(d2) + sqrt(v(d2) * v(d2) + 1e-8)))";
  const std::string share = rectifier + " / (v(d) + " + rectifier + ")";
  d.comment("---- Averaged power stage ----");
  switch (c.kind) {
    case converter_kind::buck:
      // On: Vin − drop − Vout; off: Vout + Vd; resting: the switch node at the output.
      stage.on_voltage = "v(vin) - " + num(drop) + " - v(out)";
      d.line("Bswitch_node sw 0 V = v(out) + v(d) * (" + stage.on_voltage +
             ") - v(d2) * (v(out) + " + vd1 + ")");
      write_averaged_inductor(d, c, "sw", "out");
      write_averaged_output(d, c, 0, corner);
      break;
    case converter_kind::boost:
      // On: Vin − drop; off: Vout + Vd − Vin; resting: the switch node at the input.
      stage.on_voltage = "v(vin) - " + num(drop);
      write_averaged_inductor(d, c, "vin", "sw");
      d.line("Bswitch_node sw 0 V = v(vin) - v(d) * (" + stage.on_voltage +
             ") + v(d2) * (v(out) + " + vd1 + " - v(vin))");
      d.line("Grectifier 0 out value = { i(Vinductor) * " + share + " }");
      write_averaged_output(d, c, 0, corner);
      break;
    case converter_kind::buckboost:
      // On: Vin − drop; off: |Vout| + Vd = Vd − v(out); resting: the switch node at ground.
      stage.on_voltage = "v(vin) - " + num(drop);
      d.line("Bswitch_node sw 0 V = v(d) * (" + stage.on_voltage + ") - v(d2) * (" + vd1 +
             " - v(out))");
      write_averaged_inductor(d, c, "sw", "0");
      d.line("Grectifier out 0 value = { i(Vinductor) * " + share + " }");
      write_averaged_output(d, c, 0, corner);
      chip_ground = "out";
      regulated = "0";
      break;
    case converter_kind::flyback: {
      // The magnetising inductance on the primary: on, Vin − drop; off, the reflected voltage of
      // the secondaries, which take the rectifier's share of its current through an ideal
      // transformer (node "reflected", the voltage per primary turn).
      stage.on_voltage = "v(vin) - " + num(drop);
      d.line("Vinductor vin primary_in 0");
      d.line("RLp_core primary_in sw " + num(core_loss_resistance));
      d.line("Lp primary_in sw " + stage.inductance);
      d.line("Bswitch_node sw 0 V = v(vin) - v(d) * (" + stage.on_voltage +
             ") + v(d2) * v(reflected)");
      d.line("Gsecondaries 0 reflected value = { i(Vinductor) * " + share + " }");
      for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        const output_stage& o = c.outputs[i];
        std::string n = std::to_string(i + 1);
        std::string node = output_node(c, i);
        double ratio = o.turns_ratio;
        if (o.voltage > 0) {
          d.line("Ewinding" + n + " winding" + n + " 0 reflected 0 " + num(ratio));
          d.line("Vrectifier" + n + " winding" + n + " rectified" + n + " " + num(o.diode_drop));
          d.line("Vsecondary" + n + " rectified" + n + " " + node + " 0");
        } else {
          d.line("Ewinding" + n + " winding" + n + " 0 reflected 0 " + num(-ratio));
          d.line("Vsecondary" + n + " " + node + " rectified" + n + " 0");
          d.line("Vrectifier" + n + " rectified" + n + " winding" + n + " " + num(o.diode_drop));
        }
        d.line("Freflected" + n + " reflected 0 Vsecondary" + n + " " + num(ratio));
        write_averaged_output(d, c, i, corner);
      }
      break;
    }
  }
  d.line("Brectifier_share d2 0 V = " + d2_expression(c, stage));
  d.blank();
  d.comment("---- Feedback, with the unit signal in series at the divider's top ----");
  d.line("Vloop sense " + regulated + " DC 0 AC 1");
  d.line("R1 sense fb " + num(c.divider.r1));
  d.line("R2 fb " + chip_ground + " " + num(c.divider.r2));
  d.blank();
  const double period = 1 / c.chip.switching_frequency;
  if (uses_step_down_chip(c.kind)) {
    d.comment(
        "---- Regulator: step-down chip, its duty cycle where the ramp meets the amplifier ----");
    write_step_down_amplifier(d, c, iv, chip_ground);
    // The ramp's inverse: below the knee ramp(D) = (0.8 / 2.302) (exp(2.302 × 0.55) −
    // exp(2.302 × (0.55 − D))), above it a straight line of 0.8 V per unit of D. Not clamped to
    // the duty range, so that the operating point's Newton steps keep their slope.
    const double knee = step_down_chip::duty_factor_knee;
    const double slope = step_down_chip::ramp_amplitude;
    d.line("Bduty d 0 V = v(amp) < " + num(step_down_ramp(knee)) + " ? " + num(knee) + " - ln(" +
           num(std::exp(2.302 * knee)) + " - v(amp) / " + num(slope / 2.302) + ") / 2.302 : " +
           num(knee) + " + (v(amp) - " + num(step_down_ramp(knee)) + ") / " + num(slope));
  } else {
    d.comment("---- Regulator: step-up chip, its duty cycle where the sensed peak meets Vc ----");
    write_step_up_amplifier(d, c, iv);
    // The switch opens when Rs × ipeak + H × D = Vc (H the slope compensation's height per
    // period). Continuous: ipeak = iL + Von D T / (2 L); discontinuous: ipeak = Von D T / L. Of
    // the two duty cycles the smaller holds (they meet at the boundary).
    const step_up_control& s = c.step_up;
    const std::string rs = num(s.current_sense_gain);
    const std::string height = num(s.current_sense_gain * s.slope_compensation * period);
    const std::string von = "max(" + stage.on_voltage + ", 1e-3)";
    d.line("Bduty d 0 V = min((v(vc) - " + rs + " * i(Vinductor)) / (" + rs + " * " + von + " * " +
           num(period / 2) + " / " + stage.inductance + " + " + height + "), v(vc) / (" + rs +
           " * " + von + " * " + num(period) + " / " + stage.inductance + " + " + height + "))");
  }
  d.blank();
  // The averaged equations have solutions no converter reaches (a duty cycle above 1 with a
  // negative rectifier share): the operating point's search starts from the estimated steady
  // state, the outputs and the compensation where they will be.
  std::string nodeset = ".nodeset";
  for (std::size_t i = 0; i < c.outputs.size(); ++i)
    nodeset += " v(" + output_node(c, i) + ")=" + num(e.output_voltages[i]);
  // The inductor is a short at the operating point: both its ends where its far end is, when
  // asked.
  double far_end = 0;
  switch (c.kind) {
    case converter_kind::buck:
      far_end = e.output_voltages[0];
      break;
    case converter_kind::boost:
    case converter_kind::flyback:
      far_end = corner.vin;
      break;
    case converter_kind::buckboost:
      break;
  }
  if (start == averaged_start::inductor_too)
    nodeset += " v(sw)=" + num(far_end) + " v(" +
               std::string(c.kind == converter_kind::flyback ? "primary_in" : "l1_in") +
               ")=" + num(far_end);
  if (c.kind == converter_kind::flyback)
    nodeset += " v(reflected)=" + num((std::fabs(e.output_voltages[0]) + c.outputs[0].diode_drop) /
                                      c.outputs[0].turns_ratio);
  if (uses_step_down_chip(c.kind))
    nodeset += " v(amp)=" + num(e.control_voltage) + " v(integral)=" + num(e.control_voltage);
  else
    nodeset += " v(vc)=" + num(e.control_voltage) + " v(comp)=" + num(e.control_voltage);
  d.line(nodeset);
  d.line(".ac dec " + std::to_string(points_per_decade) + " " + num(low_hz) + " " + num(high_hz));
  d.line(".end");
  return d.finish({}).text;
}

std::string injection_source(const std::string& sense, const std::string& regulated,
                             const loop_injection& inj) {
  // A raised-cosine rise of the amplitude, so that switching the tone on excites the loop's
  // slow modes as little as it can.
  std::string envelope = inj.ramp_time > 0
                             ? "(time < " + num(inj.ramp_time) + " ? 0.5 * (1 - cos(" +
                                   num(pi / inj.ramp_time) + " * time)) : 1)"
                             : "1";
  // Each frequency to twelve digits, so that its period holds a whole number of the window's
  // switching periods over thousands of cycles.
  std::string sum;
  for (const injected_tone& t : inj.tones) {
    std::string term = num(t.amplitude) + " * sin(" + significant_text(2 * pi * t.frequency, 12) +
                       " * time" + (t.phase != 0 ? " + " + num(t.phase) : std::string()) + ")";
    sum += (sum.empty() ? "" : " + ") + term;
  }
  if (sum.empty()) sum = "0";
  if (inj.tones.size() > 1) sum = "(" + sum + ")";
  return "Bloop " + sense + " " + (regulated.empty() ? std::string("0") : regulated) +
         " V = " + envelope + " * " + sum;
}

double netlist_period(const converter_circuit& c) {
  return std::stod(num(1 / c.chip.switching_frequency));
}

std::string export_netlist(const converter_circuit& c) {
  netlist_request r;
  r.corner = standard_corners(c).front();
  r.kind = run_kind::steady_state;
  r.stop_time = 200 / c.chip.switching_frequency;
  return write_netlist(c, r).text;
}

}  // namespace qx::simulation
