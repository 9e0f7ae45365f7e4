#pragma once

// The inverting converter as data: what the engineer asks for, the inductor the design chooses
// and the switch check, the limit values, the chosen parts and what the loop and thermal checks
// found. The output voltage is negative throughout. Every screen column, the schematic, the part
// list and the design file are views of it.

#include <array>

#include "model/design_common.hpp"
#include "model/part.hpp"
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

struct limits {
  double option_gain = 0;  // K
  double cout_min = 0;
  double esr_max = 0;
  double esr_min = 0;
  double cap_ripple_current = 0;
  double vripple = 0;
  double r1 = 0;  // the divider of the adjustable part
  double r2 = 0;
  double cin = 0;
};

// The chosen parts; R1 and R2 only for the adjustable part.
struct parts {
  part cout;
  part cin;
  part inductor;
  part r1;
  part r2;
  part diode;
  part regulator;
};

// The loop data the stability check computes from the chosen parts; with `model.mode`
// the conduction with the chosen inductor (until the loop is analysed, the one the limits
// assume).
struct loop_data {
  loop_model model{conduction_mode::discontinuous};
  double ccm_factor = 0;
  double dcm_factor = 0;
};

struct design {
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
