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

# A link of the user's own, in a directory only they may write: followed.
mine=$work/mine
mkdir -p "$mine" "$work/real"
"$LORCAT" build /dev/stdin "$work/real" <<<'page     "Own"             "own.txt"                "My own page"'
ln -s "$work/real/lor.ini" "$mine/lor.ini"
lorcat_in docs "$mine" || fail "a link of the user's own: lorcat docs failed"
[ -L "$mine/lor.ini" ] || fail "a link of the user's own: replaced by a file"
"$LORCAT" dump "$work/real" | grep -q '^topic *"Package docs"' ||
  fail "a link of the user's own: the file it points to did not get the topic"

e2e_finish
