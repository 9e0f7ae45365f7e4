#!/usr/bin/env bash
# `cmake --install` into an empty prefix, then the installed program as a new user starts it:
# from an empty folder, with an empty home. Usage: install_test.sh BUILD_DIR program|man
#   program: the program finds its catalogues and help file in the installed tree, and its design
#            file and printer file land in the working folder;
#   man:     `man -l` renders the installed manual page (skipped, 77, without man).
set -euo pipefail

build=$1
what=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/qx-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "$what" = man ] && ! command -v man >/dev/null; then
  echo "man is not installed: skipped"
  exit 77
fi

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

case $what in
  program)
    [ -x "$prefix/bin/qxdesign" ] || fail "no program in $prefix/bin"
    for f in readme.doc cap.cmp esrcap.cmp capgen.cmp ind.cmp discind.cmp trans.cmp res.cmp \
      rc.cmp fast.cmp schottky.cmp; do
      [ -f "$prefix/share/qxdesign/$f" ] || fail "share/qxdesign/$f was not installed"
    done
    [ -f "$prefix/share/man/man1/qxdesign.1" ] || fail "no manual page in share/man/man1"

    mkdir "$work/designs" "$work/home"
    cd "$work/designs"
    # A new user's empty environment; a sanitizer build keeps its sanitizers' settings.
    sanitizers=()
    for setting in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
      [ -n "${!setting:-}" ] && sanitizers+=("$setting=${!setting}")
    done
    run() { env -i HOME="$work/home" PATH="$PATH" "${sanitizers[@]}" "$prefix/bin/qxdesign" "$@"; }

    checked=$(run --check-catalogues) || fail "the installed catalogues are not clean: $checked"
    [ "$checked" = "Checking the catalogues in $prefix/share/qxdesign" ] ||
      fail "--check-catalogues said: $checked"

    # F1 and the help file's first page; a buck from the installed catalogues, saved as
    # buck.dsn; the schematic printed; no further circuit.
    cat >keys.txt <<'KEYS'
x x <F1> <End>
n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>
y n n n y buck.dsn<Enter>
x x y n n
KEYS
    status=0
    run --keys keys.txt --screen-log screen.log 2>stderr.txt || status=$?
    [ "$status" = 0 ] || fail "the dialogue ended with $status: $(cat stderr.txt)"
    grep -q 'qxdesign help file' screen.log || fail "the help file was not shown"
    if grep -q 'Could not open file\|file does not exist' screen.log; then
      fail "a data file was not found: $(grep -m1 'Could not open file\|does not exist' screen.log)"
    fi
    grep -q 'Cout =  *[0-9.]* uF' screen.log || fail "no output capacitor was chosen"
    [ -s buck.dsn ] || fail "the design file is not in the working folder"
    [ -s printer.prn ] || fail "the printer file is not in the working folder"
    grep -q "Printouts appended to printer.prn" stderr.txt ||
      fail "the run did not say where the printouts went: $(cat stderr.txt)"
    [ ! -e "$prefix/share/qxdesign/buck.dsn" ] || fail "a design file landed among the data"

    # The page library is installed beside the program, which starts without it and loads it
    # for the first page it makes: a PDF report, and a printout rendered as a PNG page.
    pages=$(find "$prefix" -name qxdesign-pages.so)
    [ -n "$pages" ] || fail "the page library was not installed"
    case $pages in "$prefix"/lib*/qxdesign/qxdesign-pages.so) ;;
      *) fail "the page library is at $pages, not in lib/qxdesign" ;; esac
    buck=(--set Vinmin=12 --set Vinmax=15 --set Tamax=30 --set Tamin=-10 --set Vout=5.5
      --set Ilmax=.8 --set Diode=F)
    run design buck "${buck[@]}" --pdf report.pdf >report.json 2>stderr.txt ||
      fail "the design command with --pdf failed: $(cat stderr.txt)"
    [ "$(head -c 5 report.pdf)" = "%PDF-" ] || fail "report.pdf is not a PDF"
    # The same buck, not saved, its schematic printed.
    cat >print-keys.txt <<'KEYS'
x x
n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>
y n n n n
x x y n n
KEYS
    run --keys print-keys.txt --printer page.png >/dev/null 2>stderr.txt ||
      fail "the dialogue printing to a PNG page failed: $(cat stderr.txt)"
    [ "$(head -c 4 page.png | tail -c 3)" = "PNG" ] || fail "the printout is not a PNG page"
    # Without the library the program still starts and designs; a page it cannot make is a
    # failure that says why.
    mv "$pages" "$work/pages-moved.so"
    status=0
    run design buck "${buck[@]}" --pdf missing.pdf >/dev/null 2>stderr.txt || status=$?
    mv "$work/pages-moved.so" "$pages"
    [ "$status" = 1 ] || fail "a PDF without the page library ended with $status, not 1"
    grep -q 'page library' stderr.txt || fail "no word of the missing page library: $(cat stderr.txt)"
    echo "installed program: catalogues and help found in $prefix/share/qxdesign"
    ;;
  man)
    page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/qxdesign.1" 2>"$work/man.err") ||
      fail "man could not render the page: $(cat "$work/man.err")"
    for heading in NAME SYNOPSIS OPTIONS 'KEY SCRIPTS' 'EXIT STATUS' ENVIRONMENT FILES; do
      grep -q "^$heading" <<<"$page" || fail "the page has no $heading section"
    done
    for word in QXDESIGN_PRINTER NO_COLOR QXDESIGN_PICTURES --print-format --check-catalogues; do
      grep -q -- "$word" <<<"$page" || fail "the page does not mention $word"
    done
    if [ -s "$work/man.err" ]; then fail "man warned: $(cat "$work/man.err")"; fi
    echo "manual page rendered: $(wc -l <<<"$page") lines"
    ;;
  *) fail "unknown test '$what'" ;;
esac
