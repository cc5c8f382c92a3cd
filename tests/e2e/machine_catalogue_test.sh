#!/bin/bash
# The machine's documents catalogue over a small fake machine
# (LOR_MACHINE_ROOT): lorcat machine writes its three topics whole, with one
# link per long directory; a user's catalogue reaches it through drive M:; a
# source changed (a package installed, one removed) is seen at the next start
# and rebuilt by a process of its own, which a command-line search waits for;
# searches that read while rebuilds replace it see a whole catalogue each
# time; two rebuilds at once make one; a user who cannot write the
# machine-wide cache gets a copy of their own.
set -u
. "$(dirname "$0")/lib.sh"
. "$SRC/tests/support/fake_machine.sh"

r=$work/root
fake_machine "$r"
shared=$work/shared
LORCAT=$BIN/lorcat
mrun() { run LOR_MACHINE_ROOT="$r" LOR_MACHINE_CACHE="$shared" "$@"; }
dump() { "$LORCAT" dump "$1" 2>/dev/null; }
generation() { readlink "$shared/current"; }

# --- lorcat machine: the three topics and their entries
mrun -- "$LORCAT" machine --quiet
expect "lorcat machine: exit status" "$code" 0
expect "lorcat machine: nothing on standard error" "$(cat "$work/err")" ""
[ -L "$shared/current" ] && [ -d "$shared/$(generation)" ] || fail "no current link to a generation"
m=$(dump "$shared/current")
text_of() { # the text page of the entry named $1 in the dump
  local file
  file=$(sed -n "s/^ *page *\"$1\" *\"\\([^\"]*\\)\".*/\\1/p" <<<"$m" | head -n 1 | tr '\\' /)
  cat "$shared/current/info/$file" 2>/dev/null
}
expect_lines "the topics of the root" "$(grep '^topic' <<<"$m")" \
  'topic    "Info manuals"    "info.lor"               "The GNU info manuals of this machine"' \
  'topic    "Package docs"    "pkgdocs.lor"            "Documents of the installed packages"'
if [ "$mandb_ok" = 1 ]; then
  expect_lines "the Manuals" "$m" \
    'topic    "Manuals"         "manuals.lor"            "The manual pages of this machine"' \
    '  topic    "1 User commands" "manuals\s1.lor"         "Executable programs and shell commands"' \
    "    page     \"alpha\"           \"$r/usr/share/man/man1/alpha.1.gz\" \"the first command\""
fi
info=$(sed -n '/^topic *"Info manuals"/,/^topic/p' <<<"$m")
expect_lines "the Info manuals: a topic per section of the dir file, an entry per line" "$info" \
  '  topic    "Individual ut~1" "info\i1.lor"            "Individual utilities"' \
  '  topic    "Text creation"   "info\i2.lor"            "Text creation"' \
  '  topic    "Extras"          "info\i3.lor"            "Extras"'
expect_has "ls, from the dir line" "$info" '"ls"              "text\'
expect_has "ls: its description" "$info" '"List directory contents."'
expect_has "dir: a description that goes on on the next line" "$info" \
  '"Briefly list directory contents."'
expect_has "an info file the dir file does not list" "$info" '"The manual the dir file lacks."'
ls_text=$(text_of ls)
expect_has "ls: the node's text, from the second part of a split file" "$ls_text" \
  "The ls program lists information about files."
expect_has "ls: its header" "$ls_text" "Node: ls invocation"
[[ "$ls_text" == *index* ]] && fail "ls: the index marker is left in the text"
LC_ALL=C grep -q '[[:cntrl:]]' <<<"$(tr -d '\n\t' <<<"$ls_text")" && fail "ls: a control character is left"
expect_has "demo: the Top node of a plain info file" "$(text_of Demo)" "Its only node."
pkg1=$(sed -n '/^  topic *"pkg1"/,/^  topic/p' <<<"$m")
expect_has "pkg1: its synopsis" "$pkg1" '"the first package"'
for name in README CHANGES RBASH inputrc.arrows index.html notes.txt; do
  expect_has "pkg1: $name is listed" "$pkg1" "\"$name\""
done
expect_has "the HTML manual is one entry" "$pkg1" '"HTML manual, 3 pages in html"'
for name in logo.png a.html b.html; do
  [[ "$pkg1" == *"\"$name\""* ]] && fail "pkg1: $name is listed"
done
expect "the link loop more/up -> .. adds nothing" "$(grep -c 'notes.txt' <<<"$pkg1")" 1
pkg2=$(grep -F '"copyright"' <<<"$m")
expect_has "pkg2: its long directory through one link" "$pkg2" '"links\d1\copyright"'
links=$(find "$shared/current/" -type l | wc -l)
[ "$links" -le 5 ] || fail "lorcat machine made $links links"
expect "the link reaches the directory" "$(readlink "$shared/current/pkgdocs/links/d1")" \
  "$(dirname "$(find "$r/usr/share/doc" -name copyright)")"

# --- with info installed, a node is rendered by info -f FILE -n NODE -o -
mkdir -p "$work/fakebin"
printf '#!/bin/sh\necho "rendered by info: $*"\n' >"$work/fakebin/info"
chmod +x "$work/fakebin/info"
PATH="$work/fakebin:$PATH" LOR_MACHINE_ROOT="$r" "$LORCAT" machine --quiet "$work/withinfo" ||
  fail "lorcat machine with info"
withinfo=$(dump "$work/withinfo/current")
file=$(sed -n 's/^ *page *"ls" *"\(text[^"]*\)".*/\1/p' <<<"$withinfo" | tr '\\' /)
expect "with info: the node as info renders it" "$(cat "$work/withinfo/current/info/$file" 2>&1)" \
  "rendered by info: -f $r/usr/share/info/coreutils.info.gz -n ls invocation -o -"

# --- a user's catalogue reaches it through drive M:
"$LORCAT" build /dev/stdin "$c" <<<'page     "Own"             "own.txt"                "My own page"' ||
  fail "lorcat build of the user's catalogue"
"$LORCAT" machine --topics "$c" || fail "lorcat machine --topics"
expect_lines "the M: topics in the user's root" "$(dump "$c")" \
  'topic    "Info manuals"    "M:\info.lor"            "The GNU info manuals of this machine"' \
  'topic    "Manuals"         "M:\manuals.lor"         "The manual pages of this machine"' \
  'topic    "Package docs"    "M:\pkgdocs.lor"         "Documents of the installed packages"'
mrun LOR_HOME="$c" -- "$BIN/lor19" -f copyright
expect_has "lor19 -f through M:" "$(cat "$work/out")" "(Lor Page)     : copyright      -- Copyright and licence terms"
expect "a current catalogue: nothing rebuilt" "$(generation)" "$(cd "$shared" && ls -d gen-*)"

# --- a package installed: the next start rebuilds, and its search waits for it
before=$(generation)
fake_install "$r" pkg3 README.new "pkg3 is new."
mrun LOR_HOME="$c" -- "$BIN/lor19" -f readme.new
expect_has "the new document is found by the next search" "$(cat "$work/out")" "README.new"
[ "$(generation)" != "$before" ] || fail "no new generation after the package was installed"
expect "the old generation is removed" "$(cd "$shared" && ls -d gen-* | wc -l)" 1

# --- a manual page added and indexed by mandb: found by the next search
if [ "$mandb_ok" = 1 ]; then
  printf '.TH GAMMA 1\n.SH NAME\ngamma \\- the third command\n' >"$r/usr/share/man/man1/gamma.1"
  mandb -q -C "$r/etc/manpath.config" -c "$r/usr/share/man" >/dev/null 2>&1
  mrun LOR_HOME="$c" -- "$BIN/lor19" -f gamma
  expect_has "a page added: found by the next search" "$(cat "$work/out")" \
    "(Lor Page)     : gamma          -- the third command"
fi

# --- a package's documents removed
rm -r "$r/usr/share/doc/pkg3" "$r/var/lib/dpkg/info/pkg3.list"
touch "$r/var/lib/dpkg/info"
mrun LOR_HOME="$c" -- "$BIN/lor19" -f readme.new
expect "the removed document is gone from the next search" "$(cat "$work/out")" \
  "No suitable entries found"

# --- the browser's rule: the start never waits; the rebuild comes in the background
fake_install "$r" pkg4 TODO.pkg4 "work"
before=$(generation)
mrun LOR_HOME="$c" -- "$BIN/lor19" -k nothing-at-all
for _ in $(seq 100); do [ "$(generation)" != "$before" ] && break; sleep 0.1; done
[ "$(generation)" != "$before" ] || fail "the rebuild started at a start did not replace the catalogue"

# --- searches while rebuilds replace the catalogue: each sees it whole
want=$(LOR_MACHINE_ROOT="$r" LOR_MACHINE_CACHE="$shared" LOR_HOME="$c" "$BIN/lor19" -f e 2>/dev/null)
[ "$(wc -l <<<"$want")" -ge 10 ] || fail "the whole listing is too short: $want"
(for _ in 1 2 3 4 5 6; do LOR_MACHINE_ROOT="$r" "$LORCAT" machine --quiet "$shared"; done) &
rebuilding=$!
torn=0 runs=0
while kill -0 $rebuilding 2>/dev/null; do
  got=$(LOR_MACHINE_ROOT="$r" LOR_MACHINE_CACHE="$shared" LOR_HOME="$c" "$BIN/lor19" -f e 2>/dev/null)
  runs=$((runs + 1))
  [ "$got" = "$want" ] || torn=$((torn + 1))
done
wait $rebuilding
expect "searches during six rebuilds ($runs runs): every listing whole" "$torn" 0
[ "$runs" -ge 3 ] || fail "only $runs searches ran during the rebuilds"

# --- two rebuilds at once make one catalogue
LOR_MACHINE_ROOT="$r" "$LORCAT" machine --quiet "$shared" &
one=$!
LOR_MACHINE_ROOT="$r" "$LORCAT" machine --quiet "$shared" &
two=$!
wait $one || fail "the first of two rebuilds failed"
wait $two || fail "the second of two rebuilds failed"
expect "two rebuilds at once: one generation" "$(cd "$shared" && ls -d gen-* | wc -l)" 1
expect "two rebuilds at once: it is current" "$(generation)" "$(cd "$shared" && ls -d gen-*)"
expect "two rebuilds at once: nothing else left" "$(ls -A "$shared" | sort | tr '\n' ' ')" \
  "current $(generation) lock "

# --- a directory named like a catalogue that lorcat did not write stays
mkdir -p "$shared/gen-mine12" && echo "mine" >"$shared/gen-mine12/notes"
LOR_MACHINE_ROOT="$r" "$LORCAT" machine --quiet "$shared" || fail "a rebuild beside a stranger"
expect "a stranger's gen-mine12 is left as it was" "$(cat "$shared/gen-mine12/notes" 2>&1)" "mine"
rm -r "$shared/gen-mine12"

# --- a user who cannot write the machine-wide cache
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  h=$work/user-home
  mkdir -p "$h"
  chown nobody "$h"
  chmod 755 "$work" "$r"
  chmod -R a+rX "$work"
  as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  fake_install "$r" pkg5 NEWS.pkg5 "news"
  before=$(generation)
  listed=$(cd / && as_user env -i PATH=/usr/bin:/bin HOME="$h" LOR_MACHINE_ROOT="$r" \
    LOR_MACHINE_CACHE="$shared" LOR_HOME="$c" "$BIN/lor19" -f news.pkg5 2>&1)
  expect_has "another user: the new document through a copy of their own" "$listed" "NEWS.pkg5"
  expect "another user: the machine-wide catalogue is left as it was" "$(generation)" "$before"
  [ -L "$h/.cache/lor/current" ] || fail "another user: no catalogue in their cache"
  # Once the machine-wide one is current again, it is the one in use.
  LOR_MACHINE_ROOT="$r" "$LORCAT" machine --quiet "$shared"
  rm -r "$h/.cache/lor/current"
  listed=$(cd / && as_user env -i PATH=/usr/bin:/bin HOME="$h" LOR_MACHINE_ROOT="$r" \
    LOR_MACHINE_CACHE="$shared" LOR_HOME="$c" "$BIN/lor19" -f news.pkg5 2>&1)
  expect_has "another user: the machine-wide one, current again" "$listed" "NEWS.pkg5"
  [ -e "$h/.cache/lor/current" ] && fail "another user: a copy was made beside a current one"
else
  echo "SKIP: a second user needs root and setpriv"
fi

e2e_finish
