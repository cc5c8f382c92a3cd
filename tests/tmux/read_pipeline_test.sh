#!/usr/bin/env bash
# read in a real terminal, run as Lor runs a viewer (lor --run), on a
# compressed manual page whose formatter never finishes: a man on PATH that
# writes a screenful (or nothing) and then works on for ten minutes without
# writing more, as a converter on a bomb does. q in less ends the whole
# pipeline at once, formatter included; Ctrl C ends the formatter and the
# decompressor while less stays and shows what came; q then ends read.
set -u -f
. "$(dirname "$0")/lib.sh"
tm_workspace

mkdir -p "$work/path"
for t in sh sed cat head wc gzip less seq sleep; do
  ln -s "$(command -v "$t")" "$work/path/$t"
done
cat >"$work/path/man" <<EOF
#!/bin/sh
echo \$\$ >"$work/man.pid"
[ "\$MANLINES" -gt 0 ] && seq -f 'line %g' "\$MANLINES"
exec sleep 600
EOF
chmod +x "$work/path/man"
page=$work/bomb.1.gz
{
  printf '.TH BOMB 1\n'
  head -c 8388608 /dev/zero
} | gzip -1 >"$page"

# The formatter is gone (a zombie that init has not reaped counts as gone).
formatter_state() {
  local pid
  pid=$(cat "$work/man.pid" 2>/dev/null) || { echo "no pid"; return; }
  case $(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null) in
    "" | Z) echo gone ;;
    *) echo running ;;
  esac
}

# lines of man|keys|what shows before the keys
for row in "100|q|line 1" "100|C-c q|line 1" "0|C-c q|"; do
  IFS='|' read -r lines keys shows <<<"$row"
  what="read with man writing $lines lines, then $keys:"
  s=read
  rm -f "$work/man.pid" "$work/status"
  tm_start $s xterm-256color PATH="$work/path" MANWIDTH=80 MANLINES="$lines" -- \
    "$(command -v bash)" -c '"$@"; echo $? >"$0"; exec sleep 60' "$work/status" "$BIN/lor" --run "$BIN/read" "$page" Bomb
  # With nothing written less shows nothing yet: it waits for its first lines.
  [ -n "$shows" ] && tm_waitfor $s "$shows" 10 && tm_waitfor $s "Bomb" 5
  check "$what the formatter runs" "$(eventually running formatter_state)" running
  for key in $keys; do
    if [ "$key" = q ]; then
      tm_keys $s q
      wait_lines "$work/status" 1 5 || TM_FAILURES=$((TM_FAILURES + 1))
      check "$what read ended with the pager's exit code" "$(cat "$work/status" 2>/dev/null)" 0
    else
      tm_keys $s "$key"
      check "$what the formatter ended" "$(eventually gone formatter_state)" gone
      sleep 0.3
      check "$what read and less wait" "$(cat "$work/status" 2>/dev/null)" ""
      check_has "$what less shows its prompt" "$(tm_text $s)" "Bomb"
    fi
  done
  check "$what the formatter ended with it" "$(formatter_state)" gone
  check "$what nothing more on the screen" "$(tm_text $s | grep -v '^$' | grep -v '^line ' | grep -v '^~' | grep -v 'Bomb')" ""
  tm_stop $s
done

tm_finish
