#!/usr/bin/env bash
# How a command run from the browser ended, in a real terminal and through
# lor with TEMP set (lor runs the handed-over command and starts lor19 again):
# a viewer that cannot start gives "Cannot run nosuch: not found" and one that
# fails "Command ended with exit code 3", in the message box over the rebuilt
# list with the bar where it was; a viewer that succeeds shows no box.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19 lor
pack "$c/lor.ini" <<EOF
Alpha${T}First page${T}alpha.txt${T}1
Beta${T}Second page${T}beta.txt${T}1
EOF
echo alpha >"$c/alpha.txt"
echo beta >"$c/beta.txt"
printf '#!/bin/sh\nexit 3\n' >"$c/fails"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$log" >"$c/works"
chmod +x "$c/fails" "$c/works"

for row in "nosuch|Cannot run nosuch: not found" "fails|Command ended with exit code 3" "works|"; do
  viewer=${row%%|*} want=${row#*|}
  s=$viewer
  tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" "VIEWER=$viewer %f" -- \
    sh -c '"$@"; echo "rc=$?"; sleep 30' sh "$c/lor"
  tm_wait $s "Second page" || TM_FAILURES=$((TM_FAILURES + 1))
  tm_keys $s Down Enter
  if [ -n "$want" ]; then
    tm_wait $s "$want" || TM_FAILURES=$((TM_FAILURES + 1))
    check_has "$viewer: the message box" "$(tm_row $s 12)" "$want"
    check_has "$viewer: over the prompt of a message box" "$(tm_row $s 10)" "Press Any Key To Continue"
    tm_keys $s Space
    sleep 0.3
  else
    for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
    check "$viewer: the viewer ran on Beta" "$(cat "$log" 2>/dev/null)" "$c/beta.txt"
    tm_wait $s "Second page" || TM_FAILURES=$((TM_FAILURES + 1))
    sleep 0.3
  fi
  check "$viewer: no box once it is closed" "$(tm_text $s | grep -c 'Press Any Key')" 0
  check "$viewer: the bar stays on Beta" "$(bar_row $s)" 1
  tm_keys $s M-x
  tm_wait $s "rc=" || TM_FAILURES=$((TM_FAILURES + 1))
  check_has "$viewer: exit status" "$(tm_text $s)" "rc=0"
  tm_stop $s
done

tm_finish
