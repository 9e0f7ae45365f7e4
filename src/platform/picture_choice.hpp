#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/picture_presenter.hpp"
#include "platform/terminal_query.hpp"

namespace qx {

// QXDESIGN_PICTURES: how pictures are shown, overriding what the environment suggests.
enum class picture_setting { automatic, sixel, kitty, iterm, text };
// "auto" (or nothing), "sixel", "kitty", "iterm" or "text"; anything else has no setting.
std::optional<picture_setting> parse_picture_setting(std::string_view text);

// What tmux says about the pane the program runs in: whether it passes escape sequences on to
// the terminal outside (allow-passthrough), whether it draws sixel images itself for that
// terminal (tmux with sixel support, on a client that has it), and the outside terminal's TERM.
struct tmux_report {
  bool passthrough = false;
  bool sixel = false;
  std::string client_terminal;
};

// Asks the tmux server named by TMUX in `environment` about the pane TMUX_PANE (tmux display-
// message, given a second to answer); empty when there is no answer.
std::optional<tmux_report> ask_tmux(char** environment);

// Where pictures go on the terminal described by `environment` (a null-terminated array as
// environ is: TERM, TERM_PROGRAM, LC_TERMINAL, KITTY_WINDOW_ID, TMUX, STY), with `tmux` what
// tmux said when the program runs inside it, `unicode` whether the locale is UTF-8, and
// `answers` what the terminal itself said when it was asked. Outside a multiplexer, a terminal
// whose variables name no protocol gets sixel images when it says it draws them, and a sixel
// image is kept to the size the terminal says it shows. Inside tmux or screen no pixel image is
// sent unless the multiplexer is known to let it through. A setting other than auto uses that
// protocol as it stands (wrapped for tmux when inside it), unless a multiplexer would drop it:
// then pictures are shown as text, and the target's notice says why.
picture_target choose_picture_target(char** environment, picture_setting setting,
                                     const std::optional<tmux_report>& tmux, bool unicode,
                                     const terminal_answers& answers = {});

// Whether the terminal is worth asking about itself before pictures are chosen: not inside a
// multiplexer (which answers for itself, not for the terminal outside), and where sixel images
// may be what it takes.
bool should_ask_terminal(char** environment, picture_setting setting);

// The value of `name` in `environment`, or null.
const char* environment_value(char** environment, std::string_view name);

}  // namespace qx
