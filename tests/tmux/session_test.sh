#!/usr/bin/env bash
# The session in a real terminal:
#
#   a Program entry's output stays on the terminal under "Press Enter to
#   return to Lor" until Enter (or a click), then the browser comes back;
#   a viewer returns at once. Without TEMP (lor19 runs it) and through lor
#   with TEMP (lor runs it after the hand-off, told its kind by lor.run).
#   A program that a search from the command line opens returns at once.
#   Ctrl C at the prompt ends Lor with the terminal as it was before.
#
#   the session directory swapped by a second process of the same user while
#   the browser runs: the page opened then is not run, lor ends with exit
#   code 1 and says why, and the directory put in its place stays untouched.
#
#   a start with SIGHUP ignored (trap "" HUP): when the terminal goes away,
#   lor19 ends all the same (on the terminal's end), and lor with it, taking
#   the session directory away.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19 lor lorexp.bat
pack "$c/lor.ini" <<EOF
Alpha${T}A page${T}alpha.txt${T}1
Listing${T}A program${T}listing.sh${T}3
EOF
echo "alpha" >"$c/alpha.txt"
cat >"$c/listing.sh" <<EOF
#!/bin/sh
echo "LISTING OUTPUT"
ls -l /tmp >/dev/null
echo ran >>"$log"
EOF
cat >"$c/logview" <<EOF
#!/bin/sh
echo "view \$1" >>"$log"
EOF
chmod 755 "$c/listing.sh" "$c/logview"

# lor or lor19 under a shell that notes its exit status on the screen and stays.
start() { # NAME PROGRAM [VAR=value...]
  local name=$1 program=$2
  shift 2
  rm -f "$log"
  tm_start "$name" xterm-256color PATH=/usr/bin:/bin HOME="$work" "VIEWER=logview %f" "$@" -- \
    /bin/sh -c '"$0"; echo "ended: $?"; exec sleep 60' "$c/$program"
}

# --- a Program entry's output waits for the user; a viewer returns at once
# Rows: name | program | TEMP (or -) | how the user returns (Enter or click)
while IFS='|' read -r name program temp back; do
  if [ "$temp" = - ]; then
    start "$name" "$program"
  else
    start "$name" "$program" TEMP="$work/tmp"
  fi
  tm_wait "$name" "Topics List" || exit 1
  tm_keys "$name" Down Enter
  tm_waitfor "$name" "Press Enter to return to Lor"
  screen=$(tm_text "$name")
  check_has "$name: the program's output is on the terminal" "$screen" "LISTING OUTPUT"
  sleep 0.3
  check_has "$name: still waiting a moment later" "$(tm_text "$name")" "Press Enter to return to Lor"
  if [ "$back" = click ]; then
    tm_click "$name" 0 10 3
  else
    tm_keys "$name" Enter
  fi
  tm_waitfor "$name" "Topics List"
  check "$name: the program ran once" "$(cat "$log")" "ran"
  # A viewer returns at once: the browser is back without a prompt.
  tm_keys "$name" Up Enter
  eventually "view $c/alpha.txt" sh -c "grep view '$log'" >/dev/null
  tm_waitfor "$name" "Topics List"
  case $(tm_text "$name") in
    *"Press Enter to return to Lor"*) check "$name: a viewer returns at once" "a prompt" "none" ;;
  esac
  tm_keys "$name" Escape
  tm_waitfor "$name" "ended: 0"
  tm_stop "$name"
done <<'ROWS'
alone|lor19|-|Enter
alone-click|lor19|-|click
through-lor|lor|TEMP|Enter
ROWS

# --- Ctrl C at the prompt ends Lor as a Ctrl C does, with the terminal put
# back: echo and line editing on, no mouse reports. The shell around it
# catches the signal, so it stays to tell. Rows: name | program | TEMP (or -)
while IFS='|' read -r name program temp; do
  rm -f "$log"
  envs=(PATH=/usr/bin:/bin HOME="$work")
  [ "$temp" = - ] || envs+=(TEMP="$work/tmp")
  tm_start "$name" xterm-256color "${envs[@]}" -- /bin/sh -c \
    'trap : INT; "$0"; echo "ended: $?"; stty -a | grep -o -- "-*icanon\|-*echo " | tr -d " \n"; echo; echo "modes shown"; exec sleep 60' \
    "$c/$program"
  tm_wait "$name" "Topics List" || exit 1
  tm_keys "$name" Down Enter
  tm_waitfor "$name" "Press Enter to return to Lor"
  tm_keys "$name" C-c
  tm_waitfor "$name" "ended: 130"
  # The modes are printed after the exit code: wait until they are all there.
  tm_waitfor "$name" "modes shown"
  check_has "$name: Ctrl C at the prompt leaves echo and line editing on" "$(tm_text "$name")" \
    "icanonecho"
  check "$name: Ctrl C at the prompt leaves no mouse reports on" \
    "$(tm display-message -p -t "=$name:" '#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" "000"
  check "$name: Ctrl C at the prompt leaves no session directory" "$(ls -A "$work/tmp")" ""
  tm_stop "$name"
done <<'ROWS'
interrupt-alone|lor19|-
interrupt-through-lor|lor|TEMP
ROWS

# --- a search's program returns at once: no browser comes back over its
# output, which stays in the shell's terminal; a prompt to return to Lor
# would wait for nothing. Rows: name | program | TEMP (or -)
while IFS='|' read -r name program temp; do
  rm -f "$log"
  envs=(PATH=/usr/bin:/bin HOME="$work")
  [ "$temp" = - ] || envs+=(TEMP="$work/tmp")
  tm_start "$name" xterm-256color "${envs[@]}" -- \
    /bin/sh -c '"$0" Listing; echo "ended: $?"; exec sleep 60' "$c/$program"
  tm_waitfor "$name" "ended: 0"
  screen=$(tm_text "$name")
  check_has "$name: the program's output stays on the terminal" "$screen" "LISTING OUTPUT"
  case $screen in
    *"Press Enter to return to Lor"*) check "$name: a search's program returns at once" "a prompt" "none" ;;
  esac
  check "$name: the program ran once" "$(cat "$log" 2>/dev/null)" "ran"
  tm_stop "$name"
done <<'ROWS'
search-alone|lor19|-
search-through-lor|lor|TEMP
ROWS

# --- the session directory swapped while the browser runs
start swap lor TEMP="$work/tmp"
tm_wait swap "Topics List" || exit 1
session=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name "lor-*")
mv "$session" "$work/moved"
mkdir -m 777 "$session"
echo planted >"$session/mine"
tm_keys swap Enter
tm_waitfor swap "ended: 1"
# The line wraps at the edge of the terminal (which drops the blank there).
check_has "a swapped session directory: lor says why" "$(tm_text swap | tr -d "\n ")" \
  "wasreplaced;thecommandhandedoverisnotrun"
check "a swapped session directory: the page was not opened" "$(cat "$log" 2>/dev/null)" ""
check "a swapped session directory: the one put in its place is untouched" \
  "$(ls -A "$session") $(cat "$session/mine")" "mine planted"
check "a swapped session directory: what lor made is emptied" "$(ls -A "$work/moved")" ""
tm_stop swap
rm -rf "$session" "$work/moved"

# --- SIGHUP ignored: the terminal going away still ends the session
# Rows: name | program | TEMP
while IFS='|' read -r name program temp; do
  mkdir -p "$work/$temp"
  tm_start "$name" xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/$temp" -- \
    /bin/sh -c 'trap "" HUP; exec "$0"' "$c/$program"
  tm_wait "$name" "Topics List" || exit 1
  pids=$(pgrep -f "^$c/lor" | tr '\n' ' ')
  [ -n "$pids" ] || check "$name: its processes were found" "none" "some"
  tm_stop "$name"
  left=$(eventually "" sh -c "for p in $pids; do kill -0 \$p 2>/dev/null && echo \$p; done")
  check "$name, SIGHUP ignored: no process outlives the terminal" "$left" ""
  if [ "$program" = lor ]; then
    check "$name, SIGHUP ignored: the session directory is gone" \
      "$(eventually "" ls -A "$work/$temp")" ""
  fi
  for p in $pids; do kill -9 "$p" 2>/dev/null; done
done <<'ROWS'
hup-lor|lor|hup1
hup-lor19|lor19|hup2
ROWS

tm_finish
