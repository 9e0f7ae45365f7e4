#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/framebuffer.hpp"
#include "platform/graphics.hpp"
#include "plot_support.hpp"
#include "plots/plot_drawing.hpp"

namespace qx {
namespace {

TEST(GraphicsHelpers, SegmentsAreCutToTheBox) {
  double x1 = -10, y1 = 5, x2 = 30, y2 = 5;
  ASSERT_TRUE(clip_segment_to_box(x1, y1, x2, y2, 0, 0, 20, 10));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 20);
  // A diagonal from (-10, -10) to (30, 30) through a 20 x 10 box: in at (0, 0), out at (10, 10).
  x1 = -10, y1 = -10, x2 = 30, y2 = 30;
  ASSERT_TRUE(clip_segment_to_box(x1, y1, x2, y2, 0, 0, 20, 10));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(x2, 10);
  EXPECT_DOUBLE_EQ(y2, 10);
  x1 = 25, y1 = 0, x2 = 40, y2 = 10;
  EXPECT_FALSE(clip_segment_to_box(x1, y1, x2, y2, 0, 0, 20, 10));
  x1 = 5, y1 = 11, x2 = 15, y2 = 11;  // parallel to an edge, outside it
  EXPECT_FALSE(clip_segment_to_box(x1, y1, x2, y2, 0, 0, 20, 10));
}

TEST(GraphicsHelpers, ArcsRunCounterClockwiseFromTheirStart) {
  struct row {
    int start, end;
    double from, sweep;
  };
  const row rows[] = {{0, 180, 0, 180}, {270, 90, 270, 180}, {90, 270, 90, 180},
                      {0, 360, 0, 360}, {45, 45, 45, 0},     {-90, 90, 270, 180},
                      {0, 720, 0, 360}, {400, 410, 40, 10}};
  for (const row& r : rows) {
    const arc_extent arc = arc_extent_of(r.start, r.end);
    EXPECT_EQ(arc.start, r.from) << r.start << " " << r.end;
    EXPECT_EQ(arc.sweep, r.sweep) << r.start << " " << r.end;
  }
}

TEST(GraphicsHelpers, RingsThatCannotShowAreKnown) {
  EXPECT_TRUE(ring_may_show(320, 240, 10, 640, 480));
  EXPECT_TRUE(ring_may_show(0, 0, 5, 640, 480));             // a quarter shows
  EXPECT_FALSE(ring_may_show(5000000, 50, 1000, 640, 480));  // far away
  EXPECT_FALSE(ring_may_show(320, 240, 2000, 640, 480));     // the screen lies inside it
  EXPECT_FALSE(ring_may_show(320, 240, -1, 640, 480));
  EXPECT_FALSE(ring_may_show(320, 240, 2000000000, 640, 480));
}

TEST(ClippedLine, StaysInsideItsAreaAndSkipsWhatCannotBeDrawn) {
  FramebufferGraphics g(nullptr, 100, 100);
  const plot_rect area{10, 10, 50, 50};
  clipped_line(g, area, {0, 30}, {1e300, 30});
  EXPECT_EQ(test::ink_rows(g.framebuffer(), 9, 0, 99).size(), 0u);
  EXPECT_TRUE(g.framebuffer().pixel(10, 30));
  EXPECT_TRUE(g.framebuffer().pixel(50, 30));
  EXPECT_FALSE(g.framebuffer().pixel(51, 30));
  clipped_line(g, area, {20, NAN}, {20, 40});
  clipped_line(g, area, {60, 0}, {90, 90});
  EXPECT_FALSE(g.framebuffer().pixel(20, 40));
}

TEST(DrawCurve, ALongRecordKeepsEveryPeakInItsColumn) {
  // 100000 samples over 101 columns: a spike of one sample must still reach its height.
  FramebufferGraphics g(nullptr, 200, 100);
  const plot_rect area{0, 0, 100, 99};
  std::vector<plot_point> points;
  for (int i = 0; i < 100000; ++i)
    points.push_back({i * 100.0 / 99999, i == 61234 ? 5.0 : 80.0});
  draw_curve(g, area, points);
  const int spike_column = static_cast<int>(std::lround(61234 * 100.0 / 99999));
  EXPECT_TRUE(g.framebuffer().pixel(spike_column, 5));
  EXPECT_EQ(test::ink_rows(g.framebuffer(), spike_column, 0, 99).size(), 76u);  // 5 to 80
  EXPECT_EQ(test::ink_rows(g.framebuffer(), 30, 0, 99), std::vector<int>{80});
}

TEST(DrawCurve, ANonFiniteValueBreaksTheCurve) {
  FramebufferGraphics g(nullptr, 100, 100);
  const plot_rect area{0, 0, 99, 99};
  draw_curve(g, area, {{10, 50}, {20, 50}, {30, NAN}, {40, 50}, {50, 50}});
  EXPECT_TRUE(g.framebuffer().pixel(15, 50));
  EXPECT_FALSE(g.framebuffer().pixel(25, 50));
  EXPECT_FALSE(g.framebuffer().pixel(35, 50));
  EXPECT_TRUE(g.framebuffer().pixel(45, 50));
}

}  // namespace
}  // namespace qx
