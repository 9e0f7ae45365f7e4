#include <gtest/gtest.h>

#include "dialogue/schematic_display.hpp"
#include "platform/framebuffer.hpp"
#include "platform/graphics.hpp"
#include "platform/png_image.hpp"
#include "schematic/bitmap_support.hpp"
#include "schematic/layouts.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

void buck(schematic_canvas& c) {
  buck_schematic(c, 10, 20, 100e-6, 0, 0, 150e-6, 330e-6, false, 5, 1, "5.0", false);
}

class Display : public ::testing::Test {
 protected:
  ~Display() override { configure_graphics({}); }
};

TEST_F(Display, GraphicsErrorIsShownAndTheBitmapKept) {
  test::ScriptedConsole console("x");
  configure_graphics({"", "-3"});
  schematic_bitmap bitmap;
  bitmap.bytes.fill(0x55);
  bool drawn = false;
  EXPECT_FALSE(display_schematic(bitmap, [&](schematic_canvas&) { drawn = true; }));
  EXPECT_FALSE(drawn);
  EXPECT_EQ(console.row(1),
            "Graphics error: Display driver file not found...  Press any key to continue");
  EXPECT_EQ(console.terminal().keys_read(), 1u);
  for (auto byte : bitmap.bytes)
    ASSERT_EQ(byte, 0x55);
  EXPECT_EQ(console.row(10), "");  // the text screen was cleared
}

TEST_F(Display, DrawsIntoAClearedBitmapAndWaitsForOneRawKey) {
  test::ScriptedConsole console("<Esc> y");
  schematic_bitmap bitmap;
  bitmap.bytes.fill(0xFF);
  EXPECT_TRUE(display_schematic(bitmap, buck));
  // ESC at the schematic is just the key that ends it: no exit question.
  EXPECT_EQ(console.terminal().keys_read(), 1u);
  EXPECT_NE(console.row(1), "Are you sure you want to exit? (Y/N)");
  schematic_bitmap offscreen;
  offscreen.bytes.fill(0xAA);
  draw_schematic_offscreen(offscreen, buck);
  EXPECT_EQ(bitmap.bytes, offscreen.bytes);
  EXPECT_EQ(test::compare_with_golden(bitmap, "buck_fixed_5v"), "");
}

TEST_F(Display, WritesTheScreenPictureOfEverySchematicShown) {
  test::TempDir dir;
  test::ScriptedConsole console("a b");
  configure_graphics({(dir / "s%d.png").string(), ""});
  schematic_bitmap bitmap;
  EXPECT_TRUE(display_schematic(bitmap, buck));
  EXPECT_TRUE(display_schematic(bitmap, [](schematic_canvas& c) { c.wire(0, 0, 640, 0); }));
  std::string error;
  auto first = read_png((dir / "s1.png").string(), ink_colour::white_on_black, error);
  auto second = read_png((dir / "s2.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(first) << error;
  ASSERT_TRUE(second) << error;
  // The first is the buck as the 640 x 480 screen shows it, prompt line included.
  FramebufferGraphics screen(nullptr, 640, 480);
  schematic_bitmap scratch;
  schematic_canvas canvas(&screen, scratch);
  buck(canvas);
  EXPECT_EQ(first->ink, screen.framebuffer().pixels());
  int ink = 0;
  for (auto p : second->ink)
    ink += p;
  EXPECT_EQ(ink, 640);  // the line across the top, scaled to 0..639
}

TEST_F(Display, PictureThatCannotBeWrittenIsReportedAfterTheSchematic) {
  test::ScriptedConsole console("a b");
  configure_graphics({"/nonexistent-directory/s.png", ""});
  schematic_bitmap bitmap;
  EXPECT_TRUE(display_schematic(bitmap, buck));
  EXPECT_EQ(
      console.row(1).rfind("Unable to write the schematic picture /nonexistent-directory/s.png", 0),
      0u);
  EXPECT_EQ(console.terminal().keys_read(), 2u);
}

}  // namespace
}  // namespace qx
