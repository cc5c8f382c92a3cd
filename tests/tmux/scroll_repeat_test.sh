#!/usr/bin/env bash
# The scroll bar's arrows repeat while a button stays down on them, at their
# own pace: holding the left button on the down arrow for a second steps the
# bar many entries, without a mouse report or a key to wake the browser.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
for i in $(seq 1 60); do
  printf 'Entry%02d\tDescription %d\tpage%d.txt\t1\n' "$i" "$i" "$i"
done | pack "$c/lor.ini"

# The Name on the bar's row.
bar_name() {
  local r
  r=$(bar_row "$1")
  [ "$r" = none ] && { echo none; return; }
  LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:7}"' _ "$(tm_row "$1" $((5 + r)))"
}

s=repeat
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" -- env -u TEMP -u windir "$c/lor19"
if tm_wait $s "Entry16"; then
  check "the bar starts on the first entry" "$(bar_name $s)" "Entry01"
  tm_mouse $s 0 70 18  # the down arrow, held
  sleep 1
  tm_mouse $s 0 70 18 release
  sleep 0.3
  n=$(bar_name $s | sed 's/Entry0*//')
  # About one step per 60 ms: a second gives well over eight.
  if [ "${n:-0}" -ge 10 ] 2>/dev/null; then
    echo "ok   a held arrow repeats at its own pace (bar on entry $n)"
  else
    echo "FAIL a held arrow repeats at its own pace: the bar is on entry '$n' after a second"
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
  stopped=$(bar_name $s)
  sleep 0.5
  check "released, the bar stays" "$(bar_name $s)" "$stopped"
fi
tm_keys $s M-x
tm_stop $s

tm_finish
