// Prints how pictures would be shown in the terminal this runs in: the choice the program makes
// at start-up, from its environment and from what tmux says. For the tmux tests.
#include <langinfo.h>
#include <clocale>
#include <cstdio>
#include <string_view>

#include "platform/picture_choice.hpp"

extern char** environ;

int main() {
  using namespace qx;
  std::setlocale(LC_ALL, "");
  const char* text = environment_value(environ, "QXDESIGN_PICTURES");
  auto setting = parse_picture_setting(text != nullptr ? text : "");
  if (!setting) {
    std::puts("bad-setting");
    return 2;
  }
  std::optional<tmux_report> tmux;
  if (const char* server = environment_value(environ, "TMUX"); server != nullptr && *server)
    tmux = ask_tmux(environ);
  bool unicode = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  picture_target target = choose_picture_target(environ, *setting, tmux, unicode);
  const char* modes[] = {"text", "sixel", "kitty", "iterm"};
  const char* strokes[] = {"braille", "blocks", "ascii"};
  std::printf("PROBE %s %s %s tmux=%s%s\n", modes[static_cast<int>(target.mode)],
              target.tmux_passthrough ? "passthrough" : "direct",
              strokes[static_cast<int>(target.strokes)],
              tmux ? (tmux->passthrough ? "passthrough-on" : "passthrough-off") : "none",
              target.notice.empty() ? "" : " notice");
  return 0;
}
