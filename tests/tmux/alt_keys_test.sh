#!/usr/bin/env bash
# Alt with punctuation in a real terminal: the terminal sends ESC and the key,
# which is Alt with that key and never Esc. At the Topics List Alt+. and Alt+/
# do not end Lor; in the entry form Alt+. neither closes the form nor loses
# the Name typed, which Enter then stores in the database file.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19
alpha_docs_zeta "$c/lor.ini"

for term in xterm-256color tmux-256color screen; do
  s=alt
  tm_run $s "$term" PATH=/usr/bin:/bin HOME="$work" -- env -u TEMP -u windir "$c/lor19"
  tm_wait $s "Zeta page" || { TM_FAILURES=$((TM_FAILURES + 1)); continue; }

  tm_raw $s '\e.'
  tm_raw $s '\e/'
  tm_keys $s Down
  for _ in $(seq 50); do [ "$(bar_row $s)" = 1 ] && break; sleep 0.05; done
  check "$term: after Alt+. and Alt+/ the list still takes keys" "$(bar_row $s)" 1
  check "$term: Lor did not end" "$(tm_status $s 0)" "(still running)"

  tm_keys $s IC
  tm_wait $s "N : Name" >/dev/null
  tm_keys $s M-n
  sleep 0.2
  tm_keys $s -l "Gamma"
  tm_raw $s '\e.'
  tm_keys $s -l "s"
  field() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:8:6}"' _ "$(tm_row $s 8)"; }
  for _ in $(seq 50); do [ "$(field)" = "Gammas" ] && break; sleep 0.05; done
  check "$term: Alt+. in the Name field drops nothing" "$(field)" "Gammas"
  tm_keys $s Enter
  sleep 0.3
  check_has "$term: the form is still open" "$(tm_row $s 6)" "N : Name  F : File"
  tm_keys $s Enter
  tm_wait $s "Entry Added" >/dev/null
  check_has "$term: Enter stores it" "$(tm_text $s)" "Entry Added"
  tm_keys $s Space
  tm_keys $s Escape
  check "$term: exit status" "$(tm_status $s)" 0
  check "$term: the database holds the Name" "$(unpack "$c/lor.ini" | cut -f1 | tr '\n' ' ')" \
    "4 Alpha Docs Gammas Zeta "
  tm_stop $s
  alpha_docs_zeta "$c/lor.ini"
done

tm_finish
