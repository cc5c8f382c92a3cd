#!/bin/bash
# A search that opens an entry tells on standard error when the command
# cannot start ("Cannot run nosuch: not found") or ends with a failure
# ("Command ended with exit code 3"), whether lor19 ran it itself (no TEMP) or
# lor ran it for a hand-off (TEMP set); a command that succeeds says nothing,
# and the search goes on to the next entry either way.
set -u
. "$(dirname "$0")/lib.sh"

drive_c "$c" lor19 lor
pack "$c/lor.ini" <<EOF2
one${T}First${T}one.txt${T}1
one${T}Second${T}two.txt${T}1
EOF2
echo one >"$c/one.txt"
echo two >"$c/two.txt"
printf '#!/bin/sh\necho "$1" >>"%s"\nexit 3\n' "$log" >"$c/fails"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$log" >"$c/works"
chmod +x "$c/fails" "$c/works"

for program in lor19 lor; do
  for temp in "" "$work/tmp"; do
    how="$program${temp:+ with TEMP}"
    [ "$program" = lor19 ] && [ -n "$temp" ] && continue # lor19 alone only hands off
    for viewer in nosuch fails works; do
      rm -f "$log"
      run LC_ALL=C.UTF-8 ${temp:+"TEMP=$temp"} "VIEWER=$viewer %f" -- "$c/$program" -s one
      expect "$how, $viewer: exit code" "$code" 0
      expect "$how, $viewer: standard output" "$(cat "$work/out")" ""
      case $viewer in
        nosuch) want="lor19: Cannot run nosuch: not found
lor19: Cannot run nosuch: not found" ;;
        fails) want="lor19: Command ended with exit code 3
lor19: Command ended with exit code 3" ;;
        works) want="" ;;
      esac
      expect "$how, $viewer: standard error, one line per entry" "$(cat "$work/err")" "$want"
      if [ $viewer != nosuch ]; then
        expect "$how, $viewer: both entries opened" "$(cat "$log")" "$c/one.txt
$c/two.txt"
      fi
    done
  done
done

e2e_finish
