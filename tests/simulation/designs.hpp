#pragma once

// Converters as the program builds them, for the simulation's tests and benchmark. Each one was
// designed by running the program headless (`qxdesign --keys FILE`) in a copy of the shipped
// catalogues (data/*.cmp), saving the design and reading the chosen parts out of the design file;
// the analysed crossover and phase margin are those of the stability box on the screen log. The
// key script of each is given above it (ambient 0 to 40 C, Schottky rectifier, standard inductor
// where the dialogue asks). A part the catalogues could not supply carries the limit value the
// program put in its place.

#include <string>

#include "simulation/circuit.hpp"
#include "simulation/findings.hpp"

namespace qx::simulation::test {

struct design_fixture {
  std::string name;
  converter_circuit circuit;
  design_expectation expected;
};

// Chip figures of the two families, as the design rules take them.
inline regulator_chip step_down_figures() {
  regulator_chip chip;
  chip.switch_drop = 1.1;
  chip.switch_current_limit = 1.3;
  return chip;
}

inline regulator_chip step_up_figures(double switch_drop, double limit) {
  regulator_chip chip;
  chip.switch_drop = switch_drop;
  chip.switch_current_limit = limit;
  return chip;
}

inline output_stage output(double voltage, double ilmax, double cout, double esr) {
  output_stage o;
  o.voltage = voltage;
  o.full_load_current = ilmax;
  o.capacitor = {cout, esr};
  o.diode_drop = 0.5;  // Schottky
  return o;
}

inline design_expectation expectation(const converter_circuit& c, double ripple_limit,
                                      conduction_mode mode, double crossover_hz,
                                      double margin_deg) {
  design_expectation e;
  e.outputs.push_back({c.outputs[0].voltage, ripple_limit, std::nullopt, std::nullopt});
  e.switch_current_limit = c.chip.switch_current_limit;
  e.mode = mode;
  e.crossover_hz = crossover_hz;
  e.phase_margin_deg = margin_deg;
  return e;
}

inline design_fixture buck(const std::string& name, double vinmin, double vinmax, double vout,
                           double ilmax, double inductance, double cout, double esr,
                           double ripple_limit, double crossover_hz, double margin_deg) {
  design_fixture f;
  f.name = name;
  converter_circuit& c = f.circuit;
  c.kind = converter_kind::buck;
  c.vin_min = vinmin;
  c.vin_max = vinmax;
  c.chip = step_down_figures();
  c.outputs = {output(vout, ilmax, cout, esr)};
  c.inductance = inductance;
  c.input_capacitors = {{4.7e-05, 0}};
  c.divider = internal_divider(vout);
  c.step_down.amplifier_gain = 51;  // the 5 V and adjustable parts
  f.expected = expectation(c, ripple_limit, conduction_mode::continuous, crossover_hz, margin_deg);
  return f;
}

// n 3 / 12 15 40 0 5 .5 S / standard inductor: EEU-FC1A331 330 uF (ESR 0.16), MSS1278-474
// 470 uH, Cin 47 uF, fixed 5 V part. Vripple limit 80.86 mV; 8.16 kHz, 41.90 degrees.
inline design_fixture buck_12_15_to_5() {
  return buck("buck 12-15 V to 5 V 0.5 A", 12, 15, 5, 0.5, 470e-06, 330e-06, 0.16, 0.080862997515,
              8160, 41.90);
}

// n 3 / 15 24 40 0 5 .5 S / standard inductor: EEU-FR0J331 330 uF (ESR 0.15), no catalogue
// inductor (the 507.48 uH limit), fixed 5 V part. Vripple 69.47 mV; 8.15 kHz, 40.62 degrees.
inline design_fixture buck_15_24_to_5() {
  return buck("buck 15-24 V to 5 V 0.5 A", 15, 24, 5, 0.5, 507.47863248e-06, 330e-06, 0.15,
              0.069471268095, 8150, 40.62);
}

// n 3 / 10 14 40 0 5 .3 S / standard inductor: EEU-FR0J331 330 uF (ESR 0.15), SRR1260-102M
// 1 mH, fixed 5 V part. Vripple 63.89 mV; 4.51 kHz, 38.45 degrees.
inline design_fixture buck_10_14_to_5() {
  return buck("buck 10-14 V to 5 V 0.3 A", 10, 14, 5, 0.3, 1e-03, 330e-06, 0.15, 0.063893425088,
              4510, 38.45);
}

// The failing buck of the review: n 3 / 28 40 40 0 24 1 S / standard inductor: no catalogue
// output capacitor (330 uF with the 0.1192 Ohm ESRmin) and no inductor (615.38 uH), R1 37.4 k,
// R2 2 k (adjustable). Vripple 198.69 mV; 4.97 kHz, 33.12 degrees.
inline design_fixture buck_28_40_to_24() {
  design_fixture f = buck("buck 28-40 V to 24 V 1 A", 28, 40, 24, 1, 615.38461538e-06, 330e-06,
                          0.1192115677, 0.19868594617, 4970, 33.12);
  f.circuit.divider = {37400, 2000, false};
  return f;
}

// The failing buck-boost of the review: n 4 / 5 10 40 0 -12 .15 S: no catalogue output
// capacitor (453.63 uF, ESR 0.0469), SRR1260-330M 33 uH, Cin 100 uF, fixed 12 V part (K = 74),
// discontinuous. Vripple 111.81 mV; 3.10 kHz, 95.46 degrees.
inline design_fixture buckboost_5_10_to_minus_12() {
  design_fixture f;
  f.name = "buck-boost 5-10 V to -12 V 0.15 A";
  converter_circuit& c = f.circuit;
  c.kind = converter_kind::buckboost;
  c.vin_min = 5;
  c.vin_max = 10;
  c.chip = step_down_figures();
  c.outputs = {output(-12, 0.15, 453.63420621e-06, 0.04692344577)};
  c.inductance = 33e-06;
  c.input_capacitors = {{1e-04, 0}};
  c.divider = internal_divider(-12);
  c.step_down.amplifier_gain = 74;
  f.expected = expectation(c, 0.11181415966, conduction_mode::discontinuous, 3100, 95.46);
  return f;
}

inline design_fixture buckboost(const std::string& name, double vinmin, double vinmax, double vout,
                                double ilmax, double inductance, double cout, double esr,
                                double gain, conduction_mode mode) {
  design_fixture f;
  f.name = name;
  converter_circuit& c = f.circuit;
  c.kind = converter_kind::buckboost;
  c.vin_min = vinmin;
  c.vin_max = vinmax;
  c.chip = step_down_figures();
  c.outputs = {output(vout, ilmax, cout, esr)};
  c.inductance = inductance;
  c.input_capacitors = {{1e-04, 0}};
  c.divider = internal_divider(vout);
  c.step_down.amplifier_gain = gain;
  f.expected = expectation(c, 0, mode, 0, 0);
  f.expected.crossover_hz.reset();
  f.expected.phase_margin_deg.reset();
  return f;
}

// design buckboost --set Vinmin=10 --set Vinmax=15 --set Vout=-5 --set Ilmax=.5 (Tamax 40,
// Tamin 0, Schottky) on the shipped catalogues: 100 uH, Cout 1.604 mF with the 44.3 mOhm of
// its ESR limit, Cin 100 uF, fixed 5 V part (K = 51); continuous at full load.
inline design_fixture buckboost_10_15_to_minus_5() {
  return buckboost("buck-boost 10-15 V to -5 V 0.5 A", 10, 15, -5, 0.5, 1e-04, 1.604027e-03,
                   0.04427556, 51, conduction_mode::continuous);
}

// design buckboost --set Vinmin=10 --set Vinmax=20 --set Vout=-12 --set Ilmax=.1: 100 uH, a
// 680 uF part of 43 mOhm, Cin 100 uF, fixed 12 V part (K = 74); discontinuous.
inline design_fixture buckboost_10_20_to_minus_12() {
  return buckboost("buck-boost 10-20 V to -12 V 0.1 A", 10, 20, -12, 0.1, 1e-04, 6.8e-04, 0.043, 74,
                   conduction_mode::discontinuous);
}

inline design_fixture boost(const std::string& name, double vinmin, double vinmax, double vout,
                            double ilmax, double inductance, double cout, double esr, double rc,
                            double cc, double ripple_limit, double crossover_hz,
                            double margin_deg) {
  design_fixture f;
  f.name = name;
  converter_circuit& c = f.circuit;
  c.kind = converter_kind::boost;
  c.vin_min = vinmin;
  c.vin_max = vinmax;
  c.chip = step_up_figures(1.1, 3.1);
  c.outputs = {output(vout, ilmax, cout, esr)};
  c.inductance = inductance;
  c.input_capacitors = {{1e-07, 0}};
  c.divider = internal_divider(vout);
  c.step_up.compensation_resistor = rc;
  c.step_up.compensation_capacitor = cc;
  // The boost rule's ramp (half its slope ratio's 494000 A/s) and shortest switch pulse.
  c.step_up.slope_compensation = 247000;
  c.step_up.minimum_on_time = 1.5e-06;
  f.expected = expectation(c, ripple_limit, conduction_mode::continuous, crossover_hz, margin_deg);
  return f;
}

// n 1 / 5 9 40 0 12 .3 .05 S (Vripple left at 1 %) / standard inductor: 2.2 mF (ESR 0.03), no
// catalogue inductor (364.22 uH), Rc 820, Cc 4.7 uF, Cin 0.1 uF, fixed 12 V part. 282.28 Hz,
// 75.93 degrees.
inline design_fixture boost_5_9_to_12() {
  design_fixture f = boost("boost 5-9 V to 12 V 0.3 A", 5, 9, 12, 0.3, 364.21911422e-06, 2.2e-03,
                           0.03, 820, 4.7e-06, 0.12, 282.28, 75.93);
  f.circuit.outputs[0].minimum_load_current = 0.05;
  return f;
}

// The failing boost of the review: n 1 / 3.5 12 40 0 30 .1 0 S / standard inductor (the burst
// note answered: keep): no catalogue output capacitor (1.6572 mF, ESR 0.2130) and no inductor
// (1.6531 mH), R1 47.5 k, R2 2 k, Rc 2.2 k, Cc 10 uF. Vripple 0.3 V; 230.51 Hz, 92.98 degrees.
inline design_fixture boost_3v5_12_to_30() {
  design_fixture f = boost("boost 3.5-12 V to 30 V 0.1 A", 3.5, 12, 30, 0.1, 1.6530691531e-03,
                           1.6571583158e-03, 0.21295474712, 2200, 1e-05, 0.3, 230.51, 92.98);
  f.circuit.divider = {47500, 2000, false};
  return f;
}

// n 2 1 / 10 15 40 0 5 1 .1 S (Vripple left at 1 %) / custom transformer, continuous: N1 0.3,
// Lp 630.68 uH, EEU-FR1A682 6.8 mF (ESR 0.015), Cin 47 uF and 1 uF, R1 6.19 k, R2 2 k, Rc 750,
// Cc 2.2 uF, snubber Rs 1.87 k, Cs 33 nF. 318.21 Hz, 67.83 degrees.
inline design_fixture flyback_10_15_to_5() {
  design_fixture f;
  f.name = "flyback 10-15 V to 5 V 1 A";
  converter_circuit& c = f.circuit;
  c.kind = converter_kind::flyback;
  c.vin_min = 10;
  c.vin_max = 15;
  c.chip = step_up_figures(0.8, 3.1);
  output_stage o = output(5, 1, 6.8e-03, 0.015);
  o.minimum_load_current = 0.1;
  o.turns_ratio = 0.3;
  c.outputs = {o};
  c.transformer.primary_inductance = 630.67852934e-06;
  c.input_capacitors = {{4.7e-05, 0}, {1e-06, 0}};
  c.divider = {6190, 2000, false};
  c.step_up.compensation_resistor = 750;
  c.step_up.compensation_capacitor = 2.2e-06;
  // The flyback rule's ramp (half its slope ratio's 480000 A/s) and shortest switch pulse.
  c.step_up.slope_compensation = 240000;
  c.step_up.minimum_on_time = 1e-06;
  c.snubber = {1870, 33e-09};
  f.expected = expectation(c, 0.05, conduction_mode::continuous, 318.21, 67.83);
  return f;
}

}  // namespace qx::simulation::test
