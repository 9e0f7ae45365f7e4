// Every component of every design set to 0, to a negative value and to 1e30, typed into the
// component column (where the check refuses what it must) and as a hand-edited design file would
// bring it (no check at all); then the loop and thermal checks, the schematic and the part list.
// Every run ends with the documented messages or results: never a hang, and never a number that
// is not finite, on the screen, in the printout or in the saved file.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "console/cells/component.hpp"
#include "robustness_support.hpp"
#include "support/dialogue.hpp"

namespace qx::test {
namespace {

const std::set<std::string> kDocumentedMessages = {
    "This value must be > 0",
    "This value must be >= 0",
    "This value must be < 0",
    "This value may not be changed here",
    "This supply has a unity gain < 1Hz!",
    "This supply has a unity gain > switching speed!",
    "Loop gain cannot be computed with these component values",
    "This power supply could oscillate",
    "Junction temperature does not settle (thermal runaway)",
    "Even with an infinite heat sink, Tjmax is violated",
    "Tjmax (125) exceeded, TSD is at appr. 160 C",
    "Tjmax (150) exceeded, TSD is at appr. 160 C",
    "Note that the Military temp range part is required",
};

struct guard_value {
  std::string keys;  // as typed in the column
  double value;
};
const guard_value kValues[] = {{"0", 0.0}, {"-5", -5.0}, {"1" + std::string(30, '0'), 1e30}};

// The checks without their messages.
bool passes(appfunction check, double v) {
  switch (check) {
    case appfunction::af_true:
      return true;
    case appfunction::af_pos:
      return v > 0;
    case appfunction::af_ge_zero:
      return v >= 0;
    case appfunction::af_neg:
      return v < 0;
    case appfunction::af_false:
      return false;
  }
  return false;
}

::testing::AssertionResult only_documented(const step_run& step, std::string_view what) {
  for (const std::string& m : messages(step.log))
    if (!kDocumentedMessages.count(m))
      return ::testing::AssertionFailure() << what << " showed \"" << m << "\"";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult no_non_finite_shown(const step_run& step, std::string_view what) {
  for (const std::string& screen : step.log.screens())
    for (int row = 2; row <= 25; ++row)
      if (screen_row(screen, row).find("?.??") != std::string::npos)
        return ::testing::AssertionFailure() << what << " shows a number that is not finite:\n"
                                             << screen;
  return ::testing::AssertionSuccess();
}

// One row of the table: component `index` of the design in `file` set to `v`, typed or recalled.
void check_row(const std::string& file, std::size_t index, const guard_value& v, bool typed) {
  std::unique_ptr<design> d = recall_bytes(file);
  ASSERT_NE(d, nullptr);
  component_entry& part = d->component_values->component_at(index);
  if (part.real() == nullptr) return;

  if (typed) {
    std::string keys;
    for (std::size_t i = 0; i < index; ++i)
      keys += "<Down> ";
    for (char ch : v.keys) {
      keys += ch;
      keys += ' ';
    }
    keys += "<Enter> x x <End>";
    bool changed = false;
    step_run edit = run_step(keys, [&] { changed = d->component_values->edit_list(); });
    ASSERT_FALSE(edit.ran_out);
    EXPECT_TRUE(only_documented(edit, "the edit"));
    if (passes(part.real()->check, v.value)) {
      EXPECT_TRUE(changed);
      EXPECT_EQ(part.real()->value, v.value);
    } else {
      EXPECT_NE(part.real()->value, v.value);
    }
    if (changed) run_step("x x x x", [&] { d->after_component_edit(); });
  } else {
    part.real()->value = v.value;
    part.changed = true;
    clear_catalogue_data(part);
    run_step("x x x x", [&] { d->after_component_edit(); });
  }

  step_run loop = run_step("x x x x x x", [&] { d->check_stability(); });
  EXPECT_FALSE(loop.ran_out) << "the loop check asked for more than its messages";
  EXPECT_TRUE(only_documented(loop, "the loop check"));
  EXPECT_TRUE(no_non_finite_shown(loop, "the loop check"));

  step_run thermal = run_step("t n x x x x x x", [&] { d->check_thermal(); });
  EXPECT_FALSE(thermal.ran_out) << "the thermal check asked for more than its questions";
  EXPECT_TRUE(only_documented(thermal, "the thermal check"));
  EXPECT_TRUE(no_non_finite_shown(thermal, "the thermal check"));

  MemoryPrinter printer;
  step_run output = run_step(
      "x x x x",
      [&] {
        d->show_schematic();
        d->print_part_list();
      },
      &printer);
  EXPECT_TRUE(no_non_finite_shown(output, "the schematic"));
  EXPECT_EQ(printer.bytes().find("?.??"), std::string::npos) << printer.bytes();

  EXPECT_TRUE(all_values_finite(*d));
  std::string saved = saved_bytes(*d);
  std::unique_ptr<design> again = recall_bytes(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(saved_bytes(*again), saved);
}

class NumericGuards : public ::testing::TestWithParam<topology_case> {};

TEST_P(NumericGuards, EveryComponentAtZeroNegativeAndHuge) {
  std::string file = saved_design_file(GetParam());
  std::unique_ptr<design> d = recall_bytes(file);
  ASSERT_NE(d, nullptr);
  ASSERT_GT(d->component_values->size(), 3u);
  for (std::size_t i = 0; i < d->component_values->size(); ++i) {
    for (const guard_value& v : kValues) {
      for (bool typed : {true, false}) {
        SCOPED_TRACE(d->component_values->component_at(i).name + " := " + v.keys +
                     (typed ? ", typed" : ", recalled"));
        check_row(file, i, v, typed);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, NumericGuards, ::testing::ValuesIn(topology_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qx::test
