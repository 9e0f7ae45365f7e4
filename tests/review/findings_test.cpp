// The findings: requirement sets that must raise each code, sound designs that must raise none,
// and the sentences with their numbers.

#include <gtest/gtest.h>

#include <sstream>

#include "review/review.hpp"
#include "review/review_designs.hpp"

namespace qx::review {
namespace {

using namespace qx::review::test;

struct raised {
  finding_code code;
  severity level;
  bool operator==(const raised&) const = default;
};

std::ostream& operator<<(std::ostream& out, const raised& r) {
  return out << code_name(r.code) << "/" << severity_name(r.level);
}

// The review's findings carry the code as its stable text.
finding_code code_of(const finding& f) {
  for (finding_code c : {finding_code::duty_near_max, finding_code::switch_peak_over_limit,
                         finding_code::junction_over_limit, finding_code::low_phase_margin,
                         finding_code::high_crossover, finding_code::part_overstressed,
                         finding_code::ripple_over_requirement, finding_code::mode_differs,
                         finding_code::divider_error, finding_code::stand_in_part})
    if (code_name(c) == f.code) return c;
  ADD_FAILURE() << "unknown code " << f.code;
  return finding_code::duty_near_max;
}

std::vector<raised> codes_of(const findings& list) {
  std::vector<raised> codes;
  for (const finding& f : list)
    codes.push_back({code_of(f), f.level});
  return codes;
}

std::string listing(const findings& list) {
  std::ostringstream out;
  for (const finding& f : list)
    out << f.code << " " << severity_name(f.level) << ": " << f.text << "\n";
  return out.str();
}

findings findings_of(const built_design& d) {
  design_review r = review_design(d);
  EXPECT_EQ(r.obstacle, "");
  return r.findings;
}

constexpr raised duty_fail{finding_code::duty_near_max, severity::fail};
constexpr raised duty_caution{finding_code::duty_near_max, severity::caution};
constexpr raised peak_fail{finding_code::switch_peak_over_limit, severity::fail};
constexpr raised margin{finding_code::low_phase_margin, severity::caution};
constexpr raised margin_fail{finding_code::low_phase_margin, severity::fail};
constexpr raised hot{finding_code::junction_over_limit, severity::fail};
constexpr raised warm{finding_code::junction_over_limit, severity::caution};
constexpr raised ripple{finding_code::ripple_over_requirement, severity::caution};
constexpr raised crossover{finding_code::high_crossover, severity::caution};
constexpr raised overstressed{finding_code::part_overstressed, severity::fail};
constexpr raised close_to_rating{finding_code::part_overstressed, severity::caution};
constexpr raised mode{finding_code::mode_differs, severity::note};
constexpr raised divider_off{finding_code::divider_error, severity::caution};
constexpr raised stand_in{finding_code::stand_in_part, severity::note};

// The sound boost with parts of lower ratings, as if the catalogue had held them: a 10 V diode
// (it stands 10.9 V) and a 0.4 A inductor (it peaks at 0.469 A).
built_design boost_with_a_10v_diode() {
  built_design d = boost_8_10_to_12v();
  d.outputs[0].diode.reverse_rating = 10;
  return d;
}

built_design boost_with_a_400ma_inductor() {
  built_design d = boost_8_10_to_12v();
  d.inductor.current_rating = 0.4;
  return d;
}

// A loop whose gain is still above 1 at the switching frequency.
built_design boost_without_crossover() {
  built_design d = boost_8_10_to_12v();
  d.loop = {loop_outcome::crossover_above_switching, 0, 0};
  return d;
}

// The engineer typed the inductance: the part has no ratings to judge.
built_design boost_with_a_typed_inductor() {
  built_design d = boost_8_10_to_12v();
  d.inductor = {part_origin::typed, 470e-6, std::nullopt, std::nullopt};
  return d;
}

struct review_case {
  const char* name;
  built_design design;
  std::vector<raised> expected;
};

void PrintTo(const review_case& c, std::ostream* out) {
  *out << c.name;
}

class FindingsTable : public ::testing::TestWithParam<review_case> {};

TEST_P(FindingsTable, RaisesExactlyTheseCodes) {
  findings list = findings_of(GetParam().design);
  EXPECT_EQ(codes_of(list), GetParam().expected) << listing(list);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, FindingsTable,
    ::testing::Values(
        // The designs the review is made for.
        review_case{"Buck28to40To24V1A",
                    buck_28_40_to_24v(),
                    {duty_fail, margin_fail, divider_off, stand_in}},
        review_case{
            "Boost3p5to12To30V100mA", boost_35_12_to_30v(), {duty_fail, divider_off, stand_in}},
        review_case{"BuckBoost5to10ToMinus12V150mAWith39uH",
                    buckboost_5_10_to_minus_12v(),
                    {peak_fail, ripple, stand_in}},
        review_case{"Boost12to15To24V500mAOn25VCapacitor",
                    boost_12_15_to_24v(),
                    {close_to_rating, divider_off}},
        // 34.3 degrees: under the 45 a loop is designed to.
        review_case{"Buck7to12To5V200mA", buck_7_12_to_5v(), {duty_caution, margin, stand_in}},
        // 27.8, 16.7 and 16.7 degrees: under the 30 a loop needs to settle.
        review_case{"Buck25to40To5V900mA", buck_25_40_to_5v(), {margin_fail}},
        review_case{"Buck7to12To3V3At1A", buck_7_12_to_3v3(), {margin_fail, divider_off}},
        review_case{
            "Buck15to20To3V3At1A", buck_15_20_to_3v3(), {margin_fail, crossover, divider_off}},
        review_case{"BuckBoost10to15ToMinus12V300mA",
                    buckboost_10_15_to_minus_12v(),
                    {margin_fail, ripple, mode, stand_in}},
        review_case{
            "BuckBoost8to12ToMinus5V200mA", buckboost_8_12_to_minus_5v(), {margin_fail, mode}},
        review_case{"FlybackDiscontinuousRunsContinuous", flyback_12v_discontinuous(), {mode}},
        review_case{"FlybackTwoOutputs", flyback_24v_and_5v(), {close_to_rating, divider_off}},
        review_case{"BoostWithA10VDiode", boost_with_a_10v_diode(), {overstressed}},
        review_case{"BoostWithA400mAInductor", boost_with_a_400ma_inductor(), {overstressed}},
        review_case{"BoostWithoutCrossover", boost_without_crossover(), {crossover}},
        review_case{"BoostWithATypedInductor", boost_with_a_typed_inductor(), {stand_in}},
        // Sound designs. No buck on the shipped catalogues raises none: with the parts they find
        // the phase margin stays below 45 degrees.
        review_case{"SoundBoost8to10To12V", boost_8_10_to_12v(), {}},
        review_case{
            "SoundBuckBoost10to15ToMinus12V200mA", buckboost_10_15_to_minus_12v_200ma(), {}},
        review_case{"SoundBuckBoost10to15ToMinus5V200mA", buckboost_10_15_to_minus_5v(), {}},
        review_case{"SoundFlyback12V", flyback_12v_continuous(), {}}),
    [](const ::testing::TestParamInfo<review_case>& info) { return info.param.name; });

std::string text_of(const findings& list, finding_code code, std::size_t nth = 0) {
  for (const finding& f : list)
    if (f.code == code_name(code) && nth-- == 0) return f.text;
  return "";
}

TEST(FindingTexts, TheBuckThatDropsOut) {
  findings f = findings_of(buck_28_40_to_24v());
  // The divider gives 1.235 × (1 + 37.4 / 2) = 24.3295 V, so D = (24.3295 + 0.5) /
  // (28 − 1.1 + 0.5) = 0.906.
  EXPECT_EQ(text_of(f, finding_code::duty_near_max),
            "At 28 V input and full load the duty cycle is 0.906, above the review's maximum of "
            "0.9: the output drops out at the lowest input.");
  EXPECT_EQ(text_of(f, finding_code::divider_error),
            "R1 = 37.4 k\u03A9 and R2 = 2 k\u03A9 set the output to 24.3 V, +1.37 % against "
            "the nominal 24 V.");
  // Cout at 40 V: ΔI = 14.5705 × 0.630190 / 52 = 0.176580 A, ΔI / √12 = 0.0509743 A rms; ripple
  // at the ESR's ceiling 0.176580 × 0.238423 + 0.176580 / 137.28 = 0.0433871 V, so it sees
  // 24.3295 + 0.0216936 = 24.3512 V; with the review's 10 % margin it is rated at least
  // 24.3512 / 0.9 = 27.06 V.
  EXPECT_EQ(text_of(f, finding_code::stand_in_part),
            "Cout is no catalogue part: specify at least 330 \u00B5F, ESR at most 238 m\u03A9 at "
            "100 kHz, rated at least 27.1 V and 51 mA rms of ripple current (it sees 24.4 V and "
            "carries 51 mA rms).");
}

TEST(FindingTexts, TheBuckBoostWhoseSwitchPeaksOverTheLimit) {
  findings f = findings_of(buckboost_5_10_to_minus_12v());
  EXPECT_EQ(text_of(f, finding_code::switch_peak_over_limit),
            "With L = 39 \u00B5H the switch current peaks at 1.36 A at 5 V input and full load, "
            "above the chip's 1.3 A limit.");
}

TEST(FindingTexts, CautionsAndNotes) {
  // (5 + 0.5) / (7 − 1.1 + 0.5) = 0.859375.
  EXPECT_EQ(text_of(findings_of(buck_7_12_to_5v()), finding_code::duty_near_max),
            "At 7 V input and full load the duty cycle is 0.859, above 0.85 and close to the "
            "review's maximum of 0.9.");
  // At 12 V: D = 12.8295 / 23.7295 = 0.540656, IL = 1.088509 A, ΔI = 10.9 × 0.540656 / 29.12
  // = 0.202377 A, Ipk = 1.189698 A; ripple 1.189698 × 0.028 + 0.5 × 0.540656 / 35.36
  // = 0.0409565 V: Cout sees 24.3295 + 0.0204783 = 24.3500 V, (25 − 24.35) / 25 = 2.6 % spare.
  EXPECT_EQ(text_of(findings_of(boost_12_15_to_24v()), finding_code::part_overstressed),
            "Cout sees 24.3 V (12 V input and full load) against its 25 V rating, a margin of "
            "2.6 %, less than 10 %.");
  findings fast = findings_of(buck_15_20_to_3v3());
  EXPECT_EQ(text_of(fast, finding_code::low_phase_margin),
            "The phase margin is 16.7\u00B0 at the 10.8 kHz crossover, less than the 30\u00B0 a "
            "loop needs to settle: it may not settle.");
  EXPECT_EQ(text_of(fast, finding_code::high_crossover),
            "The crossover at 10.8 kHz is above a fifth of the 52 kHz switching frequency "
            "(10.4 kHz).");
  EXPECT_EQ(text_of(findings_of(buck_7_12_to_5v()), finding_code::low_phase_margin),
            "The phase margin is 34.3\u00B0 at the 4.31 kHz crossover, less than the 45\u00B0 a "
            "loop is designed to: its step response rings.");
  // The diode stands Vout − Vs = 10.9 V at every corner; the first is named.
  EXPECT_EQ(text_of(findings_of(boost_with_a_10v_diode()), finding_code::part_overstressed),
            "D1 stands 10.9 V reverse (8 V input and full load), above its 10 V rating.");
  EXPECT_EQ(text_of(findings_of(boost_with_a_400ma_inductor()), finding_code::part_overstressed),
            "L peaks at 469 mA (8 V input and full load), above its 400 mA rating.");
  // The inductor's rms at 8 V: √(0.413043² + 0.111444² / 12) = 0.414294 A.
  EXPECT_EQ(text_of(findings_of(boost_with_a_typed_inductor()), finding_code::stand_in_part),
            "L was typed in and has no catalogue ratings: specify 470 \u00B5H, saturating above "
            "469 mA and rated for 414 mA rms.");
  EXPECT_EQ(text_of(findings_of(boost_without_crossover()), finding_code::high_crossover),
            "The loop gain is still above 1 at the 52 kHz switching frequency, far above a fifth "
            "of it (10.4 kHz).");
}

TEST(FindingTexts, ModesThatDiffer) {
  // At 12 V: D = 5.5 / 16.4 = 0.335366, IL = 0.2 / 0.664634 = 0.300917 A, ΔI = 10.9 × 0.335366 /
  // 5.2 = 0.702978 A: discontinuous, D = √(2 × 5.2 × 0.2 × 5.5) / 10.9 = 0.310303,
  // Ipk = 10.9 × 0.310303 / 5.2 = 0.650443 A.
  EXPECT_EQ(text_of(findings_of(buckboost_8_12_to_minus_5v()), finding_code::mode_differs),
            "The design assumes continuous conduction, but at 12 V input and full load the "
            "inductor current falls to zero every cycle (peak 650 mA).");
  // At 10 V the primary is continuous: D = 12.5 / 21.7 = 0.576037, Im = 0.5 / (1 − 0.576037)
  // = 1.179348 A, ΔIm = 9.2 × 0.576037 / 2.889156 = 1.834286 A, valley 0.262205 A.
  EXPECT_EQ(text_of(findings_of(flyback_12v_discontinuous()), finding_code::mode_differs),
            "The design assumes discontinuous conduction, but at 10 V input and full load the "
            "primary current no longer falls to zero (at least 262 mA).");
}

TEST(FindingTexts, NegativeMarginCouldOscillate) {
  built_design d = boost_8_10_to_12v();
  d.loop = loop(291.87, -12.5);
  EXPECT_EQ(text_of(findings_of(d), finding_code::low_phase_margin),
            "The phase margin is -12.5\u00B0 at the 292 Hz crossover, less than the 30\u00B0 a "
            "loop needs to settle: the loop could oscillate.");
}

// The thermal check's junction as its model computes it: above the package's Tjmax a fail,
// within 10 degrees of it a caution, each with the heat sink that brings it 10 degrees under.
thermal_check check_at(double tj, std::optional<double> sink_for_margin = 39.1) {
  return {"T (TO-220)", std::nullopt, 60, tj, true, 125, sink_for_margin};
}

TEST(JunctionFindings, AboveTheLimitFailsWithinTenDegreesCautions) {
  built_design d = boost_8_10_to_12v();
  d.thermal = check_at(141.115);
  findings f = findings_of(d);
  EXPECT_EQ(codes_of(f), (std::vector<raised>{hot})) << listing(f);
  // Not the 125 the thermal check's result entry is taken to: the model's own figure.
  EXPECT_EQ(text_of(f, finding_code::junction_over_limit),
            "With the T (TO-220) package in free air (\u03B8JA 60 \u00B0C/W) the junction reaches "
            "141 \u00B0C, above the package's 125 \u00B0C limit: a heat sink of at most "
            "39.1 \u00B0C/W from case to ambient brings it to 115 \u00B0C.");
  d.thermal = check_at(118);
  EXPECT_EQ(codes_of(findings_of(d)), (std::vector<raised>{warm}));
  EXPECT_NE(text_of(findings_of(d), finding_code::junction_over_limit)
                .find("118 \u00B0C, within 10 \u00B0C of the package's 125 \u00B0C limit"),
            std::string::npos);
  d.thermal = check_at(115);
  EXPECT_TRUE(findings_of(d).empty());
  d.thermal = check_at(160, std::nullopt);
  EXPECT_NE(text_of(findings_of(d), finding_code::junction_over_limit)
                .find("no heat sink brings it to 115 \u00B0C"),
            std::string::npos);
  d.thermal->settled = false;
  EXPECT_EQ(codes_of(findings_of(d)), (std::vector<raised>{hot}));
  EXPECT_NE(text_of(findings_of(d), finding_code::junction_over_limit).find("thermal runaway"),
            std::string::npos);
}

// A capacitor carrying more ripple current than its rating: the sound boost's Cout carries
// 0.203 A rms at 8 V (the diode's pulses less the load), here against a 0.15 A rating.
TEST(StressFindings, ACapacitorOverItsRippleCurrentRating) {
  built_design d = boost_8_10_to_12v();
  d.outputs[0].output_capacitor.ripple_rating = 0.15;
  findings f = findings_of(d);
  EXPECT_EQ(codes_of(f), (std::vector<raised>{overstressed})) << listing(f);
  EXPECT_EQ(text_of(f, finding_code::part_overstressed),
            "Cout carries 203 mA rms (8 V input and full load), above its 150 mA rating.");
}

// The output's ripple against the ripple it is to meet, with a stand-in capacitor at the end of
// its window worse for ripple, named.
TEST(RippleFindings, AboveTheRequirementAtTheWindowsCeiling) {
  built_design d = buckboost_10_15_to_minus_12v();
  d.outputs[0].output_capacitor.window = esr_window{0.02, 0.05039377974};
  const design_review r = review_design(d);
  const output_point& o = r.point.corners[lowest_full].outputs[0];
  ASSERT_TRUE(o.ripple_end.has_value());
  EXPECT_EQ(*o.ripple_end, esr_end::ceiling);
  EXPECT_EQ(text_of(r.findings, finding_code::ripple_over_requirement),
            "Output ripple reaches 63.9 mV peak to peak at 10 V input and full load with Cout's "
            "ESR at the ceiling of its window (50.4 m\u03A9), above the 61.5 mV required "
            "(Vripple).");
  // At the floor the same output ripples less.
  built_design floor = d;
  floor.outputs[0].output_capacitor.esr = 0.02;
  floor.outputs[0].output_capacitor.window.reset();
  EXPECT_LT(review_design(floor).point.corners[lowest_full].outputs[0].ripple, o.ripple);
  // The specification gives the whole window.
  ASSERT_FALSE(r.specifications.empty());
  EXPECT_EQ(r.specifications.front().part, "Cout");
  EXPECT_NE(r.specifications.front().text.find(
                "ESR from 20 m\u03A9 to 50.4 m\u03A9 at 100 kHz, rated at least 13.4 V"),
            std::string::npos)
      << r.specifications.front().text;
}

// A stand-in's loop at both ends of its ESR window: the worse is judged and named.
TEST(LoopFindings, TheWorseEndOfTheWindowIsJudged) {
  built_design d = buck_7_12_to_5v();  // analysed at 34.28 degrees with the listed ESR
  d.loop_at_esr_ends = {{esr_end::floor, 0.0625, loop(5200, 24.6)},
                        {esr_end::ceiling, 0.131, loop(4100, 47.0)}};
  const design_review r = review_design(d);
  EXPECT_EQ(r.loop.from, judged_loop::source::esr_end);
  EXPECT_EQ(r.loop.end, esr_end::floor);
  EXPECT_EQ(text_of(r.findings, finding_code::low_phase_margin),
            "The phase margin is 24.6\u00B0 at the 5.2 kHz crossover with Cout's ESR at the "
            "floor of its window (62.5 m\u03A9), less than the 30\u00B0 a loop needs to settle: "
            "it may not settle.");
  // The other way round the ceiling is the worse end.
  std::swap(d.loop_at_esr_ends[0].loop, d.loop_at_esr_ends[1].loop);
  EXPECT_EQ(review_design(d).loop.end, esr_end::ceiling);
}

// A simulation that measured the loop leads; one whose output does not come to rest at full
// load fails whatever the margin.
TEST(LoopFindings, TheSimulationsMeasurementLeads) {
  built_design d = boost_8_10_to_12v();  // analysed at 72.8 degrees
  d.simulated = simulated_loop{measured_loop{310, 27.5, "Vin 10.00 V, full load"}, {}};
  findings f = findings_of(d);
  EXPECT_EQ(codes_of(f), (std::vector<raised>{margin_fail})) << listing(f);
  EXPECT_NE(text_of(f, finding_code::low_phase_margin)
                .find("27.5\u00B0 at the 310 Hz crossover, as the simulation measured it at Vin "
                      "10.00 V, full load"),
            std::string::npos);
  d.simulated =
      simulated_loop{measured_loop{310, 60, "Vin 10.00 V, full load"}, {"Vin 8.00 V, full load"}};
  f = findings_of(d);
  EXPECT_EQ(codes_of(f), (std::vector<raised>{margin_fail})) << listing(f);
  EXPECT_EQ(text_of(f, finding_code::low_phase_margin),
            "The simulated output does not come to rest at Vin 8.00 V, full load in the "
            "simulation's longest run: the loop does not settle there.");
}

// The loop at the input extreme the rules do not analyse, which no simulation measures: where
// its margin is the lower, it is judged, the input named; where it is the higher, or it has no
// crossover to compare, the design's own analysis stands.
TEST(LoopFindings, TheOtherInputsLowerMarginIsJudgedAndNamed) {
  built_design d = boost_8_10_to_12v();  // analysed at 72.8 degrees at the highest input, 10 V
  d.loop_at_other_input = input_loop{8, loop(900, 38.5), {}};
  findings f = findings_of(d);
  EXPECT_EQ(codes_of(f), (std::vector<raised>{margin})) << listing(f);
  EXPECT_EQ(text_of(f, finding_code::low_phase_margin),
            "The phase margin is 38.5\u00B0 at the 900 Hz crossover at 8 V input, less than the "
            "45\u00B0 a loop is designed to: its step response rings.");
  EXPECT_EQ(loop_to_judge(d).other_input, 8);
  // A simulation measures the loop only at the rules' corner: the other input still counts.
  d.simulated = simulated_loop{measured_loop{1200, 70, "Vin 10.00 V, full load"}, {}};
  EXPECT_EQ(codes_of(findings_of(d)), (std::vector<raised>{margin}));
  // The higher margin there leaves the judgement where it was.
  d.simulated.reset();
  d.loop_at_other_input = input_loop{8, loop(900, 80), {}};
  EXPECT_TRUE(findings_of(d).empty());
  EXPECT_FALSE(loop_to_judge(d).other_input.has_value());
  // A loop there that never crosses over in the band gives nothing to compare.
  d.loop_at_other_input = input_loop{8, {loop_outcome::crossover_below_1hz, 0, 0}, {}};
  EXPECT_FALSE(loop_to_judge(d).other_input.has_value());
  // A stand-in's window at that input: its worse end, named with the input.
  d.loop_at_other_input =
      input_loop{8,
                 loop(900, 50),
                 {{esr_end::floor, 0.01, loop(950, 31)}, {esr_end::ceiling, 0.05, loop(800, 52)}}};
  const judged_loop j = loop_to_judge(d);
  EXPECT_EQ(j.other_input, 8);
  EXPECT_EQ(j.from, judged_loop::source::esr_end);
  EXPECT_EQ(j.end, esr_end::floor);
  EXPECT_EQ(j.loop.phase_margin, 31);
}

// A negative output keeps its sign wherever the review shows it.
TEST(Signs, ANegativeOutputIsShownBelowGround) {
  built_design d = buckboost_10_15_to_minus_12v();
  d.divider = divider(8060, 750);  // 1.235 × (1 + 8060 / 750) = 14.507 V
  d.outputs[0].vout = -14.5;
  const design_review r = review_design(d);
  EXPECT_LT(r.point.regulated_voltage, 0);
  for (const corner_point& c : r.point.corners)
    EXPECT_LT(c.outputs[0].voltage, 0);
  EXPECT_NE(text_of(r.findings, finding_code::stand_in_part).find("sees 14.5 V"),
            std::string::npos);
  // A flyback's reversed winding.
  built_design f = flyback_24v_and_5v();
  f.outputs[1].vout = -5;
  const design_review fr = review_design(f);
  EXPECT_GT(fr.point.corners[lowest_full].outputs[0].voltage, 0);
  EXPECT_LT(fr.point.corners[lowest_full].outputs[1].voltage, 0);
  // The power counts the magnitude.
  EXPECT_GT(fr.losses.estimates[0].output_power, 0);
}

TEST(FindingOrder, FailuresThenCautionsThenNotesEachInCodeOrder) {
  // A design with one of nearly everything: the buck at 28 V with a weak, fast loop and a 20 V
  // diode.
  built_design d = buck_28_40_to_24v();
  d.loop = loop(12000, 20);
  d.outputs[0].diode.reverse_rating = 20;
  findings f = findings_of(d);
  EXPECT_EQ(codes_of(f), (std::vector<raised>{duty_fail, margin_fail, overstressed, crossover,
                                              divider_off, stand_in}))
      << listing(f);
  // Deterministic: the same design gives the same findings.
  EXPECT_EQ(listing(findings_of(d)), listing(f));
}

TEST(FindingCodes, StableNames) {
  EXPECT_EQ(code_name(finding_code::duty_near_max), "duty_near_max");
  EXPECT_EQ(code_name(finding_code::switch_peak_over_limit), "switch_peak_over_limit");
  EXPECT_EQ(code_name(finding_code::junction_over_limit), "junction_over_limit");
  EXPECT_EQ(code_name(finding_code::ripple_over_requirement), "ripple_over_requirement");
  EXPECT_EQ(code_name(finding_code::low_phase_margin), "low_phase_margin");
  EXPECT_EQ(code_name(finding_code::high_crossover), "high_crossover");
  EXPECT_EQ(code_name(finding_code::part_overstressed), "part_overstressed");
  EXPECT_EQ(code_name(finding_code::mode_differs), "mode_differs");
  EXPECT_EQ(code_name(finding_code::divider_error), "divider_error");
  EXPECT_EQ(code_name(finding_code::stand_in_part), "stand_in_part");
  EXPECT_EQ(severity_name(severity::fail), "fail");
  EXPECT_EQ(severity_name(severity::caution), "caution");
  EXPECT_EQ(severity_name(severity::note), "note");
}

TEST(Review, AnObstacleStopsTheReview) {
  built_design d = buck_25_40_to_5v();
  d.outputs[0].ilmax = 0;
  design_review r = review_design(d);
  EXPECT_EQ(r.obstacle, "output 1 has no full-load current");
  EXPECT_TRUE(r.point.corners.empty());
  EXPECT_TRUE(r.findings.empty());
}

// The review a search ranks thousands of sets of parts by: the same operating point, findings and
// full-load losses as the whole review, without the efficiency over load and the specifications
// that only a report prints. One design per converter, the buck-boost with a stand-in capacitor
// that has a specification.
TEST(ReviewExtent, ARankingReviewFindsWhatTheWholeOneFindsWithoutTheCurvesAndSpecifications) {
  built_design stand_in = buckboost_10_15_to_minus_12v();
  stand_in.outputs[0].output_capacitor.window = esr_window{0.02, 0.05039377974};
  const built_design designs[] = {buck_25_40_to_5v(), boost_8_10_to_12v(), stand_in,
                                  flyback_24v_and_5v()};
  for (const built_design& d : designs) {
    const design_review whole = review_design(d);
    const design_review ranking = review_design(d, review_extent::ranking);
    ASSERT_TRUE(whole.obstacle.empty()) << whole.obstacle;
    EXPECT_EQ(ranking.obstacle, whole.obstacle);
    ASSERT_EQ(ranking.findings.size(), whole.findings.size());
    for (std::size_t i = 0; i < whole.findings.size(); ++i) {
      EXPECT_EQ(ranking.findings[i].code, whole.findings[i].code);
      EXPECT_EQ(ranking.findings[i].level, whole.findings[i].level);
      EXPECT_EQ(ranking.findings[i].text, whole.findings[i].text);
    }
    ASSERT_EQ(ranking.losses.estimates.size(), whole.losses.estimates.size());
    for (std::size_t i = 0; i < whole.losses.estimates.size(); ++i) {
      EXPECT_EQ(ranking.losses.estimates[i].efficiency, whole.losses.estimates[i].efficiency);
      EXPECT_EQ(ranking.losses.estimates[i].total, whole.losses.estimates[i].total);
    }
    EXPECT_EQ(ranking.losses.left_out, whole.losses.left_out);
    EXPECT_EQ(ranking.point.divider_error, whole.point.divider_error);
    EXPECT_EQ(ranking.point.corners.size(), whole.point.corners.size());
    // What the whole review has and the ranking one leaves out.
    EXPECT_EQ(whole.losses.curves.size(), 2u);
    EXPECT_TRUE(ranking.losses.curves.empty());
    EXPECT_TRUE(ranking.specifications.empty());
  }
  EXPECT_FALSE(review_design(stand_in).specifications.empty());
}

}  // namespace
}  // namespace qx::review
