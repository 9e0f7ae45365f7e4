#!/usr/bin/env bash
# Every way out of the real curses terminal gives the shell's terminal back: echo and line mode
# on, the cursor visible, the main screen back, and the documented exit status.
#   exit_paths_test.sh PROGRAM DATA CASE
# CASE: esc-pager, esc-number-editor, another-circuit-no, malformed-file,
#       signal-{INT,TERM,HUP,QUIT}-{key,schematic} (the signal while the program waits for a key
#       at the first question, or while it shows a schematic), or quit-key-{question,schematic}
#       (Ctrl-\ typed there); a signal ends the program by that signal, which the shell reports
#       as 128 + its number.
program=$1 data=$2 case=$3
source "$(dirname "$0")/tmux_lib.sh"
cp "$data"/*.cmp "$data"/readme.doc "$TMUX_WORK"/ 2>/dev/null || true

confirm_exit() {
  tmux_keys Escape
  tmux_wait_for "Are you sure you want to exit\? \(Y/N\)" || fail "no exit question"
  tmux_keys y
}

# The program's process: the child of the wrapper shell, the child of the shell in the pane.
program_pid() {
  local shell wrapper
  shell=$(tmux_cmd display-message -p -t "$TMUX_SESSION" '#{pane_pid}')
  wrapper=$(ps -o pid= --ppid "$shell" | tr -d ' ' | head -1)
  [ -n "$wrapper" ] && ps -o pid= --ppid "$wrapper" | tr -d ' ' | head -1
}

send_signal() {
  local name=$1 pid
  pid=$(program_pid)
  [ -n "$pid" ] || fail "the program's process is not found"
  kill -s "$name" "$pid"
}

signal_number() { kill -l "$1"; }

# UTF-8, so that the schematic is drawn as it is for a person. A non-interactive shell runs the
# program and passes its status on (128 + N for signal N): an interactive shell whose job died by
# SIGINT would drop the rest of the command line, and with it the check of the terminal.
tmux_start
tmux_run_program "cd $TMUX_WORK && bash -c 'LC_ALL=C.UTF-8 \"\$0\" --printer printer.prn 2>stderr; exit \$?' $program"
tmux_past_titles
case $case in
  esc-pager)
    tmux_keys F1
    tmux_wait_for "PgUp|PgDn|Page" || fail "no help pager"
    confirm_exit
    tmux_expect_end 0
    ;;
  esc-number-editor)
    tmux_type n
    tmux_wait_for "buck\(3\)" || fail "no topology question"
    tmux_type 3
    tmux_wait_for "Input Parameters" || fail "no input column"
    tmux_type 47
    confirm_exit
    tmux_expect_end 0
    ;;
  another-circuit-no)
    tmux_buck_to_schematic
    tmux_type q
    for question in "Print circuit on an Epson compatible printer" "Print part list" \
                    "Do another circuit"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    tmux_expect_end 0
    ;;
  malformed-file)
    printf 'BUCK\r\ntwelve volts\r\n' >"$TMUX_WORK/bad.dsn"
    tmux_type o
    tmux_wait_for "file name to load" || fail "no file name question"
    tmux_type bad.dsn
    tmux_keys Enter
    tmux_expect_end 1
    grep -q "bad.dsn:2: invalid numeric format" "$TMUX_WORK/stderr" ||
      fail "no report of the malformed number: $(cat "$TMUX_WORK/stderr")"
    ;;
  quit-key-*)
    # Ctrl-\ typed at the terminal, where the program waits for a key or shows the schematic:
    # the terminal sends SIGQUIT, which ends the program as the other signals do.
    [ "$case" = quit-key-schematic ] && tmux_buck_to_schematic
    tmux_keys 'C-\'
    tmux_expect_end $((128 + $(signal_number QUIT)))
    ;;
  signal-*-key)
    name=${case#signal-}
    name=${name%-key}
    send_signal "$name"
    tmux_expect_end $((128 + $(signal_number "$name")))
    ;;
  signal-*-schematic)
    name=${case#signal-}
    name=${name%-schematic}
    tmux_buck_to_schematic
    send_signal "$name"
    tmux_expect_end $((128 + $(signal_number "$name")))
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
echo PASS
