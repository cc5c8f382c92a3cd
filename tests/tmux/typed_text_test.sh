#!/usr/bin/env bash
# Typed text from a UTF-8 terminal: in the search dialog's field, é arrives as
# its code page 437 character, while €, which code page 437 lacks, rings the
# terminal's bell and leaves the field as it was; the search then finds
# "Café" and prints its listing line in UTF-8.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
printf 'Caf\x82\tA page\tcafe.txt\t1\n' | pack "$c/lor.ini"

bell() { tm display-message -p -t "=$1:" '#{window_bell_flag}'; }
field() { tm_row "$1" 13 | sed -e "s/^ *│ │//" -e "s/ *│ │ *$//"; }

s=typed
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" -- \
  sh -c '"$@"; echo "rc=$?"; sleep 30' sh "$c/lor19" -f
tm_wait $s "Search For" || TM_FAILURES=$((TM_FAILURES + 1))
tm_keys $s -l "ca"
sleep 0.3
check "plain letters: no bell" "$(bell $s)" 0
tm_keys $s -l "€"
sleep 0.3
check "€ rings the bell" "$(bell $s)" 1
tm_keys $s -l "fé"
sleep 0.3
check "the field holds what code page 437 has" "$(field $s)" "café"
tm_keys $s Enter
tm_wait $s "rc=" || TM_FAILURES=$((TM_FAILURES + 1))
check_has "the listing line in UTF-8" "$(tm_text $s)" "(Lor Page)     : Café           -- A page"
check_has "exit status" "$(tm_text $s)" "rc=0"
tm_stop $s

tm_finish
