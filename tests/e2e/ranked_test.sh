#!/usr/bin/env bash
# lor -w on the command line: the ranked results, best first, as listing
# lines with their topic path and, for a word of a page's text, the line
# that matched; LOR_RESULTS cuts them; nothing found is exit code 1. The
# first run builds the user's index (mode 0600, in the cache); a page
# changed since is found by its new text on the next run.
set -u
. "$(dirname "$0")/lib.sh"

mkdir -p "$c"
pack "$c/lor.ini" <<EOF2
Manuals${T}The manual pages${T}man.lor${T}0
Notes${T}My notes${T}notes.txt${T}1
EOF2
pack "$c/man.lor" <<EOF2
Library${T}Library calls${T}lib.lor${T}0
printf${T}format and print data${T}printf.1${T}1
EOF2
pack "$c/lib.lor" <<EOF2
printf${T}formatted output conversion${T}printf.3${T}1
EOF2
printf '.TH PRINTF 1\n.SH NAME\nprintf \\- format and print data\n' >"$c/printf.1"
printf '.TH PRINTF 3\n.SH NAME\nprintf \\- formatted output conversion\n' >"$c/printf.3"
printf 'Shopping\n  the quince jelly\n' >"$c/notes.txt"

run LOR_HOME="$c" -- "$BIN/lor19" -w printf
expect "-w printf: exit code" "$code" 0
expect "-w printf: section 1 first, each with its topic path" "$(cat "$work/out")" \
  "(Lor Page)     : printf         -- format and print data${T}Manuals
(Lor Page)     : printf         -- formatted output conversion${T}Manuals\\Library"
index=$(ls "$work"/.cache/lor/index-*.sqlite 2>/dev/null)
expect "the index is made in the cache" "$(printf '%s\n' "$index" | wc -l)" 1
expect "readable by the user alone" "$(stat -c %a "$index")" 600

run LOR_HOME="$c" LOR_RESULTS=1 -- "$BIN/lor19" -w PRINTF
expect "LOR_RESULTS=1, letter case ignored" "$(cat "$work/out")" \
  "(Lor Page)     : printf         -- format and print data${T}Manuals"

run LOR_HOME="$c" -- "$BIN/lor19" -w quince
expect "a word of the text: its line" "$(cat "$work/out")" \
  "(Lor Page)     : Notes          -- My notes${T}Topics List${T}the quince jelly"

printf 'Shopping\n  a pear tart instead of the old list\n' >"$c/notes.txt"
HOME=$work "$BIN/lorcat" index --quiet "$c" || fail "lorcat index"
run LOR_HOME="$c" -- "$BIN/lor19" -w pear
expect "the changed page by its new text" "$(cut -f3 "$work/out")" "a pear tart instead of the old list"

run LOR_HOME="$c" -- "$BIN/lor19" -w 'zz nothing'
expect "nothing found: exit code 1" "$code" 1
expect "and the line" "$(cat "$work/out")" "No entry matching ZZ NOTHING found"

e2e_finish
