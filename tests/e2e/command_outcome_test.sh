#!/bin/bash
# A search that opens an entry tells on standard error when the command
# cannot start ("Cannot run nosuch: not found") or ends with a failure
# ("Command ended with exit code 3"), whether lor19 ran it itself (no TEMP) or
# lor ran it for a hand-off (TEMP set); a command that succeeds says nothing,
# and the search goes on to the next entry either way.
set -u
BIN=$(cd "${LOR_BIN:?}" && pwd)
SRC=$(cd "${LOR_SRC:?}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    echo "--- expected"
    printf '%s\n' "$3"
    echo "--- actual"
    printf '%s\n' "$2"
    failures=$((failures + 1))
  fi
}

c=$work/c
mkdir -p "$c" "$work/tmp"
cp "$BIN/lor19" "$BIN/lor" "$c/"
T=$'\t'
python3 "$SRC/tests/support/lor_pack.py" db-pack "$c/lor.ini" <<EOF2
one${T}First${T}one.txt${T}1
one${T}Second${T}two.txt${T}1
EOF2
echo one >"$c/one.txt"
echo two >"$c/two.txt"
printf '#!/bin/sh\necho "$1" >>"%s"\nexit 3\n' "$work/log" >"$c/fails"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/log" >"$c/works"
chmod +x "$c/fails" "$c/works"

for program in lor19 lor; do
  for temp in "" "$work/tmp"; do
    how="$program${temp:+ with TEMP}"
    [ "$program" = lor19 ] && [ -n "$temp" ] && continue # lor19 alone only hands off
    for viewer in nosuch fails works; do
      rm -f "$work/log"
      out=$(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 ${temp:+TEMP=$temp} "VIEWER=$viewer %f" \
        "$c/$program" -s one 2>"$work/err")
      code=$?
      expect "$how, $viewer: exit code" "$code" 0
      expect "$how, $viewer: standard output" "$out" ""
      case $viewer in
        nosuch) want="lor19: Cannot run nosuch: not found
lor19: Cannot run nosuch: not found" ;;
        fails) want="lor19: Command ended with exit code 3
lor19: Command ended with exit code 3" ;;
        works) want="" ;;
      esac
      expect "$how, $viewer: standard error, one line per entry" "$(cat "$work/err")" "$want"
      if [ $viewer != nosuch ]; then
        expect "$how, $viewer: both entries opened" "$(cat "$work/log")" "$c/one.txt
$c/two.txt"
      fi
    done
  done
done

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
