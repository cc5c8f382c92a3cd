#!/bin/bash
# lor runs the batch file of a hand-off only when it is the very file that
# lor19 wrote, as the run record (lor.run) beside it names it; there is no
# fallback. A second process of the same user acts in the moment between
# lor19's end and lor's read (lor19 is wrapped by a script that does so
# after the real one has handed over): a file of the user's own renamed onto
# lor.bat, the run record taken away, or a run record of its own naming its
# own file. lor then runs nothing, says why in one line, and ends with exit
# code 1; left alone, the same hand-off opens the page.
set -u
. "$(dirname "$0")/lib.sh"
. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"
mv "$c/lor19" "$c/lor19.real"
cat >"$c/lor19" <<WRAP
#!/bin/sh
"$c/lor19.real" "\$@"
code=\$?
[ \$code -eq 255 ] && [ -f "$work/action" ] && sh "$work/action" "\$TEMP"
exit \$code
WRAP
chmod 755 "$c/lor19"
# The other process's own batch file: it would leave a mark if run.
printf '@echo off\r\n%s\r\n' "$c/edit.sh pwned" >"$work/theirs.bat"

# how | what the other process does in the session directory ($1) | the line
while IFS='|' read -r how action line; do
  rm -f "$log" "$work/action"
  [ -n "$action" ] && printf '%s\n' "$action" >"$work/action"
  run TEMP="$work/tmp" "VIEWER=logview %f" -- "$c/lor" -s intro
  if [ -z "$line" ]; then
    expect "$how: exit code" "$code" 0
    expect "$how: the page opened" "$(head -n 1 "$log" 2>/dev/null)" "view $c/intro.txt"
    expect "$how: errors" "$(cat "$work/err")" ""
  else
    expect "$how: exit code" "$code" 1
    expect "$how: nothing ran" "$(cat "$log" 2>/dev/null)" ""
    expect "$how: the line" "$(sed 's|/lor-[A-Za-z0-9]\{6\}|/lor-XXXXXX|' "$work/err")" \
      "lor: $line in $work/tmp/lor-XXXXXX after a hand-off; nothing run"
  fi
  expect "$how: the session directory is gone" "$(ls -A "$work/tmp")" ""
done <<ROWS
left alone||
an own file renamed onto lor.bat|cp "$work/theirs.bat" "\$1/x" && chmod 600 "\$1/x" && mv "\$1/x" "\$1/lor.bat"|no batch file that lor19 wrote
the run record taken away|rm "\$1/lor.run"|no run record (lor.run)
a run record naming another file|cp "$work/theirs.bat" "\$1/x" && chmod 600 "\$1/x" && mv "\$1/x" "\$1/lor.bat" && printf 'lor.bat 1 2\r\nkind viewer\r\n' >"\$1/lor.run" && chmod 600 "\$1/lor.run"|no batch file that lor19 wrote
ROWS

e2e_finish
