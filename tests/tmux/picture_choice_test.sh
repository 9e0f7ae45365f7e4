#!/usr/bin/env bash
# The picture protocol as the program chooses it at start-up, asked of a real tmux: inside tmux
# an iTerm2 outside gets no image until tmux is told to pass escape sequences through; then the
# image goes wrapped for tmux. QXDESIGN_PICTURES overrides where tmux lets the protocol through,
# else the text rendering says why; outside tmux the terminal decides.
#   picture_choice_test.sh PROBE
probe=$1
source "$(dirname "$0")/tmux_lib.sh"
tmux_start 80 25 'TMUX=$TMUX' 'TMUX_PANE=$TMUX_PANE'

# Runs the probe with the given variables and checks the line it prints.
expect_choice() {
  local variables=$1 expected=$2
  # The last probe's line goes first, so that the wait sees this probe's.
  tmux_type "clear"
  tmux_keys Enter
  tmux_wait_for_not "^PROBE " || fail "the screen was not cleared"
  tmux_type "$variables $probe"
  tmux_keys Enter
  tmux_wait_for "^PROBE " || fail "the probe printed nothing ($variables)"
  local line
  line=$(tmux_screen | grep "^PROBE ")
  [ "$line" = "PROBE $expected" ] || fail "with $variables: '$line', expected 'PROBE $expected'"
}

expect_choice "LC_TERMINAL=iTerm2 LC_ALL=C.UTF-8" "text direct braille tmux=passthrough-off"
expect_choice "LC_TERMINAL=iTerm2 LC_ALL=C" "text direct ascii tmux=passthrough-off"
# Asked for while tmux passes nothing on: the text rendering, with a notice why, not a blank
# screen.
expect_choice "QXDESIGN_PICTURES=iterm LC_ALL=C.UTF-8" \
  "text direct braille tmux=passthrough-off notice"
tmux_cmd set-option -g allow-passthrough on >/dev/null 2>&1 ||
  fail "this tmux has no allow-passthrough option"
expect_choice "LC_TERMINAL=iTerm2 LC_ALL=C.UTF-8" "iterm passthrough braille tmux=passthrough-on"
expect_choice "LC_ALL=C.UTF-8" "text direct braille tmux=passthrough-on"
expect_choice "QXDESIGN_PICTURES=iterm LC_ALL=C.UTF-8" \
  "iterm passthrough braille tmux=passthrough-on"
expect_choice "QXDESIGN_PICTURES=text LC_TERMINAL=iTerm2 LC_ALL=C.UTF-8" \
  "text direct braille tmux=passthrough-on"
# The same terminal without tmux in between: nothing to ask, the image goes straight.
expect_choice "env -u TMUX -u TMUX_PANE LC_TERMINAL=iTerm2 LC_ALL=C.UTF-8" \
  "iterm direct braille tmux=none"
expect_choice "env -u TMUX -u TMUX_PANE TERM=linux LC_ALL=C.UTF-8" "text direct blocks tmux=none"
echo PASS
