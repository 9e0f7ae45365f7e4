// The search for alternatives: how sets of parts rank, and a step-down design on a catalogue
// made for it, whose first output capacitor leaves the loop a low phase margin and whose larger
// one clears it; taken into the design, the larger part is the reader's with both its makers;
// with the larger one gone, the search says what a capacitor would need.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <variant>

#include "alternatives/part_search.hpp"
#include "cli/design_outcome.hpp"
#include "cli/requests.hpp"
#include "model/notation.hpp"
#include "review/findings.hpp"
#include "support/test_files.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_report.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buck/buck_run.hpp"

namespace qx::alternatives {
namespace {

using cli::given_number;
using cli::given_text;

rank_key key(int fails, int cautions, double efficiency, int parts, int changes = 1) {
  return {fails, cautions, efficiency, parts, changes};
}

TEST(RankKey, FailsThenCautionsThenEfficiencyThenPartsThenChanges) {
  struct row {
    rank_key better, worse;
  };
  const row rows[] = {
      {key(0, 3, 0.70, 9), key(1, 0, 0.95, 5)},        // a failure outweighs any caution
      {key(1, 0, 0.70, 9), key(1, 1, 0.95, 5)},        // a caution outweighs efficiency
      {key(0, 1, 0.852, 9), key(0, 1, 0.850, 5)},      // two tenths of a per cent
      {key(0, 0, 0.8504, 6), key(0, 0, 0.8496, 7)},    // 85.0 % both: fewer parts
      {key(0, 0, 0.85, 6, 1), key(0, 0, 0.85, 6, 2)},  // then fewer changes
  };
  for (const row& r : rows) {
    EXPECT_TRUE(ranks_before(r.better, r.worse));
    EXPECT_FALSE(ranks_before(r.worse, r.better));
  }
  // Equal keys rank neither way, so that a stable sort keeps catalogue order.
  EXPECT_FALSE(ranks_before(key(0, 1, 0.85, 6), key(0, 1, 0.85, 6)));
}

TEST(RankKey, CountsTheFailuresAndCautionsAndTakesTheLowerEfficiency) {
  const findings list = {{"a", severity::fail, ""},
                         {"b", severity::caution, ""},
                         {"c", severity::caution, ""},
                         {"d", severity::note, ""}};
  const rank_key k = rank_of(list, {0.91, 0.88}, 7);
  EXPECT_EQ(k.fails, 1);
  EXPECT_EQ(k.cautions, 2);
  EXPECT_EQ(k.worst_efficiency, 0.88);
  EXPECT_EQ(k.parts, 7);
  // Without an estimate the design ranks below any that has one.
  EXPECT_TRUE(ranks_before(rank_of({}, {0.5}, 7), rank_of({}, {}, 7)));
}

TEST(PartCount, ABankCountsEachOfItsCapacitors) {
  part single, bank, three;
  single.add_source("Maker", "865080562016");
  bank.add_source("Maker", "2x 865080463017");
  three.add_source("Maker", "3x EEU-FR1A472L");
  EXPECT_EQ(part_count(single), 1);
  EXPECT_EQ(part_count(bank), 2);
  EXPECT_EQ(part_count(three), 3);
  EXPECT_EQ(part_count(part{}), 1);
}

TEST(ClearedCodes, TheDesignsCodesTheOtherListNoLongerHasEachOnce) {
  const findings design = {{"low_phase_margin", severity::caution, "x"},
                           {"part_overstressed", severity::fail, "Cout"},
                           {"part_overstressed", severity::fail, "L"},
                           {"divider_error", severity::caution, "y"}};
  const findings other = {{"divider_error", severity::caution, "z"}};
  EXPECT_EQ(cleared_codes(design, other),
            (std::vector<std::string>{"low_phase_margin", "part_overstressed"}));
}

// The most common step-down design, 10-14 V to 5 V at 1 A, on the test catalogue: Cout at least
// 330 uF with its ESR between 62.5 and 125 mOhm, L at least 206 uH for 1.1 A.
class BuckSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The step-down fixture's catalogues, with the output capacitors and inductors that give the
    // search more than one set to rank.
    for (const char* folder : {"tests/topologies/buck/catalogue", "tests/alternatives/catalogue"})
      for (const auto& entry : std::filesystem::directory_iterator(test::source_dir() / folder))
        std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
  }
  buck::design design() const {
    const catalogue_files files(dir.path().string());
    cli::design_outcome outcome =
        cli::run_request(cli::make_request(converter_kind::buck, {{"Vinmin", given_number(10)},
                                                                  {"Vinmax", given_number(14)},
                                                                  {"Tamax", given_number(50)},
                                                                  {"Tamin", given_number(0)},
                                                                  {"Vout", given_number(5)},
                                                                  {"Ilmax", given_number(1)},
                                                                  {"Diode", given_text("S")}}),
                         files);
    EXPECT_TRUE(outcome.run.designed());
    return std::get<buck::design>(outcome.model);
  }
  static bool has(const findings& list, std::string_view code) {
    for (const finding& f : list)
      if (f.code == code) return true;
    return false;
  }
  test::TempDir dir;
};

TEST_F(BuckSearch, TheLargerCapacitorClearsTheLowPhaseMargin) {
  const buck::design d = design();
  const catalogue_files files(dir.path().string());
  const search_result r = search(d, files);
  // The reader's 330 uF at 63 mOhm leaves the loop far below the review's least margin.
  ASSERT_TRUE(r.design.loop.found);
  EXPECT_LT(r.design.loop.phase_margin, review::phase_margin_caution);
  EXPECT_TRUE(has(r.design.review_findings, "low_phase_margin"));
  // Two capacitors in the window (the 10 mOhm one is below it) by two inductors: four sets, the
  // design's own among them.
  EXPECT_EQ(r.reviewed, 4u);
  EXPECT_TRUE(r.exhaustive);
  ASSERT_EQ(r.ranked.size(), 3u);
  const alternative& best = r.ranked.front();
  ASSERT_FALSE(best.changes.empty());
  EXPECT_EQ(best.changes.front().name, "Cout");
  EXPECT_EQ(best.changes.front().chosen.value, 2200e-6);
  ASSERT_EQ(best.changes.front().chosen.sources.size(), 2u);
  EXPECT_EQ(best.changes.front().chosen.sources[1].part_number, "CAPC-2200");
  EXPECT_GT(best.review.loop.phase_margin, review::phase_margin_caution);
  EXPECT_EQ(best.clears, std::vector<std::string>{"low_phase_margin"});
  EXPECT_NE(summary_line(best).find("Cout 2.2 mF MAKERB CAPB-2200: phase margin "),
            std::string::npos)
      << summary_line(best);
  // The margin as the review writes an angle: three digits and the degree sign.
  EXPECT_NE(summary_line(best).find("phase margin " + degrees_text(best.review.loop.phase_margin) +
                                    ", clears"),
            std::string::npos)
      << summary_line(best);
  EXPECT_EQ(summary_line(best).find(" deg"), std::string::npos) << summary_line(best);
  EXPECT_NE(summary_line(best).find("clears low_phase_margin"), std::string::npos);
  // Every finding was cleared by some set: nothing to remedy.
  EXPECT_TRUE(r.remedies.empty());
}

TEST_F(BuckSearch, TakenItIsTheReadersPartAndTheLoopIsSettledWithIt) {
  buck::design d = design();
  const catalogue_files files(dir.path().string());
  const search_result r = search(d, files);
  ASSERT_FALSE(r.ranked.empty());
  take(d, r.ranked.front());
  findings notices;
  const part reader = find_esr_capacitor(files, notices, 5, 2000e-6, 0, 0.0625, 0.125);
  EXPECT_EQ(d.chosen.cout.value, reader.value);
  ASSERT_EQ(d.chosen.cout.sources.size(), reader.sources.size());
  for (std::size_t i = 0; i < reader.sources.size(); ++i)
    EXPECT_EQ(d.chosen.cout.sources[i].part_number, reader.sources[i].part_number);
  EXPECT_EQ(d.chosen.cout.rating_value("ESR"), 0.063);
  EXPECT_EQ(d.chosen.cout.origin, part_origin::catalogue);
  // The results the part list prints carry the new loop, and the review no longer finds it.
  EXPECT_NEAR(d.results.stability.phase_margin, r.ranked.front().review.loop.phase_margin, 1e-9);
  const design_report report = report_of(d);
  EXPECT_FALSE(has(report.review.findings, "low_phase_margin"));
}

TEST_F(BuckSearch, WhenNoPartClearsItTheRemedySaysWhatACapacitorWouldNeed) {
  test::write_file(dir / "esrcap.cmp", " 16 330E-6 1.5 0.063 MAKERA\\CAPA-330\r\n");
  const buck::design d = design();
  const catalogue_files files(dir.path().string());
  const search_result r = search(d, files);
  ASSERT_EQ(r.remedies.size(), 1u);
  const remedy& m = r.remedies.front();
  EXPECT_EQ(m.code, "low_phase_margin");
  // Checked by building the design with a part at the edges of what the remedy names: inside
  // the range the finding goes, a twentieth outside it stays.
  auto margin_with = [&](double capacitance, double esr) {
    buck::design trial = d;
    trial.chosen.cout.value = capacitance;
    trial.chosen.cout.ratings = {{"Vmax", 16, "V"}, {"Iripple", 3, "A"}, {"ESR", esr, "Ohm"}};
    return settle_loop(trial).phase_margin;
  };
  bool by_capacitance = false;
  for (const needed_value& n : m.needs) {
    if (n.part != "Cout" || n.quantity != "capacitance") continue;
    by_capacitance = true;
    EXPECT_TRUE(std::isinf(n.most));
    EXPECT_GT(n.least, 330e-6);
    EXPECT_GT(margin_with(n.least * 1.05, 0.063), review::phase_margin_caution);
    EXPECT_LT(margin_with(n.least / 1.05, 0.063), review::phase_margin_caution);
  }
  EXPECT_TRUE(by_capacitance) << m.text;
  EXPECT_NE(m.text.find("No set of catalogue parts clears low_phase_margin: for a phase margin "
                        "of "),
            std::string::npos)
      << m.text;
  // In SI, as the review writes: the ohm as its symbol.
  EXPECT_NE(m.text.find(" or more with 63 m\u03A9"), std::string::npos) << m.text;
}

// The most common step-down design on the shipped catalogues, 10-14 V to 5 V at 1 A: a real
// output capacitor, and among its alternatives one that takes the loop above 45 degrees.
TEST(ShippedCatalogues, TheMostCommonBuckHasARealCapacitorAndAnAlternativeAbove45Degrees) {
  const catalogue_files files((test::source_dir() / "data").string(), catalogue_reading::once);
  cli::design_outcome outcome =
      cli::run_request(cli::make_request(converter_kind::buck, {{"Vinmin", given_number(10)},
                                                                {"Vinmax", given_number(14)},
                                                                {"Tamax", given_number(50)},
                                                                {"Tamin", given_number(0)},
                                                                {"Vout", given_number(5)},
                                                                {"Ilmax", given_number(1)},
                                                                {"Diode", given_text("S")}}),
                       files);
  ASSERT_TRUE(outcome.run.designed());
  const buck::design& d = std::get<buck::design>(outcome.model);
  EXPECT_EQ(d.chosen.cout.origin, part_origin::catalogue);
  EXPECT_FALSE(d.chosen.cout.sources.empty());
  const search_result r = search(d, files);
  bool above = false;
  for (const alternative& a : r.ranked)
    above = above || (a.review.loop.found && a.review.loop.phase_margin > 45);
  EXPECT_TRUE(above);
  // Each set's part count is that of the design with its parts taken in: the regulator and every
  // part of the component column, a bank as its capacitors (the banks of two and three are among
  // these sets; no thermal check, so no heat sink).
  bool bank = false;
  for (const alternative& a : r.ranked) {
    buck::design taken = d;
    take(taken, a);
    int parts = 1;
    for (const part* p : component_parts(taken))
      parts += part_count(*p);
    EXPECT_EQ(a.review.rank.parts, parts) << summary_line(a);
    bank = bank || parts > r.design.rank.parts;
  }
  EXPECT_TRUE(bank);
}

}  // namespace
}  // namespace qx::alternatives
