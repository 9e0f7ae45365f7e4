// The Bode plot of one design per converter, opened with B from the review and written with
// --bode-png: the curves follow the loop gain the stability step computed, the crossover is
// marked where the magnitude crosses 0 dB and the phase margin is drawn from -180 degrees up to
// the phase there.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"
#include "plots/bode_plot.hpp"
#include "report_designs.hpp"
#include "support/dialogue.hpp"
#include "support/picture_files.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

using nlohmann::json;

struct bode_case {
  const dialogue_design& (*design)();
  // The keys up to "Change any component values?".
  std::string requirements;
};

bool ink(const ink_picture& p, int x, int y) {
  return x >= 0 && y >= 0 && x < p.width && y < p.height &&
         p.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
               static_cast<std::size_t>(x)] != 0;
}

bool ink_near(const ink_picture& p, int x, double y, double within) {
  for (int row = static_cast<int>(std::floor(y - within)); row <= std::ceil(y + within); ++row)
    if (ink(p, x, row)) return true;
  return false;
}

bode_data bode_of_report(const json& loop) {
  bode_data data;
  for (const json& g : loop.at("gain"))
    data.points.push_back({g.at("frequency_hz"), g.at("magnitude_db"), g.at("phase_deg")});
  data.crossover_hz = loop.at("crossover_hz").get<double>();
  data.phase_margin_deg = loop.at("phase_margin_deg").get<double>();
  return data;
}

class BodePicture : public ::testing::TestWithParam<bode_case> {};

TEST_P(BodePicture, MarksTheCrossoverAndTheMarginOnTheLoopGain) {
  const dialogue_design& d = GetParam().design();
  TempDir dir;
  copy_catalogue(d, dir.path());
  const std::string keys = GetParam().requirements + "<F2>B x<End>" + kFinishWithoutChanges;
  program_run run = run_headless(
      dir.path(), keys,
      {"--bode-png", (dir / "bode%d.png").string(), "--report", (dir / "r.json").string()});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const json loop = json::parse(read_file(dir / "r.json")).at("loop");
  std::string error;
  auto picture = read_png((dir / "bode1.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(picture) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "bode2.png"));

  const bode_data data = bode_of_report(loop);
  const bode_axes axes = bode_plot_axes(data, picture->width - 1, picture->height - 1);
  // The file is the screen's picture of this loop gain without its key prompt.
  bode_data titled = data;
  titled.title =
      json::parse(read_file(dir / "r.json")).at("title").get<std::string>() + " loop gain";
  FramebufferGraphics screen(nullptr, 640, 480);
  draw_bode_plot(screen, titled);
  expect_screen_picture_without_key_prompt(*picture, screen.framebuffer(), "bode1.png");
  const double fc = loop.at("crossover_hz");
  const int crossover_x = static_cast<int>(std::lround(axes.x_of_frequency(fc)));
  const int zero_db_row = static_cast<int>(std::lround(axes.y_of_magnitude(0)));
  const int limit_row = static_cast<int>(std::lround(axes.y_of_phase(-180)));

  // The crossover's ring sits on the 0 dB line; the magnitude is above the line just left of it
  // and below just right of it.
  EXPECT_TRUE(ink(*picture, crossover_x + 3, zero_db_row));
  EXPECT_TRUE(ink(*picture, crossover_x, zero_db_row - 3));
  for (int dx : {-7, 7}) {
    int x = crossover_x + dx;
    if ((x - axes.magnitude_panel.left) % 4 == 0) x += dx > 0 ? 1 : -1;  // off the dotted grid
    bool found = false;
    for (int y = zero_db_row - 14; y <= zero_db_row + 14; ++y) {
      if (y == zero_db_row || !ink(*picture, x, y)) continue;
      found = true;
      EXPECT_EQ(dx < 0, y < zero_db_row) << "column " << x << " row " << y;
    }
    EXPECT_TRUE(found) << "no magnitude curve at column " << x;
  }

  // The margin: the phase of the drawn curve at the crossover is 180 degrees above it, and the
  // bracket runs from the -180 degree line up to it.
  const std::optional<bode_marks> marks = bode_crossover_marks(data);
  ASSERT_TRUE(marks);
  EXPECT_NEAR(marks->crossover_hz, fc, fc * 1e-9);
  EXPECT_NEAR(marks->phase_at_crossover_deg + 180, loop.at("phase_margin_deg").get<double>(), 0.5);
  const int phase_row =
      static_cast<int>(std::lround(axes.y_of_phase(marks->phase_at_crossover_deg)));
  for (int y = std::min(phase_row, limit_row); y <= std::max(phase_row, limit_row); ++y)
    EXPECT_TRUE(ink(*picture, crossover_x, y)) << "bracket row " << y;

  // Both curves pass through the loop gain at its sampled frequencies.
  const std::vector<double> phases = continuous_phase(data);
  int checked = 0;
  for (std::size_t i = 0; i < data.points.size(); i += 3) {
    const bode_point& p = data.points[i];
    const int x = static_cast<int>(std::lround(axes.x_of_frequency(p.frequency_hz)));
    if (x <= axes.magnitude_panel.left + 1 || x >= axes.magnitude_panel.right - 1) continue;
    SCOPED_TRACE(testing::Message() << p.frequency_hz << " Hz, column " << x);
    EXPECT_TRUE(ink_near(*picture, x, axes.y_of_magnitude(p.magnitude_db), 2.0));
    EXPECT_TRUE(ink_near(*picture, x, axes.y_of_phase(phases[i]), 2.0));
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(
    OneDesignPerConverter, BodePicture,
    ::testing::Values(
        bode_case{complete_buck,
                  std::string(past_titles) +
                      "n 3\n12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>"
                      "\ny\n"},
        bode_case{complete_boost, std::string(past_titles) +
                                      "n 1\n10<Enter>14<Enter>40<Enter>-10<Enter>24<Enter>.5<Enter>"
                                      ".05<Enter>S<Enter><Enter><End>\ny\n"},
        bode_case{
            complete_buckboost,
            std::string(past_titles) +
                "n 4\n12<Enter>20<Enter>30<Enter>-10<Enter>-9<Enter>.4<Enter>F<Enter><End>\n"},
        bode_case{complete_flyback_two, std::string(past_titles) +
                                            "n 2 2\n10<Enter>15<Enter>25<Enter>0<Enter>"
                                            "12<Enter>.3<Enter>.1<Enter>S<Enter><Enter>"
                                            "-12<Enter>.3<Enter>.1<Enter>F<Enter><Enter><End>\n"
                                            "n\n"}),
    [](const auto& info) { return std::string(info.param.design().name); });

}  // namespace
}  // namespace qx::test
