// The boost's section of a design file: its fields one per line after the keyword, then the
// lists. The loop data and the duty cycle at Vinmin are not stored: they are computed again.

#include "topologies/boost/boost_design.hpp"

namespace qx {

void boost_design::save_design(record_writer& out) const {
  out.line("BOOST");
  out.real(vinmin);
  out.real(vinmax);
  out.line(fast_diode ? "fast" : "schottky");
  out.line(suffix_to_string(output_option_index));
  out.real(tamax);
  out.real(tamin);
  out.real(vout);
  out.real(ilmax);
  out.real(ilmin);
  out.real(vripple);
  out.real(inductance);
  out.real(et_rating);
  out.real(rc);
  out.real(cc);
  if (output_option_index == option_adj) {
    out.real(r1);
    out.real(r2);
  }
  out.real(cout_min);
  out.real(esr_max);
  out.real(cin);
  out.real(worst_vin);
  out.real(cap_ripple_current);
  out.real(ripple_current);
  out.real(peak_current);
  out.real(switch_limit);
  out.real(min_duty_cycle);
  out.boolean(custom_inductor);
  out.real(diode_drop);
  out.real(junction_temp);
  write_lists(out);
}

void boost_design::load_design(record_reader& in) {
  vinmin = in.real();
  vinmax = in.real();
  fast_diode = in.text_line(name_length) == "fast";
  output_option_index = string_to_suffix(in.text_line(name_length));
  tamax = in.real();
  tamin = in.real();
  vout = in.real();
  ilmax = in.real();
  ilmin = in.real();
  vripple = in.real();
  inductance = in.real();
  et_rating = in.real();
  rc = in.real();
  cc = in.real();
  if (output_option_index == option_adj) {
    r1 = in.real();
    r2 = in.real();
  }
  cout_min = in.real();
  esr_max = in.real();
  cin = in.real();
  worst_vin = in.real();
  cap_ripple_current = in.real();
  ripple_current = in.real();
  peak_current = in.real();
  switch_limit = in.real();
  min_duty_cycle = in.real();
  custom_inductor = in.boolean();
  diode_drop = in.real();
  junction_temp = in.real();
  read_lists(in);
}

}  // namespace qx
