// The terminal made taller or shorter while the dialogue waits for a key: the screen is laid out
// again for the new height, and from then on every screen is the one the program shows when it
// starts at that height. Each complete design of the converters' tests is resized before each
// of its keys in turn, taller and shorter, and compared screen for screen with the run that
// started at the new height.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/key_script.hpp"
#include "report/report_designs.hpp"
#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The buck with the help file opened at the first question, and the review opened at two yes/no
// questions, the second with the stability box on the screen. (A page forward in either moves
// by the height of the screen, so that paged views are compared by the tests further down.)
const dialogue_design& buck_with_help_and_review() {
  static const dialogue_design d = [] {
    dialogue_design with = complete_buck();
    with.name = "buck_help_review";
    with.keys = replaced(with.keys, "x x\n", "x x\n<F1><End>");
    with.keys = replaced(with.keys, "y\ny x", "y\n<F2><Down><Down><Up><End>y x");
    with.keys = replaced(with.keys, "y t n", "<F2><Down><End>y t n");
    return with;
  }();
  return d;
}

struct layout_case {
  const dialogue_design& (*design)();
  int start_rows;
  int new_rows;
};

void PrintTo(const layout_case& c, std::ostream* out) {
  *out << c.design().name << " " << c.start_rows << " to " << c.new_rows << " rows";
}

// The design's keys as a key script with <Rows:N> before key `at` (from 0).
std::string with_resize(const std::vector<ScriptKey>& keys, std::size_t at, int rows) {
  std::string script;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i == at) script += "<Rows:" + std::to_string(rows) + ">";
    script += key_script_name(keys[i].code) + " ";
  }
  return script;
}

program_run run_at(const dialogue_design& d, const std::string& keys, int rows) {
  TempDir dir;
  copy_catalogue(d, dir.path());
  std::filesystem::copy_file(source_dir() / "data/readme.doc", dir / "readme.doc");
  return run_headless(dir.path(), keys, {"--rows", std::to_string(rows)});
}

class ScreenLayout : public ::testing::TestWithParam<layout_case> {};

TEST_P(ScreenLayout, AfterAResizeEveryScreenIsTheOneOfThatHeight) {
  const layout_case& c = GetParam();
  const dialogue_design& d = c.design();
  std::optional<KeyScriptError> error;
  const std::vector<ScriptKey> keys = parse_key_script(d.keys, error);
  ASSERT_FALSE(error) << error->message;
  ASSERT_FALSE(keys.empty());
  const program_run natural = run_at(d, d.keys, c.new_rows);
  ASSERT_EQ(natural.exit_code, 0) << describe(natural);
  const std::vector<std::string> expected = natural.screens();
  for (std::size_t at = 0; at < keys.size(); ++at) {
    const program_run resized = run_at(d, with_resize(keys, at, c.new_rows), c.start_rows);
    ASSERT_EQ(resized.exit_code, 0) << "resized before key " << at + 1 << describe(resized);
    const std::vector<std::string> screens = resized.screens();
    ASSERT_EQ(screens.size(), expected.size()) << "resized before key " << at + 1;
    // The screen at key `at` + 1 is the first one drawn after the resize.
    for (std::size_t k = at; k < screens.size(); ++k) {
      ASSERT_EQ(screens[k], expected[k])
          << "resized from " << c.start_rows << " to " << c.new_rows << " rows before key "
          << at + 1 << ", the screen at key " << k + 1 << " differs";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CompleteDesigns, ScreenLayout,
                         ::testing::Values(layout_case{complete_buck, 25, 40},
                                           layout_case{complete_buck, 40, 25},
                                           layout_case{buck_with_help_and_review, 25, 40},
                                           layout_case{buck_with_help_and_review, 40, 25},
                                           layout_case{buck_with_help_and_review, 25, 60},
                                           layout_case{complete_boost, 25, 40},
                                           layout_case{complete_boost, 40, 25},
                                           layout_case{complete_buckboost, 25, 32},
                                           layout_case{complete_buckboost, 32, 25},
                                           layout_case{complete_flyback_two, 25, 40},
                                           layout_case{complete_flyback_three, 40, 25}),
                         [](const auto& info) {
                           return std::string(info.param.design().name) + "_" +
                                  std::to_string(info.param.start_rows) + "_to_" +
                                  std::to_string(info.param.new_rows);
                         });

// The rows 2 to `last` of a screen as screens() returns it, trailing blanks removed.
std::vector<std::string> rows_of(const std::string& screen, int first, int last) {
  std::vector<std::string> out;
  for (int y = first; y <= last; ++y)
    out.push_back(screen_row(screen, y));
  return out;
}

struct paged_case {
  const char* name;
  const char* open;  // the keys that open the view, from the first question
  int start_rows;
  int new_rows;
};

// A view paged forward and then resized keeps the line it shows at its top (the review moves up
// only as far as a full last page needs), and shows as many lines under it as the new height has
// room for: the lines of the same view on a screen tall enough for all of them.
TEST(ScreenLayout, APagedViewKeepsItsPlace) {
  const dialogue_design& d = complete_buck();
  // The review of the buck at "Change any component values?", and the help file.
  const std::string to_review = replaced(d.keys, "y\ny x", "y\n<F2>");
  const std::string review = to_review.substr(0, to_review.find("<F2>") + 4);
  const paged_case cases[] = {
      {"review", "", 25, 40},
      {"review", "", 40, 25},
      {"help file", "<F1>", 25, 40},
      {"help file", "<F1>", 40, 25},
  };
  for (const paged_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.start_rows) + " to " +
                 std::to_string(c.new_rows) + " rows");
    const bool is_review = std::string_view(c.name) == "review";
    const std::string opened = is_review ? review : std::string(past_titles) + c.open;
    // The whole view on a screen of the most rows a terminal can have, as the run ends there.
    const program_run tall = run_at(d, opened, most_script_rows);
    const std::vector<std::string> everything = rows_of(tall.last_screen(), 2, most_script_rows);
    // Paged forward once at the start height, then resized.
    const program_run paged =
        run_at(d, opened + " <PgDn> <Rows:" + std::to_string(c.new_rows) + ">", c.start_rows);
    const std::vector<std::string> shown = rows_of(paged.last_screen(), 2, c.new_rows);
    // A page forward moves the help file by three rows less than the screen, and the review by
    // its page (a row less than the screen) as far as its last page; a taller screen shows
    // more of the review's end, so that its page stays full.
    std::size_t first = static_cast<std::size_t>(c.start_rows - 3);
    if (is_review) {
      std::size_t length = everything.size();
      while (length > 0 && everything[length - 1].empty())
        --length;
      auto last_top = [&](int rows) {
        const std::size_t page = static_cast<std::size_t>(rows - 1);
        return length > page ? length - page : 0;
      };
      first = std::min(std::min(static_cast<std::size_t>(c.start_rows - 1), last_top(c.start_rows)),
                       last_top(c.new_rows));
    }
    ASSERT_GE(everything.size(), first + shown.size());
    const std::vector<std::string> expected(everything.begin() + first,
                                            everything.begin() + first + shown.size());
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
}  // namespace qx::test
