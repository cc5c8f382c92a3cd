#!/bin/bash
# Text where the built programs meet the host: listing lines and messages in
# the locale's character set (code page 437 to UTF-8, control codes of a Name
# or Description as their glyphs, plain ASCII with "?" in the C locale),
# search words read from the locale, and a standard output that refuses the
# text (a full device, a closed descriptor) ending the run with one line on
# standard error and exit code 1, no database touched.
set -u
. "$(dirname "$0")/lib.sh"

drive_c "$c" lor19 lor
# Names and Descriptions in code page 437: Café (82 = é), Crème brûlée
# (8A = è, 96 = û, 82 = é), and a Description that would set the terminal's
# title and clear its screen if it were written raw.
printf 'Caf\x82\tCr\x8ame br\x96l\x82e\tcafe.txt\t1\ne01\tPlain\te01.txt\t1\nEvil\t\x1b]0;PWNED\x07\x1b[2J\tevil.txt\t1\n' |
  pack "$c/lor.ini"
before=$(sha256sum "$c/lor.ini")

in_locale() { # LOCALE PROGRAM WORDS...: the program of drive C: run in that locale
  local locale=$1 program=$2
  shift 2
  run LC_ALL="$locale" -- "$c/$program" "$@"
}

# --- UTF-8 out and in
for program in lor19 lor; do
  in_locale C.UTF-8 $program -f café
  expect "$program -f café: the line in UTF-8" "$(cat "$work/out")" \
    "(Lor Page)     : Café           -- Crème brûlée"
  expect "$program -f café: exit code" "$code" 0
  # Û is not in code page 437; É is, but only ASCII letters change case
  in_locale C.UTF-8 $program -k BRÛLÉE
  expect "$program -k BRÛLÉE" "$(cat "$work/out")" "No entry matching BR?LÉE found"
  in_locale C.UTF-8 $program -k brûlée
  expect "$program -k brûlée" "$(cat "$work/out")" "(Lor Page)     : Café           -- Crème brûlée"
done
in_locale C.UTF-8 lor19 -f evil
expect "-f evil: glyphs for the control codes" "$(cat "$work/out")" \
  "(Lor Page)     : Evil           -- ←]0;PWNED•←[2J"
expect "-f evil: no escape or bell byte" "$(tr -cd '\033\007' <"$work/out" | wc -c | tr -d ' ')" 0
in_locale C.UTF-8 lor19 -s 'naïve €'
expect "a word with what code page 437 lacks: ? in its place" "$(cat "$work/out")" \
  "No entry matching NAïVE ? found"

# --- a locale that is not UTF-8: printable ASCII only
for locale in C POSIX; do
  in_locale $locale lor19 -f caf -f evil
  expect "$locale: ? for what ASCII lacks" "$(cat "$work/out")" \
    "(Lor Page)     : Caf?           -- Cr?me br?l?e
(Lor Page)     : Evil           -- ?]0;PWNED??[2J"
  in_locale $locale lor19 -f café
  expect "$locale: a UTF-8 word reads as ?" "$(cat "$work/out")" "No suitable entries found"
done

# --- a standard output that refuses the text: one line, exit code 1
err_line() { # NAME EXPECTED-REASON
  expect "$1: exit code" "$code" 1
  expect "$1: one line on standard error" "$(cat "$work/err")" "lor19: cannot write to standard output: $2"
}
full() { env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$c/$1" "${@:2}" >/dev/full 2>"$work/err" </dev/null; code=$?; }
closed() { env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$c/$1" "${@:2}" >&- 2>"$work/err" </dev/null; code=$?; }
for program in lor19 lor; do
  full $program -f e01
  err_line "$program -f e01 >/dev/full" "No space left on device"
  closed $program -f e01
  err_line "$program -f e01 >&-" "Bad file descriptor"
  closed $program -s nosuch
  err_line "$program -s nosuch >&- (the not-found line)" "Bad file descriptor"
done
full lor19 --help
err_line "--help >/dev/full" "No space left on device"
full lor19 -?
expect "-? >/dev/full: exit code" "$code" 1
# the listing stops at the first line refused: a later search does not run
full lor19 -f e01 -f caf
expect "the run ends at the refused line" "$(cat "$work/err" | wc -l | tr -d ' ')" 1
expect "no database changed" "$(sha256sum "$c/lor.ini")" "$before"

e2e_finish
