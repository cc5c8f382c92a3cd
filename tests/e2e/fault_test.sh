#!/bin/bash
# Faults and bad input given to the built lor19, each row with the answer it
# must give: a message of the program or a clear one-line error, the exit code,
# and no stored entry lost or changed (every database file is compared byte
# for byte at the end).
#
#   standard output a pipe, no words      one line on standard error, exit 1
#   TERM unknown, no words (in tmux)      one line, exit 1
#   lor19 -f ls | cat                     listing lines, no escape sequences
#   200 words on the command line         one line naming the first word past
#                                         the 128 characters, nothing searched, exit 1
#   VIEWER, EDITOR of 1,000 characters    cut at 128: the command stays short
#   TEMP of 1,000 characters, TEMP that   no hand-off (its files cannot be
#   does not exist                        written): the viewer runs at once, exit 0
#   a terminal of 40 x 10; a resize       the program keeps running and repaints
#   during the search dialog
set -u
. "$(dirname "$0")/lib.sh"
e2e_tmux
. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"
databases() { (cd "$c" && find . -name '*.lor' -o -name lor.ini | sort | xargs sha256sum); }
before=$(databases)

# Every run of lor19 from a directory of the test's own (run's $work/cwd): an
# editor handed a cut command line may take any word for its file.
run_env=(TERM=xterm-256color "VIEWER=logview %f %i" "EDITOR=logedit %f")
lines() { wc -l <"$1" | tr -d ' '; }

# --- no full screen to be had: one line on standard error, exit 1
run -- "$c/lor19"
expect "no words, stdout a pipe: exit code" "$code" 1
expect "no words, stdout a pipe: one line on stderr" "$(lines "$work/err")" 1
expect "no words, stdout a pipe: nothing on stdout" "$(lines "$work/out")" 0
echo "     stderr: $(cat "$work/err")"

run -- "$c/lor19" -f ls
expect "-f ls into a pipe: listing lines" "$(lines "$work/out")" 6
expect "-f ls into a pipe: no escape sequences" "$(grep -c $'\e' "$work/out")" 0
expect "-f ls into a pipe: exit code" "$code" 0

# A program in a pane followed by its exit code, so the pane keeps the last
# screen and the status shows as "rc=N".
with_rc() { echo 'trap "" HUP; "$@"; echo "rc=$?"; sleep 30'; }

tm_start noterm no-such-terminal-xyz -- bash -c "$(with_rc)" lor19 "$c/lor19"
tm_wait noterm "rc=" 10
shown=$(tm_text noterm | grep -v '^$' | grep -v '^rc=')
expect_has "TERM unknown, no words: exit code 1" "$(tm_text noterm)" "rc=1"
expect "TERM unknown, no words: one line" "$(echo "$shown" | wc -l | tr -d ' ')" 1
expect_has "TERM unknown: the line names TERM" "$shown" "TERM"
echo "     shown: $shown"
tm_stop noterm

# --- 200 words: the argument line holds 128 characters; the words past them
# would be dropped without a word, so none is searched and one line names the
# first that does not fit.
words=()
for i in $(seq 1 200); do words+=("word$i"); done
run -- "$c/lor19" "${words[@]}"
expect "200 words: exit code" "$code" 1
line=""
for w in "${words[@]}"; do
  line=${line:+$line }$w
  if [ ${#line} -gt 128 ]; then first=$w; break; fi
done
expect "200 words: nothing searched" "$(cat "$work/out")" ""
expect "200 words: one line on stderr" "$(cat "$work/err")" \
  "lor19: the words from $first on do not fit in 128 characters; nothing was run"

# --- environment values of 1,000 characters
# Rows: the variable | its program | the word of lor19 | how the program logs
long=$(printf 'x%.0s' $(seq 1 1000))
while IFS='|' read -r var program word logs; do
  : >"$log"
  run "$var=$program $long %f" -- "$c/lor19" "$word" intro
  expect "$var of 1000: exit code" "$code" 0
  ran=$(head -n 1 "$log")
  expect_has "$var of 1000: $program ran (the template keeps its case)" "$ran" "$logs xxx"
  [ ${#ran} -le 133 ] || fail "$var of 1000: the command is not cut (${#ran} bytes logged)"
done <<'ROWS'
VIEWER|logview|-s|view
EDITOR|logedit|-e|edit
ROWS
# The editor appends a line to the page it gets; the %f was cut off, so no
# page may have been touched.
expect "EDITOR of 1000: the page is unchanged" "$(cat "$c/intro.txt")" "page intro.txt"

: >"$log"
run "TEMP=$work/tmp/$long" -- "$c/lor19" -s intro
expect "TEMP of 1000: exit code (no hand-off)" "$code" 0
expect_has "TEMP of 1000: the viewer ran at once" "$(head -n 1 "$log")" "intro.txt Getting started"
expect "TEMP of 1000: nothing written under TEMP" "$(ls -A "$work/tmp")" ""

: >"$log"
run "TEMP=$work/no-such-dir" -- "$c/lor19" -s intro
expect "TEMP missing: exit code (no hand-off)" "$code" 0
expect_has "TEMP missing: the viewer ran at once" "$(head -n 1 "$log")" "intro.txt Getting started"
expect "TEMP missing: the directory is not made" "$(ls -d "$work/no-such-dir" 2>/dev/null)" ""
echo "     stderr: $(tr '\n' ' ' <"$work/err")"

# --- a small terminal, and a resize while the search dialog is open
tm_start small xterm-256color PATH=/usr/bin:/bin HOME="$work" -- bash -c "$(with_rc)" lor19 "$c/lor19"
tm resize-window -t "=small" -x 40 -y 10
tm_wait small "Topics" 5 || fail "40 x 10: the browser does not show"
tm_keys small Down Down
sleep 0.3
expect "40 x 10: still running" "$(tm display-message -p -t "=small:" '#{pane_dead}')" 0
tm resize-window -t "=small" -x 80 -y 25
sleep 0.5
expect_has "back to 80 x 25: the key bar is repainted" "$(tm_text small)" "ESC, BACKSPACE : Exit"
expect_has "back to 80 x 25: the whole list shows" "$(tm_text small)" "Misc"
tm_keys small M-x
tm_wait small "rc=" 5
expect_has "40 x 10: Alt X ends with 0" "$(tm_text small)" "rc=0"
tm_stop small

tm_start dialog xterm-256color PATH=/usr/bin:/bin HOME="$work" -- bash -c "$(with_rc)" lor19 "$c/lor19" -f
tm_wait dialog "Search For" 5 || fail "the search dialog does not show"
tm_keys dialog l
tm resize-window -t "=dialog" -x 40 -y 10
sleep 0.3
tm resize-window -t "=dialog" -x 80 -y 25
sleep 0.5
expect_has "resize during the dialog: repainted" "$(tm_text dialog)" "Search For"
expect_has "resize during the dialog: the title stays" "$(tm_text dialog)" "Search By Keyword"
tm_keys dialog s Enter
tm_wait dialog "rc=" 5
expect_has "resize during the dialog: the search runs and ends with 0" "$(tm_text dialog)" "rc=0"
expect_has "resize during the dialog: the typed string is searched" "$(tm_text dialog)" "ls in tools"
tm_stop dialog

expect "every database file unchanged" "$(databases)" "$before"
e2e_finish
