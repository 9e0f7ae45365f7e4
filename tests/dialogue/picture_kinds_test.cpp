#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue/schematic_display.hpp"
#include "platform/framebuffer.hpp"
#include "platform/graphics.hpp"
#include "platform/png_image.hpp"
#include "plots/bode_plot.hpp"
#include "plots/waveform_plot.hpp"
#include "schematic/layouts.hpp"
#include "support/console_fixture.hpp"
#include "support/picture_files.hpp"

namespace qx {
namespace {

class PictureKinds : public ::testing::Test {
 protected:
  ~PictureKinds() override { configure_graphics({}); }
};

bode_data small_loop() {
  bode_data data;
  data.title = "Loop gain";
  data.points = {{10, 40, -90}, {100, 20, -95}, {1000, 0, -120}, {10000, -20, -160}};
  data.crossover_hz = 1000;
  data.phase_margin_deg = 60;
  return data;
}

std::vector<waveform_panel> small_waveforms() {
  return {{"Vin 7.00 V, full load", {0, 1e-6, 2e-6}, {{"IL", "A", {0.5, 1.5, 0.5}}}}};
}

void buck(schematic_canvas& c) {
  buck_schematic(c, 10, 20, 100e-6, 0, 0, 150e-6, 330e-6, false, 5, 1, "5.0", false);
}

TEST_F(PictureKinds, EachKindHasItsOwnFilesAndItsOwnCount) {
  test::TempDir dir;
  test::ScriptedConsole console("a b c d e");
  graphics_options options;
  options.picture_file = (dir / "schematic-%d.png").string();
  options.bode_picture_file = (dir / "bode-%d.png").string();
  options.waveform_picture_file = (dir / "waveform-%d.png").string();
  configure_graphics(options);

  schematic_bitmap bitmap;
  EXPECT_TRUE(display_schematic(bitmap, buck));
  picture_shown bode = show_bode_plot(console.terminal(), small_loop());
  EXPECT_TRUE(bode.started);
  EXPECT_EQ(bode.picture_error, "");
  EXPECT_TRUE(show_waveform_plot(console.terminal(), small_waveforms()).started);
  EXPECT_TRUE(show_bode_plot(console.terminal(), small_loop()).started);
  EXPECT_TRUE(display_schematic(bitmap, buck));
  EXPECT_EQ(console.terminal().keys_read(), 5u);  // one key for each picture

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bode-1.png", "bode-2.png", "schematic-1.png",
                                             "schematic-2.png", "waveform-1.png"}));

  // Each file holds its own picture.
  std::string error;
  // The plots' files leave the screen's key prompt out.
  FramebufferGraphics expected_bode(nullptr, 640, 480);
  draw_bode_plot(expected_bode, small_loop());
  test::expect_png_without_key_prompt((dir / "bode-2.png").string(), expected_bode.framebuffer());
  FramebufferGraphics expected_waveform(nullptr, 640, 480);
  draw_waveform_plot(expected_waveform, small_waveforms());
  test::expect_png_without_key_prompt((dir / "waveform-1.png").string(),
                                      expected_waveform.framebuffer());

  // The schematic's file is the bytes it always was: the screen picture written as PNG.
  FramebufferGraphics screen(nullptr, 640, 480);
  schematic_bitmap scratch;
  schematic_canvas canvas(&screen, scratch);
  buck(canvas);
  const Framebuffer& whole = screen.framebuffer();
  ASSERT_TRUE(write_png((dir / "direct.png").string(),
                        {whole.width(), whole.height(), whole.pixels()}, ink_colour::white_on_black,
                        error))
      << error;
  EXPECT_EQ(test::read_file(dir / "schematic-1.png"), test::read_file(dir / "direct.png"));
  EXPECT_EQ(test::read_file(dir / "schematic-2.png"), test::read_file(dir / "direct.png"));
}

TEST_F(PictureKinds, AKindWithoutAPatternWritesNothingAndTheOthersStillCount) {
  test::TempDir dir;
  test::ScriptedConsole console("a b c");
  configure_graphics({(dir / "s%d.png").string(), ""});
  EXPECT_TRUE(show_bode_plot(console.terminal(), small_loop()).started);
  schematic_bitmap bitmap;
  EXPECT_TRUE(display_schematic(bitmap, buck));
  EXPECT_TRUE(show_waveform_plot(console.terminal(), small_waveforms()).started);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"s1.png"});
}

TEST_F(PictureKinds, FailuresAreToldToTheCaller) {
  test::ScriptedConsole console("a b");
  configure_graphics({"", "-3"});
  picture_shown shown = show_bode_plot(console.terminal(), small_loop());
  EXPECT_FALSE(shown.started);
  EXPECT_EQ(shown.error_code, graphics_driver_missing);
  EXPECT_EQ(console.terminal().keys_read(), 0u);

  graphics_options options;
  options.waveform_picture_file = "/nonexistent-directory/w%d.png";
  configure_graphics(options);
  shown = show_waveform_plot(console.terminal(), small_waveforms());
  EXPECT_TRUE(shown.started);
  EXPECT_NE(shown.picture_error.find("/nonexistent-directory/w1.png"), std::string::npos);
  EXPECT_EQ(console.terminal().keys_read(), 1u);
}

}  // namespace
}  // namespace qx
