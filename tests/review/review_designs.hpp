#pragma once

// Built designs for the review tests, as the program makes them. Each was made by running the
// program headless on the shipped catalogues of data/ with the key script quoted above it
// (`qxdesign --keys FILE --screen-log LOG`, after the keys "x x <Enter>" that pass the title
// screens), saving the design as d.dsn and reading the parts, their ratings and sources from the
// saved file and the crossover and phase margin from the stability box in the screen log. A part
// with no source in the file is a stand-in (its ESR then the ESRmax limit); the general capacitor
// catalogue gives no sources, so its parts count as chosen when the catalogue holds the value.
// Every design was left with Tamax 50 and Tamin 0 and saved without a thermal check. The
// catalogues are those of the commit "Coverage records: why the buck and buck-boost ESR windows
// ..." (99ec75b); the program may choose other parts once they change.

#include "review/built_design.hpp"

namespace qx::review::test {

inline capacitor_part catalogue_capacitor(double capacitance, double esr, double voltage,
                                          double ripple) {
  return {part_origin::catalogue, capacitance, esr, voltage, ripple, std::nullopt};
}

// A stand-in output capacitor: any ESR of its window meets the design; the review computes the
// ripple and losses with the ceiling.
inline capacitor_part stand_in_capacitor(double capacitance, double esr_max, double esr_min = 0) {
  return {part_origin::stand_in, capacitance,  esr_max,
          std::nullopt,          std::nullopt, esr_window{esr_min, esr_max}};
}

// An input or general capacitor: only the capacitance comes from the catalogue, the voltage is the
// "Vmax" the design asks of it; its ESR is not known.
inline capacitor_part general_capacitor(double capacitance, double vmax) {
  return {part_origin::catalogue, capacitance, 0, vmax, std::nullopt, std::nullopt};
}

inline diode_part schottky(double reverse, double current) {
  return {part_origin::catalogue, rectifier_kind::schottky, 0.5, reverse, current};
}

inline diode_part fast_recovery(double reverse, double current) {
  return {part_origin::catalogue, rectifier_kind::fast, 0.8, reverse, current};
}

inline inductor_part catalogue_inductor(double inductance, double current) {
  return {part_origin::catalogue, inductance, current, std::nullopt};
}

inline inductor_part stand_in_inductor(double inductance) {
  return {part_origin::stand_in, inductance, std::nullopt, std::nullopt};
}

inline loop_result loop(double crossover, double phase_margin) {
  return {loop_outcome::analysed, crossover, phase_margin};
}

inline feedback_divider divider(double r1, double r2) {
  return {true, r1, r2, part_origin::catalogue, part_origin::catalogue};
}

inline built_design buck(double vinmin, double vinmax, output_design out, inductor_part l,
                         double cin_vmax) {
  built_design d;
  d.kind = converter_kind::buck;
  d.vinmin = vinmin;
  d.vinmax = vinmax;
  d.tamin = 0;
  d.tamax = 50;
  d.outputs = {out};
  d.inductor = l;
  d.input_capacitors = {general_capacitor(47e-6, cin_vmax)};
  return d;
}

inline output_design output(double vout, double ilmax, std::optional<double> ilmin, double ripple,
                            diode_part diode, capacitor_part cout) {
  output_design o;
  o.vout = vout;
  o.ilmax = ilmax;
  o.ilmin = ilmin;
  o.ripple_requirement = ripple;
  o.diode = diode;
  o.output_capacitor = cout;
  return o;
}

// n 3: 25 40 50 0 5 0.9 S <End>, standard inductor. Cout 2x EEU-FR1A221 440 uF 10 V 0.728 A
// 0.065 Ohm, Cin 47 uF (Vmax 50), L SRR1280A-331K 330 uH 1.1 A, D1 SS24 40 V 2 A;
// 8.17 KHz, 27.84 deg.
inline built_design buck_25_40_to_5v() {
  built_design d = buck(25, 40,
                        output(5, 0.9, std::nullopt, 0.076647243988, schottky(40, 2),
                               catalogue_capacitor(440e-6, 0.065, 10, 0.728)),
                        catalogue_inductor(330e-6, 1.1), 50);
  d.loop = loop(8170, 27.84);
  return d;
}

// n 3: 28 40 50 0 24 1 S <End>, standard inductor. Cout stand-in 330 uF (ESRmax 238.42 mOhm),
// Cin 47 uF (Vmax 50), L PCV-2-105-02 1 mH 1.15 A, R1 37.4 K, R2 2 K, D1 SS24 40 V 2 A;
// 3.64 KHz, 28.95 deg.
inline built_design buck_28_40_to_24v() {
  built_design d = buck(28, 40,
                        output(24, 1, std::nullopt, 0.19868594617, schottky(40, 2),
                               stand_in_capacitor(330e-6, 0.23842313541)),
                        catalogue_inductor(1e-3, 1.15), 50);
  d.divider = divider(37400, 2000);
  d.loop = loop(3640, 28.95);
  return d;
}

// n 3: 7 12 50 0 5 0.2 S <End>, standard inductor. Cout stand-in 330 uF (ESRmax 264.68 mOhm),
// Cin 47 uF (Vmax 15), L SDR1806-102KL 1 mH 0.5 A, D1 MBR0520L 20 V 0.5 A; 4.31 KHz, 34.28 deg.
inline built_design buck_7_12_to_5v() {
  built_design d = buck(7, 12,
                        output(5, 0.2, std::nullopt, 0.054448727443, schottky(20, 0.5),
                               stand_in_capacitor(330e-6, 0.26468131396)),
                        catalogue_inductor(1e-3, 0.5), 15);
  d.loop = loop(4310, 34.28);
  return d;
}

// n 3: 7 12 50 0 3.3 1 S <End>, standard inductor. Cout EEU-FR1E331 330 uF 25 V 0.95 A
// 0.056 Ohm, Cin 47 uF (Vmax 15), L SRR1280A-181K 180 uH 1.75 A, R1 3.4 K, R2 2 K, D1 SS22
// 20 V 2 A; 9.71 KHz, 16.67 deg.
inline built_design buck_7_12_to_3v3() {
  built_design d = buck(7, 12,
                        output(3.3, 1, std::nullopt, 0.085575318203, schottky(20, 2),
                               catalogue_capacitor(330e-6, 0.056, 25, 0.95)),
                        catalogue_inductor(180e-6, 1.75), 15);
  d.divider = divider(3400, 2000);
  d.loop = loop(9710, 16.67);
  return d;
}

// n 3: 15 20 50 0 3.3 1 S <End>, standard inductor. The parts of the one above, Cin with Vmax
// 25; 10.85 KHz, 16.72 deg.
inline built_design buck_15_20_to_3v3() {
  built_design d = buck(15, 20,
                        output(3.3, 1, std::nullopt, 0.072353737791, schottky(20, 2),
                               catalogue_capacitor(330e-6, 0.056, 25, 0.95)),
                        catalogue_inductor(180e-6, 1.75), 25);
  d.divider = divider(3400, 2000);
  d.loop = loop(10850, 16.72);
  return d;
}

inline built_design boost(double vinmin, double vinmax, output_design out, inductor_part l,
                          double cin_vmax) {
  built_design d;
  d.kind = converter_kind::boost;
  d.vinmin = vinmin;
  d.vinmax = vinmax;
  d.tamin = 0;
  d.tamax = 50;
  d.outputs = {out};
  d.inductor = l;
  d.input_capacitors = {general_capacitor(1e-7, cin_vmax)};
  d.other_parts = {{"Cc", part_origin::catalogue}, {"Rc", part_origin::catalogue}};
  return d;
}

// n 1: 8 10 50 0 12 0.25 0.05 S 0 <End>, standard inductor. Cout EEU-FR1C102 1 mF 16 V 1.79 A
// 0.028 Ohm, Cin 0.1 uF (Vmax 15), Cc 10 uF, L SDR1806-471KL 470 uH 0.75 A, Rc 360 Ohm,
// D1 MBR0520L 20 V 0.5 A; 291.87 Hz, 72.80 deg.
inline built_design boost_8_10_to_12v() {
  built_design d = boost(
      8, 10,
      output(12, 0.25, 0.05, 0.12, schottky(20, 0.5), catalogue_capacitor(1e-3, 0.028, 16, 1.79)),
      catalogue_inductor(470e-6, 0.75), 15);
  d.loop = loop(291.87, 72.80);
  return d;
}

// n 1: 3.5 12 50 0 30 0.1 0 S 0 <End>, standard inductor, burst-mode note, no modification.
// Cout EEU-FR1V222 2.2 mF 35 V 3.82 A 0.014 Ohm, Cin 0.1 uF (Vmax 15), L stand-in 1.6531 mH,
// R1 47.5 K, R2 2 K, D1 MBR0540 40 V 0.5 A; 159.39 Hz, 73.73 deg.
inline built_design boost_35_12_to_30v() {
  built_design d = boost(
      3.5, 12,
      output(30, 0.1, 0.0, 0.3, schottky(40, 0.5), catalogue_capacitor(2.2e-3, 0.014, 35, 3.82)),
      stand_in_inductor(1.6530691531e-3), 15);
  d.divider = divider(47500, 2000);
  d.loop = loop(159.39, 73.73);
  return d;
}

// n 1: 12 15 50 0 24 0.5 0 S 0 <End>, standard inductor, burst-mode note, no modification.
// Cout EEU-FR1E681 680 uF 25 V 1.79 A 0.028 Ohm, Cin 0.1 uF (Vmax 20), L PCV-2-564-06 560 uH
// 2 A, R1 37.4 K, R2 2 K, D1 1N5818 30 V 1 A; 535.89 Hz, 63.19 deg.
inline built_design boost_12_15_to_24v() {
  built_design d = boost(
      12, 15,
      output(24, 0.5, 0.0, 0.24, schottky(30, 1), catalogue_capacitor(680e-6, 0.028, 25, 1.79)),
      catalogue_inductor(560e-6, 2), 20);
  d.divider = divider(37400, 2000);
  d.loop = loop(535.89, 63.19);
  return d;
}

inline built_design buckboost(double vinmin, double vinmax, output_design out, inductor_part l,
                              double cin_vmax, conduction_mode mode) {
  built_design d;
  d.kind = converter_kind::buckboost;
  d.vinmin = vinmin;
  d.vinmax = vinmax;
  d.tamin = 0;
  d.tamax = 50;
  d.outputs = {out};
  d.inductor = l;
  d.input_capacitors = {general_capacitor(100e-6, cin_vmax)};
  d.assumed_mode = mode;
  return d;
}

// n 4: 5 10 50 0 -12 0.15 S <End>. Discontinuous. Cout stand-in 453.63 uF (ESRmax 88.633 mOhm),
// Cin 100 uF (Vmax 15), L SRR1280A-390M 39 uH 3.1 A (against a 43.5 uH limit), D1 MBR0530
// 30 V 0.5 A; 3.10 KHz, 95.46 deg.
inline built_design buckboost_5_10_to_minus_12v() {
  built_design d = buckboost(5, 10,
                             output(-12, 0.15, std::nullopt, 0.11181415966, schottky(30, 0.5),
                                    stand_in_capacitor(453.63420621e-6, 0.088633175344)),
                             catalogue_inductor(39e-6, 3.1), 15, conduction_mode::discontinuous);
  d.loop = loop(3100, 95.46);
  return d;
}

// n 4: 10 15 50 0 -12 0.3 S <End>. Continuous. Cout stand-in 1.428 mF (ESRmax 50.394 mOhm),
// Cin 100 uF (Vmax 20), L SDR1806-101KL 100 uH 1.6 A, D1 1N5819 40 V 1 A; 4.60 KHz, 17.03 deg.
inline built_design buckboost_10_15_to_minus_12v() {
  built_design d = buckboost(10, 15,
                             output(-12, 0.3, std::nullopt, 0.061541565117, schottky(40, 1),
                                    stand_in_capacitor(1.42796875e-3, 0.05039377974)),
                             catalogue_inductor(100e-6, 1.6), 20, conduction_mode::continuous);
  d.loop = loop(4600, 17.03);
  return d;
}

// n 4: 8 12 50 0 -5 0.2 S <End>. Continuous. Cout EEU-FR1A152 1.5 mF 10 V 1.79 A 0.028 Ohm,
// Cin 100 uF (Vmax 15), L SDR1806-101KL 100 uH 1.6 A, D1 MBR0530 30 V 0.5 A; 4.42 KHz,
// 23.99 deg.
inline built_design buckboost_8_12_to_minus_5v() {
  built_design d = buckboost(8, 12,
                             output(-5, 0.2, std::nullopt, 0.03218730196, schottky(30, 0.5),
                                    catalogue_capacitor(1.5e-3, 0.028, 10, 1.79)),
                             catalogue_inductor(100e-6, 1.6), 15, conduction_mode::continuous);
  d.loop = loop(4420, 23.99);
  return d;
}

// n 4: 10 15 50 0 -12 0.2 S <End>. Discontinuous. Cout EEU-FR1C681 680 uF 16 V 1.29 A 0.043 Ohm,
// Cin 100 uF (Vmax 20), L SDR1806-101KL 100 uH 1.6 A, D1 MBR0540 40 V 0.5 A; 2.55 KHz,
// 100.96 deg.
inline built_design buckboost_10_15_to_minus_12v_200ma() {
  built_design d = buckboost(10, 15,
                             output(-12, 0.2, std::nullopt, 0.076701050488, schottky(40, 0.5),
                                    catalogue_capacitor(680e-6, 0.043, 16, 1.29)),
                             catalogue_inductor(100e-6, 1.6), 20, conduction_mode::discontinuous);
  d.loop = loop(2550, 100.96);
  return d;
}

// n 4: 10 15 50 0 -5 0.2 S <End>. Discontinuous. Cout EEU-FR1A152 1.5 mF 10 V 1.79 A 0.028 Ohm,
// Cin 100 uF (Vmax 20), L SDR1806-101KL 100 uH 1.6 A, D1 MBR0530 30 V 0.5 A; 3.30 KHz,
// 112.92 deg.
inline built_design buckboost_10_15_to_minus_5v() {
  built_design d = buckboost(10, 15,
                             output(-5, 0.2, std::nullopt, 0.024968627085, schottky(30, 0.5),
                                    catalogue_capacitor(1.5e-3, 0.028, 10, 1.79)),
                             catalogue_inductor(100e-6, 1.6), 20, conduction_mode::discontinuous);
  d.loop = loop(3300, 112.92);
  return d;
}

inline built_design flyback(double vinmin, double vinmax, std::vector<output_design> outs,
                            double lp, conduction_mode mode) {
  built_design d;
  d.kind = converter_kind::flyback;
  d.vinmin = vinmin;
  d.vinmax = vinmax;
  d.tamin = 0;
  d.tamax = 50;
  d.outputs = std::move(outs);
  d.transformer = {transformer_origin::custom, lp, 0};
  d.input_capacitors = {general_capacitor(47e-6, 20), general_capacitor(1e-6, 20)};
  d.other_parts = {{"Cc", part_origin::catalogue},
                   {"Rc", part_origin::catalogue},
                   {"Ds", part_origin::catalogue},
                   {"Rs", part_origin::catalogue},
                   {"Cs", part_origin::catalogue}};
  d.assumed_mode = mode;
  return d;
}

inline output_design winding(output_design o, double turns) {
  o.turns_ratio = turns;
  return o;
}

// n 2 2: 10 15 50 0, 24 0.2 0.02 F 0, 5 0.5 0 S 0 <End>, no full custom transformer, Continuous.
// T1 Lp 497.75 uH, N1 1.2, N2 0.26613; Cout1 EEU-FR1E221 220 uF 25 V 0.95 A 0.056 Ohm, Diode1
// UF4002 100 V 1 A, Cout2 EEU-FR1A472L 4.7 mF 10 V 3.63 A 0.013 Ohm, Diode2 1N5817 20 V 1 A,
// Cin 47 uF and Cin2 1 uF (Vmax 20), R1 37.4 K, R2 2 K; 385.82 Hz, 72.24 deg.
inline built_design flyback_24v_and_5v() {
  built_design d = flyback(10, 15,
                           {winding(output(24, 0.2, 0.02, 0.24, fast_recovery(100, 1),
                                           catalogue_capacitor(220e-6, 0.056, 25, 0.95)),
                                    1.2),
                            winding(output(5, 0.5, 0.0, 0.05, schottky(20, 1),
                                           catalogue_capacitor(4.7e-3, 0.013, 10, 3.63)),
                                    0.26612903226)},
                           497.74926106e-6, conduction_mode::continuous);
  d.divider = divider(37400, 2000);
  d.loop = loop(385.82, 72.24);
  return d;
}

// n 2 1: 10 15 50 0, 12 0.5 0.05 S 0 <End>, no full custom transformer, Continuous. T1 Lp
// 618.04 uH, N1 0.6; Cout1 EEU-FR1C152 1.5 mF 16 V 2.18 A 0.02 Ohm, Diode1 1N5819 40 V 1 A;
// 324.57 Hz, 63.38 deg.
inline built_design flyback_12v_continuous() {
  built_design d = flyback(10, 15,
                           {winding(output(12, 0.5, 0.05, 0.12, schottky(40, 1),
                                           catalogue_capacitor(1.5e-3, 0.02, 16, 2.18)),
                                    0.6)},
                           618.04426005e-6, conduction_mode::continuous);
  d.loop = loop(324.57, 63.38);
  return d;
}

// n 2 1: 10 15 50 0, 12 0.5 0.05 S 0 <End>, no full custom transformer, Discontinuous. T1 Lp
// 55.561 uH, N1 1; Cout1 EEU-FR1H471 470 uF 50 V 2.26 A 0.022 Ohm, Diode1 50 V 1 A;
// 1.39 KHz, 64.05 deg.
inline built_design flyback_12v_discontinuous() {
  built_design d = flyback(10, 15,
                           {winding(output(12, 0.5, 0.05, 0.12, schottky(50, 1),
                                           catalogue_capacitor(470e-6, 0.022, 50, 2.26)),
                                    1.0)},
                           55.560685813e-6, conduction_mode::discontinuous);
  d.loop = loop(1390, 64.05);
  return d;
}

}  // namespace qx::review::test
