#!/usr/bin/env bash
# Bytes the terminal backend sends for one Down in a list of 100 entries: lor19
# runs in tmux (80 x 25, xterm-256color), the pane's output is piped to a file
# around a single key press, and the smallest of several presses is printed
# (the clock may tick during one of them). The bar moves within the window, so
# only the old row's colours and the new row change, with the scroll-bar thumb
# when it moves. Target: under 400 bytes.
#
#   LOR_BIN=build/release bench/bar_move_bytes.sh [PRESSES]
set -u -f
: "${LOR_BIN:?LOR_BIN must name the build directory}"
LOR_SRC=${LOR_SRC:-$(cd "$(dirname "$0")/.." && pwd)}
export LOR_BIN LOR_SRC
. "$LOR_SRC/tests/tmux/lib.sh"

presses=${1:-8}
BIN=$(cd "$LOR_BIN" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; tm_cleanup' EXIT
cp "$BIN/lor19" "$work/"
for i in $(seq 1 100); do
  printf 'Entry%03d\tDescription of entry %d\tpage%d.txt\t1\n' "$i" "$i" "$i"
done | python3 "$LOR_SRC/tests/support/lor_pack.py" db-pack "$work/lor.ini"

s=bench
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" -- "$work/lor19"
tm_wait $s "Entry016" 5 || exit 1
sleep 0.5

counts=()
for n in $(seq 1 "$presses"); do
  out=$work/press$n
  : >"$out"
  tm pipe-pane -o -t "=$s:" "cat >>'$out'"
  sleep 0.2
  tm_keys $s Down
  sleep 0.4
  tm pipe-pane -t "=$s:"
  sleep 0.1
  counts+=("$(wc -c <"$out")")
done
tm_keys $s M-x

sorted=$(printf '%s\n' "${counts[@]}" | sort -n)
min=$(echo "$sorted" | head -n 1)
median=$(echo "$sorted" | sed -n "$(((presses + 1) / 2))p")
echo "bytes per Down (100 entries, $presses presses): min $min, median $median; all: ${counts[*]}"
if [ "$min" -eq 0 ]; then
  echo "nothing was captured from the pane"
  exit 1
fi
if [ "$min" -ge 400 ]; then
  echo "over the target of 400 bytes"
  exit 1
fi
