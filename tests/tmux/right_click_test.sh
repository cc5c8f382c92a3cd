#!/usr/bin/env bash
# A right click acts on the row clicked, in a real terminal with mouse reports
# sent to it: with the bar on "Changing" (a topic of four pages), a right
# click on "Options" moves the bar there, Delete Item and y delete "Options",
# and the database file holds every other entry, "Changing" and its topic's
# file untouched. A right click below the last entry leaves the bar alone.
# Esc on the menu closes it at once, and the next click is a click.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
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

s=delete
tm_run $s xterm-256color PATH=/usr/bin:/bin HOME="$work" -- env -u TEMP -u windir "$c/lor19"
tm_waitfor $s "Zeta page"
check "the bar starts on Changing" "$(bar_row $s)" 0
# a right click below the last entry: the menu, the bar where it was
tm_click $s 2 30 12
tm_waitfor $s "Add Item"
check "below the entries: the bar stays on Changing" "$(bar_row $s)" 0
tm_mouse $s 35 30 22 # the pointer moves off the menu: it closes
sleep 0.3
# a right click on Options (list row 2, screen row 7)
tm_click $s 2 30 7
tm_waitfor $s "Delete Item"
check "the bar moved to the row clicked" "$(eventually 2 bar_row $s)" 2
check_has "the menu at the click: Delete Item third" "$(tm_row $s 9)" " Delete Item "
tm_click $s 0 30 9
tm_waitfor $s "Delete This Entry?"
tm_keys $s y
check "the list without Options" "$(eventually Zeta name_at $s 2)" "Zeta"
check "Changing stays first" "$(name_at $s 0)" "Changing"
tm_keys $s Escape
check "exit status" "$(tm_status $s)" 0
check "the database file lost Options only" "$(unpack "$c/lor.ini" | cut -f1 | tr '\n' ' ')" \
  "3 Changing Keys Zeta "
check "the topic's own file is untouched" "$(sha256sum <"$c/changing.lor")" "$topic_before"
tm_stop $s

# Esc closes the menu at once; a later click is only a click: it moves the
# bar, and Lor stays.
s=esc
tm_run $s xterm-256color PATH=/usr/bin:/bin HOME="$work" -- env -u TEMP -u windir "$c/lor19"
tm_waitfor $s "Zeta page"
tm_click $s 2 30 6
tm_waitfor $s "Add Item"
tm_keys $s Escape
gone() { tm_text "$1" | grep -c "Add Item"; }
check "esc: the menu closes at once" "$(eventually 0 gone $s)" 0
tm_click $s 0 30 7 # Zeta, now the third entry
check "esc: a later click moves the bar" "$(eventually 2 bar_row $s)" 2
check "esc: lor is still running" "$(tm_status $s 0)" "(still running)"
tm_keys $s Escape
check "esc: exit status" "$(tm_status $s)" 0
tm_stop $s

tm_finish
