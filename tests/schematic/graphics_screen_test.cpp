#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/font8x8.hpp"
#include "platform/framebuffer.hpp"
#include "platform/graphics.hpp"
#include "platform/picture_presenter.hpp"
#include "platform/png_image.hpp"
#include "support/console_fixture.hpp"

namespace qx {
namespace {

int count(const Framebuffer& f) {
  int n = 0;
  for (auto p : f.pixels())
    n += p;
  return n;
}

TEST(Framebuffer, LineIncludesBothEndsAndIsClipped) {
  Framebuffer f(640, 480);
  f.line(10, 10, 20, 15);
  EXPECT_TRUE(f.pixel(10, 10));
  EXPECT_TRUE(f.pixel(20, 15));
  EXPECT_EQ(count(f), 11);  // one pixel per step along the longer axis
  f.clear();
  f.line(-100, 5, 1000, 5);
  EXPECT_EQ(count(f), 640);
  f.clear();
  f.line(-2000000000, -2000000000, 2000000000, 2000000000);  // cut first, never walked whole
  EXPECT_TRUE(f.pixel(0, 0));
  EXPECT_TRUE(f.pixel(479, 479));
  f.line(700, 0, 800, 400);  // wholly outside
  f.rectangle(-10, -10, 10, 10);
  EXPECT_TRUE(f.pixel(10, 0));
  EXPECT_TRUE(f.pixel(0, 10));
}

TEST(Framebuffer, ArcsRunCounterClockwiseAsTheEyeSeesIt) {
  Framebuffer f(100, 100);
  f.arc(50, 50, 270, 90, 10);  // the right half
  EXPECT_TRUE(f.pixel(60, 50));
  EXPECT_TRUE(f.pixel(50, 40));
  EXPECT_TRUE(f.pixel(50, 60));
  EXPECT_FALSE(f.pixel(40, 50));
  f.clear();
  f.arc(50, 50, 90, 270, 10);  // the left half
  EXPECT_TRUE(f.pixel(40, 50));
  EXPECT_FALSE(f.pixel(60, 50));
  f.clear();
  f.circle(50, 50, 10);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{60, 50}, {40, 50}, {50, 40}, {50, 60}})
    EXPECT_TRUE(f.pixel(x, y));
  EXPECT_FALSE(f.pixel(50, 50));
  int whole = count(f);
  f.clear();
  f.arc(50, 50, 0, 360, 10);
  EXPECT_EQ(count(f), whole);
  f.clear();
  f.circle(50, 50, -1);
  f.circle(5000000, 50, 1000);
  f.circle(50, 50, 2000000000);
  EXPECT_EQ(count(f), 0);
  f.circle(0, 0, 5);  // around a corner: the visible quarter only
  EXPECT_TRUE(f.pixel(5, 0));
  EXPECT_TRUE(f.pixel(0, 5));
}

TEST(Framebuffer, TextIsJustifiedByTheSettingInForce) {
  FramebufferGraphics g(nullptr, 640, 480);
  auto a = glyph_8x8('A');
  auto check_a_at = [&](int left, int top) {
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        EXPECT_EQ(g.framebuffer().pixel(left + column, top + row), (a[row] & (0x80 >> column)) != 0)
            << left << "," << top;
  };
  g.set_text_justify(text_horizontal::left, text_vertical::top);
  g.out_text(100, 100, "A");
  check_a_at(100, 100);
  g.set_text_justify(text_horizontal::centre, text_vertical::top);
  g.out_text(304, 100, "AA");  // 16 wide, centred: from 296
  check_a_at(296, 100);
  check_a_at(304, 100);
  g.set_text_justify(text_horizontal::centre, text_vertical::bottom);
  g.out_text(404, 207, "A");  // bottom row on 207: rows 200..207
  check_a_at(400, 200);
  g.out_text(320, 2000000000, "A");  // far off: nothing, no overflow
  g.out_text(-2000000000, 10, std::string(100, 'A'));
}

TEST(GraphicsStart, ForcedErrorCodeMakesEveryStartFail) {
  test::ScriptedConsole console;
  configure_graphics({"", "-2"});
  graphics_start start = start_graphics(console.terminal());
  EXPECT_EQ(start.graphics, nullptr);
  EXPECT_EQ(start.error_code, graphics_no_display);
  EXPECT_EQ(graphics_error_message(graphics_no_display), "No graphics display found");
  configure_graphics({"", "junk"});
  EXPECT_EQ(start_graphics(console.terminal()).error_code, graphics_not_started);
  configure_graphics({"", "-77"});
  EXPECT_EQ(graphics_error_message(start_graphics(console.terminal()).error_code),
            "Graphics error code -77");
  configure_graphics({"", "0"});
  start = start_graphics(console.terminal());
  ASSERT_NE(start.graphics, nullptr);
  EXPECT_EQ(start.graphics->max_x(), 639);
  EXPECT_EQ(start.graphics->max_y(), 479);
  configure_graphics({});
}

TEST(GraphicsStart, HeadlessScreenWritesNumberedPicturesAndReadsOneKey) {
  test::TempDir dir;
  test::ScriptedConsole console("x <Esc>");
  configure_graphics({(dir / "schematic-%d.png").string(), ""});
  for (int i = 0; i < 2; ++i) {
    graphics_start start = start_graphics(console.terminal());
    ASSERT_NE(start.graphics, nullptr);
    start.graphics->line(0, 0, 639, 0);
    EXPECT_EQ(start.graphics->wait_for_key(), i == 0 ? 'x' : 27);
    start.graphics->back_to_text();
    EXPECT_EQ(start.graphics->picture_error(), "");
  }
  configure_graphics({});
  for (const char* name : {"schematic-1.png", "schematic-2.png"}) {
    std::string error;
    auto picture = read_png((dir / name).string(), ink_colour::white_on_black, error);
    ASSERT_TRUE(picture) << name << ": " << error;
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    EXPECT_EQ(picture->ink[0], 1);
    EXPECT_EQ(picture->ink[639], 1);
    EXPECT_EQ(picture->ink[640], 0);
  }
  EXPECT_EQ(console.terminal().keys_read(), 2u);
}

TEST(GraphicsStart, PictureThatCannotBeWrittenIsReported) {
  test::ScriptedConsole console("x");
  configure_graphics({"/nonexistent-directory/s.png", ""});
  graphics_start start = start_graphics(console.terminal());
  configure_graphics({});
  ASSERT_NE(start.graphics, nullptr);
  start.graphics->wait_for_key();
  EXPECT_NE(start.graphics->picture_error().find("/nonexistent-directory/s.png"),
            std::string::npos);
}

TEST(PictureFileName, NumbersEveryPercentD) {
  EXPECT_EQ(picture_file_name("s%d.png", 3), "s3.png");
  EXPECT_EQ(picture_file_name("plain.png", 3), "plain.png");
  EXPECT_EQ(picture_file_name("a%d-%d%", 12), "a12-12%");
}

TEST(Png, RoundTripsAOneColourPicture) {
  test::TempDir dir;
  ink_picture picture{3, 2, {1, 0, 0, 0, 1, 1}};
  std::string error;
  ASSERT_TRUE(write_png((dir / "p.png").string(), picture, ink_colour::black_on_white, error));
  auto back = read_png((dir / "p.png").string(), ink_colour::black_on_white, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->ink, picture.ink);
  auto inverted = read_png((dir / "p.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(inverted);
  EXPECT_EQ(inverted->ink, (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 0}));
  EXPECT_FALSE(read_png((dir / "missing.png").string(), ink_colour::black_on_white, error));
  EXPECT_FALSE(error.empty());
  test::write_file(dir / "bad.png", "not a picture");
  EXPECT_FALSE(read_png((dir / "bad.png").string(), ink_colour::black_on_white, error));
  ink_picture empty;
  EXPECT_FALSE(write_png((dir / "e.png").string(), empty, ink_colour::black_on_white, error));
}

// Environments as a terminal would give them.
struct environment {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  explicit environment(std::vector<std::string> t) : texts(std::move(t)) {
    for (auto& s : texts)
      pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  char** get() { return pointers.data(); }
};

TEST(PicturePresenter, ChoosesImagesWhereTheTerminalHasThem) {
  struct terminal_case {
    std::vector<std::string> variables;
    picture_mode mode;
  };
  const terminal_case cases[] = {
      {{"TERM=xterm-kitty"}, picture_mode::kitty},
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, picture_mode::iterm},
      {{"TERM=foot"}, picture_mode::sixels},
      {{"TERM=xterm-256color"}, picture_mode::symbols},
      {{"TERM=tmux-256color"}, picture_mode::symbols},
      {{"TERM=linux"}, picture_mode::symbols},
      {{}, picture_mode::symbols},
  };
  for (const auto& c : cases) {
    environment env(c.variables);
    EXPECT_EQ(detect_picture_mode(env.get()), c.mode)
        << (c.variables.empty() ? "" : c.variables[0]);
  }
}

TEST(PicturePresenter, SymbolsShowThinLinesAsDotsAndTextsAsCharacters) {
  FramebufferGraphics g(nullptr, 640, 480);
  g.line(0, 240, 639, 240);  // one pixel thin across the middle
  g.set_text_justify(text_horizontal::left, text_vertical::top);
  g.out_text(320, 100, "L1");
  g.out_text(320, 108, "150u");  // the next text line, 8 pixels lower
  environment env({"TERM=xterm-256color"});
  terminal_picture_bytes shown = terminal_picture(g.picture(), env.get(), {80, 25, 0, 0});
  EXPECT_EQ(shown.mode, picture_mode::symbols);
  EXPECT_EQ(shown.bytes.rfind("\033[0m\033[H\033[2J", 0), 0u);
  EXPECT_EQ(shown.bytes.find('\n'), std::string::npos);  // each row placed by cursor moves
  // 640 x 480 on cells twice as high as wide: 25 rows of 66 columns, centred from column 8.
  EXPECT_NE(shown.bytes.find("\033[1;8H"), std::string::npos);
  EXPECT_NE(shown.bytes.find("\033[25;8H"), std::string::npos);
  EXPECT_EQ(shown.bytes.find("\033[26;"), std::string::npos);
  // The thin line: row 240 of 480 is dot row 50 of 100, the third dot row of cell row 12
  // (screen row 13), all across: U+2824 (dots 3 and 6).
  std::string line_row;
  for (int i = 0; i < 66; ++i)
    line_row += "\xe2\xa0\xa4";
  EXPECT_NE(shown.bytes.find("\033[13;8H" + line_row), std::string::npos);
  // The texts in the terminal's characters: "L1" in row 1 + (100 + 4) * 25 / 480 = 6 and
  // column 8 + 320 * 66 / 640 = 41; "150u" falls in the same row and goes to the next.
  EXPECT_NE(shown.bytes.find("\033[6;41HL1"), std::string::npos);
  EXPECT_NE(shown.bytes.find("\033[7;41H150u"), std::string::npos);
}

TEST(PicturePresenter, TerminalWithoutUtf8GetsPlainAscii) {
  FramebufferGraphics g(nullptr, 640, 480);
  g.line(0, 240, 639, 240);
  g.line(320, 0, 320, 479);
  g.set_text_justify(text_horizontal::left, text_vertical::top);
  g.out_text(100, 100, "Cout\xE6");  // a code-page-437 letter beyond ASCII
  environment env({"TERM=vt100"});
  terminal_geometry geometry{80, 25, 0, 0, false};
  std::string bytes = terminal_picture(g.picture(), env.get(), geometry).bytes;
  for (char c : bytes)
    ASSERT_LT(static_cast<unsigned char>(c), 128u);
  EXPECT_NE(bytes.find("Cout?"), std::string::npos);
  std::size_t drawn = 0;
  for (char c : bytes)
    drawn += c != ' ' && c >= 33 && c < 127;
  EXPECT_GT(drawn, 66u + 25u);  // the two lines are there as characters
}

TEST(PicturePresenter, ImageProtocolsAreUsedWhereDetected) {
  FramebufferGraphics g(nullptr, 640, 480);
  g.line(0, 0, 639, 479);
  terminal_geometry geometry{100, 40, 10, 20};
  environment kitty({"TERM=xterm-kitty"});
  auto k = terminal_picture(g.picture(), kitty.get(), geometry);
  EXPECT_EQ(k.mode, picture_mode::kitty);
  EXPECT_NE(k.bytes.find("\033_G"), std::string::npos);
  EXPECT_EQ(remove_picture_sequence(picture_mode::kitty), "\033_Ga=d\033\\");
  environment sixel({"TERM=foot"});
  auto s = terminal_picture(g.picture(), sixel.get(), geometry);
  EXPECT_EQ(s.mode, picture_mode::sixels);
  EXPECT_NE(s.bytes.find("\033P"), std::string::npos);
  EXPECT_EQ(remove_picture_sequence(picture_mode::sixels), "");
}

TEST(PicturePresenter, ResizingKeepsEveryThinLine) {
  Framebuffer f(640, 480);
  f.line(0, 241, 639, 241);
  f.line(333, 0, 333, 479);
  Framebuffer small = resize_keeping_ink(f, 64, 48);
  for (int x = 0; x < 64; ++x)
    EXPECT_TRUE(small.pixel(x, 24)) << x;
  for (int y = 0; y < 48; ++y)
    EXPECT_TRUE(small.pixel(33, y)) << y;
  int ink = 0;
  for (auto p : small.pixels())
    ink += p;
  EXPECT_EQ(ink, 64 + 48 - 1);
  Framebuffer large = resize_keeping_ink(f, 1280, 960);
  EXPECT_TRUE(large.pixel(666, 0) && large.pixel(667, 0));
  EXPECT_TRUE(large.pixel(0, 482) && large.pixel(0, 483));
  EXPECT_FALSE(large.pixel(0, 481));
}

}  // namespace
}  // namespace qx
