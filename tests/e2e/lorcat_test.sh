#!/bin/bash
# lorcat end to end: dump and build round trips (the sample, a generated tree
# of 10,000 entries, every byte value), line-numbered errors that write
# nothing, and the rule that an existing catalogue is replaced only with --force.
set -u
. "$(dirname "$0")/lib.sh"
LORCAT=$BIN/lorcat

# The entry lines of a manifest: comments and blank lines left out.
entries() { grep -v -e '^ *#' -e '^ *$' "$1"; }
# A dump without its "# source:" line, which names the directory dumped.
body() { grep -v '^# source: ' "$1"; }
# The round trips below check every byte as %HH, which dump writes outside a
# UTF-8 locale; the UTF-8 text has its own part further down.
export LC_ALL=C

# --- the sample: its text is in dump form, and dump, build, dump is stable
"$LORCAT" build "$SRC/sample/catalogue.txt" "$work/s1" || fail "sample: build"
"$LORCAT" dump "$work/s1" >"$work/s1.txt" || fail "sample: dump"
if ! diff <(entries "$SRC/sample/catalogue.txt") <(entries "$work/s1.txt"); then
  fail "sample: the dump differs from sample/catalogue.txt"
fi
"$LORCAT" build "$work/s1.txt" "$work/s2" || fail "sample: build from the dump"
"$LORCAT" dump "$work/s2/lor.ini" >"$work/s2.txt" || fail "sample: second dump"
cmp -s <(body "$work/s1.txt") <(body "$work/s2.txt") ||
  fail "sample: dump, build, dump changed the text"
# With no ROOT, dump reads the lor.ini beside lorcat, also when lorcat is
# started through a link from elsewhere.
cp "$LORCAT" "$work/s1/lorcat" && ln -s "$work/s1/lorcat" "$work/lorcat-link"
"$work/lorcat-link" dump >"$work/s1.default.txt" || fail "sample: dump without ROOT"
cmp -s "$work/s1.txt" "$work/s1.default.txt" || fail "sample: dump without ROOT read another tree"
rm -f "$work/s1/lorcat" "$work/lorcat-link"
(cd "$work/s1" && find . -type f | sort) >"$work/s1.files"
(cd "$work/s2" && find . -type f | sort) >"$work/s2.files"
cmp -s "$work/s1.files" "$work/s2.files" || fail "sample: the two builds wrote different files"
while read -r f; do
  cmp -s "$work/s1/$f" "$work/s2/$f" || fail "sample: $f differs between the builds"
done <"$work/s1.files"
[ "$(head -c 4 "$work/s1/lor.ini" | od -An -tu4 | tr -d ' ')" = 4 ] ||
  fail "sample: lor.ini should hold the 4 root entries"

# --- a generated tree of 10,000 entries: 10 topics of 9 topics of 110 pages,
# written in reverse order with names of mixed case and escaped bytes
awk 'BEGIN {
  split("a B c_ %E9 x-", pre, " ")
  for (t = 10; t >= 1; t--) {
    printf "%-8s %-17s %-24s %s\n", "topic", sprintf("\"Topic %02d\"", t),
           sprintf("\"t%02d\\top.lor\"", t), sprintf("\"Topic number %d\"", t)
    for (s = 9; s >= 1; s--) {
      printf "  %-8s %-17s %-24s %s\n", "topic", sprintf("\"Sub %d\"", s),
             sprintf("\"s%d.lor\"", s), "\"\""
      for (p = 110; p >= 1; p--) {
        name = sprintf("\"%s%04d\"", pre[p % 5 + 1], p)
        printf "    %-8s %-17s %-24s %s\n", (p % 7 ? "page" : "zpage"), name,
               sprintf("\"pages\\p%d.txt\"", p), sprintf("\"Page %d of %d.%d %%25\"", p, t, s)
      }
    }
  }
}' >"$work/big.txt"
n=$(entries "$work/big.txt" | wc -l)
[ "$n" -eq 10000 ] || fail "generator: $n entries, not 10000"
"$LORCAT" build "$work/big.txt" "$work/b1" || fail "big: build"
"$LORCAT" dump "$work/b1" >"$work/b1.txt" || fail "big: dump"
"$LORCAT" build "$work/b1.txt" "$work/b2" || fail "big: build from the dump"
"$LORCAT" dump "$work/b2" >"$work/b2.txt" || fail "big: second dump"
cmp -s <(body "$work/b1.txt") <(body "$work/b2.txt") ||
  fail "big: dump, build, dump changed the text"
# The same lines, in the stored order instead of the generated one.
if ! diff <(entries "$work/big.txt" | sort) <(entries "$work/b1.txt" | sort) >/dev/null; then
  fail "big: the dump does not hold the generated entries"
fi
first=$(entries "$work/b1.txt" | sed -n 3p)
[ "$first" = '    page     "a0005"           "pages\p5.txt"           "Page 5 of 1.1 %25"' ] ||
  fail "big: the first page of Topic 01/Sub 1 is not a0005 (title-case order): $first"
[ "$(find "$work/b1" -name '*.lor' | wc -l)" -eq 100 ] || fail "big: not 100 topic databases"

# --- every byte value but NUL comes back exactly, and sits in the file as given
{
  for hi in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    line=""
    for lo in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
      [ "$hi$lo" = 00 ] || line="$line%$hi$lo"
    done
    printf 'page "n%s" "%s" "d"\n' "$hi" "${line:0:64*3}"
    printf 'page "m%s" "f" "%s"\n' "$hi" "${line:0:41*3}"
  done
  printf '7 "%%01%%7F%%80%%FF%%22" "a\\b\\" "%%25 \\ ;"\n'
} >"$work/bytes.txt"
"$LORCAT" build "$work/bytes.txt" "$work/y1" || fail "bytes: build"
"$LORCAT" dump "$work/y1" >"$work/y1.txt" || fail "bytes: dump"
"$LORCAT" build "$work/y1.txt" "$work/y2" || fail "bytes: build from the dump"
cmp -s "$work/y1/lor.ini" "$work/y2/lor.ini" || fail "bytes: the rebuilt database differs"
grep -qF '7        "%01%7F%80%FF%22" "a\b\"                   "%25 \ ;"' "$work/y1.txt" ||
  fail "bytes: type 7 and escaped bytes not dumped as expected"
# Entry 1 is the type-7 one (byte 01 sorts first): its Name bytes at offset 4.
[ "$(od -An -tx1 -j4 -N6 "$work/y1/lor.ini" | tr -d ' ')" = 017f80ff2200 ] ||
  fail "bytes: the Name is not stored byte for byte"

# --- bad manifests: line-numbered errors, exit status 1, nothing written
check_bad() {  # name, expected "LINE: text" fragment, manifest text
  local name=$1 expect=$2 text=$3
  printf '%s' "$text" >"$work/bad.txt"
  rm -rf "$work/bad"
  "$LORCAT" build "$work/bad.txt" "$work/bad" 2>"$work/bad.err"
  local rc=$?
  if [ $rc -ne 1 ]; then
    fail "bad manifest '$name': exit status $rc, not 1"
  fi
  if ! grep -qF "bad.txt:$expect" "$work/bad.err"; then
    fail "bad manifest '$name': no '$expect' in: $(cat "$work/bad.err")"
  fi
  if [ -e "$work/bad" ]; then
    fail "bad manifest '$name': something was written: $(find "$work/bad")"
  fi
}
ok='page "A" "a.txt" "x"
'
check_bad "unknown type" '2: unknown type "pgae"' "$ok"'pgae "B" "b.txt" "y"
'
check_bad "no closing quote" '2: the Description has no closing quote' "$ok"'page "B" "b.txt" "y
'
check_bad "Name too long" '1: the Name is 16 bytes long; at most 15' 'page "sixteen-chars-xx" "f" ""
'
check_bad "Description too long" '1: the Description is 42 bytes' \
  "page \"a\" \"f\" \"$(printf '%042d' 0)\"
"
check_bad "File too long (escapes count once)" '1: the File is 65 bytes' \
  "page \"a\" \"$(printf '%%41%.0s' $(seq 65))\" \"\"
"
check_bad "bad escape" '1: a % in the Name must be followed by two hexadecimal digits' \
  'page "a%G1" "f" ""
'
check_bad "NUL escape" '1: %00 in the File' 'page "a" "f%00" ""
'
check_bad "raw control byte" '1: a control byte (9) in the Name' "page \"a	b\" \"f\" \"\"
"
check_bad "missing field" '1: the Description is missing' 'page "a" "f"
'
check_bad "text after the fields" '1: text after the Description: x' 'page "a" "f" "" x
'
check_bad "odd indentation" '2: indented by 3 blanks' 'topic "T" "t.lor" ""
   page "a" "f" ""
'
check_bad "entries under a page" '2: indented under line 1, which is not a topic' 'page "P" "p.txt" ""
  page "a" "f" ""
'
check_bad "two levels at once" '2: indented more than one level' 'topic "T" "t.lor" ""
    page "a" "f" ""
'
check_bad "same Name in another case" '3: the Name "LS" is already used in this topic (line 1)' \
  'page "ls" "a" ""
page "mv" "b" ""
page "LS" "c" ""
'
check_bad "database outside the catalogue" '1: the topic "T" has entries, but its File' \
  'topic "T" "\abs\t.lor" ""
  page "a" "f" ""
'
check_bad "one database given entries twice" '3: the database C:\T.LOR of "U" is already given entries by line 1' \
  'topic "T" "t.lor" ""
  page "a" "f" ""
topic "U" "T.LOR" ""
  page "b" "f" ""
'
check_bad "a topic's database is the root" '1: the database C:\lor.ini of "T" is already given entries by the root database' \
  'topic "T" "lor.ini" ""
  page "a" "f" ""
'
# Every error is reported, the last one far down a manifest that is good until then.
{ for i in $(seq 1 60); do printf 'page "p%d" "f" ""\n' "$i"; done
  printf 'page "p61" "f" "" oops\n'; printf 'page "p62" "f\n'; } >"$work/late.txt"
"$LORCAT" build "$work/late.txt" "$work/late" 2>"$work/late.err"
grep -q 'late.txt:61: text after' "$work/late.err" && grep -q 'late.txt:62: the File has no' "$work/late.err" ||
  fail "late errors: $(cat "$work/late.err")"
[ -e "$work/late" ] && fail "late errors: something was written"

# --- an existing catalogue is replaced only with --force
printf 'topic "T" "t.lor" ""\n  page "a" "f" ""\npage "Z" "z" ""\n' >"$work/one.txt"
printf 'topic "T" "t.lor" ""\npage "Y" "y" ""\n' >"$work/two.txt"
"$LORCAT" build "$work/one.txt" "$work/c" || fail "existing: first build"
cp "$work/c/lor.ini" "$work/c.ini"
"$LORCAT" build "$work/two.txt" "$work/c" 2>"$work/c.err"
[ $? -eq 1 ] || fail "existing: a second build without --force did not fail"
grep -q 'already holds a catalogue' "$work/c.err" || fail "existing: message: $(cat "$work/c.err")"
cmp -s "$work/c/lor.ini" "$work/c.ini" || fail "existing: lor.ini changed without --force"
[ -e "$work/c/t.lor" ] || fail "existing: t.lor went without --force"
"$LORCAT" build --force "$work/two.txt" "$work/c" || fail "existing: --force build"
"$LORCAT" dump "$work/c" >"$work/c.txt"
diff <(entries "$work/c.txt") <(printf 'topic    "T"               "t.lor"                  ""\npage     "Y"               "y"                      ""\n') ||
  fail "existing: --force did not give the new catalogue (topic T must be empty)"
[ -e "$work/c/t.lor" ] && fail "existing: the emptied topic kept its old database"
ls -A "$work/c" | grep -q '^\.lorcat' && fail "existing: a staging directory was left behind"

# --- dump: shared databases once, a damaged file reported, a missing root refused
printf 'topic "A" "x.lor" ""\n  page "p" "f" ""\ntopic "B" "X.LOR" ""\ntopic "Up" "\\x.lor" ""\n' >"$work/share.txt"
"$LORCAT" build "$work/share.txt" "$work/sh" || fail "shared: build"
"$LORCAT" dump "$work/sh" >"$work/sh.txt" || fail "shared: dump"
grep -qF '  # (entries listed under "A")' "$work/sh.txt" || fail "shared: no note under B: $(cat "$work/sh.txt")"
grep -qF '  # (database outside the catalogue: not listed)' "$work/sh.txt" || fail "shared: no note under Up"
"$LORCAT" build "$work/sh.txt" "$work/sh2" && "$LORCAT" dump "$work/sh2" | grep -v '^# source: ' |
  cmp -s - <(body "$work/sh.txt") ||
  fail "shared: round trip"
# --- dump: a database reached again by another spelling of its path (".",
# "..", another case, a linked directory, a second hard link of the file) is
# the same database: its entries are listed once, under the topic that first
# led there, and each way back into it is a note
printf '%s\n' 'topic "A" "sub\\x.lor" ""' '  page "p" "f" ""' '  topic "Self" ".\\x.lor" ""' \
  '  topic "Up" "..\\SUB\\X.LOR" ""' '  topic "Hard" "y.lor" ""' '  topic "Dir" "d\\x.lor" ""' \
  >"$work/cyc.txt"
"$LORCAT" build "$work/cyc.txt" "$work/cyc" || fail "cycle: build"
ln "$work/cyc/sub/x.lor" "$work/cyc/sub/y.lor" && ln -s . "$work/cyc/sub/d" || fail "cycle: links"
"$LORCAT" dump "$work/cyc" >"$work/cyc.out" 2>"$work/cyc.err" || fail "cycle: dump: $(cat "$work/cyc.err")"
diff <(entries "$work/cyc.out") - <<'END' || fail "cycle: the dump walked into sub\\x.lor twice"
topic    "A"               "sub\\x.lor"             ""
  topic    "Dir"             "d\\x.lor"               ""
  topic    "Hard"            "y.lor"                  ""
  page     "p"               "f"                      ""
  topic    "Self"            ".\\x.lor"               ""
  topic    "Up"              "..\\SUB\\X.LOR"         ""
END
for name in Dir Hard Self Up; do
  grep -A1 "^  topic  *\"$name\"" "$work/cyc.out" | tail -n 1 |
    grep -qxF '    # (entries listed under "A")' || fail "cycle: no note under $name: $(cat "$work/cyc.out")"
done
[ -s "$work/cyc.err" ] && fail "cycle: the dump warned: $(cat "$work/cyc.err")"

printf '\003\000\000\000' | cat - <(head -c 126 "$work/sh/lor.ini" | tail -c 122) >"$work/damaged.ini"
"$LORCAT" dump "$work/damaged.ini" >"$work/dmg.txt" 2>"$work/dmg.err"
[ $? -eq 1 ] || fail "damaged: exit status is not 1"
grep -q 'holds a count of 3 but 1 whole entries' "$work/dmg.err" || fail "damaged: $(cat "$work/dmg.err")"
grep -q '"A"' "$work/dmg.txt" || fail "damaged: the entry present was not listed"
"$LORCAT" dump "$work/nothing-here" >/dev/null 2>&1 && fail "missing root: dump succeeded"

e2e_finish
