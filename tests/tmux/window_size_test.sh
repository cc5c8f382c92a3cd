#!/usr/bin/env bash
# The browser in a terminal larger than 80 x 25: the list box fills a 120 x 40
# window with 31 rows, paging goes 31 rows at a time through 200 entries, and
# resizing to 80 x 25 and back builds the screen again at each size with the
# bar on the same entry. LOR_SCREEN=80x25 keeps the 80 x 25 screen.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
{
  for i in $(seq 1 200); do printf 'N%03d%sEntry %03d%sn%03d.txt%s1\n' "$i" "$T" "$i" "$T" "$i" "$T"; done
} | pack "$c/lor.ini"

name_on() { name_at "$@"; }
# cells NAME ROW COL [N]: N characters (1, or the rest of the row) of a row.
cells() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:$2:${3:-1000}}"' _ "$(tm_row "$1" "$2")" "$3" "${4:-}"; }
corner() { cells "$1" "$2" "$3" 1; }
size_of() { tm display-message -p -t "=$1:" '#{window_width}x#{window_height}'; }
resize() { tm resize-window -t "=$1:" -x "$2" -y "$3"; }

s=grow
TM_COLS=120 TM_ROWS=40 tm_run $s xterm-256color LOR_HOME="$c" -- env -u TEMP "$c/lor19"
tm_waitfor $s "N031"
check "120x40: the window's size" "$(size_of $s)" "120x40"
check "120x40: 31 rows, the last N031" "$(name_on $s 30)" "N031"
check "120x40: the frame's bottom-right corner" "$(corner $s 37 112)" "┘"
check_has "120x40: the File column names the page" "$(cells $s 5 70 39)" "/n001.txt"
check "120x40: a blank before the File column" "$(cells $s 5 69 1)" " "
check "120x40: the clock near the right edge" "$(cells $s 0 118)" "m"
# Seven pages of 31 rows, then the last entry.
for page in 1 2 3 4 5; do tm_keys $s NPage; done
tm_waitfor $s "N156"
check "5 x PgDn: the first row" "$(name_on $s 0)" "N156"
check "5 x PgDn: the bar on the first row" "$(bar_row $s 31)" "0"
tm_keys $s NPage
tm_waitfor $s "N200"
check "6 x PgDn: the last page's first row" "$(name_on $s 0)" "N170"
tm_keys $s Down Down Down
eventually 3 bar_row $s 31 >/dev/null
check "Down x 3: the bar on N173" "$(bar_row $s 31)" "3"

resize $s 80 25
eventually "N173" name_on $s 3 >/dev/null
check "80x25: the same first row" "$(name_on $s 0)" "N170"
check "80x25: the bar on N173" "$(bar_row $s)" "3"
check "80x25: the frame's corner at the 80 x 25 place" "$(corner $s 22 72)" "┘"
check "80x25: 16 rows" "$(name_on $s 15)" "N185"
check "80x25: no File column" "$(cells $s 5 29 41 | tr -d ' ')" "Entry170"

resize $s 120 40
eventually "N200" name_on $s 30 >/dev/null
check "back to 120x40: the list's end fills the window" "$(name_on $s 0)" "N170"
check "back to 120x40: the bar on N173" "$(bar_row $s 31)" "3"
check "back to 120x40: the corner" "$(corner $s 37 112)" "┘"

resize $s 70 20
tm_waitfor $s "Lor needs 80 x 25 cells"
resize $s 120 40
eventually "N173" name_on $s 3 >/dev/null
check "after a small terminal: the bar on N173" "$(bar_row $s 31)" "3"
# A resize while the find box is open: the box is built again at each size
# with its text and results.
tm_keys $s /
tm_keys $s -l N19
tm_waitfor $s "10 Found"
resize $s 80 25
eventually "N190" name_on $s 0 >/dev/null
check_has "find box at 80x25: the field and the count" "$(tm_row $s 22)" "N19"
check_has "find box at 80x25: the count on the field's row" "$(tm_row $s 22)" "10 Found"
resize $s 120 40
eventually "N19" cells $s 37 11 3 >/dev/null
check "find box back at 120x40: the field's row" "$(cells $s 37 11 3)" "N19"
tm_keys $s Escape
tm_keys $s M-x
check "Alt X ends it" "$(tm_status $s)" "0"
tm_stop $s

s=fixed
TM_COLS=120 TM_ROWS=40 tm_run $s xterm-256color LOR_HOME="$c" LOR_SCREEN=80x25 -- env -u TEMP "$c/lor19"
tm_waitfor $s "N016"
check "LOR_SCREEN=80x25: 16 rows" "$(name_on $s 15)" "N016"
check "LOR_SCREEN=80x25: the box under them" "$(corner $s 21 9)" "└"
check "LOR_SCREEN=80x25: the corner at the 80 x 25 place" "$(corner $s 22 72)" "┘"
check "LOR_SCREEN=80x25: nothing right of the screen" "$(cells $s 3 80)" ""
tm_stop $s

tm_finish
