#!/usr/bin/env bash
# Mouse and changes in a real terminal, with mouse reports sent to it: a click
# on a row moves the bar there and a second click opens the entry; a right
# click on the list brings up the action menu, "Add Item" opens the entry
# form, Alt N takes a Name and Enter stores it, and the new entry shows in its
# sorted place and stands in the database file.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace
mkdir -p "$c"
cp "$BIN/lor19" "$c/"

T=$'\t'
pack() { python3 "$SRC/tests/support/lor_pack.py" db-pack "$1"; }
unpack() { python3 "$SRC/tests/support/lor_pack.py" db-unpack "$1"; }
write_catalogue() {
  pack "$c/lor.ini" <<EOF
Alpha${T}Alpha page${T}alpha.txt${T}1
Docs${T}Documents${T}docs.lor${T}0
Zeta${T}Zeta page${T}zeta.txt${T}1
EOF
}
for f in alpha zeta; do echo "page $f" >"$c/$f.txt"; done
cat >"$c/logview" <<EOF
#!/bin/sh
echo "view \$*" >>"$log"
EOF
chmod +x "$c/logview"

# lor19 runs under sh, which writes its exit status to a file: tmux does not
# always learn the status of a pane's program (it can stay unreaped).
run() { # NAME
  rm -f "$log" "$work/status.$1"
  tm_start "$1" xterm-256color PATH=/usr/bin:/bin HOME="$work" "VIEWER=logview %f %i" \
    STATUS="$work/status.$1" -- env -u TEMP -u windir \
    sh -c '"$@"; echo $? >"$STATUS"; sleep 30' sh "$c/lor19"
}
waitfor() { tm_wait "$@" || TM_FAILURES=$((TM_FAILURES + 1)); }

# A left (0) or right (2) click: press, then release, on a cell (0-based).
click() { # NAME BUTTON COL ROW
  tm_mouse "$1" "$2" "$3" "$4"
  sleep 0.1
  tm_mouse "$1" "$2" "$3" "$4" release
  sleep 0.2
}

# Polls until the command prints WANT (5 seconds at most), then prints what it printed last.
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

# The Name column of a list row (screen row 5 + r, columns 11..25).
name_at() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:15}"' _ "$(tm_row "$1" $((5 + $2)))" | sed 's/ *$//'; }

exit_status() { # NAME
  local deadline=$((SECONDS + 5))
  while [ ! -s "$work/status.$1" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  cat "$work/status.$1" 2>/dev/null
}

# --- a click on a row moves the bar; a click on the bar opens the entry
write_catalogue
s=click
run $s
waitfor $s "Zeta page"
check "click: the bar starts on the first row" "$(bar_row $s)" 0
click $s 0 30 7
check "click: the bar moved to the clicked row" "$(eventually 2 bar_row $s)" 2
check "click: nothing opened yet" "$(cat "$log" 2>/dev/null)" ""
click $s 0 30 7
for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
check "click: the second click opened Zeta" "$(cat "$log" 2>/dev/null)" "view $c/zeta.txt Zeta page"
waitfor $s "Zeta page"
check "click: back with the bar on Zeta" "$(eventually 2 bar_row $s)" 2
tm_keys $s Escape
check "click: exit status" "$(exit_status $s)" 0
tm_stop $s

# --- right-click menu, Add Item, the form, Alt N and Enter
write_catalogue
s=add
run $s
waitfor $s "Zeta page"
click $s 2 30 6
waitfor $s "Add Item"
check_has "add: the menu at the click, Add Item first" "$(tm_row $s 6)" " Add Item "
check_has "add: Edit Page last" "$(tm_row $s 9)" " Edit Page "
click $s 0 30 6 # at once, without moving: Add Item
waitfor $s "N : Name"
check_has "add: the form's key bar" "$(tm_row $s 6)" "N : Name  F : File  D : Desc  T : Type"
tm_keys $s M-n
sleep 0.2
tm_keys $s -l "Beta"
row8() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:8:4}"' _ "$(tm_row $s 8)"; }
check "add: the Name typed into its field" "$(eventually Beta row8)" "Beta"
tm_keys $s Enter
tm_keys $s Enter
waitfor $s "Entry Added"
tm_keys $s Space
names() { echo "$(name_at $s 0)/$(name_at $s 1)/$(name_at $s 2)/$(name_at $s 3)"; }
check "add: the new entry in its sorted place" "$(eventually Alpha/Beta/Docs/Zeta names)" \
  "Alpha/Beta/Docs/Zeta"
tm_keys $s Escape
check "add: exit status" "$(exit_status $s)" 0
check "add: the database holds it" "$(unpack "$c/lor.ini" | cut -f1 | tr '\n' ' ')" "4 Alpha Beta Docs Zeta "
tm_stop $s

tm_finish
