#!/usr/bin/env bash
# The Manuals topics in a real terminal: a small manual tree indexed by the
# machine's mandb, written into a catalogue of its own by lorcat man, browsed
# through lor with the default viewer: the Manuals topic, a section, a page;
# the page is shown in less as man formats it, with its summary in the
# prompt, and q comes back to the same entry. read is found beside lor19
# while drive C: (LOR_HOME) is elsewhere.
set -u -f
. "$(dirname "$0")/lib.sh"

if ! command -v mandb >/dev/null || ! command -v man >/dev/null; then
  echo "SKIP: man-db is not installed"
  exit 0
fi
tm_workspace
m=$work/man
mkdir -p "$m/man1" "$m/man3" "$work/cache"
page() { # FILE NAME-LINE
  printf '.TH %s\n.SH NAME\n%s\n.SH DESCRIPTION\nThe words of %s.\n' "$1" "$2" "$1" |
    gzip -n >"$m/$3"
}
page "ALPHA 1" 'alpha \- the first command' man1/alpha.1.gz
page "BETA 3" 'beta \- the beta call' man3/beta.3.gz
page "DEMO 3" 'demo \- a demonstration call' man3/demo.3.gz
page "ZETA 3" 'zeta \- the last call' man3/zeta.3.gz
printf 'MANDB_MAP %s %s\n' "$m" "$work/cache" >"$work/config"
mandb -q -C "$work/config" -c "$m" >/dev/null 2>&1
"$BIN/lorcat" man --config "$work/config" "$c" || { echo "FAIL: lorcat man"; exit 1; }

waitfor() { tm_waitfor "$1" "$2" "${3:-10}"; }
place() { echo "$(title "$1") $(bar_row "$1")"; }

s=man
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" LOR_HOME="$c" LESS= -- \
  /bin/sh -c '"$0"; echo "lor ended: $?"; exec sleep 60' "$BIN/lor"
waitfor $s "Topics List"
check_has "the root lists Manuals" "$(tm_row $s 5)" "Manuals           The manual pages of this machine"
tm_keys $s Enter
waitfor $s "3 Library calls"
check "in Manuals, the bar on the first section" "$(place $s)" "Manuals 0"
check_has "the sections" "$(tm_row $s 6)" "3 Library calls   Functions of the program libraries"
tm_keys $s Down Enter
waitfor $s "demo"
check "in the section" "$(place $s)" "3 Library calls 0"
check_has "its pages with their summaries" "$(tm_row $s 6)" "demo              a demonstration call"

# demo (row 1): Enter hands "READ file description" to lor, which runs read.
tm_keys $s Down Enter
waitfor $s "The words of DEMO 3."
check "less shows the page as man formats it" "$(tm_text $s | head -n 8 | sed 's/ *$//')" \
  "$(MANWIDTH=80 man -l "$m/man3/demo.3.gz" 2>/dev/null | head -n 8 | sed 's/ *$//')"
check_has "the summary in the prompt of less" "$(tm_text $s)" "a demonstration call"
tm_keys $s q
waitfor $s "zeta"
check "q comes back to the same entry" "$(place $s)" "3 Library calls 1"
tm_keys $s M-x
waitfor $s "lor ended: 0"
tm_stop $s

# On the machine's own index: printf in "3 Library calls" reads as man 3 printf.
if [ -f /var/cache/man/index.db ] && [ -f /usr/share/man/man3/printf.3.gz ]; then
  real=$work/real
  "$BIN/lorcat" man --quiet "$real" || { echo "FAIL: lorcat man on the machine's index"; exit 1; }
  s=printf
  tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" LOR_HOME="$real" LESS= -- \
    /bin/sh -c '"$0" -s printf; echo "lor ended: $?"; exec sleep 60' "$BIN/lor"
  # -s opens every entry named printf: printf(1) first, then printf(3).
  for _ in 1 2; do
    if tm_wait $s "q to go back" 15 && tm_text $s | head -n 1 | grep -q '^printf(3)'; then break; fi
    tm_keys $s q
  done
  check "printf in 3 Library calls: the text of man 3 printf" \
    "$(tm_text $s | head -n 20 | sed 's/ *$//')" \
    "$(MANWIDTH=80 man 3 printf 2>/dev/null | head -n 20 | sed 's/ *$//')"
  tm_keys $s q
  waitfor $s "lor ended: 0" 15
fi
tm_finish
