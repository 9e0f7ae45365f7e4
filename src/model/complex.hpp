#pragma once

#include <cmath>

namespace qx {

// The loop gains are complex numbers evaluated at an angular frequency.
struct complex_value {
  double re = 0;
  double im = 0;
};

// π as the loop analysis has always used it.
inline constexpr double pi = 3.141592654;

// The arithmetic is inline: the crossover search and the loop gain's points evaluate the gain
// a hundred times and more per design, and a call per product costs more than the product.
inline complex_value make_complex(double re, double im) {
  return complex_value{re, im};
}
inline complex_value complex_mul(complex_value a, complex_value b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// Division by (0, 0) gives non-finite parts, which the loop analysis detects.
inline complex_value complex_div(complex_value a, complex_value b) {
  double d = b.im * b.im + b.re * b.re;
  return {(a.im * b.im + a.re * b.re) / d, (a.im * b.re - a.re * b.im) / d};
}
inline double complex_abs(complex_value z) {
  return std::sqrt(z.im * z.im + z.re * z.re);
}
// The argument in −π to +π, with the quadrant rules of the loop analysis: +π/2 for z = 0.
double complex_arg(complex_value z);

}  // namespace qx
