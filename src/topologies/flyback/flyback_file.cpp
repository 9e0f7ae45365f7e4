// The flyback's section of a design file: the outputs line, its fields one per line, then the
// lists, the regulator and the transformer.

#include "topologies/flyback/flyback_design.hpp"

namespace qx {

void flyback_design::save_design(record_writer& out) const {
  out.line("FLYBACK");
  out.integer(output_count);
  out.real(vinmin);
  out.real(vinmax);
  out.real(tamax);
  out.real(tamin);
  for (int i = 0; i < output_count; ++i) {
    out.real(vout[i]);
    out.real(ilmax[i]);
    out.real(vripple[i]);
    out.real(ilmin[i]);
    out.line(fast_diode[i] ? "fast" : "schottky");
    out.real(diode_drop[i]);
  }
  out.line(suffix_to_string(output_option_index));
  for (int i = 0; i < output_count; ++i) {
    out.real(turns_ratio[i]);
    out.real(cout_min[i]);
    out.real(esr_max[i]);
    out.real(secondary_peak_current[i]);
  }
  out.real(cin);
  out.real(cin2);
  out.real(reflected_current);
  out.real(reflected_voltage);
  out.real(min_output_power);
  out.real(output_power);
  out.real(runaway_voltage);
  out.real(runaway_turns);
  out.real(rc);
  out.real(cc);
  if (output_option_index == option_adj) {
    out.real(r1);
    out.real(r2);
  }
  out.real(rs);
  out.real(cs);
  out.real(peak_current);
  out.real(clamp_voltage);
  out.real(switch_voltage);
  out.real(snubber_power);
  out.real(lp);
  out.real(switch_limit);
  out.real(duty_cycle);
  out.boolean(spare_flag);
  out.boolean(continuous);
  write_lists(out);
  if (transformer_entry) {
    transformer_entry->write_entry(out);
  } else {
    // No transformer was settled: an empty record keeps the file's shape.
    component_entry empty("T1", new_real_value(0, "", appfunction::af_false), "");
    empty.write_entry(out);
  }
}

void flyback_design::load_design(record_reader& in) {
  vinmin = in.real();
  vinmax = in.real();
  tamax = in.real();
  tamin = in.real();
  for (int i = 0; i < output_count; ++i) {
    vout[i] = in.real();
    ilmax[i] = in.real();
    vripple[i] = in.real();
    ilmin[i] = in.real();
    fast_diode[i] = in.text_line(name_length) == "fast";
    diode_drop[i] = in.real();
  }
  output_option_index = string_to_suffix(in.text_line(name_length));
  for (int i = 0; i < output_count; ++i) {
    turns_ratio[i] = in.real();
    cout_min[i] = in.real();
    esr_max[i] = in.real();
    secondary_peak_current[i] = in.real();
  }
  cin = in.real();
  cin2 = in.real();
  reflected_current = in.real();
  reflected_voltage = in.real();
  min_output_power = in.real();
  output_power = in.real();
  runaway_voltage = in.real();
  runaway_turns = in.real();
  rc = in.real();
  cc = in.real();
  if (output_option_index == option_adj) {
    r1 = in.real();
    r2 = in.real();
  }
  rs = in.real();
  cs = in.real();
  peak_current = in.real();
  clamp_voltage = in.real();
  switch_voltage = in.real();
  snubber_power = in.real();
  lp = in.real();
  switch_limit = in.real();
  duty_cycle = in.real();
  spare_flag = in.boolean();
  continuous = in.boolean();
  read_lists(in);
  transformer_entry = read_component_entry(in);
}

}  // namespace qx
