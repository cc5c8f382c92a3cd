#!/usr/bin/env bash
# A right click acts on the row clicked, in a real terminal with mouse reports
# sent to it: with the bar on "Changing" (a topic of four pages), a right
# click on "Options" moves the bar there, Delete Item and y delete "Options",
# and the database file holds every other entry, "Changing" and its topic's
# file untouched. A right click below the last entry leaves the bar alone.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace
mkdir -p "$c"
cp "$BIN/lor19" "$c/"

T=$'\t'
pack() { python3 "$SRC/tests/support/lor_pack.py" db-pack "$1"; }
unpack() { python3 "$SRC/tests/support/lor_pack.py" db-unpack "$1"; }
pack "$c/lor.ini" <<EOF
Changing${T}Adding, amending and deleting${T}changing.lor${T}0
Keys${T}Every key${T}keys.txt${T}1
Options${T}The command line${T}options.txt${T}1
Zeta${T}Zeta page${T}zeta.txt${T}1
EOF
pack "$c/changing.lor" <<EOF
Adding${T}Insert${T}add.txt${T}1
Amending${T}Alt A${T}amend.txt${T}1
Deleting${T}Delete${T}delete.txt${T}1
Editing${T}Alt E${T}edit.txt${T}1
EOF
topic_before=$(sha256sum <"$c/changing.lor")

run() { # NAME
  rm -f "$work/status.$1"
  tm_start "$1" xterm-256color PATH=/usr/bin:/bin HOME="$work" STATUS="$work/status.$1" -- \
    env -u TEMP -u windir sh -c '"$@"; echo $? >"$STATUS"; sleep 30' sh "$c/lor19"
}
waitfor() { tm_wait "$@" || TM_FAILURES=$((TM_FAILURES + 1)); }
click() { # NAME BUTTON COL ROW
  tm_mouse "$1" "$2" "$3" "$4"
  sleep 0.1
  tm_mouse "$1" "$2" "$3" "$4" release
  sleep 0.2
}
eventually() { # WANT COMMAND...
  local want=$1 got deadline=$((SECONDS + 5))
  shift
  while :; do
    got=$("$@")
    [ "$got" = "$want" ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  printf '%s' "$got"
}
exit_status() { # NAME
  local deadline=$((SECONDS + 5))
  while [ ! -s "$work/status.$1" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  cat "$work/status.$1" 2>/dev/null
}
# The Name column of a list row (screen row 5 + r, columns 11..25).
name_at() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:15}"' _ "$(tm_row "$1" $((5 + $2)))" | sed 's/ *$//'; }

s=delete
run $s
waitfor $s "Zeta page"
check "the bar starts on Changing" "$(bar_row $s)" 0
# a right click below the last entry: the menu, the bar where it was
click $s 2 30 12
waitfor $s "Add Item"
check "below the entries: the bar stays on Changing" "$(bar_row $s)" 0
tm_mouse $s 35 30 22 # the pointer moves off the menu: it closes
sleep 0.3
# a right click on Options (list row 2, screen row 7)
click $s 2 30 7
waitfor $s "Delete Item"
check "the bar moved to the row clicked" "$(eventually 2 bar_row $s)" 2
check_has "the menu at the click: Delete Item third" "$(tm_row $s 9)" " Delete Item "
click $s 0 30 9
waitfor $s "Delete This Entry?"
tm_keys $s y
check "the list without Options" "$(eventually Zeta name_at $s 2)" "Zeta"
check "Changing stays first" "$(name_at $s 0)" "Changing"
tm_keys $s Escape
check "exit status" "$(exit_status $s)" 0
check "the database file lost Options only" "$(unpack "$c/lor.ini" | cut -f1 | tr '\n' ' ')" \
  "3 Changing Keys Zeta "
check "the topic's own file is untouched" "$(sha256sum <"$c/changing.lor")" "$topic_before"
tm_stop $s

tm_finish
