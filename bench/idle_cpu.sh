#!/usr/bin/env bash
# The CPU a full-screen program uses while it sits idle (its KeyWaiting loop
# and clock redraw), measured over 10 seconds in an 80 x 25 tmux pane from
# utime + stime in /proc/<pid>/stat.
#
#   bench/idle_cpu.sh [PROGRAM [ARGS...]]
#
# With no program, the terminal probe of the tests is measured. LOR_BIN names
# the build directory (default: the program's directory, else build/release or
# build/test, whichever has the probe); TERM_UNDER_TEST
# the TERM inside the pane (default xterm-256color); SECONDS_IDLE the length.
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${LOR_SRC:=$(cd "$here/.." && pwd)}"
if [ -z "${LOR_BIN:-}" ] && [ $# -gt 0 ]; then
  LOR_BIN=$(cd "$(dirname "$1")" && pwd)
fi
if [ -z "${LOR_BIN:-}" ]; then
  for d in "$LOR_SRC/build/release" "$LOR_SRC/build/test"; do
    if [ -x "$d/tests/termprobe" ]; then LOR_BIN=$d; break; fi
  done
fi
: "${LOR_BIN:?set LOR_BIN to a build directory}"
export LOR_BIN LOR_SRC
. "$LOR_SRC/tests/tmux/lib.sh"

[ $# -eq 0 ] && set -- "$LOR_BIN/tests/termprobe"
idle=${SECONDS_IDLE:-10}

tm_start idle "${TERM_UNDER_TEST:-xterm-256color}" -- "$@"
# Ready once something is on the screen.
deadline=$((SECONDS + 10))
until [ -n "$(tm_text idle | tr -d ' \n')" ]; do
  [ $SECONDS -ge $deadline ] && { echo "the program drew nothing"; exit 1; }
  sleep 0.1
done
pid=$(tm_pid idle)
sleep 1

ticks() {  # utime + stime of the process, in clock ticks
  local stat
  stat=$(cat "/proc/$pid/stat") || exit 1
  stat=${stat##*) }  # the fields after the command name
  # shellcheck disable=SC2086
  set -- $stat
  echo $((${12} + ${13}))
}
hz=$(getconf CLK_TCK)
start=$(ticks)
t0=$(date +%s%N)
sleep "$idle"
end=$(ticks)
t1=$(date +%s%N)
tm_stop idle

used=$((end - start))
wall_ms=$(((t1 - t0) / 1000000))
awk -v used="$used" -v hz="$hz" -v ms="$wall_ms" -v prog="$(basename "$1")" 'BEGIN {
  cpu = used / hz
  printf "%s idle: %.3f s of CPU in %.1f s = %.2f%% of a core\n", prog, cpu, ms / 1000, 100 * cpu / (ms / 1000)
}'
