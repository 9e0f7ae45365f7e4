// A number the dialogue refuses, at every kind of place a number is typed: a cell of the input
// column, a cell of the component column, and the questions on the prompt line. The message stays
// until the next key, and that key is the first of the number typed again: someone who types on
// at once gets the design that typing the number straight away gives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/dialogue.hpp"
#include "support/program_run.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

// 12 to 15 V in, 0 to 25 C, Schottky diode, with the output voltage (and load current) to come:
// the buck's input column up to Vout.
const std::string kBuckBeforeVout =
    std::string(past_titles) + "n 3\n12<Enter>15<Enter>25<Enter>0<Enter>";
const std::string kBuckAfterVout = "1<Enter>S<Enter><End>\n";
// 12 to 20 V in to an inverted output; the buck-boost's column up to Vout.
const std::string kBuckBoostBeforeVout =
    std::string(past_titles) + "n 4\n12<Enter>20<Enter>25<Enter>0<Enter>";
const std::string kBuckBoostAfterVout = ".5<Enter><End>\n";
// 5 to 6 V in, 12 V at 0.5 A; the boost's column up to Ilmin.
const std::string kBoostBeforeIlmin =
    std::string(past_titles) + "n 1\n5<Enter>6<Enter>25<Enter>0<Enter>12<Enter>.5<Enter>";
const std::string kBoostAfterIlmin = "S<Enter><End>\n";
// The buck of 5.5 V at 1 A (the adjustable chip, with its divider R1 and R2) as far as the
// standard inductor question.
const std::string kBuck = kBuckBeforeVout + "5.5<Enter>" + kBuckAfterVout;

struct refusal_case {
  const char* place;
  std::string before;   // keys up to the number
  std::string refused;  // what is typed first and refused, with the keys that end it
  std::string number;   // the number typed at once after the message
  std::string after;    // the keys that take the dialogue on to its end
  std::vector<std::string> messages;
  const char* section;  // where the report holds the number
  const char* name;
  double value;
};

double reported(const nlohmann::json& report, const char* section, const char* name) {
  if (std::string_view(section) == "heat_sink") return report["review"]["thermal"]["heat_sink"];
  for (const auto& item : report[section])
    if (item["name"] == name) return item["value"].get<double>();
  return -1e300;
}

TEST(NumberRefusal, TheKeyAfterTheMessageBeginsTheNumberAtEveryPrompt) {
  // The component column: Cout, Cin, L, R1, R2, ... with R2 four rows down.
  const std::string components = "y\ny x <Down><Down><Down><Down> ";
  const refusal_case cases[] = {
      {"input cell (> 0)",
       kBuckBeforeVout,
       "0<Enter>",
       "5<Enter>",
       kBuckAfterVout + "y\nn\nn",
       {"This value must be > 0"},
       "requirements",
       "Vout",
       5},
      {"input cell (< 0)",
       kBuckBoostBeforeVout,
       "5<Enter>",
       "-5<Enter>",
       kBuckBoostAfterVout + "n\nn\nn",
       {"This value must be < 0"},
       "requirements",
       "Vout",
       -5},
      {"input cell ended by Down",
       kBuckBoostBeforeVout,
       "5<Down>",
       "-5<Enter>",
       kBuckBoostAfterVout + "n\nn\nn",
       {"This value must be < 0"},
       "requirements",
       "Vout",
       -5},
      {"input cell (>= 0)",
       kBoostBeforeIlmin,
       "-.1<Enter>",
       ".05<Enter>",
       kBoostAfterIlmin + "y\nn\nn",
       {"This value must be >= 0"},
       "requirements",
       "Ilmin",
       0.05},
      {"component cell",
       kBuck + components,
       "0<Enter>",
       "10K<Enter>",
       "<End> n n",
       {"", "This value must be > 0"},
       "parts",
       "R2",
       10000},
      {"inductance",
       kBuck + "n l ",
       "0<Enter>",
       "3.3m<Enter>",
       "n n",
       {"Inductance must be > 0"},
       "limits",
       "L",
       3.3e-3},
      {"inductance after an empty Enter",
       kBuck + "n l ",
       "<Enter>",
       "1.5m<Enter>",
       "n n",
       {},
       "limits",
       "L",
       1.5e-3},
      {"heat sink",
       kBuck + "y\nn\ny t y ",
       "0<Enter>",
       "5<Enter>",
       "n",
       {"Thermal resistance must be > 0"},
       "heat_sink",
       "",
       5},
  };
  for (const auto& c : cases) {
    TempDir typed_at_once;
    program_run direct = run_headless(typed_at_once.path(), c.before + c.number + c.after);
    TempDir refused_first;
    program_run run = run_headless(refused_first.path(), c.before + c.refused + c.number + c.after);
    EXPECT_EQ(messages(run), c.messages) << c.place << describe(run);
    nlohmann::json report = nlohmann::json::parse(run.report_text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << c.place << describe(run);
    // The number as typed; the tolerance is the last digits of a double.
    EXPECT_NEAR(reported(report, c.section, c.name), c.value, 1e-12 * std::abs(c.value))
        << c.place << describe(run);
    // Nothing else differs from the design of the number typed straight away.
    EXPECT_EQ(run.report_text, direct.report_text) << c.place;
  }
}

}  // namespace
}  // namespace qx::test
