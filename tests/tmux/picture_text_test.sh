#!/usr/bin/env bash
# The schematic inside tmux, which passes no image on unless told to: the text rendering, with
# every label of the buck example reading whole on the captured pane.
#   picture_text_test.sh PROGRAM DATA CASE
# CASE: iterm-in-tmux (an iTerm2 outside, as LC_TERMINAL says across ssh and tmux: Braille
#       strokes), ascii (tmux in a locale without UTF-8: '-', '|' and '+' only), linux-console
#       (TERM=linux, no multiplexer: block characters), large (a 160 x 50 pane: a larger grid),
#       forced-sixel (QXDESIGN_PICTURES=sixel in a tmux that passes nothing on: the text
#       rendering with the reason on the top row, never a blank screen).
program=$1 data=$2 case=$3
source "$(dirname "$0")/tmux_lib.sh"
cp "$data"/*.cmp "$data"/readme.doc "$TMUX_WORK"/ 2>/dev/null || true

width=80 height=25 locale=C.UTF-8 terminal=tmux-256color outside=LC_TERMINAL=iTerm2
case $case in
  iterm-in-tmux | linux-console) ;;
  forced-sixel) outside=QXDESIGN_PICTURES=sixel ;;
  ascii) locale=C ;;
  large) width=160 height=50 ;;
  *) fail "unknown case $case" ;;
esac
if [ "$case" = linux-console ]; then
  # The console itself, not a multiplexer on it: no TMUX, and no other terminal outside.
  terminal=linux outside=
  tmux_start "$width" "$height"
else
  tmux_start "$width" "$height" 'TMUX=$TMUX' 'TMUX_PANE=$TMUX_PANE'
fi
tmux_run_program "cd $TMUX_WORK && TERM=$terminal $outside LC_ALL=$locale $program --printer printer.prn"
tmux_past_titles
tmux_buck_to_schematic
tmux_expect_buck_labels
if [ "$case" = forced-sixel ]; then
  notice="As text: tmux lets no sixel images through (set -g allow-passthrough on)"
  [ "$(tmux_screen | head -1)" = "$notice" ] || fail "the top row does not say why the picture is text"
fi
[ "$(tmux_cursor_shown)" = 0 ] || fail "the cursor shows over the picture"
screen=$(tmux_screen)
grep -q "Input Parameters" <<<"$screen" && fail "the text screen shows through the schematic"
# The strokes, byte by byte: Braille is U+2801-U+28FF, the blocks U+2580-U+259F.
braille=$'\xe2\xa0[\x81-\xbf]|\xe2[\xa1-\xa3][\x80-\xbf]'
blocks=$'\xe2\x96[\x80-\x9f]'
case $case in
  iterm-in-tmux | large | forced-sixel)
    LC_ALL=C grep -qE "$braille" <<<"$screen" || fail "no Braille strokes"
    ;;
  ascii)
    LC_ALL=C grep -q $'[\x80-\xff]' <<<"$screen" && fail "characters beyond ASCII in a C locale"
    # Everything but the labels is '-', '|', '+' or blank: take the labels out, the longest
    # first (a pin number is part of longer labels), and look.
    rest=$screen
    while IFS= read -r label; do
      rest=${rest//"$label"/}
    done < <(tmux_buck_labels | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
    leftover=$(tr -d ' \n|+-' <<<"$rest")
    [ -z "$leftover" ] || fail "strokes drawn with other characters: '$leftover'"
    grep -qE -- '---' <<<"$screen" || fail "no wires drawn"
    ;;
  linux-console)
    LC_ALL=C grep -qE "$blocks" <<<"$screen" || fail "no block strokes"
    LC_ALL=C grep -qE "$braille" <<<"$screen" && fail "Braille on a console font that has none"
    ;;
esac
if [ "$case" = large ]; then
  # The grid is 160 x 50 on a 160 x 50 pane: strokes well right of column 100, rows below 30.
  cut -c101- <<<"$screen" | LC_ALL=C grep -qE "$braille" || fail "the grid did not grow wider"
  sed -n '35,$p' <<<"$screen" | grep -q "Press any key when finished" ||
    fail "the grid did not grow taller"
fi
tmux_type q
tmux_wait_for "Print circuit on an Epson compatible printer\? \(Y/N\)" || fail "no print question"
tmux_wait_for "Input Parameters" || fail "the text screen did not come back"
for question in "Print circuit on an Epson compatible printer" "Print part list" \
                "Do another circuit"; do
  tmux_wait_for "$question\? \(Y/N\)" || fail "no question '$question'"
  tmux_type n
done
tmux_expect_end 0
echo PASS
