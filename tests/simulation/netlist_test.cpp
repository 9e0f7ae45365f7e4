// The netlists: one golden deck per converter, and the parts and chip constants each deck must
// carry. Set QX_UPDATE_GOLDEN=1 to write the golden files afresh after a deliberate change.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/notation.hpp"
#include "simulation/designs.hpp"
#include "simulation/netlist.hpp"

namespace qx::simulation {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::filesystem::path golden_dir() {
  const char* root = std::getenv("QX_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests/simulation/golden";
}

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct golden_case {
  const char* file;
  test::design_fixture (*design)();
};

class GoldenNetlist : public ::testing::TestWithParam<golden_case> {};

TEST_P(GoldenNetlist, MatchesItsGoldenFile) {
  std::string deck = export_netlist(GetParam().design().circuit);
  std::filesystem::path path = golden_dir() / GetParam().file;
  if (std::getenv("QX_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << deck;
    GTEST_SKIP() << "wrote " << path;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(deck, read(path));
}

INSTANTIATE_TEST_SUITE_P(OnePerConverter, GoldenNetlist,
                         ::testing::Values(golden_case{"buck.cir", test::buck_12_15_to_5},
                                           golden_case{"boost.cir", test::boost_5_9_to_12},
                                           golden_case{"buckboost.cir",
                                                       test::buckboost_5_10_to_minus_12},
                                           golden_case{"flyback.cir", test::flyback_10_15_to_5}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

netlist deck_at(const converter_circuit& c, std::size_t corner) {
  netlist_request r;
  r.corner = standard_corners(c)[corner];
  r.stop_time = 1e-3;
  return write_netlist(c, r);
}

TEST(Netlist, BuckCarriesEveryPartAndTheStepDownChip) {
  netlist n = deck_at(test::buck_12_15_to_5().circuit, 2);
  const std::string& t = n.text;
  EXPECT_THAT(t, HasSubstr("Vsupply vin 0 DC 15\n"));
  EXPECT_THAT(t, HasSubstr("Cin1 vin 0 4.7e-05 ic=15\n"));
  // The output capacitor with its ESR in series, starting at the output voltage, its current
  // sensed for the ripple current.
  EXPECT_THAT(t, HasSubstr("Vcout1 out cout1_top 0\nCout1 cout1_top cout1_esr 0.00033 ic=5\n"
                           "RCout1_esr cout1_esr 0 0.16\n"));
  // The load: 5 V at 0.5 A is 10 Ohm.
  EXPECT_THAT(t, HasSubstr("Rload1 out 0 10\n"));
  EXPECT_THAT(t, HasSubstr("L1 l1_in out 0.00047 ic="));
  // The Schottky rectifier drops 0.5 V at 0.5 A: Is = 0.5 / (exp(0.5 / 0.025865) − 1) = 2.0117e-09.
  EXPECT_THAT(t, HasSubstr(".model rectifier1 d is=2.011692e-09 n=1\n"));
  // The fixed 5 V part's divider: R1 = (5 / 1.235 − 1) × 2000.
  EXPECT_THAT(t, HasSubstr("R1 sense fb 6097.166\nR2 fb 0 2000\n"));
  // The chip: 52 kHz, 1.1 V switch drop, 1.235 V reference, K = 51 with its 15 kHz pole, the 1.3 A
  // current limit, the 0.9 duty limit.
  EXPECT_THAT(t, HasSubstr("Vphase phase 0 PULSE(0 1 0 1.918077e-05 1e-08 1e-08 1.923077e-05)\n"));
  EXPECT_THAT(t, HasSubstr("Vswitch_drop sw_drop sw_on 1.1\n"));
  EXPECT_THAT(t, HasSubstr("Vreference reference 0 1.235\n"));
  EXPECT_THAT(t, HasSubstr("Gproportional 0 amp error 0 51\n"));
  EXPECT_THAT(t, HasSubstr("Camplifier amp 0 1.061033e-05 ic="));  // 1 / (2π × 15 kHz)
  EXPECT_THAT(t, HasSubstr("Vlimit limit_level 0 1.3\n"));
  EXPECT_THAT(t, HasSubstr("Vduty_limit duty_limit 0 0.9\n"));
  EXPECT_THAT(t, HasSubstr(".tran 3.846154e-07 0.001 0 3.846154e-07 uic\n"));
  EXPECT_THAT(t, HasSubstr("\n.end\n"));
  EXPECT_THAT(t, Not(HasSubstr("method=gear")));
}

TEST(Netlist, BuckBoostChipStandsOnTheNegativeOutput) {
  netlist n = deck_at(test::buckboost_5_10_to_minus_12().circuit, 0);
  const std::string& t = n.text;
  EXPECT_THAT(t, HasSubstr("Vreference reference out 1.235\n"));
  EXPECT_THAT(t, HasSubstr("R2 fb out 2000\n"));
  // The injection point lies between system ground and the divider's top.
  EXPECT_THAT(t, HasSubstr("Vloop sense 0 0\n"));
  // The rectifier's anode is the output; the inductor goes to ground.
  EXPECT_THAT(t, HasSubstr("Vdiode1 out d1_anode 0\nD1 d1_anode sw rectifier1\n"));
  EXPECT_THAT(t, HasSubstr("L1 l1_in 0 3.3e-05 ic="));
  EXPECT_THAT(t, HasSubstr("Gproportional 0 amp error 0 74\n"));
  EXPECT_EQ(n.probes.chip_ground, "out");
  EXPECT_EQ(n.probes.regulated, "");
}

TEST(Netlist, BoostCarriesTheCurrentModeControl) {
  netlist n = deck_at(test::boost_5_9_to_12().circuit, 0);
  const std::string& t = n.text;
  EXPECT_THAT(t, HasSubstr("Gamplifier 0 vc reference fb 0.005\n"));
  EXPECT_THAT(t, HasSubstr("Rc vc comp 820\nCc comp 0 4.7e-06 ic="));
  // Slope compensation 247000 A/s × 0.08 V/A over the 19.23 us period: 0.38 V per period.
  EXPECT_THAT(t, HasSubstr("Hsensed sensed_current 0 Vswitch 0.08\n"));
  EXPECT_THAT(t, HasSubstr("Esensed sensed sensed_current phase 0 0.38\n"));
  // The 1.5 us minimum on-time is 0.078 of the period.
  EXPECT_THAT(t, HasSubstr("phase_past_blanking sw vt=0.04875 vh=0.02925"));
  EXPECT_THAT(t, HasSubstr("Vlimit limit_level 0 3.1\n"));
  EXPECT_THAT(t, HasSubstr("Sswitch sw_on 0 drive 0 power_switch ON\n"));
}

TEST(Netlist, FlybackWindsEverySecondaryOnThePrimary) {
  converter_circuit c = test::flyback_10_15_to_5().circuit;
  output_stage second = c.outputs[0];
  second.voltage = -12;
  second.full_load_current = 0.2;
  second.turns_ratio = 0.6;
  c.outputs.push_back(second);
  netlist n = deck_at(c, 0);
  const std::string& t = n.text;
  // Secondary inductance Lp × N²: 630.68 uH × 0.09 = 56.761 uH, 630.68 uH × 0.36 = 227.04 uH; the
  // negative output's winding reversed, its rectifier pointing into the output.
  EXPECT_THAT(t, HasSubstr("Ls1 0 s1 5.676107e-05 ic=0\n"));
  EXPECT_THAT(t, HasSubstr("Ls2 s2 0 0.0002270443 ic=0\n"));
  EXPECT_THAT(t, HasSubstr("K1 Lp Ls1 0.99\nK2 Lp Ls2 0.99\nK12 Ls1 Ls2 0.99\n"));
  EXPECT_THAT(t, HasSubstr("Vdiode2 out2 d2_anode 0\nD2 d2_anode s2 rectifier2\n"));
  EXPECT_THAT(t, HasSubstr("Ds sw clamp snubber_diode\n"));
  EXPECT_THAT(t, HasSubstr("Rs clamp vin 1870\nCs clamp vin 3.3e-08 ic="));
  EXPECT_THAT(t, HasSubstr("Vswitch_drop sw_drop sw_on 0.8\n"));
  EXPECT_THAT(t, HasSubstr("Esensed sensed sensed_current phase 0 0.3692308\n"));  // 240000 A/s
  // With a snubber there is no stray ringing to damp.
  EXPECT_THAT(t, Not(HasSubstr("Rdamp")));
  c.snubber = {};
  EXPECT_THAT(deck_at(c, 0).text, HasSubstr("Rdamp sw damp "));
}

TEST(Netlist, StartUpBeginsAtRestAndACapturedStateIsTakenAsItIs) {
  converter_circuit c = test::buck_12_15_to_5().circuit;
  netlist_request r;
  r.corner = standard_corners(c)[0];
  r.stop_time = 1e-3;
  r.kind = run_kind::start_up;
  std::string start_up = write_netlist(c, r).text;
  EXPECT_THAT(start_up, HasSubstr("Cout1 cout1_top cout1_esr 0.00033 ic=0\n"));
  EXPECT_THAT(start_up, HasSubstr("L1 l1_in out 0.00047 ic=0\n"));
  EXPECT_THAT(start_up, HasSubstr("Cin1 vin 0 4.7e-05 ic=12\n"));  // the input is applied
  r.kind = run_kind::steady_state;
  r.start = circuit_state{{"Cout1", 4.987}, {"L1", 0.4321}};
  std::string captured = write_netlist(c, r).text;
  EXPECT_THAT(captured, HasSubstr("Cout1 cout1_top cout1_esr 0.00033 ic=4.987\n"));
  EXPECT_THAT(captured, HasSubstr("L1 l1_in out 0.00047 ic=0.4321\n"));
}

TEST(Netlist, LoopInjectionRisesSmoothlyOnTheDividersTop) {
  converter_circuit c = test::buck_12_15_to_5().circuit;
  netlist_request r;
  r.corner = standard_corners(c)[2];
  r.stop_time = 1e-3;
  r.kind = run_kind::loop_gain;
  r.injection = loop_injection{{{1000, 0.005, 0}}, 2e-4};
  std::string t = write_netlist(c, r).text;
  // One tone, its frequency to twelve digits so that its period holds a whole number of the
  // netlist's switching periods over thousands of cycles.
  EXPECT_THAT(t, HasSubstr("Bloop sense out V = (time < 0.0002 ? 0.5 * (1 - cos(15707.96 * "
                           "time)) : 1) * 0.005 * sin(6283.18530718 * time)\n"));
  EXPECT_THAT(t, HasSubstr("* Loop-gain injection: a tone of 5 mV at 1000.00 Hz in series"));
  EXPECT_THAT(t, Not(HasSubstr("reltol")));
  // Three tones, each in its phase, their sum under the one rise; a precise run tightens the
  // simulator's relative tolerance.
  r.injection = loop_injection{{{1000, 0.005, 0}, {3000, 0.002, 2.0944}, {5000, 0.001, 0}}, 2e-4};
  r.precise = true;
  t = write_netlist(c, r).text;
  EXPECT_THAT(t, HasSubstr("Bloop sense out V = (time < 0.0002 ? 0.5 * (1 - cos(15707.96 * "
                           "time)) : 1) * (0.005 * sin(6283.18530718 * time) + 0.002 * "
                           "sin(18849.5559215 * time + 2.0944) + 0.001 * sin(31415.9265359 * "
                           "time))\n"));
  EXPECT_THAT(t, HasSubstr("tones of 5 mV at 1000.00 Hz, 2 mV at 3000.00 Hz, 1 mV at 5000.00 Hz"));
  EXPECT_THAT(t, HasSubstr(".options reltol=0.0001\n"));
}

TEST(Netlist, ProbesReadTheSwitchAndEveryRectifierWhereTheyHoldOff) {
  // The step-down chip's switch holds off input less switch node; the step-up chip's the switch
  // node against ground. Each rectifier's reverse voltage is cathode less anode.
  probe_names buck = converter_probes(test::buck_12_15_to_5().circuit);
  EXPECT_EQ(buck.switch_high, "vin");
  EXPECT_EQ(buck.switch_low, "sw");
  EXPECT_EQ(buck.diode_cathodes[0], "sw");
  EXPECT_EQ(buck.diode_anodes[0], "d1_anode");
  EXPECT_EQ(buck.capacitor_currents[0], "vcout1#branch");
  probe_names boost = converter_probes(test::boost_5_9_to_12().circuit);
  EXPECT_EQ(boost.switch_high, "sw");
  EXPECT_EQ(boost.switch_low, "");
  EXPECT_EQ(boost.diode_cathodes[0], "out");
  converter_circuit c = test::flyback_10_15_to_5().circuit;
  output_stage negative = c.outputs[0];
  negative.voltage = -12;
  c.outputs.push_back(negative);
  probe_names flyback = converter_probes(c);
  EXPECT_EQ(flyback.diode_cathodes[0], "out1");
  EXPECT_EQ(flyback.diode_cathodes[1], "s2");  // the reversed winding's end
  // Every one of them is saved by the run.
  netlist n = deck_at(c, 0);
  for (const std::string& v : {flyback.switch_high, flyback.diode_cathodes[1],
                               flyback.diode_anodes[1], flyback.capacitor_currents[1]})
    EXPECT_NE(std::find(n.saved.begin(), n.saved.end(), v), n.saved.end()) << v;
}

TEST(Netlist, AveragedModelOfEachConverterReplacesTheSwitching) {
  // Buck: the switch node averaged over the cycle, d (Vin − 1.1 − Vout) − d2 (Vout + 0.5) above
  // the output; the rectifier's share d2 from the full-order model; the step-down modulator as
  // the ramp's inverse; the unit signal in series at the divider.
  converter_circuit buck = test::buck_12_15_to_5().circuit;
  std::string t = write_averaged_netlist(buck, standard_corners(buck)[2], 10, 26000, 40);
  EXPECT_THAT(t, HasSubstr("Bswitch_node sw 0 V = v(out) + v(d) * (v(vin) - 1.1 - v(out)) - "
                           "v(d2) * (v(out) + 0.5)\n"));
  // 2 L / T = 2 × 470 uH × 52 kHz: d2 = 2 L iL / (d T Von) − d.
  EXPECT_THAT(t, HasSubstr("Brectifier_share d2 0 V = min(1 - v(d), 2 * 0.00047 * i(Vinductor) / "
                           "(max(v(d), 1e-6) * 1.923077e-05 * max(v(vin) - 1.1 - v(out), 1e-3)) "
                           "- v(d))\n"));
  EXPECT_THAT(t, HasSubstr("Bduty d 0 V = v(amp) < 0.8851407 ? 0.55 - ln(3.546992 - v(amp) / "
                           "0.3475239) / 2.302 : 0.55 + (v(amp) - 0.8851407) / 0.8\n"));
  EXPECT_THAT(t, HasSubstr("Vloop sense out DC 0 AC 1\n"));
  EXPECT_THAT(t, HasSubstr(".ac dec 40 10 26000\n"));
  EXPECT_THAT(t, Not(HasSubstr(".tran")));
  // Boost: current mode, D where 0.08 × ipeak plus the 0.38 V ramp meets Vc, the smaller of the
  // continuous (ipeak = iL + Von D T / 2L) and the discontinuous (ipeak = Von D T / L) reading.
  converter_circuit boost = test::boost_5_9_to_12().circuit;
  t = write_averaged_netlist(boost, standard_corners(boost)[2], 10, 26000, 40);
  EXPECT_THAT(t, HasSubstr("Bduty d 0 V = min((v(vc) - 0.08 * i(Vinductor)) / (0.08 * "
                           "max(v(vin) - 1.1, 1e-3) * 9.615385e-06 / 0.0003642191 + 0.38), "
                           "v(vc) / (0.08 * max(v(vin) - 1.1, 1e-3) * 1.923077e-05 / "
                           "0.0003642191 + 0.38))\n"));
  // The rectifier's share d2 / (d + d2), d2 taken smoothly positive on the way to the point.
  EXPECT_THAT(t, HasSubstr("Grectifier 0 out value = { i(Vinductor) * (0.5 * (v(d2) + "
                           "sqrt(v(d2) * v(d2) + 1e-8))) / (v(d) + (0.5 * (v(d2) + "
                           "sqrt(v(d2) * v(d2) + 1e-8)))) }\n"));
  // The search for the operating point starts where the estimate puts the output and Vc.
  EXPECT_THAT(t, HasSubstr(".nodeset v(out)=12 v(vc)="));
  // Flyback: the secondaries through an ideal transformer on the reflected voltage.
  converter_circuit flyback = test::flyback_10_15_to_5().circuit;
  t = write_averaged_netlist(flyback, standard_corners(flyback)[0], 10, 26000, 40);
  EXPECT_THAT(t, HasSubstr("Ewinding1 winding1 0 reflected 0 0.3\n"));
  EXPECT_THAT(t, HasSubstr("Freflected1 reflected 0 Vsecondary1 0.3\n"));
  EXPECT_THAT(t, HasSubstr("Bswitch_node sw 0 V = v(vin) - v(d) * (v(vin) - 0.8) + v(d2) * "
                           "v(reflected)\n"));
}

TEST(Netlist, StateVariablesCoverEveryCapacitorAndInductor) {
  netlist n = deck_at(test::flyback_10_15_to_5().circuit, 0);
  std::vector<std::string> names;
  for (const state_variable& v : n.states)
    names.push_back(v.element);
  for (const char* name : {"Cin1", "Cin2", "Lp", "Ls1", "Cs", "Cout1", "Cc"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // Every vector a state variable reads is saved.
  for (const state_variable& v : n.states) {
    for (const std::string& vector : {v.positive, v.negative}) {
      if (!vector.empty()) {
        EXPECT_NE(std::find(n.saved.begin(), n.saved.end(), vector), n.saved.end()) << vector;
      }
    }
  }
}

}  // namespace
}  // namespace qx::simulation
