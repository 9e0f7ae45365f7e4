#include "model/complex.hpp"

#include <cmath>

namespace qx {

double complex_arg(complex_value z) {
  if (z.re == 0) return z.im >= 0 ? pi / 2 : -pi / 2;
  double angle = std::atan(z.im / z.re);
  if (z.re > 0) return angle;
  return z.im >= 0 ? angle + pi : angle - pi;
}

}  // namespace qx
