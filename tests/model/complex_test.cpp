#include "model/complex.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

TEST(Complex, ArgumentQuadrants) {
  EXPECT_DOUBLE_EQ(complex_arg({0, 0}), pi / 2);
  EXPECT_DOUBLE_EQ(complex_arg({-1, 0}), pi);
  EXPECT_NEAR(complex_arg({-1, -0.000001}), -pi, 1e-5);
  EXPECT_DOUBLE_EQ(complex_arg({0, -2}), -pi / 2);
  EXPECT_DOUBLE_EQ(complex_arg({1, 1}), std::atan(1.0));
  EXPECT_DOUBLE_EQ(complex_arg({-1, 1}), std::atan(-1.0) + pi);
  EXPECT_EQ(pi, 3.141592654);
}

TEST(Complex, Operations) {
  complex_value p = complex_mul(make_complex(0, 1), make_complex(0, 1));
  EXPECT_DOUBLE_EQ(p.re, -1);
  EXPECT_DOUBLE_EQ(p.im, 0);
  complex_value q = complex_div(make_complex(1, 0), make_complex(0, 1));
  EXPECT_DOUBLE_EQ(q.re, 0);
  EXPECT_DOUBLE_EQ(q.im, -1);
  EXPECT_DOUBLE_EQ(complex_abs(make_complex(3, 4)), 5);
  // (1 + 2j)(3 - j) = 5 + 5j, and back.
  complex_value r = complex_mul(make_complex(1, 2), make_complex(3, -1));
  EXPECT_DOUBLE_EQ(r.re, 5);
  EXPECT_DOUBLE_EQ(r.im, 5);
  complex_value s = complex_div(r, make_complex(3, -1));
  EXPECT_DOUBLE_EQ(s.re, 1);
  EXPECT_DOUBLE_EQ(s.im, 2);
}

TEST(Complex, DivisionByZeroIsNotFiniteAndDoesNotTrap) {
  complex_value z = complex_div(make_complex(1, 1), make_complex(0, 0));
  EXPECT_FALSE(std::isfinite(z.re));
  EXPECT_FALSE(std::isfinite(complex_abs(z)));
}

}  // namespace
}  // namespace qx
