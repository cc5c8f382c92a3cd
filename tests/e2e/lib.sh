# shellcheck shell=bash
# Helpers for the end-to-end tests of the built programs on the command line.
# Source it from a tests/e2e/*_test.sh script: . "$(dirname "$0")/lib.sh"
# It gives the script
#
#   BIN, SRC       the build and source trees as absolute paths (LOR_BIN, LOR_SRC)
#   work           a scratch directory of its own, removed when the script ends
#   c, log         $work/c for a drive C:, $work/log for what its programs log
#   T              a tab, for the entries given to pack
#   $work/tmp      an empty directory, for TEMP
#
#   fail TEXT...                     a failed check, shown as "FAIL: TEXT"
#   expect NAME ACTUAL EXPECTED      fails unless ACTUAL is EXPECTED; shows both
#   expect_has NAME TEXT PART        fails unless PART is found in TEXT
#   expect_lines NAME TEXT LINE...   fails for each LINE that is not a whole line of TEXT
#                                    (each expect returns 1 when it failed)
#   run [VAR=value...] -- PROGRAM [ARGS...]
#                                    PROGRAM with no environment but
#                                    PATH=/usr/bin:/bin, HOME=$work,
#                                    LOR_MACHINE_CACHE when set, the
#                                    entries of the array run_env and the VARs
#                                    (a later one wins), in the empty directory
#                                    $work/cwd, input /dev/null; its output in
#                                    $work/out, its errors in $work/err, its
#                                    exit code in $code
#   e2e_tmux                         the helpers of tests/tmux/lib.sh as well;
#                                    its tmux server is killed at the end too
#   e2e_finish                       "all checks passed", or how many failed
#                                    and exit code 1
#
# and the drive C: helpers of tests/support/drive_c.sh (drive_c,
# sample_drive_c, pack, unpack, pack_history, logging_tools).

: "${LOR_BIN:?LOR_BIN must name the build directory}"
: "${LOR_SRC:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
BIN=$(cd "$LOR_BIN" && pwd) || exit 1
SRC=$(cd "$LOR_SRC" && pwd) || exit 1
. "$SRC/tests/support/drive_c.sh"

work=$(mktemp -d) || exit 1
e2e_cleanup() {
  [ "$(type -t tm_cleanup)" = function ] && tm_cleanup
  rm -rf "$work"
}
trap e2e_cleanup EXIT
c=$work/c
log=$work/log
T=$'\t'
mkdir -p "$work/tmp" "$work/cwd"
run_env=()
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

expect() {
  [ "$2" = "$3" ] && return 0
  fail "$1"
  printf -- '--- expected\n%s\n--- actual\n%s\n' "$3" "$2"
  return 1
}

expect_has() {
  [[ "$2" == *"$3"* ]] && return 0
  fail "$1"
  printf -- '--- expected to hold\n%s\n--- actual\n%s\n' "$3" "$2"
  return 1
}

expect_lines() {
  local what=$1 text=$2 line missing=0
  shift 2
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$text" && continue
    fail "$what"
    printf -- '--- expected the line\n%s\n--- actual\n%s\n' "$line" "$text"
    missing=1
  done
  return $missing
}

run() {
  local i=1 # the place of the "--"
  while [ $i -le $# ] && [ "${!i}" != "--" ]; do i=$((i + 1)); done
  (cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$work" \
    ${LOR_MACHINE_CACHE:+LOR_MACHINE_CACHE="$LOR_MACHINE_CACHE"} "${run_env[@]}" "${@:1:i-1}" "${@:i+1}" \
    >"$work/out" 2>"$work/err" </dev/null)
  code=$?
}

e2e_tmux() {
  . "$SRC/tests/tmux/lib.sh"
  trap e2e_cleanup EXIT
}

e2e_finish() {
  local total=$((failures + ${TM_FAILURES:-0}))
  if [ "$total" -ne 0 ]; then
    echo "$total check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
