#include "platform/picture_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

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

const std::string kInTmux = "TMUX=/tmp/tmux-1000/default,1234,0";

tmux_report tmux_saying(bool passthrough, bool sixel, std::string client = "xterm-256color") {
  return {passthrough, sixel, std::move(client)};
}

struct choice_case {
  const char* what;
  std::vector<std::string> variables;
  picture_setting setting;
  std::optional<tmux_report> tmux;
  bool unicode;
  picture_mode mode;
  bool passthrough;
  stroke_glyphs strokes;
};

TEST(PictureChoice, ProtocolFollowsTheTerminalAndTheMultiplexerAndTheSetting) {
  using enum picture_mode;
  using enum stroke_glyphs;
  const auto automatic = picture_setting::automatic;
  const choice_case cases[] = {
      {"kitty", {"TERM=xterm-kitty"}, automatic, {}, true, kitty, false, braille},
      {"kitty by its window",
       {"TERM=xterm-256color", "KITTY_WINDOW_ID=1"},
       automatic,
       {},
       true,
       kitty,
       false,
       braille},
      {"iTerm",
       {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"},
       automatic,
       {},
       true,
       iterm,
       false,
       braille},
      {"iTerm by its locale variable",
       {"TERM=xterm-256color", "LC_TERMINAL=iTerm2"},
       automatic,
       {},
       true,
       iterm,
       false,
       braille},
      {"WezTerm",
       {"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"},
       automatic,
       {},
       true,
       iterm,
       false,
       braille},
      {"foot", {"TERM=foot"}, automatic, {}, true, sixel, false, braille},
      {"mlterm", {"TERM=mlterm"}, automatic, {}, true, sixel, false, braille},
      {"plain xterm", {"TERM=xterm-256color"}, automatic, {}, true, text, false, braille},
      {"Linux console", {"TERM=linux"}, automatic, {}, true, text, false, blocks},
      {"no TERM", {}, automatic, {}, true, text, false, braille},
      {"non-UTF-8 locale", {"TERM=xterm"}, automatic, {}, false, text, false, ascii},
      {"Linux console, non-UTF-8", {"TERM=linux"}, automatic, {}, false, text, false, ascii},
      // Inside tmux: LC_* crosses ssh and tmux, but tmux drops what it does not pass on.
      {"iTerm in tmux, tmux silent",
       {"TERM=tmux-256color", kInTmux, "LC_TERMINAL=iTerm2"},
       automatic,
       {},
       true,
       text,
       false,
       braille},
      {"iTerm in tmux without passthrough",
       {"TERM=tmux-256color", kInTmux, "LC_TERMINAL=iTerm2", "TERM_PROGRAM=tmux"},
       automatic,
       tmux_saying(false, false),
       true,
       text,
       false,
       braille},
      {"iTerm in tmux with passthrough",
       {"TERM=tmux-256color", kInTmux, "LC_TERMINAL=iTerm2"},
       automatic,
       tmux_saying(true, false),
       true,
       iterm,
       true,
       braille},
      {"kitty outside tmux with passthrough",
       {"TERM=tmux-256color", kInTmux},
       automatic,
       tmux_saying(true, false, "xterm-kitty"),
       true,
       kitty,
       true,
       braille},
      {"plain xterm outside tmux with passthrough",
       {"TERM=screen", kInTmux},
       automatic,
       tmux_saying(true, false),
       true,
       text,
       false,
       braille},
      {"tmux drawing sixels itself",
       {"TERM=tmux-256color", kInTmux},
       automatic,
       tmux_saying(false, true, "foot"),
       true,
       sixel,
       false,
       braille},
      {"Linux console outside tmux",
       {"TERM=screen", kInTmux},
       automatic,
       tmux_saying(false, false, "linux"),
       true,
       text,
       false,
       blocks},
      {"WezTerm in tmux",
       {"TERM=tmux-256color", kInTmux, "TERM_PROGRAM=WezTerm"},
       automatic,
       tmux_saying(false, false),
       true,
       text,
       false,
       braille},
      {"screen",
       {"TERM=screen", "STY=1234.pts-0.host", "TERM_PROGRAM=iTerm.app"},
       automatic,
       {},
       true,
       text,
       false,
       braille},
      {"tmux reached over ssh",
       {"TERM=tmux-256color", "LC_TERMINAL=iTerm2"},
       automatic,
       {},
       true,
       text,
       false,
       braille},
      {"screen over ssh",
       {"TERM=screen.xterm-256color", "KITTY_WINDOW_ID=3"},
       automatic,
       {},
       true,
       text,
       false,
       braille},
      // The setting overrides.
      {"text asked for",
       {"TERM=xterm-kitty"},
       picture_setting::text,
       {},
       true,
       text,
       false,
       braille},
      {"sixel asked for",
       {"TERM=xterm-256color"},
       picture_setting::sixel,
       {},
       true,
       sixel,
       false,
       braille},
      {"kitty asked for", {"TERM=xterm"}, picture_setting::kitty, {}, true, kitty, false, braille},
      // A protocol asked for inside a multiplexer that drops it would leave the screen blank:
      // text, with a notice (below).
      {"iTerm asked for in tmux that passes nothing",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::iterm,
       tmux_saying(false, false),
       true,
       text,
       false,
       braille},
      {"iTerm asked for in tmux that passes it",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::iterm,
       tmux_saying(true, false),
       true,
       iterm,
       true,
       braille},
      {"kitty asked for in tmux that does not answer",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::kitty,
       {},
       true,
       text,
       false,
       braille},
      {"sixel asked for in tmux that draws them",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::sixel,
       tmux_saying(false, true),
       true,
       sixel,
       false,
       braille},
      {"sixel asked for in screen",
       {"TERM=screen", "STY=1.x"},
       picture_setting::sixel,
       {},
       true,
       text,
       false,
       braille},
  };
  for (const choice_case& c : cases) {
    environment env(c.variables);
    picture_target target = choose_picture_target(env.get(), c.setting, c.tmux, c.unicode);
    EXPECT_EQ(target.mode, c.mode) << c.what;
    EXPECT_EQ(target.tmux_passthrough, c.passthrough) << c.what;
    EXPECT_EQ(target.strokes, c.strokes) << c.what;
    EXPECT_EQ(target.unicode, c.unicode) << c.what;
  }
}

TEST(PictureChoice, AProtocolAMultiplexerDropsGivesTextAndSaysWhy) {
  struct notice_case {
    const char* what;
    std::vector<std::string> variables;
    picture_setting setting;
    std::optional<tmux_report> tmux;
    const char* notice;  // empty: none
  };
  const notice_case cases[] = {
      {"sixel in tmux that passes nothing",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::sixel,
       tmux_saying(false, false),
       "As text: tmux lets no sixel images through (set -g allow-passthrough on)"},
      {"kitty in screen",
       {"TERM=screen", "STY=1.x"},
       picture_setting::kitty,
       {},
       "As text: this multiplexer lets no kitty images through"},
      {"sixel in tmux that draws them",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::sixel,
       tmux_saying(false, true),
       ""},
      {"iTerm in tmux that passes it",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::iterm,
       tmux_saying(true, false),
       ""},
      {"text asked for in screen", {"TERM=screen", "STY=1.x"}, picture_setting::text, {}, ""},
      {"nothing asked for in tmux",
       {"TERM=tmux-256color", kInTmux},
       picture_setting::automatic,
       tmux_saying(false, false),
       ""},
  };
  for (const notice_case& c : cases) {
    environment env(c.variables);
    picture_target target = choose_picture_target(env.get(), c.setting, c.tmux, true);
    EXPECT_EQ(target.notice, c.notice) << c.what;
    if (!target.notice.empty()) {
      EXPECT_EQ(target.mode, picture_mode::text) << c.what;
    }
  }
}

// A terminal whose variables name no protocol is asked: one that says it draws sixel images
// gets them, kept to the size it says it shows; one that is silent, or says nothing of sixel,
// gets the text rendering. Inside a multiplexer its answer counts for nothing.
TEST(PictureChoice, ATerminalThatSaysItDrawsSixelImagesGetsThem) {
  terminal_answers sixel_terminal;
  sixel_terminal.answered = true;
  sixel_terminal.sixel = true;
  sixel_terminal.max_image_width = 1000;
  sixel_terminal.max_image_height = 1000;
  terminal_answers plain_terminal;
  plain_terminal.answered = true;
  const terminal_answers silent_terminal;
  struct answer_case {
    const char* what;
    std::vector<std::string> variables;
    picture_setting setting;
    terminal_answers answers;
    picture_mode mode;
    int max_width;
  };
  const answer_case cases[] = {
      {"xterm with sixel",
       {"TERM=xterm"},
       picture_setting::automatic,
       sixel_terminal,
       picture_mode::sixel,
       1000},
      {"xterm without",
       {"TERM=xterm"},
       picture_setting::automatic,
       plain_terminal,
       picture_mode::text,
       0},
      {"silent",
       {"TERM=xterm"},
       picture_setting::automatic,
       silent_terminal,
       picture_mode::text,
       0},
      {"sixel asked for, size told",
       {"TERM=xterm"},
       picture_setting::sixel,
       sixel_terminal,
       picture_mode::sixel,
       1000},
      {"sixel by its name, size told",
       {"TERM=foot"},
       picture_setting::automatic,
       sixel_terminal,
       picture_mode::sixel,
       1000},
      {"kitty by its name",
       {"TERM=xterm-kitty"},
       picture_setting::automatic,
       sixel_terminal,
       picture_mode::kitty,
       0},
      {"an answer from inside screen",
       {"TERM=screen", "STY=1.x"},
       picture_setting::automatic,
       sixel_terminal,
       picture_mode::text,
       0},
  };
  for (const answer_case& c : cases) {
    environment env(c.variables);
    picture_target target = choose_picture_target(env.get(), c.setting, {}, true, c.answers);
    EXPECT_EQ(target.mode, c.mode) << c.what;
    EXPECT_EQ(target.max_image_width, c.max_width) << c.what;
    EXPECT_EQ(target.max_image_height, c.max_width) << c.what;
  }
}

TEST(PictureChoice, OnlyATerminalOutsideAMultiplexerThatMayTakeSixelIsAsked) {
  struct ask_case {
    std::vector<std::string> variables;
    picture_setting setting;
    bool asked;
  };
  const ask_case cases[] = {
      {{"TERM=xterm"}, picture_setting::automatic, true},
      {{"TERM=xterm-256color"}, picture_setting::sixel, true},
      {{"TERM=foot"}, picture_setting::automatic, true},
      {{"TERM=xterm"}, picture_setting::text, false},
      {{"TERM=xterm"}, picture_setting::kitty, false},
      {{"TERM=xterm-kitty"}, picture_setting::automatic, false},
      {{"TERM=xterm", "TERM_PROGRAM=iTerm.app"}, picture_setting::automatic, false},
      {{"TERM=tmux-256color", kInTmux}, picture_setting::automatic, false},
      {{"TERM=screen", "STY=1.x"}, picture_setting::sixel, false},
  };
  for (const ask_case& c : cases) {
    environment env(c.variables);
    EXPECT_EQ(should_ask_terminal(env.get(), c.setting), c.asked) << c.variables.front();
  }
}

TEST(PictureChoice, SettingIsOneOfFiveWords) {
  EXPECT_EQ(parse_picture_setting(""), picture_setting::automatic);
  EXPECT_EQ(parse_picture_setting("auto"), picture_setting::automatic);
  EXPECT_EQ(parse_picture_setting("sixel"), picture_setting::sixel);
  EXPECT_EQ(parse_picture_setting("kitty"), picture_setting::kitty);
  EXPECT_EQ(parse_picture_setting("iterm"), picture_setting::iterm);
  EXPECT_EQ(parse_picture_setting("text"), picture_setting::text);
  for (const char* wrong : {"sixels", "Kitty", "iTerm", "none", " text", "auto "})
    EXPECT_FALSE(parse_picture_setting(wrong)) << wrong;
}

TEST(PictureChoice, EnvironmentValuesAreFoundByTheirWholeName) {
  environment env({"TERMINAL=x", "TERM=foot", "TERM_PROGRAM=WezTerm", "EMPTY="});
  EXPECT_STREQ(environment_value(env.get(), "TERM"), "foot");
  EXPECT_STREQ(environment_value(env.get(), "TERM_PROGRAM"), "WezTerm");
  EXPECT_EQ(environment_value(env.get(), "TERMI"), nullptr);
  EXPECT_STREQ(environment_value(env.get(), "EMPTY"), "");
  EXPECT_EQ(environment_value(nullptr, "TERM"), nullptr);
}

TEST(PictureChoice, NoTmuxAnswersNothing) {
  // A TMUX that names no server: tmux fails, and nothing is believed about passthrough.
  environment env({"TMUX=/nonexistent/socket,1,0", "TMUX_PANE=%0", "PATH=/usr/bin:/bin"});
  EXPECT_FALSE(ask_tmux(env.get()));
}

}  // namespace
}  // namespace qx
