# Helpers for the real-terminal tests: run a program in a detached tmux session
# of 80 x 25 with a chosen TERM, type at it, and read its screen back as text
# and as colours. Source it from a tests/tmux/*_test.sh script.
#
# Every test script gets its own tmux server (a private socket), killed when
# the script ends, so tests can run side by side.
#
#   tm_start NAME TERM [VAR=value...] -- PROGRAM [ARGS...]
#                                    (TM_COLS and TM_ROWS give another size)
#   tm_keys NAME KEY...              tmux key names: F1 M-x C-NPage Escape BSpace
#   tm_raw NAME BYTES                raw bytes as printf %b text: '\e[5;5~'
#   tm_mouse NAME BUTTON COL ROW [release]   an SGR mouse report, cells from 0
#   tm_mouse_x10 NAME BUTTON COL ROW          an X10 one (button 3 is release)
#   tm_text NAME                     the screen as 25 lines of text
#   tm_row NAME ROW                  one row (0-based) of text
#   tm_wait NAME TEXT [SECONDS]      waits until TEXT shows; fails with the screen
#   tm_cell NAME COL ROW             "ch=X fg=N bg=N bold=0 dim=0 ul=0 blink=0 rev=0"
#   tm_pid NAME                      the pid of the program (it is exec'd)
#   tm_wait_exit NAME [SECONDS]      waits for the program to end; prints its status
#   tm_stop NAME                     kills the session
#
#   tm_run NAME TERM [VAR=value...] -- PROGRAM [ARGS...]
#                                    tm_start, with PROGRAM under a shell that
#                                    notes its exit status and stays
#   tm_status NAME [SECONDS]         waits for that program to end (5 s);
#                                    prints its status or "(still running)"
#   tm_waitfor NAME TEXT [SECONDS]   tm_wait, a timeout counted as a failed check
#   tm_click NAME BUTTON COL ROW     an SGR press and release on a cell
#   eventually WANT COMMAND...       polls COMMAND until it prints WANT (5 s at
#                                    most); prints what it printed last
#   wait_lines FILE N [SECONDS]      waits until FILE holds N lines (5 s)
#
# The browser's screen:
#
#   bar_row NAME [ROWS]              the list row (0-15, or of ROWS rows) of the
#                                    bar, or "none"
#   name_at NAME ROW                 the Name column of a list row
#   title NAME                       the title of the list box
#
# A test's own files:
#
#   tm_workspace [PROGRAM...]        BIN, SRC, work, c, log, T (see below)
#   alpha_docs_zeta FILE             a database of three entries: the pages
#                                    Alpha and Zeta (alpha.txt, zeta.txt) and
#                                    the topic Docs (docs.lor)
#
# and the drive C: helpers of tests/support/drive_c.sh (drive_c,
# sample_drive_c, pack, unpack, pack_history, logging_tools).
#
# Checks:
#
#   check NAME GOT WANT              records a failure without stopping
#   check_has NAME TEXT PART         PART is found in TEXT
#   tm_finish                        the summary; exit code 1 after a failure
#
# Colours in tm_cell are ANSI numbers 0-255, "d" for the terminal's default;
# a blank at the end of a row (which capture-pane leaves out) reads as "?".

: "${LOR_BIN:?LOR_BIN must name the build directory}"
: "${LOR_SRC:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

TM_SOCKET="lor-test-$$-${RANDOM}${RANDOM}"
TM_DIR=$(mktemp -d "${TMPDIR:-/tmp}/lor-tmux.XXXXXX")
printf 'set -g remain-on-exit on\nset -g history-limit 0\nset -g status off\n' >"$TM_DIR/tmux.conf"
TM_FAILURES=0

tm() { TERM=xterm-256color tmux -L "$TM_SOCKET" -f "$TM_DIR/tmux.conf" "$@"; }

tm_cleanup() {
  tmux -L "$TM_SOCKET" kill-server >/dev/null 2>&1
  rm -rf "$TM_DIR"
}
trap tm_cleanup EXIT

. "$LOR_SRC/tests/support/drive_c.sh"

# A test's own scratch space: BIN and SRC as absolute paths, work (removed at
# exit together with the tmux server) with an empty $work/tmp for TEMP, c for
# its drive C: and log beneath it, T a tab for the entries given to pack.
# With PROGRAMs named, drive C: is made with copies of them.
tm_workspace() {
  BIN=$(cd "$LOR_BIN" && pwd)
  SRC=$(cd "$LOR_SRC" && pwd)
  work=$(mktemp -d)
  trap 'rm -rf "$work"; tm_cleanup' EXIT
  c=$work/c
  log=$work/log
  T=$'\t'
  mkdir -p "$work/tmp"
  [ $# -eq 0 ] || drive_c "$c" "$@"
}

alpha_docs_zeta() {
  local T=$'\t'
  pack "$1" <<EOF
Alpha${T}Alpha page${T}alpha.txt${T}1
Docs${T}Documents${T}docs.lor${T}0
Zeta${T}Zeta page${T}zeta.txt${T}1
EOF
}

tm_start() {
  local name=$1 term=$2
  shift 2
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    envs+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  local cmd
  # A program's caches (the full-text index) go to the script's own
  # directory, unless the script chose a home for them.
  local cache=("XDG_CACHE_HOME=$TM_DIR/cache") e
  for e in "${envs[@]}"; do
    case $e in HOME=* | XDG_CACHE_HOME=*) cache=() ;; esac
  done
  cmd=$(printf '%q ' exec env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 "TERM=$term" \
    "${cache[@]}" "${envs[@]}" "$@")
  tm kill-session -t "=$name" >/dev/null 2>&1
  tm new-session -d -s "$name" -x "${TM_COLS:-80}" -y "${TM_ROWS:-25}" "$cmd"
}

tm_keys() {
  local name=$1
  shift
  tm send-keys -t "=$name:" "$@"
}

tm_raw() {
  local name=$1 hex
  hex=$(printf '%b' "$2" | od -An -tx1 -v)
  # shellcheck disable=SC2086
  tm send-keys -t "=$name:" -H $hex
}

tm_mouse() {
  local name=$1 button=$2 col=$3 row=$4 final=M
  [ "${5:-}" = release ] && final=m
  tm_raw "$name" "\\e[<${button};$((col + 1));$((row + 1))${final}"
}

tm_mouse_x10() {
  local name=$1 button=$2 col=$3 row=$4
  local b x y
  b=$(printf '\\%03o' $((button + 32)))
  x=$(printf '\\%03o' $((col + 33)))
  y=$(printf '\\%03o' $((row + 33)))
  tm_raw "$name" "\\e[M$b$x$y"
}

tm_text() { tm capture-pane -p -t "=$1:"; }

tm_row() { tm_text "$1" | sed -n "$(($2 + 1))p"; }

tm_wait() {
  local name=$1 text=$2 seconds=${3:-5}
  local deadline=$((SECONDS + seconds))
  while :; do
    if tm_text "$name" 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    if [ $SECONDS -ge $deadline ]; then
      echo "timed out waiting for '$text' in $name; the screen:" >&2
      tm_text "$name" >&2
      return 1
    fi
    sleep 0.05
  done
}

# The browser's list row (0..15) in the highlight colours (white on black; the
# list itself is blue on light grey), or "none".
bar_row() {
  local r
  for r in $(seq 0 $((${2:-16} - 1))); do
    case $(tm_cell "$1" 11 $((5 + r))) in
      *"bg=0 "*) echo "$r"; return ;;
    esac
  done
  echo none
}

# The title of the browser's list box.
title() { tm_row "$1" 4 | sed -e 's/^ *│ ┌─ //' -e 's/ ─.*//'; }

# The Name column of list row R (screen row 5 + R, columns 11..25), trailing
# blanks cut.
name_at() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:11:15}"' _ "$(tm_row "$1" $((5 + $2)))" | sed 's/ *$//'; }

tm_pid() { tm display-message -p -t "=$1:" '#{pane_pid}'; }

tm_wait_exit() {
  local name=$1 seconds=${2:-5}
  local deadline=$((SECONDS + seconds))
  while [ "$(tm display-message -p -t "=$name:" '#{pane_dead}')" != 1 ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "timed out waiting for $name to end" >&2
      return 1
    fi
    sleep 0.05
  done
  tm display-message -p -t "=$name:" '#{pane_dead_status}'
}

tm_stop() { tm kill-session -t "=$1" >/dev/null 2>&1; }

# tmux does not always learn the status of a pane's program (it can stay
# unreaped), so the shell around it writes the status to a file.
tm_run() {
  local i=3 # the place of the "--"
  while [ $i -le $# ] && [ "${!i}" != "--" ]; do i=$((i + 1)); done
  rm -f "$TM_DIR/status.$1"
  tm_start "${@:1:i-1}" -- sh -c '"$@"; echo $? >"$0"; exec sleep 60' "$TM_DIR/status.$1" "${@:i+1}"
}

tm_status() {
  local file=$TM_DIR/status.$1 deadline=$((SECONDS + ${2:-5}))
  while [ ! -s "$file" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  cat "$file" 2>/dev/null || echo "(still running)"
}

tm_waitfor() { tm_wait "$@" || TM_FAILURES=$((TM_FAILURES + 1)); }

tm_click() {
  tm_mouse "$1" "$2" "$3" "$4"
  sleep 0.1
  tm_mouse "$1" "$2" "$3" "$4" release
  sleep 0.2
}

eventually() {
  local want=$1 got deadline=$((SECONDS + 5))
  shift
  while :; do
    got=$("$@")
    [ "$got" = "$want" ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  printf '%s' "$got"
}

wait_lines() {
  local file=$1 n=$2 deadline=$((SECONDS + ${3:-5}))
  while [ "$( (wc -l <"$file") 2>/dev/null || echo 0)" -lt "$n" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "timed out waiting for $n lines in $file; it holds: $(cat "$file" 2>/dev/null)" >&2
      return 1
    fi
    sleep 0.05
  done
}

# The character and SGR state of one cell, from capture-pane -e.
# capture-pane -e gives only the changes of state, which carry over from one
# line to the next, so the lines above the cell are read too.
tm_cell() {
  local name=$1 want=$2 row=$3
  LC_ALL=C.UTF-8 _tm_sgr_cell "$(tm capture-pane -e -p -t "=$name:")" "$want" "$row"
}

_tm_sgr_cell() {
  local text=$1 want=$2 wantRow=$3
  local fg=d bg=d bold=0 dim=0 ul=0 blink=0 rev=0
  local i=0 col=0 row=0 n=${#text} ch seq
  while [ $i -lt $n ]; do
    ch=${text:i:1}
    if [ "$ch" = $'\n' ]; then
      [ $row -eq "$wantRow" ] && break
      row=$((row + 1))
      col=0
      i=$((i + 1))
      continue
    fi
    if [ "$ch" = $'\e' ] && [ "${text:i+1:1}" = "[" ]; then
      seq=""
      i=$((i + 2))
      while [ $i -lt $n ] && [ "${text:i:1}" != m ]; do
        seq+=${text:i:1}
        i=$((i + 1))
      done
      i=$((i + 1))
      local IFS=';'
      # shellcheck disable=SC2206
      local p=($seq)
      unset IFS
      [ ${#p[@]} -eq 0 ] && p=(0)
      local k=0
      while [ $k -lt ${#p[@]} ]; do
        local v=${p[k]:-0}
        case $v in
          0) fg=d bg=d bold=0 dim=0 ul=0 blink=0 rev=0 ;;
          1) bold=1 ;;
          2) dim=1 ;;
          4) ul=1 ;;
          5) blink=1 ;;
          7) rev=1 ;;
          22) bold=0 dim=0 ;;
          24) ul=0 ;;
          25) blink=0 ;;
          27) rev=0 ;;
          3[0-7]) fg=$((v - 30)) ;;
          39) fg=d ;;
          4[0-7]) bg=$((v - 40)) ;;
          49) bg=d ;;
          9[0-7]) fg=$((v - 90 + 8)) ;;
          10[0-7]) bg=$((v - 100 + 8)) ;;
          38 | 48)
            local c=d
            if [ "${p[k + 1]:-}" = 5 ]; then
              c=${p[k + 2]}
              k=$((k + 2))
            elif [ "${p[k + 1]:-}" = 2 ]; then
              c="rgb(${p[k + 2]},${p[k + 3]},${p[k + 4]})"
              k=$((k + 4))
            fi
            if [ "$v" = 38 ]; then fg=$c; else bg=$c; fi
            ;;
        esac
        k=$((k + 1))
      done
      continue
    fi
    if [ $row -eq "$wantRow" ] && [ $col -eq "$want" ]; then
      echo "ch=$ch fg=$fg bg=$bg bold=$bold dim=$dim ul=$ul blink=$blink rev=$rev"
      return 0
    fi
    col=$((col + 1))
    i=$((i + 1))
  done
  # Past the end of the captured line: tmux leaves trailing blanks out, so
  # their colours cannot be read back.
  echo "ch=  fg=? bg=? bold=? dim=? ul=? blink=? rev=?"
}

# Test bookkeeping: check NAME GOT WANT records a failure without stopping.
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then
    echo "ok   $what"
  else
    echo "FAIL $what: got '$got', want '$want'"
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
}

# check_has NAME TEXT WANTED-PART: WANTED-PART is found in TEXT.
check_has() {
  local what=$1 got=$2 want=$3
  if [[ "$got" == *"$want"* ]]; then
    echo "ok   $what"
  else
    echo "FAIL $what: '$want' not in '$got'"
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
}

tm_finish() {
  if [ "$TM_FAILURES" -ne 0 ]; then
    echo "$TM_FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
