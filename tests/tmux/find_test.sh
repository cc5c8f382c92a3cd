#!/usr/bin/env bash
# Finding from the browser in a real terminal, over a generated catalogue of
# the size of a machine's manual pages (20,031 entries in 30 topic databases,
# two levels below the root): / opens the find box with every entry, four
# letters narrow it to the one planted page two levels down, Enter lands on it
# in its place, Enter opens it through lor (the viewer gets its file and
# description, the browser comes back on it), Esc climbs back up the real
# path; F3 opens the box as well and Esc gives up.
#
# VIEWER is a small logging script, so nothing interactive opens.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace
log=$work/view.log
mkdir -p "$work/tmp"
"$BIN/tests/make_catalogue" --manuals "$c" >/dev/null || { echo "FAIL: make_catalogue"; exit 1; }
cat >"$c/logview" <<EOF
#!/bin/sh
echo "view \$*" >>"$log"
EOF
chmod +x "$c/logview"
entries() { python3 "$SRC/tests/support/lor_pack.py" db-unpack "$1" | tail -n +2; }
# The Name of the entry whose Name matches, and its record number (from 1).
name_of() { entries "$1" | cut -f1 | grep -- "$2"; }
record_of() { entries "$1" | cut -f1 | grep -n -- "$2" | cut -d: -f1; }
T02=$(name_of "$c/lor.ini" '-T02$')
T03=$(name_of "$c/T02/TOPIC.LOR" '-T03$')
first_entry=$(entries "$c/lor.ini" | head -n 1 | cut -f1)
# Where the bar stands on each level after the landing: the record's row on
# a window that shows it (the first page, else the record on the top row or
# the last full page).
bar_on() { # RECORD COUNT
  local first=1
  if [ "$1" -gt 16 ]; then first=$(($1 < $2 - 15 ? $1 : $2 - 15)); fi
  echo $(($1 - first))
}
xylo_row=$(bar_on "$(record_of "$c/T02/T03/TOPIC.LOR" '^xylophone$')" "$(entries "$c/T02/T03/TOPIC.LOR" | wc -l)")
t03_row=$(bar_on "$(record_of "$c/T02/TOPIC.LOR" '-T03$')" "$(entries "$c/T02/TOPIC.LOR" | wc -l)")
t02_row=$(($(record_of "$c/lor.ini" '-T02$') - 1))

waitfor() { tm_wait "$1" "$2" "${3:-15}" || TM_FAILURES=$((TM_FAILURES + 1)); }
place() { echo "$(title "$1") $(bar_row "$1")"; }
# Cells of a row: ROW FROM LENGTH SESSION.
cells() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:$2:$3}"' _ "$(tm_row "$4" "$1")" "$2" "$3"; }
colours() { tm_cell "$1" "$2" "$3" | sed 's/^ch=. //; s/ bold=.*//'; }
# The Name and Description of list row R, trailing blanks cut.
row_text() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:59}"' _ "$(tm_row "$1" $((5 + $2)))" | sed 's/ *$//'; }
# The type label on the key bar (columns 56..78), leading blanks cut.
label() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:56:23}"' _ "$(tm_row "$1" 1)" | sed 's/^ *//'; }
# The find box's field (row 22, columns 11..50) and count (columns 52..68).
field() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:40}"' _ "$(tm_row "$1" 22)" | sed 's/ *$//'; }
found() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:52:17}"' _ "$(tm_row "$1" 22)" | sed 's/^ *//'; }
expect() { # WHAT WANT COMMAND...: polls COMMAND until it prints WANT (15 s at most)
  local what=$1 want=$2 got deadline=$((SECONDS + 15))
  shift 2
  while :; do
    got=$("$@")
    [ "$got" = "$want" ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  check "$what" "$got" "$want"
  [ "$got" = "$want" ] || tm_text "$s"
}

s=find
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" LOR_HOME="$c" \
  "VIEWER=logview %f %i" -- sh -c '"$@"; echo "lor ended: $?"; exec sleep 60' sh "$BIN/lor"
waitfor $s "Topics List"
check "the key bar names the find keys" "$(cells 1 34 14 $s)" " /, F3 : Find "

tm_keys $s /
expect "/ opens the box with every entry below" "20031 Found" found $s
expect "the field is empty" "" field $s
check "the box's title on the list box's joint" "$(cells 21 7 13 $s)" "│ ├─ Find ───"
check "the box's own bottom edge on row 24" "$(cells 24 7 3 $s)" "└──"
check "the title in the dark edge colours (70)" "$(colours $s 12 21)" "fg=0 bg=7"
check "the first result is the root's first entry" "$(row_text $s 0 | cut -c1-15 | sed 's/ *$//')" "$first_entry"
check "the bar on it (0F)" "$(colours $s 30 5)" "fg=15 bg=0"

# Four letters: each narrows the results at once.
tm_keys $s x y l o
expect "four letters leave the planted page" "1 Found" found $s
check "the field holds them" "$(field $s)" "xylo"
check "the row in the list's layout" "$(row_text $s 0)" "xylophone         The planted page"
check "the label: its topic path" "$(label $s)" "$T02\\$T03"
check "no scroll bar for one" "$(cells 7 70 1 $s)" "│"

tm_keys $s Enter
expect "Enter lands on it in its place" "$T03 $xylo_row" place $s
check "the bar's row is the page" "$(row_text $s "$(bar_row $s)")" "xylophone         The planted page"
check "the type label again" "$(label $s)" "Lor Page (Text file)"
check "the box is gone" "$(cells 22 7 3 $s)" "└──"

tm_keys $s Enter
deadline=$((SECONDS + 15))
while [ ! -s "$log" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
check "Enter again opens it" "$(cat "$log" 2>/dev/null)" \
  "view $c/T02/T03/PAGES/XYLO.TXT The planted page"
expect "the browser comes back on it" "$T03" title $s
check "the bar still on the page" "$(row_text $s "$(bar_row $s)")" "xylophone         The planted page"

tm_keys $s Escape
expect "Esc climbs to its parent, the bar on the topic entered" "$T02 $t03_row" place $s
tm_keys $s Escape
expect "and to the root, the bar on that topic" "Topics List $t02_row" place $s

tm_keys $s F3
expect "F3 opens the box too" "20031 Found" found $s
tm_keys $s q r Escape
expect "Esc gives up" "Topics List $t02_row" place $s
check "the dialog's bottom edge again" "$(cells 22 7 3 $s)" "└──"
check "the box's field is gone" "$(tm_text $s | grep -c 'Find ─')" 0

tm_keys $s M-x
waitfor $s "lor ended: 0"
tm_stop $s
tm_finish
