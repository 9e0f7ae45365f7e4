// The efficiency over load as the review's E draws it: axes in whole steps, the curves through
// their points, the simulated corners as marks where they belong (a ring at the lowest input, a
// square at the highest).

#include "plots/efficiency_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/framebuffer.hpp"
#include "plot_support.hpp"

namespace qx {
namespace {

// A 12 V output from 0.05 A to 0.5 A at two inputs: 0.6 W to 6 W, the least efficiency 74 %.
efficiency_data two_inputs() {
  efficiency_data data;
  data.title = "BOOST CONVERTER efficiency over load";
  data.curves.push_back({"Vin 4.5 V", false, {{0.6, 0.74}, {3.3, 0.80}, {6, 0.79}}});
  data.curves.push_back({"Vin 5.5 V", false, {{0.6, 0.77}, {3.3, 0.84}, {6, 0.83}}});
  return data;
}

int rounded(double v) {
  return static_cast<int>(std::lround(v));
}

TEST(EfficiencyPlot, AxesAreWholeStepsFromZeroToAboveTheMostPowerAndUnderTheLeastEfficiency) {
  efficiency_data data = two_inputs();
  // Worked by hand: the most power 6 W over about 5 divisions is 1.2 W, the next whole step 2 W,
  // so the power axis runs 0 to 6 W; the least efficiency 74 % leaves 26 points to 100 %, over 5
  // divisions 5.2, the next step 10: the axis runs from 70 % (a whole step under 74) to 100 %.
  // On the 640 x 480 screen the plot is 48 ... 559 across and 40 ... 439 down.
  const efficiency_axes axes = efficiency_plot_axes(data, 639, 479);
  EXPECT_EQ(axes.step_w, 2);
  EXPECT_EQ(axes.high_w, 6);
  EXPECT_EQ(axes.step_percent, 10);
  EXPECT_EQ(axes.low_percent, 70);
  EXPECT_EQ(axes.high_percent, 100);
  EXPECT_EQ(axes.area.left, 48);
  EXPECT_EQ(axes.area.right, 559);
  EXPECT_EQ(axes.area.top, 40);
  EXPECT_EQ(axes.area.bottom, 439);
  // 3 W is half way across: 48 + 511 / 2; 85 % half way up: 40 + 399 / 2.
  EXPECT_DOUBLE_EQ(axes.x_of_power(3), 303.5);
  EXPECT_DOUBLE_EQ(axes.y_of_efficiency(0.85), 239.5);
  // A simulated corner below every curve takes the axis down with it: 64 % needs 60 %.
  data.simulated.push_back({false, {3, 0.64}});
  EXPECT_EQ(efficiency_plot_axes(data, 639, 479).low_percent, 60);
}

TEST(EfficiencyPlot, TheSimulatedCornersAreMarksWhereTheyBelong) {
  efficiency_data data = two_inputs();
  // Away from the curves and the grid: 3 W at 85 % (lowest input) and 5 W at 95 % (highest).
  data.simulated.push_back({false, {3, 0.85}});
  data.simulated.push_back({true, {5, 0.95}});
  FramebufferGraphics g(nullptr, 640, 480);
  draw_efficiency_plot(g, data);
  const Framebuffer& picture = g.framebuffer();
  const efficiency_axes axes = efficiency_plot_axes(data, 639, 479);
  ASSERT_EQ(axes.low_percent, 70);

  // The ring of radius 3 at the lowest input's corner: ink 3 pixels either side of its centre,
  // none in the centre or at the corner of its square.
  const int rx = rounded(axes.x_of_power(3)), ry = rounded(axes.y_of_efficiency(0.85));
  EXPECT_TRUE(picture.pixel(rx - 3, ry));
  EXPECT_TRUE(picture.pixel(rx + 3, ry));
  EXPECT_TRUE(picture.pixel(rx, ry - 3));
  EXPECT_TRUE(picture.pixel(rx, ry + 3));
  EXPECT_FALSE(picture.pixel(rx, ry));
  EXPECT_FALSE(picture.pixel(rx + 3, ry + 3));
  // The square at the highest input's: its corners inked, its centre not.
  const int sx = rounded(axes.x_of_power(5)), sy = rounded(axes.y_of_efficiency(0.95));
  EXPECT_TRUE(picture.pixel(sx - 3, sy - 3));
  EXPECT_TRUE(picture.pixel(sx + 3, sy + 3));
  EXPECT_TRUE(picture.pixel(sx + 3, sy - 3));
  EXPECT_FALSE(picture.pixel(sx, sy));
  EXPECT_TRUE(test::has_text(g.picture(), "simulated"));

  // Without a simulation neither mark is drawn, nor its legend.
  FramebufferGraphics plain(nullptr, 640, 480);
  draw_efficiency_plot(plain, two_inputs());
  EXPECT_FALSE(plain.framebuffer().pixel(rx + 3, ry));
  EXPECT_FALSE(plain.framebuffer().pixel(sx + 3, sy + 3));
  EXPECT_FALSE(test::has_text(plain.picture(), "simulated"));
}

TEST(EfficiencyPlot, EachCurvePassesThroughItsPointsAndIsNamedAtItsEnd) {
  const efficiency_data data = two_inputs();
  FramebufferGraphics g(nullptr, 640, 480);
  draw_efficiency_plot(g, data);
  const efficiency_axes axes = efficiency_plot_axes(data, 639, 479);
  // At 3.3 W the curves' middle points: 80 % and 84 %, 13.3 rows apart (399 rows for 30 %).
  const int x = rounded(axes.x_of_power(3.3));
  for (double e : {0.80, 0.84}) {
    const int y = rounded(axes.y_of_efficiency(e));
    EXPECT_FALSE(test::ink_rows(g.framebuffer(), x, y - 1, y + 1).empty()) << e;
  }
  // Half way between them nothing is drawn.
  const int between = rounded(axes.y_of_efficiency(0.82));
  EXPECT_TRUE(test::ink_rows(g.framebuffer(), x, between - 2, between + 2).empty());
  for (const char* text : {"Vin 4.5 V", "Vin 5.5 V", "BOOST CONVERTER efficiency over load",
                           "Output power, W", "estimate", "70", "100", "0", "6"})
    EXPECT_TRUE(test::has_text(g.picture(), text)) << text;
}

}  // namespace
}  // namespace qx
