#pragma once

// The step-down converter as data: what the engineer asks for, what the inductor step and the
// switch check settle, the limit values, the chosen parts and what the loop and thermal checks
// found. Every screen column, the schematic, the part list and the design file are views of it.

#include <array>

#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/part.hpp"
#include "rules/design_steps.hpp"
#include "rules/step_down_chip.hpp"
#include "topologies/buck/buck_equations.hpp"

namespace qx::buck {

struct requirements {
  common_requirements common;
  double vout = 0;   // V
  double ilmax = 0;  // A
  rectifier_kind diode = rectifier_kind::schottky;
};

// The regulator's option follows the output: the 5, 12 and 15 V parts, else the adjustable one.
int output_option(const requirements& r);
// Vd, the rectifier's forward drop.
double diode_drop(const requirements& r);

// What the inductor step and the switch-current check settle.
struct inductor_design {
  double inductance = 0;      // L, a minimum in continuous, a maximum in discontinuous conduction
  double ripple_current = 0;  // ΔI; in discontinuous conduction after the check the peak current
  double duty_cycle = 0;      // D
  conduction_mode mode = conduction_mode::discontinuous;  // the conduction the limits assume
  bool custom_inductor = false;
  double peak_current = 0;  // A
  double switch_limit = 0;  // A
};

// The limit values of the parts and the chosen parts (R1 and R2 only for the adjustable part), as
// every converter on the step-down chip holds them.
using limits = step_down_chip::limits;
using parts = step_down_chip::parts;

// The loop data the stability check computes from the chosen parts.
struct loop_data {
  // With `model.mode` the conduction with the chosen inductor; until the loop is analysed, the
  // one the limits assume.
  loop_model model{conduction_mode::discontinuous};
  double ccm_factor = 0;
  double dcm_factor = 0;
  double dcm_duty_cycle = 0;
};

struct design {
  static constexpr converter_kind kind = converter_kind::buck;
  requirements req;
  inductor_design inductor;
  limits lim;
  parts chosen;
  loop_data loop;
  design_results results;
  // Three reals the design file carries that nothing computes.
  std::array<double, 3> reserved{};
};

}  // namespace qx::buck
