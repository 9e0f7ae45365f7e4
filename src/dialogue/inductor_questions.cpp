#include "dialogue/inductor_questions.hpp"

#include "console/console.hpp"

namespace qx {

inductor_answer ask_inductor(std::string_view ripple_prompt) {
  inductor_answer answer;
  if (ask_yes_no("Use standard inductor?")) {
    answer.choice = inductor_choice::standard;
  } else if (ask_choice("Please specify inductance(L) or ripple current(I) ", "LI") == 'L') {
    answer.choice = inductor_choice::inductance;
    answer.value = ask_positive_number("Input inductance in Henrys... ", "Inductance must be > 0");
  } else {
    answer.choice = inductor_choice::ripple_current;
    answer.value = ask_positive_number(ripple_prompt, "Ripple current must be > 0");
  }
  return answer;
}

}  // namespace qx
