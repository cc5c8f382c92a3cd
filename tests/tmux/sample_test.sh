#!/usr/bin/env bash
# The sample catalogue with the default templates, in a real terminal,
# through lor with TEMP set: Enter on a page opens it in less with its
# description in the prompt and q comes back to the same entry; Alt E hands
# the page to the edit script ($VISUAL); the compressed page opens through
# lorexp.bat; the program entry runs; "File Not Found" and "Illegal Type!"
# show where the sample means them to; Alt X ends with exit status 0.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace
# TEMP is short, as /tmp is: the command handed over for the compressed page
# names the expanded file in lor's session directory there and still fits the
# 128 characters of a command line with the page's whole description.
short=$(mktemp -d /tmp/lt.XXXXXX)
trap 'rm -rf "$work" "$short"; tm_cleanup' EXIT
# A drive C: of its own: the programs and a copy of the sample.
sample_drive_c "$c" lor19 lor lorexp.bat read edit
# The edit script hands its files over after "--".
cat >"$work/fakeedit" <<'ED'
#!/bin/sh
printf '%s\n' "$@" >"$EDITLOG"
[ "$1" = -- ] && shift
printf 'edited by the test\n' >>"$1"
ED
chmod +x "$work/fakeedit"

tm_start s xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$short" LESS= \
  VISUAL="$work/fakeedit" EDITLOG="$work/edit.log" -- \
  /bin/sh -c '"$0"; echo "lor ended: $?"; exec sleep 60' "$c/lor"
tm_wait s "Topics List" 10 || exit 1
check_has "the Topics List of the sample" "$(tm_row s 5)" "About Lor         Start here"

# Using Lor (row D) > Keys (row C), opened in less.
tm_keys s D Enter
tm_wait s "Using Lor" && tm_wait s "Environment" || exit 1
tm_keys s C Enter
tm_wait s "Moving" || exit 1
check_has "less shows the description in its prompt" "$(tm_row s 24)" "The keys of the browser"
tm_keys s q
tm_wait s "Environment" || exit 1
check_has "back in the same topic" "$(tm_text s)" "Using Lor"
tm_keys s Enter
# Enter again opens the same page: the bar stayed on Keys
tm_waitfor s "Moving"
tm_keys s q
tm_wait s "Environment" || exit 1

# Alt E: EDIT %f runs the edit script beside lor19, which starts $VISUAL.
tm_keys s M-e
for _ in $(seq 100); do [ -s "$work/edit.log" ] && break; sleep 0.05; done
check "Alt E edits the page the bar is on" "$(cat "$work/edit.log" 2>/dev/null)" \
  "--"$'\n'"$c/catalog/pages/keys.txt"
check "the editor changed the page" "$(tail -n 1 "$c/catalog/pages/keys.txt")" "edited by the test"
tm_wait s "Environment" || exit 1

# Catalogues (B) > Entry Types (B) > Compressed Page (A): through lorexp.bat.
tm_keys s Escape
tm_wait s "Topics List" || exit 1
tm_keys s B Enter
tm_wait s "Database Format" || exit 1
tm_keys s B Enter
tm_wait s "Compressed Page" || exit 1
tm_keys s A Enter
tm_wait s "A compressed page" || exit 1
# The page is shorter than the screen: less puts its prompt right below it.
tm_wait s "A page kept in a zip archive  (END)"
check_has "the compressed page's description in the prompt of less" "$(tm_text s)" \
  "A page kept in a zip archive  (END)"
tm_keys s q
tm_wait s "Deeper" || exit 1
check "the expanded copy was removed" "$(find "$short" -iname 'history*' | wc -l)" 0

# Today (D): the program entry runs; Lor keeps its output until Enter.
tm_keys s D Enter
tm_wait s "Press Enter to return to Lor" || exit 1
tm_keys s Enter
tm_wait s "Deeper" || exit 1

# Troubleshooting (C): Missing Page (B) and Packed Program (C).
tm_keys s Escape
tm_wait s "Database Format" || exit 1
tm_keys s Escape
tm_wait s "Topics List" || exit 1
tm_keys s C Enter
tm_wait s "Missing Page" || exit 1
tm_keys s B Enter
# Missing Page shows File Not Found
tm_waitfor s "File Not Found"
tm_keys s Enter
tm_keys s C Enter
# Packed Program shows Illegal Type!
tm_waitfor s "Illegal Type!"
tm_keys s Enter

tm_keys s M-x
# Alt X ends lor with status 0
tm_waitfor s "lor ended: 0"
tm_finish
