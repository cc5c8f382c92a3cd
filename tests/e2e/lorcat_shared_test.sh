#!/bin/bash
# lorcat man and lorcat docs in a group-writable shared catalogue: a link that
# another member planted at lor.ini or at a topic file never makes lorcat write
# the file it points to; the root database is written as a new file renamed
# over the old one, keeping the old one's mode and group; a link of the user's
# own, in a directory no one else may write, is followed.
set -u
. "$(dirname "$0")/lib.sh"
. "$SRC/tests/support/fake_machine.sh"

if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: another member of the catalogue's group needs root and setpriv"
  exit 0
fi
r=$work/root
fake_machine "$r"
chmod 755 "$work"
LORCAT=$BIN/lorcat
other() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
victim=$work/precious
# A shared catalogue: group nogroup may write it, as may the other member.
fresh_shared() {
  s=$work/shared
  rm -rf "$s"
  "$LORCAT" build /dev/stdin "$s" <<<'page     "Own"             "own.txt"                "My own page"' ||
    fail "lorcat build of the shared catalogue"
  chgrp -R nogroup "$s"
  chmod 2775 "$s"
  chmod 664 "$s/lor.ini"
  echo "my own words" >"$victim"
}
# lorcat WORD with its source on the fake machine
lorcat_in() { # WORD DIR
  if [ "$1" = man ]; then
    "$LORCAT" man --quiet --config "$r/etc/manpath.config" "$2"
  else
    "$LORCAT" docs --quiet --from "$r/usr/share/doc" "$2"
  fi
}

for word in man docs; do
  [ "$word" = man ] && [ "$mandb_ok" != 1 ] && continue
  dir=$([ "$word" = man ] && echo manuals || echo pkgdocs)

  # lor.ini a link that the other member made
  fresh_shared
  other rm "$s/lor.ini"
  other ln -s "$victim" "$s/lor.ini"
  err=$(lorcat_in $word "$s" 2>&1)
  expect "$word, planted lor.ini: exit status" "$?" 1
  expect_has "$word, planted lor.ini: the message" "$err" "is a link that another user may have made"
  expect "$word, planted lor.ini: the file it points to" "$(cat "$victim")" "my own words"

  # the topic's database a link that the other member made
  fresh_shared
  lorcat_in $word "$s" || fail "$word: the first run"
  chmod g+w "$s/$dir"
  other rm -f "$s/$dir/index.lor"
  other ln -s "$victim" "$s/$dir/index.lor"
  lorcat_in $word "$s" || fail "$word, planted topic file: the rerun failed"
  expect "$word, planted topic file: the file it points to" "$(cat "$victim")" "my own words"
  [ -f "$s/$dir/index.lor" ] && [ ! -L "$s/$dir/index.lor" ] ||
    fail "$word, planted topic file: the topic's database is not lorcat's own again"

  # the root database keeps its mode and group
  fresh_shared
  lorcat_in $word "$s" || fail "$word: a run in the shared catalogue"
  expect "$word: lor.ini keeps mode and group" "$(stat -c '%a %G' "$s/lor.ini")" "664 nogroup"
  "$LORCAT" dump "$s" | grep -q '^page *"Own"' || fail "$word: the shared catalogue lost its own entry"
done

# A member quick enough to rename a link of theirs onto the new root
# database's name the moment lorcat has written and closed it: the group and
# the mode were set through the descriptor, so the file the link points to
# keeps its own (by name they would be set on that file).
shim=$BIN/tests/libswap_after_close.so
if [ -f "$shim" ]; then
  fresh_shared
  chmod 600 "$victim"
  other ln -s "$victim" "$s/planted"
  before=$(stat -c '%a %U %G' "$victim")
  LD_PRELOAD=$shim ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    SWAP_MATCH=/.lorcat-root- SWAP_WITH=$s/planted lorcat_in docs "$s"
  [ -e "$s/planted" ] && fail "a link swapped in after the write: the swap did not happen"
  expect "a link swapped in after the write: the file it points to keeps its mode and group" \
    "$(stat -c '%a %U %G' "$victim")" "$before"
  expect "a link swapped in after the write: the file it points to keeps its words" \
    "$(cat "$victim")" "my own words"
else
  fail "the swapping library $shim was not built"
fi

# A link of the user's own, in a directory only they may write: followed.
mine=$work/mine
mkdir -p "$mine" "$work/real"
"$LORCAT" build /dev/stdin "$work/real" <<<'page     "Own"             "own.txt"                "My own page"'
ln -s "$work/real/lor.ini" "$mine/lor.ini"
lorcat_in docs "$mine" || fail "a link of the user's own: lorcat docs failed"
[ -L "$mine/lor.ini" ] || fail "a link of the user's own: replaced by a file"
"$LORCAT" dump "$work/real" | grep -q '^topic *"Package docs"' ||
  fail "a link of the user's own: the file it points to did not get the topic"

# A link of the user's own that leads on to one the other member planted in
# the shared catalogue, to a private catalogue of the user's: every link on
# the way must be trusted, so refused, and that catalogue stays as it was.
fresh_shared
"$LORCAT" build /dev/stdin "$work/private" <<<'page     "Mine"            "mine.txt"               "Private"'
cp "$work/private/lor.ini" "$work/private.before"
other rm "$s/lor.ini"
other ln -s "$work/private/lor.ini" "$s/lor.ini"
mkdir -p "$work/via"
ln -s "$s/lor.ini" "$work/via/lor.ini"
err=$(lorcat_in docs "$work/via" 2>&1)
expect "a link on to a planted one: exit status" "$?" 1
expect_has "a link on to a planted one: the message" "$err" "is a link that another user may have made"
cmp -s "$work/private/lor.ini" "$work/private.before" ||
  fail "a link on to a planted one: the private catalogue was written"

e2e_finish
