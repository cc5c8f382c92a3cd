#!/usr/bin/env bash
# Mouse and changes in a real terminal, with mouse reports sent to it: a click
# on a row moves the bar there and a second click opens the entry; a right
# click on the list brings up the action menu, "Add Item" opens the entry
# form, Alt N takes a Name and Enter stores it, and the new entry shows in its
# sorted place and stands in the database file.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
for f in alpha zeta; do echo "page $f" >"$c/$f.txt"; done
logging_tools "$c" "$log"

run() { # NAME
  rm -f "$log"
  tm_run "$1" xterm-256color PATH=/usr/bin:/bin HOME="$work" "VIEWER=logview %f %i" -- \
    env -u TEMP -u windir "$c/lor19"
}

# --- a click on a row moves the bar; a click on the bar opens the entry
alpha_docs_zeta "$c/lor.ini"
s=click
run $s
tm_waitfor $s "Zeta page"
check "click: the bar starts on the first row" "$(bar_row $s)" 0
tm_click $s 0 30 7
check "click: the bar moved to the clicked row" "$(eventually 2 bar_row $s)" 2
check "click: nothing opened yet" "$(cat "$log" 2>/dev/null)" ""
tm_click $s 0 30 7
for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
check "click: the second click opened Zeta" "$(cat "$log" 2>/dev/null)" "view $c/zeta.txt Zeta page"
tm_waitfor $s "Zeta page"
check "click: back with the bar on Zeta" "$(eventually 2 bar_row $s)" 2
tm_keys $s Escape
check "click: exit status" "$(tm_status $s)" 0
tm_stop $s

# --- right-click menu, Add Item, the form, Alt N and Enter
alpha_docs_zeta "$c/lor.ini"
s=add
run $s
tm_waitfor $s "Zeta page"
tm_click $s 2 30 6
tm_waitfor $s "Add Item"
check_has "add: the menu at the click, Add Item first" "$(tm_row $s 6)" " Add Item "
check_has "add: Edit Page last" "$(tm_row $s 9)" " Edit Page "
tm_click $s 0 30 6 # at once, without moving: Add Item
tm_waitfor $s "N : Name"
check_has "add: the form's key bar" "$(tm_row $s 6)" "N : Name  F : File  D : Desc  T : Type"
tm_keys $s M-n
sleep 0.2
tm_keys $s -l "Beta"
row8() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:8:4}"' _ "$(tm_row $s 8)"; }
check "add: the Name typed into its field" "$(eventually Beta row8)" "Beta"
tm_keys $s Enter
tm_keys $s Enter
tm_waitfor $s "Entry Added"
tm_keys $s Space
names() { echo "$(name_at $s 0)/$(name_at $s 1)/$(name_at $s 2)/$(name_at $s 3)"; }
check "add: the new entry in its sorted place" "$(eventually Alpha/Beta/Docs/Zeta names)" \
  "Alpha/Beta/Docs/Zeta"
tm_keys $s Escape
check "add: exit status" "$(tm_status $s)" 0
check "add: the database holds it" "$(unpack "$c/lor.ini" | cut -f1 | tr '\n' ' ')" "4 Alpha Beta Docs Zeta "
tm_stop $s

tm_finish
