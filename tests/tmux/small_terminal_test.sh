#!/usr/bin/env bash
# The browser in a terminal smaller than 80 x 25: row 0 says so over the frame,
# the keys go on working, and the whole frame comes back, with what changed
# meanwhile, once the terminal is large enough again.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
alpha_docs_zeta "$c/lor.ini"

s=small
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" -- env -u TEMP -u windir "$c/lor19"
if tm_wait $s "Zeta page"; then
  tm resize-window -t "=$s:" -x 60 -y 20
  tm_wait $s "this terminal is 60 x 20" >/dev/null
  check "60 x 20: the notice on row 0" "$(tm_row $s 0 | sed 's/ *$//')" \
    "Lor needs 80 x 25 cells; this terminal is 60 x 20"
  check_has "60 x 20: the frame below it" "$(tm_row $s 6)" "Docs"
  tm_keys $s Down Down
  for _ in $(seq 50); do [ "$(bar_row $s)" = 2 ] && break; sleep 0.05; done
  check "60 x 20: keys move the bar" "$(bar_row $s)" 2
  tm resize-window -t "=$s:" -x 80 -y 24
  tm_wait $s "this terminal is 80 x 24" >/dev/null
  check "80 x 24: still too small" "$(tm_row $s 0 | sed 's/ *$//')" \
    "Lor needs 80 x 25 cells; this terminal is 80 x 24"
  tm resize-window -t "=$s:" -x 80 -y 25
  tm_wait $s "Lor 1.9.xx" >/dev/null
  check_has "80 x 25: the header is back" "$(tm_row $s 0)" "Lor 1.9.xx"
  check "80 x 25: no notice left" "$(tm_text $s | grep -c 'Lor needs')" 0
  check "80 x 25: the bar where the keys left it" "$(bar_row $s)" 2
  check_has "80 x 25: the key bar" "$(tm_row $s 1)" "ESC"
fi
tm_keys $s M-x
tm_stop $s

tm_finish
