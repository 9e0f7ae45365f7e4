#pragma once

// The inverting converter as data: what the engineer asks for, the inductor the design chooses
// and the switch check, the limit values, the chosen parts and what the loop and thermal checks
// found. The output voltage is negative throughout. Every screen column, the schematic, the part
// list and the design file are views of it.

#include <array>

#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/part.hpp"
#include "rules/step_down_chip.hpp"
#include "topologies/buckboost/buckboost_equations.hpp"

namespace qx::buckboost {

struct requirements {
  common_requirements common;
  double vout = 0;   // V, negative
  double ilmax = 0;  // A
  rectifier_kind diode = rectifier_kind::schottky;
};

// The option follows the output's magnitude: the 5, 12 and 15 V parts, else the adjustable one.
int output_option(const requirements& r);
double diode_drop(const requirements& r);

// The inductor the design chooses and the switch-current check.
struct inductor_design {
  double duty_cycle = 0;
  double inductance = 0;  // a minimum in continuous, a maximum in discontinuous conduction
  conduction_mode mode = conduction_mode::discontinuous;  // the conduction the limits assume
  double peak_current = 0;
  double switch_limit = 0;
};

// The limit values of the parts and the chosen parts (R1 and R2 only for the adjustable part), as
// every converter on the step-down chip holds them.
using limits = step_down_chip::limits;
using parts = step_down_chip::parts;

// The loop data the stability check computes from the chosen parts; with `model.mode`
// the conduction with the chosen inductor (until the loop is analysed, the one the limits
// assume).
struct loop_data {
  loop_model model{conduction_mode::discontinuous};
  double ccm_factor = 0;
  double dcm_factor = 0;
};

struct design {
  static constexpr converter_kind kind = converter_kind::buckboost;
  requirements req;
  inductor_design inductor;
  limits lim;
  parts chosen;
  loop_data loop;
  design_results results;
  // Four reals and a flag the design file carries that nothing computes.
  std::array<double, 4> reserved{};
  bool reserved_flag = false;
};

}  // namespace qx::buckboost
