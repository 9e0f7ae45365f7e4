#include "topologies/flyback/flyback_schematic.hpp"

#include "schematic/layouts.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const flyback::design& d) {
  const flyback::parts& p = d.chosen;
  const flyback::requirements& r = d.req;
  const bool adjustable = flyback::output_option(r) == option_adj;
  const bool with_snubber = flyback::snubber_in_circuit(r, d.transformer);
  flyback_output_values cout{};
  flyback_output_flags fast{};
  flyback_output_values volts{};
  flyback_output_values currents{};
  flyback_output_values turns{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(r.output_count); ++i) {
    cout[i] = p.cout[i].value;
    fast[i] = r.outputs[i].diode == rectifier_kind::fast;
    volts[i] = r.outputs[i].vout;
    currents[i] = r.outputs[i].ilmax;
    turns[i] = d.transformer.turns[i];
  }
  flyback_schematic(canvas, r.common.vinmin, r.common.vinmax, p.cin.value, p.cin2.value, p.rc.value,
                    p.cc.value, adjustable ? p.r1.value : 0, adjustable ? p.r2.value : 0,
                    with_snubber ? p.rs.value : 0, with_snubber ? p.cs.value : 0, d.transformer.lp,
                    r.output_count, cout, fast, volts, currents, turns,
                    suffix_to_string(flyback::output_option(r)), military_range_required(r.common));
}

}  // namespace qx
