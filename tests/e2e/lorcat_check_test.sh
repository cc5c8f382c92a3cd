#!/bin/bash
# lorcat check over a tree with every kind of fault in a database of its own:
# the listing and exit code, --repair removing byte-identical copies and
# reporting the rest, and dump writing a doubled entry once.
set -u
. "$(dirname "$0")/lib.sh"

cat_dir=$work/cat
mkdir -p "$cat_dir/sub"
pack "$cat_dir/lor.ini" <<EOF2
Doubled${T}${T}doubled.lor${T}0
Fine${T}${T}fine.lor${T}0
Mixed${T}${T}sub\\mixed.lor${T}0
EOF2
pack "$cat_dir/fine.lor" <<EOF2
a${T}first${T}a.txt${T}1
b${T}second${T}b.txt${T}1
EOF2
# two pairs of byte-identical neighbours, one of them three times
pack "$cat_dir/doubled.lor" <<EOF2
a${T}first${T}a.txt${T}1
a${T}first${T}a.txt${T}1
b${T}second${T}b.txt${T}1
c${T}third${T}c.txt${T}1
c${T}third${T}c.txt${T}1
c${T}third${T}c.txt${T}1
EOF2
# a copy, a Name twice with other content, one out of order, a count too high
pack "$cat_dir/sub/mixed.lor" <<EOF2
a${T}first${T}a.txt${T}1
a${T}first${T}a.txt${T}1
b${T}one b${T}b.txt${T}1
B${T}another b${T}b2.txt${T}1
z${T}last${T}z.txt${T}1
m${T}middle${T}m.txt${T}1
EOF2
printf '\011\000\000\000' | dd of="$cat_dir/sub/mixed.lor" conv=notrunc status=none

run -- "$BIN/lorcat" check "$cat_dir"
expect "check: exit code" "$code" 1
expect "check: the listing" "$(sed "s|$cat_dir|CAT|" "$work/out")" 'C:\doubled.lor (CAT/doubled.lor):
  entry 2 (a) stands twice, byte for byte (a change stopped midway)
  entry 5 (c) stands twice, byte for byte (a change stopped midway)
  entry 6 (c) stands twice, byte for byte (a change stopped midway)
C:\sub\mixed.lor (CAT/sub/mixed.lor):
  holds a count of 9 but 6 whole entries
  entry 2 (a) stands twice, byte for byte (a change stopped midway)
  entry 4 (B): a second entry of one Name, with other content
  entry 6 (m) is out of order'
expect "check: nothing on standard error" "$(cat "$work/err")" ""

run -- "$BIN/lorcat" dump "$cat_dir/doubled.lor"
expect "dump of a doubled database: exit code" "$code" 0
expect "dump of a doubled database: each entry once" "$(grep -c '^page' "$work/out")" 3
expect_has "dump of a doubled database: says so" "$(cat "$work/err")" \
  'entry 2 ("a") stands twice, byte for byte (a change stopped midway); written once'

run -- "$BIN/lorcat" check --repair "$cat_dir"
expect "repair: exit code (the mixed faults stay)" "$code" 1
expect_has "repair: removed in the doubled database" "$(cat "$work/out")" "removed 3 byte-identical copies"
expect_has "repair: removed in the mixed one" "$(cat "$work/out")" "removed 1 byte-identical copy"
expect "repair: the doubled database once each" "$(unpack "$cat_dir/doubled.lor")" "3
a${T}first${T}a.txt${T}1
b${T}second${T}b.txt${T}1
c${T}third${T}c.txt${T}1"
expect "repair: the rest of the mixed one kept" "$(unpack "$cat_dir/sub/mixed.lor" | cut -f1 | tr '\n' ' ')" "5 a b B z m "

run -- "$BIN/lorcat" check "$cat_dir"
expect "check after the repair: exit code" "$code" 1
expect "check after the repair: only the mixed faults" "$(sed "s|$cat_dir|CAT|" "$work/out")" 'C:\sub\mixed.lor (CAT/sub/mixed.lor):
  entry 3 (B): a second entry of one Name, with other content
  entry 5 (m) is out of order'
run -- "$BIN/lorcat" check "$cat_dir/fine.lor"
expect "check of a sound database: exit code" "$code" 0
expect "check of a sound database: nothing listed" "$(cat "$work/out")" ""
e2e_finish
