# Helpers for tests that drive qxdesign in a real terminal: a detached tmux session of 80 × 25
# running a plain shell, keys sent as a person types them, and the screen read back.
# Usage: source this file, then tmux_start, tmux_run_program, tmux_wait_for, tmux_keys ...

set -u

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: test skipped"
  exit 77
fi

TMUX_TEST_TIMEOUT=${TMUX_TEST_TIMEOUT:-20}
TMUX_SOCKET="qxtest-$$-$RANDOM"
TMUX_SESSION=qx
TMUX_WORK=$(mktemp -d)

tmux_cmd() { tmux -L "$TMUX_SOCKET" "$@"; }

tmux_cleanup() {
  tmux_cmd kill-server >/dev/null 2>&1 || true
  rm -rf "$TMUX_WORK"
}
trap tmux_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  tmux_cmd capture-pane -p -t "$TMUX_SESSION" >&2 2>/dev/null || true
  exit 1
}

# tmux_start [WIDTH HEIGHT [NAME=VALUE ...]]: a session of WIDTH x HEIGHT (80 x 25) whose shell
# has only HOME, PATH, TERM=xterm-256color and the NAME=VALUE words given, which the pane's own
# shell expands: 'TMUX=$TMUX' 'TMUX_PANE=$TMUX_PANE' keep the variables tmux sets for the pane.
# The shell keeps no history file, so that nothing is written into the work folder as the
# session ends and the folder is removed.
tmux_start() {
  local width=${1:-80} height=${2:-25}
  if [ $# -ge 2 ]; then shift 2; else shift $#; fi
  local extra="$*"
  tmux_cmd -f /dev/null new-session -d -s "$TMUX_SESSION" -x "$width" -y "$height" \
    "env -i HOME=$TMUX_WORK PATH=$PATH TERM=xterm-256color HISTFILE=/dev/null $extra PS1='$ ' bash --norc --noprofile" \
    || fail "cannot start tmux"
  tmux_cmd set-option -t "$TMUX_SESSION" -g default-terminal xterm-256color >/dev/null 2>&1 || true
  tmux_wait_for '\$' || fail "no shell prompt"
}

# The screen as text.
tmux_screen() { tmux_cmd capture-pane -p -t "$TMUX_SESSION"; }

# Waits until the screen shows the (grep -E) pattern, for at most TMUX_TEST_TIMEOUT seconds.
tmux_wait_for() {
  local pattern=$1 deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    if tmux_screen | grep -qE -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the screen no longer shows the pattern.
tmux_wait_for_not() {
  local pattern=$1 deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    if ! tmux_screen | grep -qE -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the screen differs from the given text.
tmux_wait_for_change() {
  local before=$1 deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    if [ "$(tmux_screen)" != "$before" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The pane's first ROWS rows, cut to the program's 80 columns, trailing blanks removed.
tmux_screen_80() { tmux_screen | head -"$1" | LC_ALL=C.UTF-8 sed -E 's/^(.{0,80}).*/\1/; s/ *$//'; }
# Everything right of the program's 80 columns, row by row.
tmux_screen_right_of_80() { tmux_screen | LC_ALL=C.UTF-8 sed -E 's/^.{0,80}//'; }

# What the program shows after the keys of the key-script file KEYS, headless at ROWS rows, as the
# pane shows it: its last screen, trailing blanks removed. PROGRAM runs in $TMUX_WORK.
headless_screen() {
  local program=$1 rows=$2 keys=$3
  (cd "$TMUX_WORK" && "$program" --keys "$keys" --rows "$rows" --printer /dev/null \
    --screen-log "$TMUX_WORK/headless.log" >/dev/null 2>&1)
  sed -n '/^=== end /,$p' "$TMUX_WORK/headless.log" | tail -n +2 | sed 's/ *$//'
  rm -f "$TMUX_WORK/headless.log"
}

# Waits until the pane's first ROWS rows (80 columns) are the text EXPECTED, for at most
# TMUX_TEST_TIMEOUT seconds; fails with the difference otherwise.
tmux_wait_for_screen() {
  local rows=$1 expected=$2 what=$3 deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(tmux_screen_80 "$rows")" = "$expected" ] && return 0
    sleep 0.1
  done
  diff <(echo "$expected") <(tmux_screen_80 "$rows") >&2
  fail "$what"
}

# Waits until nothing shows right of the program's 80 columns on any row of the pane.
tmux_wait_for_blank_right() {
  local deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ -z "$(tmux_screen_right_of_80 | tr -d ' \n')" ] && return 0
    sleep 0.1
  done
  tmux_screen_right_of_80 | grep -an '[^ ]' | head -3 >&2
  fail "${1:-something shows right of the 80 columns}"
}

# Whether the cursor is shown (1) or hidden (0) in the pane.
tmux_cursor_shown() { tmux_cmd display-message -p -t "$TMUX_SESSION" '#{cursor_flag}'; }

# The window made WIDTH x HEIGHT, as a person drags a terminal's corner.
tmux_resize() { tmux_cmd resize-window -t "$TMUX_SESSION" -x "$1" -y "$2"; }

# Keys as tmux send-keys takes them: literal text with -l, or key names (Escape, Enter, F1).
tmux_keys() { tmux_cmd send-keys -t "$TMUX_SESSION" "$@"; }
tmux_type() { tmux_cmd send-keys -t "$TMUX_SESSION" -l "$1"; }

# From the start of the program past its two title screens to the first question.
tmux_past_titles() {
  tmux_wait_for "PRESS ANY KEY TO CONTINUE" || fail "no title screen"
  tmux_keys x
  tmux_wait_for "qxdesign is free to use" || fail "no notice screen"
  tmux_keys x
  tmux_wait_for "Create new or recall old design\? \(N/O\)" || fail "no create/recall prompt"
}

# From the first question through a new buck design, 12-15 V to 5 V at 1 A with a Schottky
# diode and the standard inductor, nothing changed or saved, to its schematic on the screen.
tmux_buck_to_schematic() {
  tmux_type n
  tmux_wait_for "buck\(3\)" || fail "no topology question"
  tmux_type 3
  tmux_wait_for "Input Parameters" || fail "no input column"
  for value in 12 15 25 0 5 1 S; do
    tmux_type "$value"
    tmux_keys Enter
  done
  # End as the terminal type inside the session (xterm) sends it; tmux's own End is another code.
  tmux_type $'\eOF'
  tmux_wait_for "Use standard inductor\? \(Y/N\)" || fail "no inductor question"
  tmux_type y
  for question in "Change any component values" "Perform thermal check" "Modify this design" \
                  "Would you like to save this design"; do
    tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
    tmux_type n
  done
  tmux_wait_for "Press any key to display schematic" || fail "no schematic prompt"
  # The parts the catalogues gave, as the component column shows them, for the labels.
  tmux_screen >"$TMUX_WORK/components"
  tmux_type x
  tmux_wait_for "Press any key when finished\.\.\." || fail "no schematic on the screen"
}

# The schematic's label of a part value the component column shows ("Cin =   47.00 uF"): three
# significant digits and the scale letter ("47.0u").
tmux_part_label() {
  sed -n "s/.* $1 = *\([0-9.]*\) \([pnumKM]\).*/\1 \2/p" "$TMUX_WORK/components" | head -1 |
    awk '{ if ($1 >= 100) printf "%d%s\n", $1 + 0.5, $2;
           else if ($1 >= 10) printf "%.1f%s\n", $1, $2; else printf "%.2f%s\n", $1, $2 }'
}

# Every text of the buck schematic that tmux_buck_to_schematic draws, one a line.
tmux_buck_labels() {
  printf '%s\n' "Vin" "> 12.0" "< 15.0" "Cin" "1" "2" "3" "4" "5" "QX4401-5.0" "U1" "D1" "L1" \
    "Vout" "5.00 V" "1.00 A" "Cout" "Press any key when finished..."
  local part label
  for part in Cin L Cout; do
    label=$(tmux_part_label "$part")
    [ -n "$label" ] || fail "no value of $part in the component column"
    echo "$label"
  done
}

# Checks that every buck label stands whole on the screen: a blank or the edge on either side.
tmux_expect_buck_labels() {
  local screen label
  screen=$(tmux_screen | sed 's/^/ /; s/$/ /')
  while IFS= read -r label; do
    grep -qF -- " $label " <<<"$screen" || fail "the label '$label' does not read whole"
  done < <(tmux_buck_labels)
}

# Starts the program in the shell; when it ends, the shell records its exit status and the
# terminal settings in $TMUX_WORK.
tmux_run_program() {
  local command=$1
  tmux_type "$command; echo \$? > $TMUX_WORK/status; stty -a > $TMUX_WORK/stty; echo DONE-\$(cat $TMUX_WORK/status)"
  tmux_keys Enter
}

# Waits for the program's end and checks its exit status and that the terminal is sane again:
# echo and line mode on, the cursor visible, the main screen back.
tmux_expect_end() {
  local expected_status=$1
  tmux_wait_for "DONE-[0-9]+" || fail "the program did not end"
  local status
  status=$(cat "$TMUX_WORK/status")
  [ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"
  grep -qE '(^| )echo( |$)' "$TMUX_WORK/stty" || fail "echo is off after the program ended"
  grep -qE '(^| )icanon( |$)' "$TMUX_WORK/stty" || fail "line mode is off after the program ended"
  local cursor alternate
  cursor=$(tmux_cmd display-message -p -t "$TMUX_SESSION" '#{cursor_flag}')
  alternate=$(tmux_cmd display-message -p -t "$TMUX_SESSION" '#{alternate_on}')
  [ "$cursor" = 1 ] || fail "the cursor is hidden after the program ended"
  [ "$alternate" = 0 ] || fail "the alternate screen is still on after the program ended"
}
