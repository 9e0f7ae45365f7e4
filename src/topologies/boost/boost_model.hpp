#pragma once

// The step-up converter as data: what the engineer asks for, what the inductor step and the
// switch check settle, the limit values with the compensation network, the chosen parts and
// what the loop and thermal checks found. Every screen column, the schematic, the part list and
// the design file are views of it.

#include "model/converter.hpp"
#include "model/design_common.hpp"
#include "model/part.hpp"
#include "rules/design_steps.hpp"
#include "topologies/boost/boost_equations.hpp"

namespace qx::boost {

struct requirements {
  common_requirements common;
  double vout = 0;     // V
  double ilmax = 0;    // A
  double ilmin = 0;    // A, the guaranteed least load
  double vripple = 0;  // V; 1 % of Vout when none is given
  rectifier_kind diode = rectifier_kind::schottky;
};

// The step-up chip comes in 12 V, 15 V and adjustable versions: a 5 V output is adjustable.
int output_option(const requirements& r);
double diode_drop(const requirements& r);

// What the inductor step and the switch-current check settle. A pass of the input cycle starts
// from the last one: a typed inductance leaves the E*T rating as it was.
struct inductor_design {
  double worst_vin = 0;    // Vw, the input the inductor is sized at
  double duty_cycle = 0;   // D at Vinmin
  double inductance = 0;   // L, a minimum
  double et_rating = 0;    // V·s
  bool et_listed = false;  // the limit column shows E*T (not for a typed inductance)
  double cap_ripple_current = 0;
  bool custom_inductor = false;
  double ripple_current = 0;  // ΔI at Vw
  double min_duty_cycle = 0;  // D at Vinmax
  double peak_current = 0;
  double switch_limit = 0;
};

struct limits {
  double esr_max = 0;
  double rc = 0;
  double cc = 0;
  double cout_min = 0;
  double r1 = 0;  // the divider of the adjustable part
  double r2 = 0;
  double cin = 0;
};

// The chosen parts; R1 and R2 only for the adjustable part.
struct parts {
  part cout;
  part cin;
  part cc;
  part inductor;
  part r1;
  part r2;
  part rc;
  part diode;
  part regulator;
};

// The loop data the stability check computes from the chosen parts.
struct loop_data {
  loop_model model;
  // False when a chosen part leaves no loop to analyse (a value edited to nothing).
  bool computable = false;
};

struct design {
  static constexpr converter_kind kind = converter_kind::boost;
  requirements req;
  inductor_design inductor;
  limits lim;
  parts chosen;
  loop_data loop;
  design_results results;
};

}  // namespace qx::boost
