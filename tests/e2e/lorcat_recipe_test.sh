#!/bin/bash
# The catalogue as text, as the README tells it: dump the catalogue lor uses,
# build it elsewhere, and every page, archive and program of the sample opens
# from the new catalogue, its files copied from where the dump came from. And
# the text itself: UTF-8 in a UTF-8 locale (a character code page 437 lacks is
# an error naming its line), at most 20 errors, one line for an existing
# catalogue.
set -u
. "$(dirname "$0")/lib.sh"
LORCAT=$BIN/lorcat
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "view $1" >>"%s"\n' "$log" >"$work/bin/logview"
chmod +x "$work/bin/logview"

# --- the recipe: lorcat dump > mycat.txt; lorcat build mycat.txt ~/mycat
cp -R "$BIN/sample.stage" "$work/orig"
run LOR_HOME="$work/orig" -- "$LORCAT" dump
expect "recipe: dump exit code" "$code" 0
cp "$work/out" "$work/mycat.txt"
expect_lines "recipe: the dump names its source" "$(cat "$work/mycat.txt")" "# source: $work/orig"
run -- "$LORCAT" build "$work/mycat.txt" "$work/mycat"
expect "recipe: build exit code" "$code" 0
expect "recipe: build says nothing" "$(cat "$work/err")" ""
# Every file a page, archive or program of the source names is in the copy.
for f in $(cd "$work/orig" && find . -type f ! -name '*.lor' ! -name lor.ini | sort); do
  cmp -s "$work/orig/$f" "$work/mycat/$f" || fail "recipe: $f not copied"
done
# Each of them opens from the new catalogue as it does from the old one (the
# sample's own "Missing Page" is missing from both): the same output, the
# same file viewed, nothing on standard error.
opened() { # CATALOGUE NAME: what the search printed and viewed, the catalogue's path as @
  # (a compressed member is expanded into a private directory of the run's own,
  # named afresh each time: its name is left out)
  rm -f "$log"
  run LOR_HOME="$1" VIEWER="$work/bin/logview %f" -- "$BIN/lor19" -s "$2"
  # (the sample's program shows the time: its seconds may differ between runs)
  { cat "$work/out" "$work/err"; echo "exit $code"; cat "$log" 2>/dev/null; } |
    sed -e "s|$1|@|g" -e 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/hh:mm:ss/g' -e 's|/lor-[A-Za-z0-9]\{6\}/|/lor-XXXXXX/|g'
}
names=$(grep -E '^ *(page|zpage|program) ' "$work/mycat.txt" | sed 's/^ *[a-z]* *"\([^"]*\)".*/\1/')
[ "$(wc -l <<<"$names")" -ge 15 ] || fail "recipe: too few entries to open: $names"
while IFS= read -r name; do
  expect "recipe: '$name' opens as from the source" "$(opened "$work/mycat" "$name")" \
    "$(opened "$work/orig" "$name")"
done <<<"$names"
rm -f "$log"
run LOR_HOME="$work/mycat" VIEWER="$work/bin/logview %f" -- "$BIN/lor19" -s "About Lor"
expect "recipe: About Lor opens the copied page" "$(cat "$log")" \
  "view $work/mycat/catalog/pages/welcome.txt"
# A File outside the source catalogue is left as it is, and copies nothing.
printf '# source: %s\npage "Outside" "/etc/hostname" ""\npage "Up" "..\\\\x.txt" ""\n' \
  "$work/orig/catalog" >"$work/out.txt"
echo secret >"$work/orig/x.txt"
run -- "$LORCAT" build "$work/out.txt" "$work/outcat"
expect "outside: build exit code" "$code" 0
expect "outside: only the database written" "$(cd "$work/outcat" && find . -type f | sort)" \
  "./lor.ini"

# --- UTF-8 text: in a UTF-8 locale a field is the locale's text
printf 'page "Caf\xc3\xa9" "caf\xc3\xa9.txt" "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e \xe2\x96\x91"\n' \
  >"$work/utf8.txt"
run LC_ALL=C.UTF-8 -- "$LORCAT" build "$work/utf8.txt" "$work/u1"
expect "utf-8: build exit code" "$code" 0
# The Name is stored in code page 437: e-acute is byte 130.
expect "utf-8: the Name's bytes" "$(od -An -tx1 -j4 -N5 "$work/u1/lor.ini" | tr -d ' ')" 4361668200
run LC_ALL=C.UTF-8 -- "$LORCAT" dump "$work/u1"
expect "utf-8: dumped as written" "$(grep -v '^#' "$work/out")" \
  "$(printf 'page     "Caf\xc3\xa9"            "caf\xc3\xa9.txt"               "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e \xe2\x96\x91"')"
grep -v '^# source' "$work/out" >"$work/u1.txt"
run LC_ALL=C.UTF-8 -- "$LORCAT" build "$work/u1.txt" "$work/u2"
cmp -s "$work/u1/lor.ini" "$work/u2/lor.ini" || fail "utf-8: the round trip changed the database"
run LC_ALL=C -- "$LORCAT" dump "$work/u1"
expect_has "utf-8: outside a UTF-8 locale the byte is escaped" "$(cat "$work/out")" '"Caf%82"'
printf '# a comment\npage "ok" "f" ""\npage "Zaj\xc4\x99cie" "f" ""\npage "bad" "\xff" ""\n' \
  >"$work/nocp.txt"
run LC_ALL=C.UTF-8 -- "$LORCAT" build "$work/nocp.txt" "$work/u3"
expect "not in code page 437: exit code" "$code" 1
expect_lines "not in code page 437: the lines named" "$(cat "$work/err")" \
  "$work/nocp.txt:3: in the Name: the character U+0119 ($(printf '\xc4\x99')) is not in code page 437" \
  "$work/nocp.txt:4: in the File: a byte that is not UTF-8 (%FF)"
[ -e "$work/u3" ] && fail "not in code page 437: something was written"

# --- many errors: 20 shown, then how many more; nothing written
for i in $(seq 1 30); do echo "pgae \"n$i\" \"f\" \"\""; done >"$work/many.txt"
run -- "$LORCAT" build "$work/many.txt" "$work/m1"
expect "many errors: exit code" "$code" 1
expect "many errors: 22 lines" "$(wc -l <"$work/err")" 22
expect_lines "many errors: the first and the last shown, then the rest counted" \
  "$(cat "$work/err")" \
  "$work/many.txt:1: unknown type \"pgae\"; the types are topic, page, help, program, zpage, zhelp, zprogram or a number 0..65535" \
  "$work/many.txt:20: unknown type \"pgae\"; the types are topic, page, help, program, zpage, zhelp, zprogram or a number 0..65535" \
  "... and 10 more errors" "lorcat: 30 errors; nothing written"
[ -e "$work/m1" ] && fail "many errors: something was written"

# --- a directory that holds a catalogue: one line, nothing replaced
before=$(cd "$work/mycat" && find . -type f -exec sha256sum {} + | sort)
run -- "$LORCAT" build "$work/mycat.txt" "$work/mycat"
expect "existing: exit code" "$code" 1
expect "existing: one line" "$(cat "$work/err")" \
  "lorcat: $work/mycat already holds a catalogue; nothing written (--force replaces it)"
expect "existing: nothing changed" "$(cd "$work/mycat" && find . -type f -exec sha256sum {} + | sort)" \
  "$before"

e2e_finish
