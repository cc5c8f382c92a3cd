#!/usr/bin/env bash
# The line editor's cursor in a real terminal: an underline while inserting and
# a block while overwriting, sent as the terminal's cursor-style control, and
# the terminal's own style given back when the screen is left. The bytes the
# program writes are read with tmux's pipe-pane.
set -u -f
. "$(dirname "$0")/lib.sh"
tm_workspace lor19

# The program starts only once the pipe is in place, so no byte is missed.
start() { # TERM OUT
  rm -f "$work/go"
  tm_start cursor "$1" -- sh -c "cd '$c' && while [ ! -e '$work/go' ]; do sleep 0.05; done; LOR_HOME='$c' ./lor19 -f; exec sleep 30"
  tm pipe-pane -t "=cursor:" -o "cat > '$2'"
  touch "$work/go"
}
styles() { python3 -c 'import re,sys; print(" ".join(m.decode() for m in re.findall(rb"\x1b\[([0-9]) q", open(sys.argv[1],"rb").read())))' "$1"; }

for term in xterm-256color tmux-256color; do
  out=$work/$term.out
  start "$term" "$out"
  tm_wait cursor "Search For" 10 >/dev/null
  tm_keys cursor a
  tm_wait cursor "a" 5 >/dev/null
  tm_keys cursor IC
  sleep 0.3
  tm_keys cursor b Enter
  tm_wait cursor "No suitable entries found" 10 >/dev/null
  tm pipe-pane -t "=cursor:"
  # 3: blinking underline (insert), 1: blinking block (overwrite), then Se.
  check "$term: insert underline, overwrite block, own style back" "$(styles "$out")" "3 1 2"
  tm kill-session -t "=cursor" >/dev/null 2>&1
done

# A terminal without the control (screen) gets none of it.
out=$work/screen.out
start screen "$out"
tm_wait cursor "Search For" 10 >/dev/null
tm_keys cursor IC a Enter
tm_wait cursor "No suitable entries found" 10 >/dev/null
tm pipe-pane -t "=cursor:"
check "screen: no cursor-style control" "$(styles "$out")" ""
tm_finish
