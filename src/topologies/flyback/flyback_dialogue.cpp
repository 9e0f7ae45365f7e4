#include "topologies/flyback/flyback_dialogue.hpp"

#include <stdexcept>

#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_report.hpp"
#include "topologies/flyback/flyback_rules.hpp"
#include "topologies/flyback/flyback_run.hpp"
#include "topologies/flyback/flyback_schematic.hpp"

namespace qx {

template class converter_dialogue<flyback::design>;

namespace {

flyback::design with_outputs(int outputs) {
  if (outputs < 1 || outputs > flyback::max_outputs)
    throw std::out_of_range("a flyback design has one to three outputs");
  flyback::design d;
  d.req.output_count = outputs;
  return d;
}

}  // namespace

flyback_dialogue::flyback_dialogue(int outputs) : converter_dialogue(with_outputs(outputs)) {}

void flyback_dialogue::complete_inputs() {
  // An output without a ripple gets 1 % of its voltage, shown in the column.
  flyback::complete_requirements(model.req);
  show_input_values(inputs());
  input_list->show_list();
}

bool flyback_dialogue::show_check(const flyback::transformer_check& check) {
  show_findings(check.messages);
  return check.passed;
}

bool flyback_dialogue::design_magnetics() {
  flyback::transformer_design& t = model.transformer;
  flyback::start_transformer_step(model.req, t);
  findings notices;
  std::optional<part> standard = flyback::standard_transformer(model.req, catalogues(), notices);
  show_findings(notices);
  if (standard) {
    flyback::take_standard_transformer(model.req, *standard, t);
    t.source = flyback::transformer_source::standard;
    t.standard_part = *standard;
  }
  if (standard && !ask_yes_no("A standard transformer is available.  Design custom anyway?")) {
    // The part list shows the catalogue's transformer as the catalogue has it.
    findings again_notices;
    if (auto again = flyback::standard_transformer(model.req, catalogues(), again_notices))
      t.standard_part = *again;
    show_findings(again_notices);
    return show_check(flyback::check_continuous(model.req, t));
  }

  bool answer = false;
  if (ask_yes_no("Design full custom transformer?")) {
    double lp = ask_positive_number("Input Lp in Henrys... ", "Lp must be > 0");
    double n1 = ask_positive_number("Input N1... ", "N1 must be > 0");
    flyback::take_custom_transformer(model.req, lp, n1, t);
    answer = show_check(t.mode == conduction_mode::continuous
                            ? flyback::check_continuous(model.req, t)
                            : flyback::check_discontinuous(model.req, t));
  } else if (ask_choice("Continuous or Discontinuous?", "CD") == 'C') {
    flyback::design_continuous(model.req, t);
    answer = show_check(flyback::check_continuous(model.req, t));
  } else if (flyback::design_discontinuous(model.req, t)) {
    answer = true;
  } else {
    show_message("Discontinuous not feasible; trying continuous...");
    flyback::design_continuous(model.req, t);
    answer = show_check(flyback::check_continuous(model.req, t));
  }
  flyback::settle_designed_transformer(t);
  return answer;
}

bool flyback_dialogue::check_switch_current() {
  // The transformer step has checked the switch current, duty cycle and switch voltage.
  return true;
}

bool flyback_dialogue::check_operating_mode() {
  findings notes = flyback::operating_mode_notes(model.req, model.transformer);
  show_findings(notes);
  if (!notes.empty()) return !ask_yes_no("Modify the input parameters?");
  return true;
}

}  // namespace qx
