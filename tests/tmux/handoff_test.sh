#!/usr/bin/env bash
# Hand-offs that pass through a browser run or the search dialog, in a real
# terminal, through lor with TEMP set: -t TOPIC at depth 2 opening a page
# resumes in that browser; -i NAME resumes in the browser and then searches
# NAME; no words resumes in the browser; -s with its string typed into the
# dialog opens every match without asking again.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace
. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"

# lor runs under a small shell that writes its exit status on the screen and
# stays, so the last lines lor19 wrote can still be read.
start_lor() { # NAME WORDS...
  local name=$1
  shift
  rm -f "$log"
  tm_start "$name" xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" \
    "VIEWER=logview %f %i" "EDITOR=logedit %f" -- \
    /bin/sh -c '"$0" "$@"; echo "lor ended: $?"; exec sleep 60' "$c/lor" "$@"
}

lor_status() { # NAME: the exit status lor ended with
  tm_wait "$1" "lor ended: " 10 >/dev/null || return
  tm_text "$1" | sed -n 's/^lor ended: //p'
}

# The lor19 that lor runs now (empty while lor runs a handed-over command).
lor19_pid() {
  local lor
  lor=$(pgrep -P "$(tm_pid "$1")" -x lor | head -n 1)
  [ -n "$lor" ] && pgrep -P "$lor" -x lor19 | head -n 1
}

# Sends the keys to the browser, which hands a command over; waits until lor
# has started lor19 again and its browser shows TEXT.
keys_then_resume() { # NAME TEXT KEY...
  local name=$1 text=$2 before now deadline=$((SECONDS + 10))
  shift 2
  before=$(lor19_pid "$name")
  tm_keys "$name" "$@"
  while :; do
    now=$(lor19_pid "$name")
    [ -n "$now" ] && [ "$now" != "$before" ] && break
    if [ $SECONDS -ge $deadline ]; then
      echo "lor19 did not start again" >&2
      return 1
    fi
    sleep 0.05
  done
  sleep 0.3
  tm_wait "$name" "$text" 5 && sleep 0.3
}

# --- -t at depth 2: Enter on ls opens it; the resume comes back to Tools
s=topic
start_lor $s -t tools
tm_wait $s "ls in tools" || TM_FAILURES=$((TM_FAILURES + 1))
check_has "-t tools shows the topic inside Apps" "$(tm_text $s)" "Tools"
keys_then_resume $s "ls in tools" Enter || TM_FAILURES=$((TM_FAILURES + 1))
check "-t tools: Enter viewed ls" "$(head -n 1 "$log")" "view $c/ls3.txt ls in tools"
check_has "-t tools: resumed in the same topic" "$(tm_text $s)" "Zapper"
tm_keys $s M-x
check "-t tools: exit status" "$(lor_status $s)" 0
[ -e "$work/tmp/lor.hst" ] && check "-t tools: the history file is removed" present absent
tm_stop $s

# --- -i intro: the browser, a page from it, the browser again, then the search
s=interactive
start_lor $s -i intro
tm_wait $s "Getting started" || TM_FAILURES=$((TM_FAILURES + 1))
keys_then_resume $s "Getting started" Down Down Enter || TM_FAILURES=$((TM_FAILURES + 1))
tm_keys $s M-x
check "-i intro: exit status" "$(lor_status $s)" 0
check "-i intro: Intro from the browser, then from the search" "$(cat "$log")" \
  "view $c/intro.txt Getting started
page intro.txt
view $c/intro.txt Getting started
page intro.txt"
tm_stop $s

# --- no words: the resume is a browser run with the bar where it was
s=browse
start_lor $s
tm_wait $s "Getting started" || TM_FAILURES=$((TM_FAILURES + 1))
keys_then_resume $s "Getting started" Down Down Enter || TM_FAILURES=$((TM_FAILURES + 1))
keys_then_resume $s "Getting started" Enter || TM_FAILURES=$((TM_FAILURES + 1))
tm_keys $s M-x
check "no words: exit status" "$(lor_status $s)" 0
check "no words: Intro twice, the bar kept on it" "$(grep '^view ' "$log")" \
  "view $c/intro.txt Getting started
view $c/intro.txt Getting started"
tm_stop $s

# --- -s with the string typed into the dialog: three hand-offs, one dialog
s=dialog
start_lor $s -s
tm_wait $s "Search For Entry To View" || TM_FAILURES=$((TM_FAILURES + 1))
tm_keys $s l s Enter
check "dialog: exit status" "$(lor_status $s)" 0
check "dialog: every ls opened" "$(grep '^view ' "$log")" "view $c/pages/ls-apps.txt ls in apps
view $c/ls3.txt ls in tools
view $c/ls.txt List files"
check_has "dialog: the walk ends with the missing file's line" "$(tm_text $s)" "$c/misc/nofile.txt not found"
tm_stop $s

tm_finish
