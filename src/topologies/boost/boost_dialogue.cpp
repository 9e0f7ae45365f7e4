#include "topologies/boost/boost_dialogue.hpp"

#include "dialogue/inductor_questions.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_report.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/boost/boost_run.hpp"
#include "topologies/boost/boost_schematic.hpp"

namespace qx {

template class converter_dialogue<boost::design>;
template class single_output_dialogue<boost::design>;

void boost_dialogue::complete_inputs() {
  if (boost::complete_requirements(model.req)) {
    // The ripple left open is shown as the design takes it.
    show_input_values(inputs());
    input_list->show_list();
  }
}

bool boost_dialogue::design_magnetics() {
  boost::design_inductor(model.req, ask_inductor("Input ripple current in Amps... "),
                         model.inductor);
  show_limit_column(limit_stage::inductor);
  return true;
}

bool boost_dialogue::check_operating_mode() {
  bool ok = true;
  for (const finding& f : boost::operating_mode_notes(model.req, model.inductor)) {
    show_message(f.text);
    if (f.code == boost::subharmonic_code) ok = false;
    if (f.code == boost::burst_mode_code && ask_yes_no("Modify the input parameters?")) ok = false;
  }
  return ok;
}

}  // namespace qx
