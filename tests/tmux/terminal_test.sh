#!/usr/bin/env bash
# The terminal backend in a real terminal (tmux): glyphs, colours, keys, the
# mouse and its wheel, monochrome, resizing (a terminal below 80 x 25 says so
# on row 0), and the terminal put back on every way out. The key decoder's
# own table test (tests/terminal_decoder_test.cpp) has every byte sequence;
# here the terminal's real keys and a few raw sequences go end to end.
set -u -f
. "$(dirname "$0")/lib.sh"

PROBE="$LOR_BIN/tests/termprobe"
[ -x "$PROBE" ] || { echo "no probe at $PROBE (build the termprobe target)"; exit 1; }

# Runs a command that sends one key, waits until the probe has counted key
# number N, and prints the code it shows. Waiting for each key keeps an Esc
# from being read together with the next key as Alt+key.
key_code() {
  local name=$1 n=$2
  shift 2
  "$@"
  tm_wait "$name" "keys: #$n " 5 >/dev/null || { echo "(no key #$n)"; return; }
  tm_row "$name" 9 | awk '{print $3}'
}

# Likewise for the probe's mouse-state counter: prints mouse state number N.
mouse_state() {
  local name=$1 n=$2
  shift 2
  "$@"
  # State n from the numbered log on row 12: under load the probe may have
  # shown state n + 1 on row 11 before the screen is read.
  local deadline=$((SECONDS + 5)) item
  while :; do
    item=$(tm_row "$name" 12 | tr ' ' '\n' | grep "^$n:" | head -n 1)
    if [ -n "$item" ]; then
      echo "${item#*:}"
      return
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "(no mouse state #$n)"
      return
    fi
    sleep 0.05
  done
}

#        TERM            0x9F (bright on)                       0x1E
for row in \
  "xterm-256color|fg=15 bg=12 bold=0 dim=0 ul=0 blink=0 rev=0|fg=11 bg=4 bold=0" \
  "tmux-256color|fg=15 bg=12 bold=0 dim=0 ul=0 blink=0 rev=0|fg=11 bg=4 bold=0" \
  "screen|fg=7 bg=4 bold=1 dim=0 ul=0 blink=0 rev=0|fg=3 bg=4 bold=1"; do
  IFS='|' read -r term want9f want1e <<<"$row"
  s=probe
  echo "--- TERM=$term"
  tm_start $s "$term" -- bash -c "$(printf '%q' "$PROBE"); echo \"rc=\$?\"; sleep 60"
  tm_wait $s "termprobe colour=1 mouse=1 bright=1" || { TM_FAILURES=$((TM_FAILURES + 1)); continue; }

  screen_text=$(tm_text $s)
  line() { sed -n "$(($1 + 1))p" <<<"$screen_text"; }
  check "$term box glyphs" "$(line 2)" "box:      ╔═╗║╚╝┌─┐│└┘├┤┬┴┼"
  check "$term shade glyphs" "$(line 3)" "shade:    ░▒▓"
  check "$term block glyphs" "$(line 4)" "block:    █▄▌▐▀"
  check "$term arrow glyphs" "$(line 5)" "arrows:   ↑↓→←►◄▲▼"

  cell=$(tm_cell $s 10 6)
  check "$term 0x9F with bright backgrounds" "${cell#ch=9 }" "$want9f"
  cell=$(tm_cell $s 14 6)
  check_has "$term 0x1E yellow on blue" "$cell" "$want1e"

  n=0
  for k in "F1 315" "M-x 301" "M-a 286" "C-NPage 374" "C-PPage 388" "Up 328" "NPage 337" \
    "IC 338" "DC 339" "Escape 27" "BSpace 8" "Enter 13" \
    "Home 327" "End 335" "PPage 329" "Down 336" "Left 331" "Right 333" "F10 324" "F11 389" \
    "F12 390" "Tab 9" "a 97" "BTab 271" "M-1 376" "C-a 1"; do
    set -- $k
    n=$((n + 1))
    check "$term key $1" "$(key_code $s $n tm_keys $s "$1")" "$2"
  done
  # A few raw sequences end to end (the decoder's table test has them all):
  # a modified key the screen entry does not name, Alt with a letter and with
  # punctuation, and UTF-8.
  for k in '\e[5;5~ 388' '\e[1;5A 397' '\ee 274' '\e. 308' '\e/ 309' '\xc3\xa9 130'; do
    set -- $k
    n=$((n + 1))
    check "$term raw $1" "$(key_code $s $n tm_raw $s "$1")" "$2"
  done

  m=$(tm_row $s 11 | sed -n 's/^mouse: #\([0-9]*\).*/\1/p')
  while read -r what want args; do
    m=$((m + 1))
    # shellcheck disable=SC2086
    check "$term $what" "$(mouse_state $s $m $args)" "$want"
  done <<'EOF'
SGR-left-press-at-(12,7) 1,96,56 tm_mouse probe 0 12 7
SGR-left-release 0,96,56 tm_mouse probe 0 12 7 release
SGR-motion 0,320,160 tm_mouse probe 35 40 20
SGR-right-press 2,632,192 tm_mouse probe 2 79 24
SGR-right-release 0,632,192 tm_mouse probe 2 79 24 release
X10-left-press-at-(12,7) 1,96,56 tm_mouse_x10 probe 0 12 7
X10-release 0,96,56 tm_mouse_x10 probe 3 12 7
click-between-two-polls-shows-pressed 1,240,80 tm_raw probe \e[<0;31;11M\e[<0;31;11m
EOF
  m=$((m + 1))
  check "$term ... then released" "$(mouse_state $s $m true)" "0,240,80"
  while read -r what want args; do
    m=$((m + 1))
    # shellcheck disable=SC2086
    check "$term $what" "$(mouse_state $s $m $args)" "$want"
  done <<'EOF'
SGR-wheel-up 0,320,160,w-1 tm_mouse probe 64 40 20
SGR-wheel-down-two-notches 0,320,160,w2 tm_raw probe \e[<65;41;21M\e[<65;41;21M
X10-wheel-down 0,320,160,w1 tm_mouse_x10 probe 65 40 20
X10-wheel-up-elsewhere 0,240,80,w-1 tm_mouse_x10 probe 64 30 10
EOF
  # The pointer: the cell under the mouse with its colours inverted (0x07 -> 0x70).
  check_has "$term pointer drawn at (30,10)" "$(tm_cell $s 30 10)" "fg=0 bg=7"
  check_has "$term no pointer left on the clock at (79,24)" "$(tm_cell $s 79 24)" "fg=7 bg=0"

  tm_keys $s Q
  if tm_wait $s "rc=" >/dev/null; then
    check_has "$term exit status" "$(tm_text $s)" "rc=0"
    check_has "$term plain text after the full screen" "$(tm_text $s)" "termprobe ended"
    check "$term alternate screen left" "$(tm display-message -p -t "=$s:" '#{alternate_on}')" 0
    check "$term mouse reporting off" "$(tm display-message -p -t "=$s:" '#{mouse_any_flag}')" 0
  else
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
  tm_stop $s
done

echo "--- bright backgrounds off: bit 7 blinks"
tm_start blink xterm-256color -- "$PROBE" blink
if tm_wait blink "bright=0"; then
  check "0x9F blinking white on blue" "$(tm_cell blink 10 6)" \
    "ch=9 fg=15 bg=4 bold=0 dim=0 ul=0 blink=1 rev=0"
fi
tm_stop blink

echo "--- monochrome"
for row in "NO_COLOR=1|xterm-256color|mouse=1" "NO_COLOR=|vt100|mouse=0"; do
  IFS='|' read -r env term mouse <<<"$row"
  tm_start mono "$term" "$env" -- "$PROBE"
  if tm_wait mono "termprobe colour=0"; then
    check "$term $env mouse reported" "$(tm_row mono 0 | grep -o 'mouse=.')" "$mouse"
    check "$term $env 0x70 reverse" "$(tm_cell mono 18 6)" "ch=7 fg=d bg=d bold=0 dim=0 ul=0 blink=0 rev=1"
    check "$term $env 0x07 normal" "$(tm_cell mono 22 6)" "ch=0 fg=d bg=d bold=0 dim=0 ul=0 blink=0 rev=0"
    check "$term $env 0x0F bold" "$(tm_cell mono 26 6)" "ch=0 fg=d bg=d bold=1 dim=0 ul=0 blink=0 rev=0"
    check "$term $env 0x01 underline" "$(tm_cell mono 30 6)" "ch=0 fg=d bg=d bold=0 dim=0 ul=1 blink=0 rev=0"
    check "$term $env bright backgrounds refused" "$(tm_row mono 0 | grep -o 'bright=.')" "bright=0"
  else
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
  tm_stop mono
done

tm_start nc xterm-256color NO_COLOR= -- "$PROBE"
tm_wait nc "termprobe colour=1" >/dev/null
check "an empty NO_COLOR keeps colour" "$(tm_row nc 0 | grep -o 'colour=.')" "colour=1"
tm_stop nc

echo "--- stopped and continued (Ctrl+Z, fg)"
# Job control needs an interactive shell (a stop signal to an orphaned group is dropped).
tm_start stop xterm-256color PS1='$ ' -- bash --norc --noprofile -i
if tm_wait stop '$'; then
  tm_keys stop -l "$(printf '%q' "$PROBE")"
  tm_keys stop Enter
  if tm_wait stop "termprobe colour=1"; then
    flags() { tm display-message -p -t '=stop:' '#{alternate_on} #{mouse_any_flag}'; }
    tm_keys stop C-z
    tm_wait stop "Stopped" >/dev/null
    check "stopped: normal screen, no mouse reports" "$(flags)" "0 0"
    tm_keys stop -l "fg"
    tm_keys stop Enter
    for _ in $(seq 100); do [ "$(flags)" = "1 1" ] && break; sleep 0.05; done
    check "continued: full screen and mouse back" "$(flags)" "1 1"
    tm_wait stop "box:" >/dev/null
    check "continued: repainted" "$(tm_row stop 2)" "box:      ╔═╗║╚╝┌─┐│└┘├┤┬┴┼"
    tm_keys stop F2
    tm_wait stop "keys: #1 316" >/dev/null
    check "continued: keys arrive" "$(tm_row stop 9)" "keys: #1 316"
  else
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
fi
tm_stop stop

echo "--- the screen handed to another program and taken back"
tm_start again xterm-256color -- bash -c "$(printf '%q' "$PROBE"); sleep 60"
if tm_wait again "termprobe colour=1"; then
  tm_keys again S
  if tm_wait again "between runs"; then
    check "between runs: plain screen" "$(tm display-message -p -t '=again:' '#{alternate_on} #{mouse_any_flag}')" "0 0"
  fi
  tm_wait again "box:" >/dev/null
  check "back: full screen and mouse" "$(tm display-message -p -t '=again:' '#{alternate_on} #{mouse_any_flag}')" "1 1"
  check "back: glyphs" "$(tm_row again 5)" "arrows:   ↑↓→←►◄▲▼"
  tm_keys again F3
  tm_wait again "keys: #2 317" >/dev/null
  check "back: keys arrive" "$(tm_row again 9)" "keys: #2 317"
fi
tm_stop again

echo "--- resize"
tm_start resize xterm-256color -- "$PROBE"
if tm_wait resize "termprobe colour=1"; then
  tm resize-window -t "=resize:" -x 40 -y 10
  tm_wait resize "block:    █▄▌▐▀" >/dev/null
  tm_wait resize "Lor needs 80 x 25" >/dev/null
  check "small terminal: the notice on row 0" "$(tm_row resize 0)" "Lor needs 80 x 25 cells; this terminal i"
  check "small terminal shows what fits below it" "$(tm_row resize 2)" "box:      ╔═╗║╚╝┌─┐│└┘├┤┬┴┼"
  tm resize-window -t "=resize:" -x 79 -y 30
  tm_wait resize "this terminal is 79 x 30" >/dev/null
  check "one column short: the notice" "$(tm_row resize 0 | sed 's/ *$//')" \
    "Lor needs 80 x 25 cells; this terminal is 79 x 30"
  tm_keys resize F4
  tm_wait resize "keys: #1 318" >/dev/null
  check "small terminal: keys still arrive" "$(tm_row resize 9 | sed 's/ *$//')" "keys: #1 318"
  tm resize-window -t "=resize:" -x 100 -y 30
  tm_wait resize "arrows:" >/dev/null
  sleep 0.3
  check "large enough: the frame's row 0 is back" "$(tm_row resize 0 | sed 's/ *$//')" \
    "                    termprobe colour=1 mouse=1 bright=1"
  check "large enough: what came while small is kept" "$(tm_row resize 9 | sed 's/ *$//')" \
    "keys: #1 318"
  check "repainted when larger: the clock" \
    "$(tm_row resize 24 | sed -E 's/^ {72}[0-9]{2}:[0-9]{2}:[0-9]{2}$/clock/')" clock
  check "repainted when larger: glyphs" "$(tm_row resize 5)" "arrows:   ↑↓→←►◄▲▼"
  check "the rest stays blank" "$(tm_text resize | sed -n 26,30p | tr -d ' \n')" ""
fi
tm_stop resize

echo "--- the terminal is put back on a fatal signal"
for sig in TERM INT HUP SEGV; do
  tm_start sig xterm-256color -- bash -c \
    "$(printf '%q' "$PROBE"); echo \"rc=\$?\"; stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo|icrnl)$' | tr '\n' ' '; echo; sleep 30"
  if tm_wait sig "termprobe colour=1"; then
    pid=$(pgrep -P "$(tm_pid sig)" -f termprobe | head -n1)
    kill -s "$sig" "$pid"
    if tm_wait sig "icanon" 10 >/dev/null; then
      text=$(tm_text sig)
      check_has "SIG$sig: the program ended by the signal" "$text" "rc="
      check "SIG$sig: tty modes restored" "$(grep -E 'icanon' <<<"$text" | tr -s ' ' | sed 's/ $//')" "icrnl icanon echo"
      check "SIG$sig: alternate screen left" "$(tm display-message -p -t '=sig:' '#{alternate_on}')" 0
      check "SIG$sig: mouse reporting off" "$(tm display-message -p -t '=sig:' '#{mouse_any_flag}')" 0
    else
      TM_FAILURES=$((TM_FAILURES + 1))
    fi
  else
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
  tm_stop sig
done

echo "--- no usable terminal"
out=$("$PROBE" 2>&1 >/dev/null)
check "stdout not a terminal: exit 1" "$?" 1
check "stdout not a terminal: message" "$out" "termprobe: standard output is not a terminal"
while IFS='|' read -r termenv message; do
  tm_start noterm xterm-256color -- bash -c \
    "$termenv $(printf '%q' "$PROBE"); echo \"rc=\$?\"; sleep 30"
  if tm_wait noterm "rc="; then
    text=$(tm_text noterm)
    check_has "$termenv: message" "$text" "termprobe: $message"
    check_has "$termenv: exit 1" "$text" "rc=1"
    check "$termenv: one line of message" "$(grep -c termprobe <<<"$text")" 1
  else
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
  tm_stop noterm
done <<'EOF'
TERM=no-such-terminal-xyz|the terminal type "no-such-terminal-xyz" is not known (TERM)
TERM=dumb|the terminal type "dumb" cannot place the cursor (TERM)
unset TERM;|TERM is not set, so the terminal type is unknown
EOF

tm_finish
