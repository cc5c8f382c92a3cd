#!/usr/bin/env bash
# The machine's documents in a real terminal, as a user who is not root: the
# start, Info manuals, a section, ls (coreutils' "ls invocation") shown in
# less, and back; then root installs a document on the (fake) machine, and the
# user's next lor -f finds it, with no command run by hand.
set -u -f
. "$(dirname "$0")/lib.sh"
. "$LOR_SRC/tests/support/fake_machine.sh"

if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: a user who is not root needs root and setpriv to start as them"
  exit 0
fi
tm_workspace
r=$work/root
fake_machine "$r"
shared=$work/shared
LOR_MACHINE_ROOT=$r "$BIN/lorcat" machine --quiet "$shared" || { echo "FAIL: lorcat machine"; exit 1; }
"$BIN/lorcat" build /dev/stdin "$c" <<<'page     "Own"             "own.txt"                "My own page"'
"$BIN/lorcat" machine --topics "$c"
h=$work/home
mkdir -p "$h/tmp"
chown -R nobody "$h"
chmod 755 "$work"
chmod -R a+rX "$work"

waitfor() { tm_waitfor "$1" "$2" "${3:-10}"; }
place() { echo "$(title "$1") $(bar_row "$1")"; }
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
user_env=(PATH=/usr/bin:/bin HOME="$h" TEMP="$h/tmp" LOR_HOME="$c" LOR_MACHINE_ROOT="$r"
  LOR_MACHINE_CACHE="$shared" LESS=)

s=journey
tm_start $s xterm-256color "${user_env[@]}" -- "${as_user[@]}" \
  /bin/sh -c '"$0"; echo "lor ended: $?"; exec sleep 60' "$BIN/lor"
# The terminal is the user's, as a login's would be (less opens /dev/tty).
chown nobody "$(tm display-message -p -t "=$s:" '#{pane_tty}')"
waitfor $s "Topics List"
check_has "the root lists Info manuals" "$(tm_row $s 5)" "Info manuals      The GNU info manuals of this machine"
tm_keys $s Enter
waitfor $s "Individual ut~1"
check "in Info manuals, a topic per section" "$(name_at $s 0) $(name_at $s 1) $(name_at $s 2)" \
  "Extras Individual ut~1 Text creation"
tm_keys $s Down Enter
waitfor $s "List directory contents."
check "in Individual utilities" "$(place $s)" "Individual ut~1 0"
check_has "ls, with its description" "$(tm_row $s 6)" "ls                List directory contents."
tm_keys $s Down Enter
waitfor $s "The ls program lists information about files."
check_has "less shows the node" "$(tm_text $s)" "10.1 ls: List directory contents"
tm_keys $s q
waitfor $s "Briefly list"
check "q comes back to ls" "$(place $s)" "Individual ut~1 1"
# Root rebuilds the catalogue while the browser stands in it: the level shown
# stays whole, and the way up and down again reads the new one, whole.
before=$(readlink "$shared/current")
LOR_MACHINE_ROOT=$r "$BIN/lorcat" machine --quiet "$shared"
check "the rebuild made a new catalogue" "$([ "$(readlink "$shared/current")" != "$before" ] && echo new)" new
tm_keys $s Up
waitfor $s "Briefly list"
check "after the rebuild, the level as it was" "$(name_at $s 0) $(name_at $s 1)" "dir ls"
tm_keys $s Escape
waitfor $s "Text creation"
check "up in the new catalogue" "$(name_at $s 0) $(name_at $s 1) $(name_at $s 2)" \
  "Extras Individual ut~1 Text creation"
tm_keys $s Enter
waitfor $s "List directory contents."
check "down again" "$(name_at $s 0) $(name_at $s 1)" "dir ls"
tm_keys $s M-x
waitfor $s "lor ended: 0"
tm_stop $s

# Root installs a document; the user's next search finds it.
fake_install "$r" pkg9 README.pkg9 "pkg9 is here."
s=search
tm_start $s xterm-256color "${user_env[@]}" -- "${as_user[@]}" \
  /bin/sh -c '"$0" -f readme.pkg9; echo "lor ended: $?"; exec sleep 60' "$BIN/lor"
waitfor $s "lor ended" 20
check_has "the user's next lor -f finds the new document" "$(tm_text $s)" \
  "(Lor Page)     : README.pkg9    -- Read me first"
tm_stop $s
tm_finish
