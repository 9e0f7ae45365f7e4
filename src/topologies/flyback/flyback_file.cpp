// The flyback's section of a design file: the outputs line, its fields one per line, then the
// three columns, the regulator and the transformer as records.

#include "topologies/flyback/flyback_file.hpp"

#include <algorithm>
#include <array>

#include "model/record_binding.hpp"
#include "rules/common_records.hpp"
#include "rules/common_rules.hpp"
#include "rules/converter_file.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx::flyback {
namespace {

using field = file_field<design>;
using enum appfunction;

constexpr std::string_view kTransformerDescription = "Primary-to-regulated output turns ratio";

constexpr auto real_field = &file_rows<design>::real;
constexpr auto flag_field = &file_rows<design>::flag;
constexpr auto mode_field = &file_rows<design>::mode;

std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

field_table<design> make_fields(int count) {
  field_table<design> table;
  table.push_back(real_field("Vinmin", [](design& d) -> double& { return d.req.common.vinmin; }));
  table.push_back(real_field("Vinmax", [](design& d) -> double& { return d.req.common.vinmax; }));
  table.push_back(real_field("Tamax", [](design& d) -> double& { return d.req.common.tamax; }));
  table.push_back(real_field("Tamin", [](design& d) -> double& { return d.req.common.tamin; }));
  for (int i = 0; i < count; ++i) {
    table.push_back(real_field(output_name("Vout", i),
                               [i](design& d) -> double& { return d.req.outputs[at(i)].vout; }));
    table.push_back(real_field(output_name("Ilmax", i),
                               [i](design& d) -> double& { return d.req.outputs[at(i)].ilmax; }));
    table.push_back(real_field(output_name("Vripple", i),
                               [i](design& d) -> double& { return d.req.outputs[at(i)].vripple; }));
    table.push_back(real_field(output_name("Ilmin", i),
                               [i](design& d) -> double& { return d.req.outputs[at(i)].ilmin; }));
    field diode;
    diode.label = output_name("Diode", i);
    diode.line_kind = field::kind::text;
    diode.write_text = [i](const design& d) {
      return std::string(diode_file_text(d.req.outputs[at(i)].diode));
    };
    diode.read_text = [i](design& d, const std::string& text, const record_reader&) {
      d.req.outputs[at(i)].diode = text == "fast" ? rectifier_kind::fast : rectifier_kind::schottky;
    };
    table.push_back(diode);
    field drop;
    drop.label = output_name("Vd", i);
    drop.derived_real = [i](const design& d) { return diode_drop(d.req, i); };
    table.push_back(drop);
  }
  field option;
  option.label = "option";
  option.line_kind = field::kind::text;
  option.write_text = [](const design& d) { return output_option_text(output_option(d.req)); };
  option.read_text = [](design&, const std::string& text, const record_reader& in) {
    check_output_option_text(text, in);
  };
  // Output 1 decides the option; it was read before.
  option.verify = [](const design& d, const field_reading& reading, const record_reader& in) {
    if (option_from_text(reading.text_of("option")) != output_option(d.req))
      in.fail_at_last("output option \"" + reading.text_of("option") + "\", but Vout1 on line " +
                      std::to_string(reading.line_of("Vout1")) + " needs \"" +
                      output_option_text(output_option(d.req)) + "\"");
  };
  table.push_back(option);
  for (int i = 0; i < count; ++i) {
    table.push_back(real_field(output_name("N", i),
                               [i](design& d) -> double& { return d.transformer.turns[at(i)]; }));
    table.push_back(real_field(output_name("Cout", i),
                               [i](design& d) -> double& { return d.lim.cout_min[at(i)]; }));
    table.push_back(real_field(output_name("ESRmax", i),
                               [i](design& d) -> double& { return d.lim.esr_max[at(i)]; }));
    table.push_back(real_field(output_name("secondary peak current", i), [i](design& d) -> double& {
      return d.lim.secondary_peak_current[at(i)];
    }));
  }
  field r1 = real_field("R1", [](design& d) -> double& { return d.lim.r1; });
  r1.present = adjustable<design>;
  field r2 = real_field("R2", [](design& d) -> double& { return d.lim.r2; });
  r2.present = adjustable<design>;
  for (field f : {
           real_field("Cin", [](design& d) -> double& { return d.lim.cin; }),
           real_field("Cin2", [](design& d) -> double& { return d.lim.cin2; }),
           real_field("reflected current",
                      [](design& d) -> double& { return d.transformer.reflected_current; }),
           real_field("reflected voltage",
                      [](design& d) -> double& { return d.transformer.reflected_voltage; }),
           real_field("least output power",
                      [](design& d) -> double& { return d.transformer.min_output_power; }),
           real_field("output power",
                      [](design& d) -> double& { return d.transformer.output_power; }),
           real_field("runaway voltage",
                      [](design& d) -> double& { return d.transformer.runaway_voltage; }),
           real_field("runaway turns",
                      [](design& d) -> double& { return d.transformer.runaway_turns; }),
           real_field("Rc", [](design& d) -> double& { return d.lim.rc; }),
           real_field("Cc", [](design& d) -> double& { return d.lim.cc; }),
           r1,
           r2,
           real_field("Rs", [](design& d) -> double& { return d.lim.rs; }),
           real_field("Cs", [](design& d) -> double& { return d.lim.cs; }),
           real_field("peak current",
                      [](design& d) -> double& { return d.transformer.peak_current; }),
           real_field("clamp voltage", [](design& d) -> double& { return d.lim.clamp_voltage; }),
           real_field("switch voltage",
                      [](design& d) -> double& { return d.transformer.switch_voltage; }),
           real_field("snubber power", [](design& d) -> double& { return d.lim.snubber_power; }),
           real_field("Lp", [](design& d) -> double& { return d.transformer.lp; }),
           real_field("switch limit",
                      [](design& d) -> double& { return d.transformer.switch_limit; }),
           real_field("duty cycle", [](design& d) -> double& { return d.transformer.duty_cycle; }),
           flag_field("spare flag", [](design& d) -> bool& { return d.transformer.spare_flag; }),
           mode_field("continuous",
                      [](design& d) -> conduction_mode& { return d.transformer.mode; }),
       })
    table.push_back(f);
  return table;
}

// A designed transformer's record from the design's own values.
component_record designed_transformer_record(const design& d) {
  part t1;
  t1.value = d.transformer.turns[0];
  t1.add_rating("Lp", d.transformer.lp, "H");
  t1.add_rating("Ipeakprimary", d.transformer.peak_current, "A");
  for (int i = 0; i < d.req.output_count; ++i)
    t1.add_rating(output_name("N", i), d.transformer.turns[at(i)], "");
  return component_of("T1", "", af_false, kTransformerDescription, t1);
}

// The transformer record read at the end of a file, with its copies of the field block's
// values checked.
void read_transformer(record_reader& in, const field_reading& reading, design& d) {
  component_record record = read_component_record(in);
  transformer_design& t = d.transformer;
  auto copy_of = [&](double value, int line, std::string_view label) {
    double kept = d.transformer.turns[0];
    if (label == "Lp") kept = t.lp;
    if (label == "Ipeakprimary") kept = t.peak_current;
    for (int i = 0; i < d.req.output_count; ++i)
      if (label == output_name("N", i)) kept = t.turns[at(i)];
    if (value != kept)
      in.fail_at(line, "T1's " + std::string(label) + " is " + file_value_text(value) + ", line " +
                           std::to_string(reading.line_of(label == "value" ? "N1" : label)) +
                           " gives " + file_value_text(kept));
  };
  if (record.entry.name != "T1")
    in.fail_at(record.entry.name_line, "record \"" + record.entry.name + "\" where \"T1\" belongs");
  if (record.properties.empty() && record.entry.value == 0) {
    t.source = transformer_source::none;
  } else if (!record.properties.empty() && record.properties.front().name == "Vin") {
    // The catalogue's standard part: its turns ratio and primary inductance are the design's.
    t.source = transformer_source::standard;
    t.standard_part = part_of(record);
    copy_of(record.entry.value, record.entry.value_line, "value");
    for (std::size_t i = 0; i < record.properties.size(); ++i)
      if (record.properties[i].name == "Lp")
        copy_of(record.properties[i].value, record.property_lines[i], "Lp");
  } else {
    t.source = transformer_source::designed;
    component_record expected = designed_transformer_record(d);
    copy_of(record.entry.value, record.entry.value_line, "value");
    if (record.properties.size() != expected.properties.size())
      in.fail_at(record.entry.name_line,
                 "T1 should carry Lp, Ipeakprimary and a turns ratio per "
                 "output");
    for (std::size_t i = 0; i < record.properties.size(); ++i) {
      if (record.properties[i].name != expected.properties[i].name)
        in.fail_at(record.property_lines[i] - 1, "T1's rating \"" + record.properties[i].name +
                                                     "\" where \"" + expected.properties[i].name +
                                                     "\" belongs");
      copy_of(record.properties[i].value, record.property_lines[i], record.properties[i].name);
    }
  }
}

}  // namespace

const field_table<design>& file_fields(int output_count) {
  static const std::array<field_table<design>, max_outputs> tables = {
      make_fields(1), make_fields(2), make_fields(3)};
  return tables[at(std::clamp(output_count, 1, max_outputs) - 1)];
}

input_rows input_rows_of(requirements& r) {
  input_rows rows = common_input_rows(r.common);
  for (int i = 0; i < r.output_count; ++i) {
    output_requirement& o = r.outputs[at(i)];
    rows.push_back(real_input(output_name("Vout", i), o.vout, "V", af_true,
                              "Nominal output voltage for this output"));
    rows.push_back(real_input(output_name("Ilmax", i), o.ilmax, "A", af_pos,
                              "Maximum load current for this output"));
    rows.push_back(real_input(output_name("Ilmin", i), o.ilmin, "A", af_ge_zero,
                              "Guaranteed minimum load current at any time for this output"));
    rows.push_back(
        rectifier_input(output_name("Diode", i), o.diode, "Diode: Fast recovery (F) Schottky (S)"));
    rows.push_back(real_input(output_name("Vripple", i), o.vripple, "V", af_ge_zero,
                              "Maximum voltage ripple at this output"));
  }
  return rows;
}

std::vector<value_record> limit_records(const design& d) {
  const limits& l = d.lim;
  const int count = d.req.output_count;
  std::vector<value_record> records;
  records.push_back(
      real_record("Rc", l.rc, "Ohm", af_pos, '<', "Nominal compensation resistor value"));
  records.push_back(
      real_record("Cc", l.cc, "F", af_pos, '>', "Nominal compensation capacitor value"));
  if (adjustable(d)) add_divider_limit_records(records, l.r1, l.r2);
  for (int i = 0; i < count; ++i)
    records.push_back(real_record(output_name("Cout", i), l.cout_min[at(i)], "F", af_pos, '>',
                                  "Minimum output capacitor value"));
  for (int i = 0; i < count; ++i)
    records.push_back(real_record(output_name("ESRmax", i), l.esr_max[at(i)], "Ohm", af_pos, '<',
                                  "Maximum output capacitor equivalent series resistance"));
  records.push_back(
      real_record("Cin", l.cin, "F", af_pos, '>', "Nominal input filter capacitor value"));
  records.push_back(real_record("Cin2", l.cin2, "F", af_pos, '=',
                                "Nominal second tantalum input filter capacitor value"));
  records.push_back(real_record("Lp", d.transformer.lp, "H", af_false,
                                d.transformer.mode == conduction_mode::continuous ? '>' : '<',
                                "Transformer primary inductance"));
  for (int i = 0; i < count; ++i)
    records.push_back(real_record(output_name("N", i), d.transformer.turns[at(i)], "", af_false,
                                  '=',
                                  "Nominal transformer turns ration for corresponding output"));
  if (l.with_snubber) {
    records.push_back(
        real_record("Rs", l.rs, "Ohm", af_pos, '=', "Nominal snubber resistor value"));
    records.push_back(real_record("Cs", l.cs, "F", af_pos, '>', "Nominal snubber capacitor value"));
  }
  return records;
}

component_rows component_rows_of(parts& p, const design& d) {
  component_rows rows;
  for (int i = 0; i < d.req.output_count; ++i) {
    rows.push_back(output_capacitor_row(output_name("Cout", i), p.cout[at(i)]));
    rows.push_back(rectifier_row(output_name("Diode", i), p.diode[at(i)]));
  }
  rows.push_back(input_capacitor_row(p.cin));
  rows.push_back(component_row_of("Cin2", "F", af_pos,
                                  "Second input filter capacitor value (tantalum)", p.cin2));
  rows.push_back(compensation_capacitor_row(p.cc));
  if (adjustable(d)) add_divider_rows(rows, p.r1, p.r2);
  rows.push_back(compensation_resistor_row(p.rc));
  if (d.lim.with_snubber) {
    rows.push_back(
        component_row_of("Ds", "V", af_false, "Reverse breakdown voltage of snubber diode", p.ds));
    rows.push_back(component_row_of("Rs", "Ohm", af_pos, "Snubber resistor value", p.rs));
    rows.push_back(component_row_of("Cs", "F", af_pos, "Snubber capacitor value", p.cs));
  }
  return rows;
}

component_record transformer_record(const design& d) {
  switch (d.transformer.source) {
    case transformer_source::standard:
      return component_of("T1", "Turns", af_pos, kTransformerDescription,
                          d.transformer.standard_part);
    case transformer_source::designed:
      return designed_transformer_record(d);
    case transformer_source::none:
      break;
  }
  // No transformer was settled: an empty record keeps the file's shape.
  return component_of("T1", "", af_false, "", part{});
}

const file_shape<design>& file_shape_of(const design&) {
  static const file_shape<design> shape = {
      "FLYBACK",
      [](const design& d) -> const field_table<design>& { return file_fields(d.req.output_count); },
      [](const record_reader&, const std::vector<value_record>& column, int, design& d) {
        // The column lists the snubber when the design has one.
        d.lim.with_snubber = find_record(column, "Rs") != nullptr;
      },
      [](std::string_view name) {
        return name == "Cin" || name == "Cin2" || name == "Cc" || name == "Cs";
      },
      [](record_reader& in, const field_reading& reading, design& d) {
        d.chosen.regulator =
            read_regulator(in, "Vout1", reading, d.req.outputs[0].vout, d.req.outputs[0].vout);
        read_transformer(in, reading, d);
      },
  };
  return shape;
}

std::vector<value_record> limit_records(const design& d, limit_stage stage) {
  if (stage == limit_stage::none) return {};
  return limit_records(d);
}

}  // namespace qx::flyback
