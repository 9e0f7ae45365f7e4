// The description of a built converter, its corners, and the operating-point estimate the runs
// start from.

#include <gtest/gtest.h>

#include <cmath>

#include "model/notation.hpp"
#include "simulation/circuit.hpp"
#include "simulation/designs.hpp"
#include "simulation/operating_estimate.hpp"

namespace qx::simulation {
namespace {

TEST(Corners, LowestAndHighestInputAtFullAndMinimumLoad) {
  converter_circuit c = test::buck_12_15_to_5().circuit;
  std::vector<operating_corner> corners = standard_corners(c);
  ASSERT_EQ(corners.size(), 4u);
  // The buck has no Ilmin: a tenth of the 0.5 A full load.
  EXPECT_EQ(corner_label(corners[0]), "Vin 12.00 V, full load");
  EXPECT_DOUBLE_EQ(corners[0].load_currents[0], 0.5);
  EXPECT_EQ(corner_label(corners[1]), "Vin 12.00 V, minimum load");
  EXPECT_DOUBLE_EQ(corners[1].load_currents[0], 0.05);
  EXPECT_EQ(corner_label(corners[2]), "Vin 15.00 V, full load");
  EXPECT_EQ(corner_label(corners[3]), "Vin 15.00 V, minimum load");
}

TEST(Corners, MinimumLoadIsIlminWhereTheOutputHasOne) {
  converter_circuit c = test::boost_5_9_to_12().circuit;
  EXPECT_DOUBLE_EQ(standard_corners(c)[1].load_currents[0], 0.05);
  // A guaranteed minimum of 0 leaves the output open: the corner takes a tenth of the full load.
  c.outputs[0].minimum_load_current = 0.0;
  EXPECT_DOUBLE_EQ(standard_corners(c)[1].load_currents[0], 0.03);
}

TEST(Divider, FixedPartsShareTheAdjustableLowLeg) {
  // 12 V: R1 = (12 / 1.235 − 1) × 2000 = 17433.198 Ohm.
  feedback_divider d = internal_divider(12);
  EXPECT_TRUE(d.internal);
  EXPECT_DOUBLE_EQ(d.r2, 2000);
  EXPECT_NEAR(d.r1, 17433.198, 1e-3);
  // A negative output divides its magnitude.
  EXPECT_NEAR(internal_divider(-12).r1, 17433.198, 1e-3);
}

TEST(Divider, OutputVoltageCarriesTheOutputsSign) {
  converter_circuit c = test::buck_28_40_to_24().circuit;
  // 1.235 × (1 + 37400 / 2000) = 24.3295 V: the divider puts the output 1.37 % high.
  EXPECT_NEAR(divider_output_voltage(c), 24.3295, 1e-4);
  EXPECT_NEAR(divider_output_voltage(test::buckboost_5_10_to_minus_12().circuit), -12, 1e-9);
}

TEST(Circuit, ProblemsAreNamed) {
  EXPECT_EQ(circuit_problem(test::buck_12_15_to_5().circuit), "");
  EXPECT_EQ(circuit_problem(test::flyback_10_15_to_5().circuit), "");
  struct broken {
    const char* why;
    void (*edit)(converter_circuit&);
    const char* problem;
  };
  const broken cases[] = {
      {"no inductance", [](converter_circuit& c) { c.inductance = 0; },
       "the inductor has no inductance"},
      {"a NaN capacitor", [](converter_circuit& c) { c.outputs[0].capacitor.capacitance = NAN; },
       "output 1 has no output capacitor"},
      {"no load", [](converter_circuit& c) { c.outputs[0].full_load_current = 0; },
       "output 1 has no load current"},
      {"inverted input range", [](converter_circuit& c) { c.vin_min = 20; },
       "the input voltage range is not a positive range"},
      {"positive buck-boost output",
       [](converter_circuit& c) { c.kind = converter_kind::buckboost; },
       "a buck-boost output must be negative"},
      {"no divider", [](converter_circuit& c) { c.divider.r2 = 0; },
       "the feedback divider has no resistors"},
      {"duty limit of 1", [](converter_circuit& c) { c.chip.maximum_duty = 1; },
       "the regulator's constants are out of range"},
      // Magnitudes no part has, whose quotients leave the simulator's numbers: a current of
      // 1e-320 A is a load of "inf" ohms.
      {"a load current below every part's",
       [](converter_circuit& c) { c.outputs[0].full_load_current = 1e-320; },
       "output 1 has no load current"},
      {"an output voltage beyond every part's",
       [](converter_circuit& c) { c.outputs[0].voltage = 1e200; }, "output 1 has no voltage"},
      {"an ESR beyond every part's",
       [](converter_circuit& c) { c.outputs[0].capacitor.esr = 1e95; },
       "output 1 has no output capacitor"},
  };
  for (const broken& b : cases) {
    converter_circuit c = test::buck_12_15_to_5().circuit;
    b.edit(c);
    EXPECT_EQ(circuit_problem(c), b.problem) << b.why;
  }
  converter_circuit f = test::flyback_10_15_to_5().circuit;
  f.transformer.coupling = 1;
  EXPECT_EQ(circuit_problem(f), "the transformer's coupling must lie between 0 and 1");
}

TEST(Ramp, ModulatorGainFollowsTheDutyCycleFactor) {
  // Below D = 0.55 the ramp's slope is 0.8 / F with F = exp(2.302 (D − 0.55)); above it 0.8 V per
  // unit of duty cycle. At D = 0.3: F = exp(−0.5755) = 0.5624, slope 1.4224 V.
  EXPECT_DOUBLE_EQ(step_down_ramp(0), 0);
  double h = 1e-6;
  EXPECT_NEAR((step_down_ramp(0.3 + h) - step_down_ramp(0.3 - h)) / (2 * h), 0.8 / 0.56245, 1e-3);
  EXPECT_NEAR((step_down_ramp(0.8 + h) - step_down_ramp(0.8 - h)) / (2 * h), 0.8, 1e-6);
  // Continuous at the knee: 0.8 × (exp(1.2661) − 1) / 2.302 = 0.88514 V.
  EXPECT_NEAR(step_down_ramp(0.55 - 1e-9), step_down_ramp(0.55 + 1e-9), 1e-6);
  EXPECT_NEAR(step_down_ramp(0.55), 0.88514, 1e-4);
}

TEST(Estimate, ContinuousBuckFromVoltSecondBalance) {
  // 15 V in, 5 V out at 0.5 A, 470 uH: on, 15 − 1.1 − 5 = 8.9 V; off, 5 + 0.5 = 5.5 V.
  // D = 5.5 / 14.4 = 0.38194; ΔI = 8.9 × 0.38194 / (470e-6 × 52000) = 0.13909 A;
  // valley 0.5 − 0.06954 = 0.43046 A, peak 0.56954 A.
  converter_circuit c = test::buck_12_15_to_5().circuit;
  operating_estimate e = estimate_operating_point(c, standard_corners(c)[2]);
  EXPECT_EQ(e.mode, conduction_mode::continuous);
  EXPECT_NEAR(e.duty, 0.38194, 1e-5);
  EXPECT_NEAR(e.valley_current, 0.43046, 1e-5);
  EXPECT_NEAR(e.peak_current, 0.56954, 1e-5);
  EXPECT_NEAR(e.output_voltages[0], 5, 1e-9);
  EXPECT_NEAR(e.control_voltage, step_down_ramp(0.38194), 1e-5);
}

TEST(Estimate, DiscontinuousBuckFromTheEnergyPerCycle) {
  // At 0.05 A: the peak Ipk = √(2 × I × T / (L × (1/8.9 + 1/5.5))) with T = 1/52000:
  // √(2 × 0.05 × 1.9231e-05 / (470e-6 × 0.29418)) = 0.11793 A; D = Ipk × L / (8.9 × T) = 0.32386.
  converter_circuit c = test::buck_12_15_to_5().circuit;
  operating_estimate e = estimate_operating_point(c, standard_corners(c)[3]);
  EXPECT_EQ(e.mode, conduction_mode::discontinuous);
  EXPECT_NEAR(e.peak_current, 0.11793, 1e-5);
  EXPECT_NEAR(e.duty, 0.32386, 1e-5);
  EXPECT_DOUBLE_EQ(e.valley_current, 0);
}

TEST(Estimate, StepUpControlVoltageIsTheSensedPeakAndTheRamp) {
  // Boost 5 V → 12 V at 0.3 A, 364.22 uH: input current 0.3 × 12.5 / 5 = 0.75 A refined by the
  // duty cycle; Vc = 0.08 × (Ipk + 247000 × D / 52000).
  converter_circuit c = test::boost_5_9_to_12().circuit;
  operating_estimate e = estimate_operating_point(c, standard_corners(c)[0]);
  EXPECT_EQ(e.mode, conduction_mode::continuous);
  EXPECT_NEAR(e.control_voltage, 0.08 * (e.peak_current + 247000 * e.duty / 52000), 1e-12);
  EXPECT_GT(e.duty, 0.6);
  EXPECT_LT(e.duty, 0.7);
}

TEST(Text, NumbersReadTheSameInEveryLocale) {
  EXPECT_EQ(decimal_text(12, 2), "12.00");
  EXPECT_EQ(decimal_text(-0.001, 2), "0.00");
  EXPECT_EQ(significant_text(1.0 / 52000, 7), "1.923077e-05");
  EXPECT_EQ(significant_text(0.00033, 7), "0.00033");
  EXPECT_EQ(exact_text(52000), "52000");
}

}  // namespace
}  // namespace qx::simulation
