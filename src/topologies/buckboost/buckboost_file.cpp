// The buck-boost's section of a design file: its fields one per line after the keyword, then the
// lists.

#include "topologies/buckboost/buckboost_design.hpp"

namespace qx {

void buckboost_design::save_design(record_writer& out) const {
  out.line("BUCKBOOST");
  out.real(vinmin);
  out.real(vinmax);
  out.line(fast_diode ? "fast" : "schottky");
  out.line(suffix_to_string(output_option_index));
  out.real(tamax);
  out.real(tamin);
  out.real(vout);
  out.real(ilmax);
  out.real(vripple);
  out.real(inductance);
  out.real(reserved_1);
  if (output_option_index == option_adj) {
    out.real(r1);
    out.real(r2);
  }
  out.real(cout_min);
  out.real(esr_max);
  out.real(esr_min);
  out.real(reserved_2);
  out.real(reserved_3);
  out.real(peak_current);
  out.real(cap_ripple_current);
  out.real(option_gain);
  out.real(switch_limit);
  out.real(reserved_4);
  out.real(duty_cycle);
  out.boolean(reserved_flag);
  out.boolean(continuous);
  out.real(diode_drop);
  write_lists(out);
}

void buckboost_design::load_design(record_reader& in) {
  vinmin = in.real();
  vinmax = in.real();
  fast_diode = in.text_line(name_length) == "fast";
  output_option_index = string_to_suffix(in.text_line(name_length));
  tamax = in.real();
  tamin = in.real();
  vout = in.real();
  ilmax = in.real();
  vripple = in.real();
  inductance = in.real();
  reserved_1 = in.real();
  if (output_option_index == option_adj) {
    r1 = in.real();
    r2 = in.real();
  }
  cout_min = in.real();
  esr_max = in.real();
  esr_min = in.real();
  reserved_2 = in.real();
  reserved_3 = in.real();
  peak_current = in.real();
  cap_ripple_current = in.real();
  option_gain = in.real();
  switch_limit = in.real();
  reserved_4 = in.real();
  duty_cycle = in.real();
  reserved_flag = in.boolean();
  continuous = in.boolean();
  diode_drop = in.real();
  read_lists(in);
  // The nominal input capacitance has no line of its own; it lives on in the limit column.
  cin = limit_list->get_real("Cin");
}

}  // namespace qx
