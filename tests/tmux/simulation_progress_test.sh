#!/usr/bin/env bash
# The simulation from the review in the real curses terminal: the progress bar moves while the
# simulation runs, the review shows its results, and ESC stops a second run at once.
#   simulation_progress_test.sh PROGRAM DATA [TMPDIR]
# With TMPDIR (a folder that need not exist) the program runs with it in its environment: the
# simulation still starts, in a folder made where one can be.
program=$1 data=$2 tmpdir=${3:-}
source "$(dirname "$0")/tmux_lib.sh"
cp "$data"/*.cmp "$data"/readme.doc "$TMUX_WORK"/ 2>/dev/null || true
tmux_start
environment="LC_ALL=C.UTF-8${tmpdir:+ TMPDIR=$tmpdir}"
tmux_run_program "cd $TMUX_WORK && $environment $program --printer $TMUX_WORK/printer.prn"
tmux_past_titles
tmux_type n
tmux_wait_for "buck\(3\)" || fail "no topology question"
tmux_type 3
tmux_wait_for "Input Parameters" || fail "no input column"
for value in 12 15 25 0 5 .5 S; do
  tmux_type "$value"
  tmux_keys Enter
done
tmux_type $'\eOF'
tmux_wait_for "Use standard inductor\? \(Y/N\)" || fail "no inductor question"
tmux_type y
tmux_wait_for "Change any component values\? \(Y/N\)" || fail "no component question"
# F2 as the terminal type inside the session (xterm) sends it.
tmux_type $'\eOQ'
tmux_wait_for "DESIGN REVIEW: BUCK CONVERTER" || fail "no review"
tmux_type S
tmux_wait_for "Simulating the four corners" || fail "no progress bar"
# The bar moves: two readings of the percentage a moment apart differ.
first=$(tmux_screen | grep -oE '[0-9]+ %' | head -1)
moved=""
for _ in $(seq 1 40); do
  sleep 0.1
  now=$(tmux_screen | grep -oE '[0-9]+ %' | head -1)
  if [ -n "$now" ] && [ "$now" != "$first" ]; then moved=yes; break; fi
done
[ -n "$moved" ] || [ -z "$(tmux_screen | grep 'Simulating the four corners')" ] ||
  fail "the progress bar did not move ($first)"
tmux_wait_for "completed in" || fail "no simulation results"
tmux_wait_for "CIRCUIT SIMULATION" || fail "the review does not show the simulation"
# A second run, stopped with ESC.
tmux_type S
tmux_wait_for "Simulating the four corners" || fail "no progress bar for the second run"
tmux_keys Escape
TMUX_TEST_TIMEOUT=5 tmux_wait_for "The simulation was stopped" || fail "ESC did not stop it"
tmux_type x
tmux_wait_for "DESIGN REVIEW|CIRCUIT SIMULATION" || fail "the review did not come back"
tmux_type $'\eOF'
tmux_wait_for "Change any component values\? \(Y/N\)" || fail "the question did not come back"
for answer in n n n n; do
  tmux_type "$answer"
  sleep 0.2
done
tmux_wait_for "Press any key to display schematic" || fail "no schematic prompt"
tmux_type $'\eOF'
for question in "Print circuit on an Epson compatible printer" "Print part list" "Do another circuit"; do
  tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
  tmux_type n
done
tmux_expect_end 0
echo PASS
