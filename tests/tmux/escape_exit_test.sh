#!/usr/bin/env bash
# The real curses terminal: past the title screens to the topology help and the first question,
# then ESC and Y end the program with 0 and leave the user's terminal as it was.
program=$1 data=$2
source "$(dirname "$0")/tmux_lib.sh"
cp "$data"/*.cmp "$data"/readme.doc "$TMUX_WORK"/ 2>/dev/null || true
tmux_start
tmux_run_program "cd $TMUX_WORK && $program --printer $TMUX_WORK/printer.prn"
tmux_wait_for "PRESS ANY KEY TO CONTINUE" || fail "no title screen"
tmux_keys x
tmux_wait_for "qxdesign is free to use" || fail "no notice screen"
tmux_keys x
tmux_wait_for "This program supports four types of power supplies" || fail "no topology help"
tmux_wait_for "Create new or recall old design\? \(N/O\)" || fail "no create/recall prompt"
tmux_wait_for "To exit the program at any time, press <ESC>" || fail "help screen incomplete"
tmux_keys Escape
tmux_wait_for "Are you sure you want to exit\? \(Y/N\)" || fail "no exit question"
tmux_keys y
tmux_expect_end 0
echo PASS
