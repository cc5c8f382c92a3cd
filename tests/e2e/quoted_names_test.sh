#!/bin/bash
# One shell argument is one search string, blanks included: lor 'Lor Page'
# opens that entry, and not the entries Lor and Page, run at once without
# TEMP and through the hand-off with TEMP (the resumed starts replay the same
# strings); -s, -f and a later string behave the same.
set -u
. "$(dirname "$0")/lib.sh"

drive_c "$c" lor19 lor
mkdir -p "$c/pages"
pack "$c/lor.ini" <<EOF2
Entry Types${T}One of each${T}types.lor${T}0
Lor${T}The word Lor${T}pages\\lor.txt${T}1
Missing Page${T}No such file${T}pages\\missing.txt${T}1
Page${T}The word Page${T}pages\\page.txt${T}1
EOF2
pack "$c/types.lor" <<EOF2
Lor Page${T}A text page${T}pages\\types.txt${T}1
EOF2
for f in lor page types; do echo "page $f" >"$c/pages/$f.txt"; done
logging_tools "$c" "$log"
run_env=(LC_ALL=C.UTF-8 "VIEWER=logview %f %i")

scenario() { # NAME EXPECTED-OUTPUT EXPECTED-LOG WORDS...
  local name=$1 want_out=$2 want_log=$3
  shift 3
  local how temp
  for how in without-TEMP with-TEMP; do
    rm -f "$log"
    temp=()
    [ $how = with-TEMP ] && temp=(TEMP="$work/tmp")
    run "${temp[@]}" -- "$c/lor" "$@"
    expect "lor $name, $how: exit code" "$code" 0
    expect "lor $name, $how: output" "$(cat "$work/out")" "$want_out"
    expect "lor $name, $how: what was opened" "$(cat "$log" 2>/dev/null)" "$want_log"
    expect "lor $name, $how: standard error" "$(cat "$work/err")" ""
  done
}
lor_page="view $c/pages/types.txt A text page"
scenario "'Lor Page'" "" "$lor_page" 'Lor Page'
scenario "-s 'lor page' Lor" "" "$lor_page
view $c/pages/lor.txt The word Lor" -s 'lor page' Lor
scenario "'Lor Page' 'Page Lor'" "No entry matching PAGE LOR found" "$lor_page" 'Lor Page' 'Page Lor'
scenario "-f 'Missing Page'" "(Lor Page)     : Missing Page   -- No such file" "" -f 'Missing Page'
scenario "'Missing Page'" "$c/pages/missing.txt not found
No entry matching MISSING PAGE found" "" 'Missing Page'

e2e_finish
