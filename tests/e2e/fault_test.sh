#!/bin/bash
# Faults and bad input given to the built lor19, each row with the answer it
# must give: a message of the program or a clear one-line error, the exit code,
# and no stored entry lost or changed (every database file is compared byte
# for byte at the end).
#
#   standard output a pipe, no words      one line on standard error, exit 1
#   TERM unknown, no words (in tmux)      one line, exit 1
#   lor19 -f ls | cat                     listing lines, no escape sequences
#   200 words on the command line         the line is cut at 128, every whole
#                                         word searched once, exit 0
#   VIEWER, EDITOR of 1,000 characters    cut at 128: the command stays short
#   TEMP of 1,000 characters, TEMP that   no hand-off (its files cannot be
#   does not exist                        written): the viewer runs at once, exit 0
#   a terminal of 40 x 10; a resize       the program keeps running and repaints
#   during the search dialog
set -u
BIN=$(cd "${LOR_BIN:?}" && pwd)
SRC=$(cd "${LOR_SRC:?}" && pwd)
export LOR_BIN LOR_SRC
. "$SRC/tests/tmux/lib.sh"
tm_workspace
. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"
databases() { (cd "$c" && find . -name '*.lor' -o -name lor.ini | sort | xargs sha256sum); }
before=$(databases)
mkdir -p "$work/cwd"

base_env=(env -i PATH=/usr/bin:/bin HOME="$work" "VIEWER=logview %f %i" "EDITOR=logedit %f")
# run ENV... -- WORDS...: lor19 with the environment added; stdout, stderr and
# the exit code land in $work/out, $work/err and $code.
run() {
  local envs=()
  while [ "$1" != "--" ]; do
    envs+=("$1")
    shift
  done
  shift
  : >"$log"
  # From a directory of the test's own: an editor handed a cut command line
  # may take any word for its file.
  (cd "$work/cwd" && "${base_env[@]}" "${envs[@]}" "$c/lor19" "$@" >"$work/out" 2>"$work/err" </dev/null)
  code=$?
}
lines() { wc -l <"$1" | tr -d ' '; }

# --- no full screen to be had: one line on standard error, exit 1
run TERM=xterm-256color --
check "no words, stdout a pipe: exit code" "$code" 1
check "no words, stdout a pipe: one line on stderr" "$(lines "$work/err")" 1
check "no words, stdout a pipe: nothing on stdout" "$(lines "$work/out")" 0
echo "     stderr: $(cat "$work/err")"

run TERM=xterm-256color -- -f ls
check "-f ls into a pipe: listing lines" "$(lines "$work/out")" 6
check "-f ls into a pipe: no escape sequences" "$(grep -c $'\e' "$work/out")" 0
check "-f ls into a pipe: exit code" "$code" 0

# A program in a pane followed by its exit code, so the pane keeps the last
# screen and the status shows as "rc=N".
with_rc() { echo 'trap "" HUP; "$@"; echo "rc=$?"; sleep 30'; }

tm_start noterm no-such-terminal-xyz -- bash -c "$(with_rc)" lor19 "$c/lor19"
tm_wait noterm "rc=" 10
shown=$(tm_text noterm | grep -v '^$' | grep -v '^rc=')
check_has "TERM unknown, no words: exit code 1" "$(tm_text noterm)" "rc=1"
check "TERM unknown, no words: one line" "$(echo "$shown" | wc -l | tr -d ' ')" 1
check_has "TERM unknown: the line names TERM" "$shown" "TERM"
echo "     shown: $shown"
tm_stop noterm

# --- 200 words: the argument line holds the first 128 characters of them,
# joined by blanks and upper-cased; each word in it is a name searched once.
words=()
for i in $(seq 1 200); do words+=("word$i"); done
run TERM=xterm-256color -- "${words[@]}"
check "200 words: exit code" "$code" 0
kept=$(printf '%s ' "${words[@]}" | cut -c1-128 | tr 'a-z' 'A-Z')
want=$(for w in $kept; do echo "No entry matching $w found"; done)
check "200 words: one not-found line per word of the first 128 characters" "$(cat "$work/out")" "$want"
check "200 words: nothing on stderr" "$(cat "$work/err")" ""

# --- environment values of 1,000 characters
long=$(printf 'x%.0s' $(seq 1 1000))
run TERM=xterm-256color "VIEWER=logview $long %f" -- -s intro
check "VIEWER of 1000: exit code" "$code" 0
viewed=$(head -n 1 "$log")
check_has "VIEWER of 1000: the viewer ran (the template keeps its case)" "$viewed" "view xxx"
[ ${#viewed} -le 133 ] && check "VIEWER of 1000: the command is cut" ok ok ||
  check "VIEWER of 1000: the command is cut (${#viewed} bytes logged)" long short

run TERM=xterm-256color "EDITOR=logedit $long %f" -- -e intro
check "EDITOR of 1000: exit code" "$code" 0
edited=$(head -n 1 "$log")
check_has "EDITOR of 1000: the editor ran" "$edited" "edit xxx"
[ ${#edited} -le 133 ] && check "EDITOR of 1000: the command is cut" ok ok ||
  check "EDITOR of 1000: the command is cut (${#edited} bytes logged)" long short
# The editor appends a line to the page it gets; the %f was cut off, so no
# page may have been touched.
check "EDITOR of 1000: the page is unchanged" "$(cat "$c/intro.txt")" "page intro.txt"

mkdir -p "$work/tmp"
run TERM=xterm-256color "TEMP=$work/tmp/$long" -- -s intro
check "TEMP of 1000: exit code (no hand-off)" "$code" 0
check_has "TEMP of 1000: the viewer ran at once" "$(head -n 1 "$log")" "intro.txt Getting started"
check "TEMP of 1000: nothing written under TEMP" "$(ls -A "$work/tmp")" ""

run TERM=xterm-256color "TEMP=$work/no-such-dir" -- -s intro
check "TEMP missing: exit code (no hand-off)" "$code" 0
check_has "TEMP missing: the viewer ran at once" "$(head -n 1 "$log")" "intro.txt Getting started"
check "TEMP missing: the directory is not made" "$(ls -d "$work/no-such-dir" 2>/dev/null)" ""
echo "     stderr: $(tr '\n' ' ' <"$work/err")"

# --- a small terminal, and a resize while the search dialog is open
tm_start small xterm-256color PATH=/usr/bin:/bin HOME="$work" -- bash -c "$(with_rc)" lor19 "$c/lor19"
tm resize-window -t "=small" -x 40 -y 10
tm_wait small "Topics" 5 || check "40 x 10: the browser shows" missing shown
tm_keys small Down Down
sleep 0.3
check "40 x 10: still running" "$(tm display-message -p -t "=small:" '#{pane_dead}')" 0
tm resize-window -t "=small" -x 80 -y 25
sleep 0.5
check_has "back to 80 x 25: the key bar is repainted" "$(tm_text small)" "ESC, BACKSPACE : Exit"
check_has "back to 80 x 25: the whole list shows" "$(tm_text small)" "Misc"
tm_keys small M-x
tm_wait small "rc=" 5
check_has "40 x 10: Alt X ends with 0" "$(tm_text small)" "rc=0"
tm_stop small

tm_start dialog xterm-256color PATH=/usr/bin:/bin HOME="$work" -- bash -c "$(with_rc)" lor19 "$c/lor19" -f
tm_wait dialog "Search For" 5 || check "search dialog shows" missing shown
tm_keys dialog l
tm resize-window -t "=dialog" -x 40 -y 10
sleep 0.3
tm resize-window -t "=dialog" -x 80 -y 25
sleep 0.5
check_has "resize during the dialog: repainted" "$(tm_text dialog)" "Search For"
check_has "resize during the dialog: the title stays" "$(tm_text dialog)" "Search By Keyword"
tm_keys dialog s Enter
tm_wait dialog "rc=" 5
check_has "resize during the dialog: the search runs and ends with 0" "$(tm_text dialog)" "rc=0"
check_has "resize during the dialog: the typed string is searched" "$(tm_text dialog)" "ls in tools"
tm_stop dialog

check "every database file unchanged" "$(databases)" "$before"
tm_finish
