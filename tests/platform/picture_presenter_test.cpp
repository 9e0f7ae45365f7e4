#include "platform/picture_presenter.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/picture_protocols.hpp"
#include "platform/png_image.hpp"
#include "schematic_pictures.hpp"
#include "support/test_files.hpp"
#include "terminal_decoder.hpp"

namespace qx {
namespace {

const char* mode_name(picture_mode mode) {
  switch (mode) {
    case picture_mode::text:
      return "text";
    case picture_mode::sixel:
      return "sixel";
    case picture_mode::kitty:
      return "kitty";
    case picture_mode::iterm:
      return "iterm";
  }
  return "?";
}

// The key=value pairs of a kitty request's control data (before its ';').
std::map<std::string, std::string> kitty_keys(std::string_view control) {
  std::map<std::string, std::string> keys;
  while (!control.empty()) {
    auto comma = control.find(',');
    std::string_view pair = control.substr(0, comma);
    auto equals = pair.find('=');
    keys[std::string(pair.substr(0, equals))] =
        equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1));
    if (comma == std::string_view::npos) break;
    control.remove_prefix(comma + 1);
  }
  return keys;
}

// What one shown image came to: its pixels as the terminal decodes them, and where its top-left
// pixel lands on the screen.
struct shown_image {
  std::optional<Framebuffer> pixels;
  long long left = 0, top = 0;  // pixels from the screen's top-left corner
  std::string why;              // when the pixels could not be had
};

shown_image decode_image(const test::decoded_screen& screen, const terminal_geometry& geometry,
                         picture_mode mode) {
  shown_image out;
  if (mode == picture_mode::kitty) {
    // The chunks of one transmission: the keys on the first, m=1 on all but the last.
    std::string data;
    std::map<std::string, std::string> first;
    bool more = true;
    for (std::size_t i = 0; i < screen.images.size(); ++i) {
      const auto& image = screen.images[i];
      if (image.introducer != '_') continue;
      std::string_view body(image.sequence);
      body = body.substr(3, body.size() - 5);  // ESC _ G ... ESC '\'
      auto semicolon = body.find(';');
      auto keys = kitty_keys(body.substr(0, semicolon));
      if (keys.count("a") && keys["a"] == "d") continue;  // an earlier image removed
      if (first.empty()) {
        first = keys;
        out.left = static_cast<long long>(image.column - 1) * geometry.cell_width;
        out.top = static_cast<long long>(image.row - 1) * geometry.cell_height;
      }
      if (semicolon != std::string_view::npos) data += body.substr(semicolon + 1);
      more = keys["m"] == "1";
      if (!more) break;
    }
    if (first.empty() || more) {
      out.why = "no complete kitty transmission";
      return out;
    }
    EXPECT_EQ(first["a"], "T");
    EXPECT_EQ(first["f"], "100");  // PNG
    EXPECT_EQ(first["C"], "1");    // the cursor does not move
    EXPECT_EQ(first["q"], "2");    // no replies into the keyboard input
    EXPECT_EQ(first["i"], std::to_string(kitty_picture_id));
    int x_offset = std::stoi(first["X"]), y_offset = std::stoi(first["Y"]);
    EXPECT_LT(x_offset, geometry.cell_width);
    EXPECT_LT(y_offset, geometry.cell_height);
    out.left += x_offset;
    out.top += y_offset;
    auto png = test::base64_decode(data);
    if (!png) {
      out.why = "the kitty payload is not base64";
      return out;
    }
    out.pixels = test::decode_png(*png);
    if (!out.pixels) out.why = "the kitty payload is not a PNG";
    return out;
  }
  for (const auto& image : screen.images) {
    out.left = static_cast<long long>(image.column - 1) * geometry.cell_width;
    out.top = static_cast<long long>(image.row - 1) * geometry.cell_height;
    if (mode == picture_mode::sixel && image.introducer == 'P') {
      out.pixels = test::decode_sixel(image.sequence, out.why);
      return out;
    }
    if (mode == picture_mode::iterm && image.introducer == ']') {
      std::string_view body(image.sequence);
      body = body.substr(2, body.size() - 3);  // ESC ] ... BEL
      const std::string_view prefix = "1337;File=";
      if (body.substr(0, prefix.size()) != prefix) continue;
      auto colon = body.find(':');
      std::string_view arguments = body.substr(prefix.size(), colon - prefix.size());
      auto png = test::base64_decode(body.substr(colon + 1));
      if (!png) {
        out.why = "the iTerm payload is not base64";
        return out;
      }
      out.pixels = test::decode_png(*png);
      if (!out.pixels) {
        out.why = "the iTerm payload is not a PNG";
        return out;
      }
      // The size it is to be shown at is the image's own: the terminal does not resample.
      std::string expected = "inline=1;size=" + std::to_string(png->size()) +
                             ";width=" + std::to_string(out.pixels->width()) +
                             "px;height=" + std::to_string(out.pixels->height()) +
                             "px;preserveAspectRatio=0";
      EXPECT_EQ(arguments, expected);
      return out;
    }
  }
  out.why = std::string("no ") + mode_name(mode) + " image in the bytes";
  return out;
}

struct pixel_case {
  int cell_width, cell_height, columns, rows;
  int scale;  // expected; 0: not even 1:1 fits, the text rendering is shown
};

// The pixel area is columns x cell width by (rows - 1) x cell height (the bottom row stays free);
// the scale is the smaller of its whole-number ratios to 640 and 480.
const pixel_case kPixelCases[] = {
    {10, 20, 80, 25, 1},   // 800 x 480: exactly 1:1 in height
    {10, 20, 80, 24, 0},   // 800 x 460
    {10, 20, 160, 50, 2},  // 1600 x 980
    {8, 16, 80, 25, 0},    // 640 x 384
    {8, 16, 100, 40, 1},   // 800 x 624
    {8, 16, 170, 62, 2},   // 1360 x 976
    {6, 13, 80, 25, 0},    // 480 x 312
    {6, 13, 120, 40, 1},   // 720 x 507
    {6, 13, 330, 112, 3},  // 1980 x 1443
    {9, 18, 80, 25, 0},    // 720 x 432
    {9, 18, 80, 28, 1},    // 720 x 486
    {9, 18, 160, 55, 2},   // 1440 x 972
};

TEST(PicturePresenter, PixelModesScaleByWholeNumbersCentredClearOfTheBottomRow) {
  test::named_picture buck = test::buck_picture();
  // The reference is the schematic's PNG as the program writes it, read back here.
  test::TempDir dir;
  std::string error;
  const Framebuffer& drawn = buck.picture().whole;
  ASSERT_TRUE(write_png((dir / "buck.png").string(),
                        {drawn.width(), drawn.height(), drawn.pixels()}, ink_colour::white_on_black,
                        error))
      << error;
  std::optional<Framebuffer> png = test::decode_png(test::read_file(dir / "buck.png"));
  ASSERT_TRUE(png);
  const Framebuffer& whole = *png;
  ASSERT_EQ(whole.pixels(), drawn.pixels());
  for (picture_mode mode : {picture_mode::sixel, picture_mode::kitty, picture_mode::iterm}) {
    for (const pixel_case& c : kPixelCases) {
      SCOPED_TRACE(std::string(mode_name(mode)) + " cells " + std::to_string(c.cell_width) + "x" +
                   std::to_string(c.cell_height) + " on " + std::to_string(c.columns) + "x" +
                   std::to_string(c.rows));
      terminal_geometry geometry{c.columns, c.rows, c.cell_width, c.cell_height};
      picture_target target;
      target.mode = mode;
      terminal_picture_bytes shown = terminal_picture(buck.picture(), target, geometry);
      test::decoded_screen screen = test::decode_terminal_bytes(shown.bytes, c.columns, c.rows);
      EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
      EXPECT_EQ(whole_number_scale(640, 480, geometry), c.scale);
      if (c.scale == 0) {
        EXPECT_EQ(shown.mode, picture_mode::text);
        EXPECT_TRUE(screen.images.empty());
        continue;
      }
      EXPECT_EQ(shown.mode, mode);
      EXPECT_EQ(shown.scale, c.scale);
      shown_image image = decode_image(screen, geometry, mode);
      if (!image.pixels && mode == picture_mode::sixel && !test::sixel_decoder_available())
        GTEST_SKIP() << image.why;
      ASSERT_TRUE(image.pixels) << image.why;
      const Framebuffer& pixels = *image.pixels;
      ASSERT_EQ(pixels.width(), 640 * c.scale);
      ASSERT_EQ(pixels.height(), 480 * c.scale);
      // Nearest neighbour at a whole factor: every picture pixel a full scale x scale block.
      long long wrong = 0;
      for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
          wrong += pixels.pixel(x, y) != whole.pixel(x / c.scale, y / c.scale);
      EXPECT_EQ(wrong, 0);
      // Nothing reaches the bottom row, so nothing scrolls; a protocol that moves the cursor
      // below the image leaves it on a row that exists.
      long long area_height = static_cast<long long>(c.rows - 1) * c.cell_height;
      EXPECT_GE(image.top, 0);
      EXPECT_LE(image.top + pixels.height(), area_height);
      // Centred: kitty to the pixel, the others to the cell.
      long long right =
          static_cast<long long>(c.columns) * c.cell_width - image.left - pixels.width();
      long long below = area_height - image.top - pixels.height();
      long long tolerance_x = mode == picture_mode::kitty ? 1 : 2 * c.cell_width;
      long long tolerance_y = mode == picture_mode::kitty ? 1 : 2 * c.cell_height;
      EXPECT_GE(right, 0);
      EXPECT_LE(std::llabs(right - image.left), tolerance_x);
      EXPECT_LE(std::llabs(below - image.top), tolerance_y);
      // Only kitty keeps images past a screen clear: it says how to remove this one.
      EXPECT_EQ(shown.removal, mode == picture_mode::kitty ? kitty_removal() : "");
    }
  }
}

// The test vectors of RFC 4648, and every byte value through the decoder the picture tests use.
TEST(PicturePresenter, PicturesTravelInStandardBase64) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [data, text] : vectors)
    EXPECT_EQ(base64(data), text) << data;
  std::string every_byte;
  for (int b = 0; b < 256; ++b)
    every_byte += static_cast<char>(b);
  for (std::size_t length = 0; length <= every_byte.size(); length += 85) {
    const std::string data = every_byte.substr(0, length) + every_byte.substr(256 - length % 3);
    EXPECT_EQ(test::base64_decode(base64(data)), data) << length;
  }
}

TEST(PicturePresenter, KittyImageIsPngAndIsRemovedWithItsData) {
  test::named_picture buck = test::buck_picture();
  picture_target target;
  target.mode = picture_mode::kitty;
  terminal_picture_bytes shown = terminal_picture(buck.picture(), target, {80, 25, 10, 20});
  // The picture's PNG is a few kilobytes, far from the 1.8 MB of raw RGBA a 640 x 480 picture
  // would be.
  EXPECT_LT(shown.bytes.size(), 20000u);
  EXPECT_EQ(kitty_removal(), "\033_Ga=d,d=I,i=4401,q=2\033\\");
  // An earlier image is taken off before the new one is drawn, as after a resize.
  EXPECT_NE(shown.bytes.find(kitty_removal()), std::string::npos);
  EXPECT_LT(shown.bytes.find(kitty_removal()), shown.bytes.find("a=T"));
}

TEST(PicturePresenter, ImagesPassThroughTmuxWrappedWithDoubledEscapes) {
  test::named_picture buck = test::buck_picture();
  terminal_geometry geometry{160, 50, 10, 20};
  for (picture_mode mode : {picture_mode::sixel, picture_mode::kitty, picture_mode::iterm}) {
    SCOPED_TRACE(mode_name(mode));
    picture_target plain;
    plain.mode = mode;
    picture_target wrapped = plain;
    wrapped.tmux_passthrough = true;
    auto direct = terminal_picture(buck.picture(), plain, geometry);
    auto through = terminal_picture(buck.picture(), wrapped, geometry);
    EXPECT_NE(through.bytes.find("\033Ptmux;\033\033"), std::string::npos);
    auto a = test::decode_terminal_bytes(direct.bytes, 160, 50);
    auto b = test::decode_terminal_bytes(through.bytes, 160, 50);
    EXPECT_FALSE(a.passthrough);
    EXPECT_TRUE(b.passthrough);
    ASSERT_EQ(a.images.size(), b.images.size());
    for (std::size_t i = 0; i < a.images.size(); ++i) {
      EXPECT_EQ(a.images[i].sequence, b.images[i].sequence);
      EXPECT_EQ(a.images[i].row, b.images[i].row);
      EXPECT_EQ(a.images[i].column, b.images[i].column);
    }
    if (mode == picture_mode::kitty) {
      EXPECT_EQ(through.removal, tmux_passthrough(kitty_removal()));
    }
  }
}

TEST(PicturePresenter, UnknownCellSizeOrTextModeGivesTheTextRendering) {
  test::named_picture buck = test::buck_picture();
  for (picture_mode mode :
       {picture_mode::text, picture_mode::sixel, picture_mode::kitty, picture_mode::iterm}) {
    picture_target target;
    target.mode = mode;
    auto shown = terminal_picture(buck.picture(), target, {200, 60, 0, 0});
    EXPECT_EQ(shown.mode, picture_mode::text) << mode_name(mode);
    EXPECT_EQ(shown.scale, 0);
    EXPECT_EQ(shown.removal, "");
    EXPECT_EQ(shown.bytes.find("\033P"), std::string::npos);
    EXPECT_EQ(shown.bytes.find("\033_"), std::string::npos);
    EXPECT_EQ(shown.bytes.find("\033]"), std::string::npos);
  }
  // A text rendering is asked for even where the image would fit.
  picture_target text;
  EXPECT_EQ(terminal_picture(buck.picture(), text, {160, 50, 10, 20}).mode, picture_mode::text);
}

// xterm in a 232 x 75 window of 6 x 13 cells has room for the picture twice over (1280 x 960),
// but shows sixel images of at most 1000 x 1000 pixels: the picture goes 1:1. Where the terminal
// takes less than the picture itself, it is shown as text and the top row says why.
TEST(PicturePresenter, ASixelImageIsKeptToTheSizeTheTerminalShows) {
  test::named_picture buck = test::buck_picture();
  const terminal_geometry xterm_window{232, 75, 6, 13};
  struct limit_case {
    int max_width, max_height;
    int scale;
  };
  const limit_case cases[] = {{0, 0, 2},       {1000, 1000, 1}, {1280, 960, 2},
                              {1279, 2000, 1}, {639, 1000, 0},  {1000, 479, 0}};
  for (const limit_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max_width) + " x " + std::to_string(c.max_height));
    EXPECT_EQ(whole_number_scale(640, 480, xterm_window, c.max_width, c.max_height), c.scale);
    picture_target target;
    target.mode = picture_mode::sixel;
    target.max_image_width = c.max_width;
    target.max_image_height = c.max_height;
    terminal_picture_bytes shown = terminal_picture(buck.picture(), target, xterm_window);
    test::decoded_screen screen = test::decode_terminal_bytes(shown.bytes, 232, 75);
    EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
    EXPECT_EQ(shown.scale, c.scale);
    if (c.scale > 0) {
      ASSERT_EQ(screen.images.size(), 1u);
      // The raster attributes give the size of the image sent.
      const std::string size =
          "\"1;1;" + std::to_string(640 * c.scale) + ";" + std::to_string(480 * c.scale);
      EXPECT_NE(screen.images[0].sequence.find(size), std::string::npos);
      continue;
    }
    EXPECT_EQ(shown.mode, picture_mode::text);
    EXPECT_TRUE(screen.images.empty());
    const std::string reason = "As text: the terminal shows images of at most " +
                               std::to_string(c.max_width) + " x " + std::to_string(c.max_height) +
                               " pixels";
    EXPECT_EQ(screen.row_utf8(0).substr(0, reason.size()), reason);
  }
}

// A protocol that cannot reach the terminal gives the text rendering with the reason on the top
// row; the picture keeps every other row, as on a screen one row shorter.
TEST(PicturePresenter, TheReasonForTextStandsOnTheTopRow) {
  test::named_picture buck = test::buck_picture();
  picture_target target;
  target.notice = "As text: tmux lets no sixel images through (set -g allow-passthrough on)";
  terminal_picture_bytes shown = terminal_picture(buck.picture(), target, {80, 25, 0, 0});
  test::decoded_screen screen = test::decode_terminal_bytes(shown.bytes, 80, 25);
  EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
  EXPECT_EQ(shown.mode, picture_mode::text);
  EXPECT_EQ(screen.row_utf8(0).substr(0, target.notice.size()), target.notice);
  // The rows under it are the picture as a 24-row terminal shows it.
  picture_target plain;
  terminal_picture_bytes shorter = terminal_picture(buck.picture(), plain, {80, 24, 0, 0});
  test::decoded_screen expected = test::decode_terminal_bytes(shorter.bytes, 80, 24);
  for (int row = 0; row < 24; ++row)
    EXPECT_EQ(screen.row_utf8(row + 1), expected.row_utf8(row)) << "row " << row + 2;
}

TEST(PicturePresenter, WholeNumberScalingRepeatsEachPixel) {
  Framebuffer f(3, 2);
  f.set_pixel(0, 0);
  f.set_pixel(2, 1);
  Framebuffer big = scale_whole_number(f, 3);
  ASSERT_EQ(big.width(), 9);
  ASSERT_EQ(big.height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(big.pixel(x, y), f.pixel(x / 3, y / 3)) << x << "," << y;
}

TEST(PicturePresenter, SixelSequenceShape) {
  Framebuffer f(8, 7);  // a second band of one row
  f.line(0, 0, 7, 0);
  f.set_pixel(3, 6);
  std::string sixel = sixel_image(f);
  // Square pixels, no background fill, the raster size, two colour registers, paper and ink
  // painted in each band, no band feed after the last band.
  EXPECT_EQ(sixel.rfind("\033P9;1;0q\"1;1;8;7#0;2;0;0;0#1;2;100;100;100", 0), 0u);
  // Band 1: paper is rows 1-5 everywhere (bits 111110 = 62, '}' = 63 + 62), ink row 0 ('@').
  EXPECT_NE(sixel.find("#0!8}$#1!8@-"), std::string::npos);
  // Band 2 has one row: paper in 7 columns around the ink at x = 3.
  EXPECT_NE(sixel.find("#0@@@?!4@$#1???@\033\\"), std::string::npos);
  std::string why;
  auto decoded = test::decode_sixel(sixel, why);
  if (!decoded && !test::sixel_decoder_available()) GTEST_SKIP() << why;
  ASSERT_TRUE(decoded) << why;
  ASSERT_EQ(decoded->width(), 8);
  ASSERT_EQ(decoded->height(), 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(decoded->pixel(x, y), f.pixel(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace qx
