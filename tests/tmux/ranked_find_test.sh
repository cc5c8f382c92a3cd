#!/usr/bin/env bash
# The ranked find in a real terminal, over a small catalogue of manual pages
# with its index built by lorcat index: "sock conn" puts connect first, Enter
# lands on it; / again shows the same text and results with the bar on the
# result opened; the next result is one key away; a word found in a page's
# text shows its line on the key bar, and opening the page through read puts
# less at that word, and / after the page brings that find back. Below a
# topic the box says where it finds, and Tab widens it to the whole
# catalogue.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace read
cache=$TM_DIR/cache
T=$'\t'
man_page() { # FILE NAME SUMMARY BODY
  {
    printf '.TH %s 7\n.SH NAME\n%s \\- %s\n.SH DESCRIPTION\n' "$2" "$2" "$3"
    for i in $(seq 1 60); do printf 'Filler line %s of the page.\n.br\n' "$i"; done
    printf '%s\n' "$4"
  } >"$c/$1"
}
man_page connect.2 connect "initiate a connection on a socket" "Nothing more."
man_page socket.2 socket "create an endpoint" "Use connect afterwards."
man_page socket.7 socket "Linux socket interface" ".B SO_REUSEADDR
lets a socket bind again."
pack "$c/lor.ini" <<EOF
Manuals${T}The manual pages${T}man.lor${T}0
Notes${T}My own notes${T}notes.txt${T}1
EOF
pack "$c/man.lor" <<EOF
2 System calls${T}${T}s2.lor${T}0
7 Miscellany${T}${T}s7.lor${T}0
EOF
pack "$c/s2.lor" <<EOF
accept${T}take one in${T}accept.2${T}1
connect${T}initiate a connection on a socket${T}connect.2${T}1
socket${T}create an endpoint${T}socket.2${T}1
EOF
pack "$c/s7.lor" <<EOF
socket${T}Linux socket interface${T}socket.7${T}1
EOF
echo "notes" >"$c/notes.txt"
XDG_CACHE_HOME=$cache "$BIN/lorcat" index --quiet "$c" || { echo "FAIL: lorcat index"; exit 1; }

waitfor() { tm_wait "$1" "$2" "${3:-15}" || TM_FAILURES=$((TM_FAILURES + 1)); }
row_name() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:15}"' _ "$(tm_row "$1" $((5 + $2)))" | sed 's/ *$//'; }
field() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:40}"' _ "$(tm_row "$1" 22)" | sed 's/ *$//'; }
found() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:52:17}"' _ "$(tm_row "$1" 22)" | sed 's/^ *//'; }
place() { echo "$(title "$1") $(bar_row "$1")"; }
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

s=ranked
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" LOR_HOME="$c" XDG_CACHE_HOME="$cache" \
  MANWIDTH=80 -- sh -c '"$@"; echo "lor ended: $?"; exec sleep 60' sh "$BIN/lor"
waitfor $s "Topics List"

tm_keys $s /
tm_keys $s -l "sock conn"
expect "two words find connect first" "connect" row_name $s 0
check "then the page that names it in its text" "$(row_name $s 1)" "socket"
check "the count" "$(found $s)" "2 Found"

tm_keys $s Enter
expect "Enter lands on connect" "2 System calls 1" place $s

tm_keys $s /
expect "/ brings back the text" "sock conn" field $s
check "and the results" "$(found $s)" "2 Found"
check "the bar on the result opened" "$(bar_row $s)" "0"
tm_keys $s Down Enter
expect "the next result is one key away" "2 System calls 2" place $s
tm_keys $s /
expect "/ again: the bar on the second result" "1" bar_row $s

# A fresh find from the root: a word of a page's text.
tm_keys $s Escape Escape Escape
waitfor $s "Topics List"
tm_keys $s /
expect "away from the result the box starts empty" "" field $s
tm_keys $s -l "SO_REUSEADDR"
expect "the text match" "socket" row_name $s 0
check_has "the key bar shows its line" "$(tm_row $s 1)" "SO_REUSEADDR"
tm_keys $s Enter
expect "Enter lands on socket(7)" "7 Miscellany 0" place $s
tm_keys $s Enter
waitfor $s "q to go back"
check_has "less opens the page at the word" "$(tm_row $s 0)" "SO_REUSEADDR"
tm_keys $s q
waitfor $s "7 Miscellany"
# The page ran through the hand-off (lor19 started again after it): / still
# brings back the find that opened it.
tm_keys $s /
expect "after the page / brings back the text" "SO_REUSEADDR" field $s
check "with the bar on the page opened" "$(bar_row $s)" "0"
tm_keys $s Escape
waitfor $s "7 Miscellany"

# Below a topic the find is below it, and says so; Tab widens it.
tm_keys $s Escape
waitfor $s "Manuals"
tm_keys $s /
expect "the box starts empty" "" field $s
check_has "its title names the topic" "$(tm_row $s 21)" "Find in Manuals"
tm_keys $s -l "notes"
expect "nothing of the root below Manuals" "0 Found" found $s
tm_keys $s Tab
expect "Tab finds in the whole catalogue" "1 Found" found $s
check_has "and says so" "$(tm_row $s 21)" "Find "
tm_keys $s Escape M-x

tm_finish
