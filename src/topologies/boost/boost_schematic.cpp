#include "topologies/boost/boost_schematic.hpp"

#include "schematic/layouts.hpp"
#include "topologies/boost/boost_rules.hpp"

namespace qx {

void draw_schematic(schematic_canvas& canvas, const boost::design& d) {
  const boost::parts& p = d.chosen;
  const bool adjustable = boost::output_option(d.req) == option_adj;
  boost_schematic(canvas, d.req.common.vinmin, d.req.common.vinmax, p.cin.value, p.rc.value,
                  p.cc.value, adjustable ? p.r1.value : 0, adjustable ? p.r2.value : 0,
                  p.inductor.value, p.cout.value, d.req.diode == rectifier_kind::fast, d.req.vout,
                  d.req.ilmax, suffix_to_string(boost::output_option(d.req)),
                  military_range_required(d.req.common));
}

}  // namespace qx
