#!/usr/bin/env bash
# The terminal changes size while the program runs: the whole current screen is laid out again
# for the new height, row for row as the program lays it out when it starts at that height (the
# headless program at that number of rows says what that is); narrower than 80 columns only a
# one-line request to widen it shows, keys typed meanwhile are not acted on, and the program
# carries on when the terminal is wide enough again.
#   resize_test.sh PROGRAM DATA CASE
# CASE: text-screen (the topology help and its question), dialogue-screen (the three columns with
#       the stability box, grown to 120 x 40 and shrunk back), review (the design review, the
#       same), picture (the buck schematic), wide-picture (a picture on a 120-column terminal
#       leaves nothing beside the text screen when it is taken down).
program=$1 data=$2 case=$3
source "$(dirname "$0")/tmux_lib.sh"
cp "$data"/*.cmp "$data"/readme.doc "$TMUX_WORK"/ 2>/dev/null || true
request="^Please widen the terminal to at least 80 columns \(now 60\)\.$"

# Narrower than 80 columns: the request, nothing else, and the cursor hidden.
expect_request_only() {
  tmux_wait_for "$request" || fail "no request to widen the terminal"
  local lines
  lines=$(tmux_screen | grep -c .)
  [ "$lines" = 1 ] || fail "more than the request on a narrow screen"
}

# The keys of a key script (one line each) in $TMUX_WORK/keys.
keys_file() { printf '%s\n' "$@" >"$TMUX_WORK/keys"; echo "$TMUX_WORK/keys"; }

# The buck of tmux_buck_to_schematic as far as "Perform thermal check?", the stability box up.
buck_keys=("x x n 3" "12<Enter>15<Enter>25<Enter>0<Enter>5<Enter>1<Enter>S<Enter><End>" "y n")
to_thermal_question() {
  tmux_type n
  tmux_wait_for "buck\(3\)" || fail "no topology question"
  tmux_type 3
  tmux_wait_for "Input Parameters" || fail "no input column"
  for value in 12 15 25 0 5 1 S; do
    tmux_type "$value"
    tmux_keys Enter
  done
  tmux_type $'\eOF'
  tmux_wait_for "Use standard inductor\? \(Y/N\)" || fail "no inductor question"
  tmux_type y
  tmux_wait_for "Change any component values\? \(Y/N\)" || fail "no component question"
  tmux_type n
  tmux_wait_for "Perform thermal check\? \(Y/N\)" || fail "no thermal question"
  tmux_wait_for "Phase margin" || fail "no stability box"
}

# Grown to 120 x 40 and shrunk back to 80 x 25: each time every row as the program lays it out
# at that height from the start.
grow_and_shrink() {
  local what=$1 keys
  shift
  keys=$(keys_file "$@")
  local at_25 at_40
  at_25=$(headless_screen "$program" 25 "$keys")
  at_40=$(headless_screen "$program" 40 "$keys")
  [ "$at_25" != "$at_40" ] || fail "the headless screens do not differ"
  tmux_wait_for_screen 25 "$at_25" "the $what at 80 x 25 is not the program's"
  tmux_resize 120 40
  tmux_wait_for_screen 40 "$at_40" "the $what grown to 120 x 40 is not laid out for 40 rows"
  tmux_wait_for_blank_right "something shows right of the $what"
  tmux_resize 80 25
  tmux_wait_for_screen 25 "$at_25" "the $what shrunk to 80 x 25 is not laid out for 25 rows"
  # Both ways once more, the frame's bottom and the status line where they belong.
  tmux_resize 120 40
  tmux_wait_for_screen 40 "$at_40" "the $what grown again is not laid out for 40 rows"
  tmux_resize 80 25
  tmux_wait_for_screen 25 "$at_25" "the $what shrunk again is not laid out for 25 rows"
}

tmux_start
tmux_run_program "cd $TMUX_WORK && LC_ALL=C.UTF-8 $program --printer printer.prn"
tmux_past_titles
case $case in
  text-screen)
    tmux_wait_for "To exit the program at any time, press <ESC>" || fail "help screen incomplete"
    before=$(tmux_screen)
    tmux_resize 60 20
    expect_request_only
    tmux_type n  # not acted on: nobody can see the question
    tmux_resize 80 25
    tmux_wait_for "To exit the program at any time" || fail "the screen was not drawn again"
    tmux_wait_for_screen 25 "$(sed 's/ *$//' <<<"$before")" \
      "the screen differs after the terminal grew again"
    # Narrow again, then larger than before: the help screen laid out for 30 rows, its two key
    # lines at the bottom.
    tmux_resize 60 20
    expect_request_only
    tmux_resize 100 30
    tmux_wait_for_screen 30 "$(headless_screen "$program" 30 "$(keys_file "x x")")" \
      "the help screen is not laid out for 30 rows"
    tmux_resize 80 25
    tmux_wait_for_screen 25 "$(sed 's/ *$//' <<<"$before")" \
      "the help screen is not laid out for 25 rows again"
    tmux_type n
    tmux_wait_for "buck\(3\)" || fail "the program did not carry on"
    tmux_keys Escape
    tmux_wait_for "Are you sure you want to exit\? \(Y/N\)" || fail "no exit question"
    tmux_keys y
    ;;
  dialogue-screen)
    to_thermal_question
    grow_and_shrink "three columns" "${buck_keys[@]}"
    tmux_type n
    for question in "Modify this design" "Would you like to save this design"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    tmux_wait_for "Press any key to display schematic" || fail "no schematic prompt"
    tmux_type $'\eOF'
    for question in "Print circuit on an Epson compatible printer" "Print part list" \
                    "Do another circuit"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    ;;
  review)
    to_thermal_question
    tmux_keys F2
    tmux_wait_for "^Review: " || fail "no review"
    grow_and_shrink "review" "${buck_keys[@]}" "<F2>"
    # Back at the question it was opened from, laid out for the height it is left at.
    tmux_resize 120 40
    tmux_wait_for_screen 40 "$(headless_screen "$program" 40 "$(keys_file "${buck_keys[@]}" "<F2>")")" \
      "the review grown a third time is not laid out for 40 rows"
    tmux_type $'\eOF'
    tmux_wait_for_screen 40 "$(headless_screen "$program" 40 "$(keys_file "${buck_keys[@]}")")" \
      "the question the review was opened from is not laid out for 40 rows"
    tmux_resize 80 25
    tmux_type n
    for question in "Modify this design" "Would you like to save this design"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    tmux_wait_for "Press any key to display schematic" || fail "no schematic prompt"
    tmux_type $'\eOF'
    for question in "Print circuit on an Epson compatible printer" "Print part list" \
                    "Do another circuit"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    ;;
  picture)
    tmux_buck_to_schematic
    tmux_expect_buck_labels
    # Larger: the picture is drawn again on the larger grid.
    tmux_resize 160 50
    tmux_wait_for "^ {40,}.*Press any key when finished" || fail "the picture was not drawn again"
    sed -n '35,$p' <(tmux_screen) | grep -q "Press any key when finished" ||
      fail "the picture did not grow with the terminal"
    tmux_expect_buck_labels
    tmux_resize 60 25
    expect_request_only
    tmux_resize 80 25
    tmux_wait_for "Press any key when finished" || fail "the picture did not come back"
    tmux_expect_buck_labels
    [ "$(tmux_cursor_shown)" = 0 ] || fail "the cursor shows over the picture"
    tmux_type q
    tmux_wait_for "Print circuit on an Epson compatible printer\? \(Y/N\)" ||
      fail "no print question"
    tmux_wait_for "Input Parameters" || fail "the text screen did not come back"
    screen=$(tmux_screen)
    grep -q "╗$" <<<"$(sed -n 2p <<<"$screen")" || fail "the frame's right edge is missing"
    grep -q "^╚.*╝$" <<<"$screen" || fail "the frame's bottom is missing"
    for question in "Print circuit on an Epson compatible printer" "Print part list" \
                    "Do another circuit"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    ;;
  wide-picture)
    tmux_resize 120 40
    tmux_wait_for_screen 40 "$(headless_screen "$program" 40 "$(keys_file "x x")")" \
      "the help screen is not laid out for 40 rows"
    tmux_buck_to_schematic
    tmux_expect_buck_labels
    tmux_type q
    tmux_wait_for "Print circuit on an Epson compatible printer\? \(Y/N\)" ||
      fail "no print question"
    tmux_wait_for_blank_right "the picture stays beside the text screen"
    grep -q "^╚.*╝$" <<<"$(tmux_screen_80 39 | tail -1)" ||
      fail "the frame's bottom is not on row 39"
    for question in "Print circuit on an Epson compatible printer" "Print part list" \
                    "Do another circuit"; do
      tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
      tmux_type n
    done
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
tmux_expect_end 0
echo PASS
