// Runs a wide grid of requirements through every converter's rules, with every answer the
// dialogue offers, and prints everything the rules decide: findings, the inductor or transformer
// step, the limits, the parts (from the catalogues of the working directory), the loop and the
// junction temperature for both packages. Two builds that print the same are, on this grid, the
// same rules: the mutation tool uses it to tell a surviving mutant that changes a result from
// one that cannot.

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "rules/thermal.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace {

using namespace qx;

void print(const char* name, double value) {
  std::printf(" %s=%.12g", name, value);
}

void print_findings(const findings& list) {
  for (const auto& f : list)
    std::printf(" [%s]", f.code.c_str());
}

void print_part(const char* name, const part& p) {
  std::printf(" %s=%.12g/%d", name, p.value, static_cast<int>(p.origin));
  for (const auto& r : p.ratings)
    std::printf(",%s:%.12g", r.name.c_str(), r.value);
  if (!p.sources.empty()) std::printf(",%s", p.sources.front().part_number.c_str());
}

void print_stability(const stability_outcome& s) {
  std::printf(" loop=%d/%d", s.found ? 1 : 0, static_cast<int>(s.failure));
  if (s.found) {
    print("fc", s.crossover_frequency);
    print("pm", s.phase_margin);
    std::printf(" osc=%d", s.could_oscillate ? 1 : 0);
  }
}

// Tj for both packages, in free air and with a 5 C/W heat sink, and the verdicts.
template <class Estimate>
void print_thermal(const common_requirements& c, const Estimate& estimate) {
  for (int package : {package_k, package_t}) {
    for (bool sink : {false, true}) {
      double theta = junction_to_ambient(package, sink ? std::optional<double>(5) : std::nullopt);
      junction_estimate tj = estimate(theta);
      thermal_verdict v = judge_junction_temperature(package, c.tamax, tj.temperature, theta);
      std::printf(" tj%d%d=%.12g/%d/%d/%.12g/%.12g", package, sink ? 1 : 0, tj.temperature,
                  tj.settled ? 1 : 0, v.exceeded ? 1 : 0, v.required_sink, v.junction_temp);
    }
  }
}

const catalogue_files kFiles;

void buck_case(const buck::requirements& r, const inductor_answer& answer) {
  std::printf("buck vin=%g-%g vout=%g i=%g d=%d t=%g/%g a=%d/%g:", r.common.vinmin, r.common.vinmax,
              r.vout, r.ilmax, static_cast<int>(r.diode), r.common.tamin, r.common.tamax,
              static_cast<int>(answer.choice), answer.value);
  findings found = buck::check_requirements(r);
  print_findings(found);
  if (any_failure(found)) {
    std::printf("\n");
    return;
  }
  buck::inductor_design d = buck::design_inductor(r, answer);
  print("L", d.inductance);
  print("dI", d.ripple_current);
  print("D", d.duty_cycle);
  std::printf(" ccm=%d", d.mode == qx::conduction_mode::continuous ? 1 : 0);
  auto exceeded = buck::check_switch_current(r, d);
  print("Ipk", d.peak_current);
  print("dI2", d.ripple_current);
  print("D2", d.duty_cycle);
  if (exceeded) {
    std::printf(" [%s]\n", exceeded->code.c_str());
    return;
  }
  buck::limits l = buck::compute_limits(r, d);
  print("K", l.option_gain);
  print("Co", l.cout_min);
  print("Emax", l.esr_max);
  print("Emin", l.esr_min);
  print("Ir", l.cap_ripple_current);
  print("Vr", l.vripple);
  print("R1", l.r1);
  print("R2", l.r2);
  print("Cin", l.cin);
  findings notices;
  buck::parts p = buck::select_parts(r, d, l, kFiles, notices);
  print_part("Cout", p.cout);
  print_part("Cin", p.cin);
  print_part("L", p.inductor);
  print_part("R1", p.r1);
  print_part("R2", p.r2);
  print_part("D1", p.diode);
  print_part("U1", p.regulator);
  buck::loop_data loop = buck::analyse_loop(r, d, l, p);
  std::printf(" lccm=%d", loop.model.mode == qx::conduction_mode::continuous ? 1 : 0);
  print("Kl", loop.model.dc_gain);
  print_stability(buck::check_stability(loop, p));
  print_thermal(r.common,
                [&](double theta) { return buck::junction_temperature(r, d, loop, theta); });
  // An edited divider leg.
  if (buck::output_option(r) == option_adj) {
    buck::parts edited = p;
    edited.r2.type_value(10000);
    buck::reconcile_divider(r, edited);
    print("R1e", edited.r1.value);
    edited.r2.edited = false;
    edited.r1.type_value(5000);
    buck::reconcile_divider(r, edited);
    print("R2e", edited.r2.value);
  }
  print_part("U1k", buck::regulator_for_package(r, package_k));
  std::printf("\n");
}

void buck_grid() {
  for (double vinmin : {6.5, 7.0, 8.0, 12.0, 20.0, 30.0}) {
    for (double rise : {1.0, 5.0, 20.0}) {
      for (double vout : {1.2, 1.235, 3.3, 5.0, 6.0, 12.0, 15.0, 28.0}) {
        for (double ilmax : {0.0, 0.05, 0.3, 1.0, 1.2, 1.25}) {
          for (rectifier_kind diode : {rectifier_kind::schottky, rectifier_kind::fast}) {
            buck::requirements r;
            r.common = {vinmin, vinmin + rise, 50, -10};
            r.vout = vout;
            r.ilmax = ilmax;
            r.diode = diode;
            if (vinmin == 20.0) r.common = {vinmin, vinmin + rise, 130, -50};
            for (auto answer :
                 {inductor_answer{qx::inductor_choice::standard, 0},
                  inductor_answer{qx::inductor_choice::inductance, 100e-6},
                  inductor_answer{qx::inductor_choice::inductance, 2e-3},
                  inductor_answer{qx::inductor_choice::ripple_current, 0.05},
                  inductor_answer{qx::inductor_choice::ripple_current, 2 * ilmax},
                  inductor_answer{qx::inductor_choice::ripple_current, 2.5 * ilmax + 0.01}})
              buck_case(r, answer);
          }
        }
      }
    }
  }
}

void boost_case(boost::requirements r, const inductor_answer& answer) {
  std::printf("boost vin=%g-%g vout=%g i=%g/%g vr=%g d=%d t=%g/%g a=%d/%g:", r.common.vinmin,
              r.common.vinmax, r.vout, r.ilmax, r.ilmin, r.vripple, static_cast<int>(r.diode),
              r.common.tamin, r.common.tamax, static_cast<int>(answer.choice), answer.value);
  std::printf(" filled=%d", boost::complete_requirements(r) ? 1 : 0);
  print("Vr", r.vripple);
  findings found = boost::check_requirements(r);
  print_findings(found);
  if (any_failure(found)) {
    std::printf("\n");
    return;
  }
  boost::inductor_design d;
  d.et_rating = 7e-6;  // what an earlier pass left
  boost::design_inductor(r, answer, d);
  print("Vw", d.worst_vin);
  print("D", d.duty_cycle);
  print("L", d.inductance);
  print("ET", d.et_rating);
  std::printf(" etl=%d", d.et_listed ? 1 : 0);
  print("Icr", d.cap_ripple_current);
  auto exceeded = boost::check_switch_current(r, d);
  print("dI", d.ripple_current);
  print("Dmin", d.min_duty_cycle);
  print("Ipk", d.peak_current);
  if (exceeded) {
    std::printf(" [%s]\n", exceeded->code.c_str());
    return;
  }
  print_findings(boost::operating_mode_notes(r, d));
  boost::limits l = boost::compute_limits(r, d);
  print("Emax", l.esr_max);
  print("Rc", l.rc);
  print("Cc", l.cc);
  print("Co", l.cout_min);
  print("R1", l.r1);
  print("R2", l.r2);
  findings notices;
  boost::parts p = boost::select_parts(r, d, l, kFiles, notices);
  print_part("Cout", p.cout);
  print_part("Cin", p.cin);
  print_part("Cc", p.cc);
  print_part("L", p.inductor);
  print_part("Rc", p.rc);
  print_part("D1", p.diode);
  print_part("U1", p.regulator);
  boost::loop_data loop = boost::analyse_loop(r, d, l, p);
  print("Kl", loop.model.dc_gain);
  print_stability(boost::check_stability(loop, p));
  print_thermal(r.common, [&](double theta) { return boost::junction_temperature(r, d, theta); });
  std::printf("\n");
}

void boost_grid() {
  for (double vinmin : {3.4, 3.5, 5.0, 10.0, 20.0}) {
    for (double rise : {0.5, 2.0, 6.0}) {
      for (double vout : {1.2, 12.0, 15.0, 24.0, 48.0, 60.5}) {
        for (double ilmax : {0.0, 0.02, 0.1, 0.5, 1.2}) {
          for (double ilmin : {0.0, 0.01}) {
            for (double vripple : {0.0, 0.05, 0.5}) {
              boost::requirements r;
              r.common = {vinmin, vinmin + rise, 50, -10};
              if (vinmin == 10.0) r.common = {vinmin, vinmin + rise, 130, -50};
              r.vout = vout;
              r.ilmax = ilmax;
              r.ilmin = ilmin;
              r.vripple = vripple;
              r.diode = vripple == 0.05 ? rectifier_kind::fast : rectifier_kind::schottky;
              for (auto answer : {inductor_answer{qx::inductor_choice::standard, 0},
                                  inductor_answer{qx::inductor_choice::inductance, 47e-6},
                                  inductor_answer{qx::inductor_choice::inductance, 1e-3},
                                  inductor_answer{qx::inductor_choice::ripple_current, 0.1}})
                boost_case(r, answer);
            }
          }
        }
      }
    }
  }
}

void buckboost_case(const buckboost::requirements& r) {
  std::printf("buckboost vin=%g-%g vout=%g i=%g d=%d t=%g/%g:", r.common.vinmin, r.common.vinmax,
              r.vout, r.ilmax, static_cast<int>(r.diode), r.common.tamin, r.common.tamax);
  findings found = buckboost::check_requirements(r);
  print_findings(found);
  if (any_failure(found)) {
    std::printf("\n");
    return;
  }
  buckboost::inductor_design d = buckboost::design_inductor(r);
  print("D", d.duty_cycle);
  print("L", d.inductance);
  std::printf(" ccm=%d", d.mode == qx::conduction_mode::continuous ? 1 : 0);
  auto exceeded = buckboost::check_switch_current(r, d);
  print("Ipk", d.peak_current);
  if (exceeded) {
    std::printf(" [%s]\n", exceeded->code.c_str());
    return;
  }
  buckboost::limits l = buckboost::compute_limits(r, d);
  print("K", l.option_gain);
  print("Co", l.cout_min);
  print("Emax", l.esr_max);
  print("Emin", l.esr_min);
  print("Ir", l.cap_ripple_current);
  print("Vr", l.vripple);
  print("R1", l.r1);
  print("R2", l.r2);
  findings notices;
  buckboost::parts p = buckboost::select_parts(r, d, l, kFiles, notices);
  print_part("Cout", p.cout);
  print_part("Cin", p.cin);
  print_part("L", p.inductor);
  print_part("D1", p.diode);
  print_part("U1", p.regulator);
  buckboost::loop_data loop = buckboost::analyse_loop(r, d, l, p);
  std::printf(" lccm=%d", loop.model.mode == qx::conduction_mode::continuous ? 1 : 0);
  print("Kl", loop.model.dc_gain);
  print_stability(buckboost::check_stability(loop, p));
  print_thermal(r.common,
                [&](double theta) { return buckboost::junction_temperature(r, d, loop, theta); });
  if (buckboost::output_option(r) == option_adj) {
    buckboost::parts edited = p;
    edited.r2.type_value(10000);
    buckboost::reconcile_divider(r, edited);
    print("R1e", edited.r1.value);
  }
  print_part("U1k", buckboost::regulator_for_package(r, package_k));
  std::printf("\n");
}

void buckboost_grid() {
  for (double vinmin : {3.9, 4.0, 5.0, 8.0, 12.0, 20.0}) {
    for (double rise : {1.0, 4.0, 12.0}) {
      for (double vout : {-1.2, -1.235, -3.0, -5.0, -9.0, -12.0, -15.0, -24.0, -30.0}) {
        for (double ilmax : {0.0, 0.05, 0.15, 0.4, 0.8}) {
          for (rectifier_kind diode : {rectifier_kind::schottky, rectifier_kind::fast}) {
            buckboost::requirements r;
            r.common = {vinmin, vinmin + rise, 50, -10};
            if (vinmin == 8.0) r.common = {vinmin, vinmin + rise, 130, -50};
            r.vout = vout;
            r.ilmax = ilmax;
            r.diode = diode;
            buckboost_case(r);
          }
        }
      }
    }
  }
}

void print_transformer(const flyback::transformer_design& t) {
  print("N1", t.turns[0]);
  print("N2", t.turns[1]);
  print("N3", t.turns[2]);
  print("Lp", t.lp);
  std::printf(" ccm=%d", t.mode == qx::conduction_mode::continuous ? 1 : 0);
  print("D", t.duty_cycle);
  print("Ipk", t.peak_current);
  print("Isw", t.switch_limit);
  print("P", t.output_power);
  print("Ir", t.reflected_current);
  print("Vr", t.reflected_voltage);
}

// The transformer answers: 0 custom Lp and N1, 1 continuous, 2 discontinuous (continuous when
// it is not feasible), 3 the standard transformer taken.
void flyback_case(flyback::requirements r, int answer) {
  std::printf("flyback n=%d vin=%g-%g t=%g/%g", r.output_count, r.common.vinmin, r.common.vinmax,
              r.common.tamin, r.common.tamax);
  for (int i = 0; i < r.output_count; ++i) {
    const auto& o = r.outputs[static_cast<std::size_t>(i)];
    std::printf(" o%d=%g/%g/%g/%g/%d", i + 1, o.vout, o.ilmax, o.ilmin, o.vripple,
                static_cast<int>(o.diode));
  }
  std::printf(" a=%d:", answer);
  flyback::complete_requirements(r);
  for (int i = 0; i < r.output_count; ++i)
    print("Vr", r.outputs[static_cast<std::size_t>(i)].vripple);
  findings found = flyback::check_requirements(r);
  print_findings(found);
  if (any_failure(found)) {
    std::printf("\n");
    return;
  }
  flyback::transformer_design t;
  flyback::start_transformer_step(r, t);
  findings notices;
  std::optional<part> standard = flyback::standard_transformer(r, kFiles, notices);
  flyback::transformer_check check;
  if (answer == 3) {
    if (!standard) {
      std::printf(" nostd\n");
      return;
    }
    flyback::take_standard_transformer(r, *standard, t);
    check = flyback::check_continuous(r, t);
  } else if (answer == 0) {
    flyback::take_custom_transformer(r, 300e-6, 1.5, t);
    check = t.mode == qx::conduction_mode::continuous ? flyback::check_continuous(r, t)
                                                      : flyback::check_discontinuous(r, t);
  } else if (answer == 1) {
    flyback::design_continuous(r, t);
    check = flyback::check_continuous(r, t);
  } else if (flyback::design_discontinuous(r, t)) {
    std::printf(" dcm");
  } else {
    flyback::design_continuous(r, t);
    check = flyback::check_continuous(r, t);
  }
  print_transformer(t);
  print_findings(check.messages);
  std::printf(" ok=%d", check.passed ? 1 : 0);
  if (!check.passed) {
    std::printf("\n");
    return;
  }
  print_findings(flyback::operating_mode_notes(r, t));
  print("Prun", t.runaway_turns);
  print("Vrun", t.runaway_voltage);
  flyback::limits l;
  flyback::compute_limits(r, t, l);
  for (int i = 0; i < r.output_count; ++i) {
    std::size_t k = static_cast<std::size_t>(i);
    print("Isp", l.secondary_peak_current[k]);
    print("Emax", l.esr_max[k]);
    print("Co", l.cout_min[k]);
  }
  print("Rc", l.rc);
  print("Cc", l.cc);
  print("R1", l.r1);
  std::printf(" snub=%d", l.with_snubber ? 1 : 0);
  print("Vsw", t.switch_voltage);
  print("Rs", l.rs);
  print("Cs", l.cs);
  print("Vcl", l.clamp_voltage);
  print("Ps", l.snubber_power);
  flyback::parts p = flyback::select_parts(r, t, l, kFiles, notices);
  for (int i = 0; i < r.output_count; ++i) {
    print_part("Cout", p.cout[static_cast<std::size_t>(i)]);
    print_part("D", p.diode[static_cast<std::size_t>(i)]);
  }
  print_part("Cin", p.cin);
  print_part("Cin2", p.cin2);
  print_part("Cc", p.cc);
  print_part("Rc", p.rc);
  print_part("Rs", p.rs);
  print_part("Cs", p.cs);
  print_part("U1", p.regulator);
  flyback::loop_model loop = flyback::analyse_loop(r, t, l, p);
  print("Kl", loop.dc_gain);
  print_stability(flyback::check_stability(loop, p));
  print_thermal(r.common, [&](double theta) { return flyback::junction_temperature(r, t, theta); });
  std::printf("\n");
}

void flyback_grid() {
  for (double vinmin : {3.4, 4.5, 8.0, 12.0, 20.0}) {
    for (double rise : {1.0, 5.0, 15.0}) {
      for (int outputs = 1; outputs <= 3; ++outputs) {
        for (double v1 : {1.2, 5.0, 12.0, 15.0, 24.0}) {
          for (double i1 : {0.0, 0.05, 0.3, 1.0}) {
            flyback::requirements r;
            r.common = {vinmin, vinmin + rise, 50, vinmin == 8.0 ? -20.0 : 10.0};
            r.output_count = outputs;
            r.outputs[0] = {v1, i1, i1 / 10, 0, rectifier_kind::schottky};
            r.outputs[1] = {-v1, 0.2, 0, 0.05, rectifier_kind::fast};
            r.outputs[2] = {5, 0.5, 0.1, 0, rectifier_kind::schottky};
            for (int answer = 0; answer < 4; ++answer)
              flyback_case(r, answer);
          }
        }
      }
    }
  }
}

}  // namespace

int main() {
  buck_grid();
  boost_grid();
  buckboost_grid();
  flyback_grid();
  return 0;
}
