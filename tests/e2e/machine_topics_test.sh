#!/bin/bash
# lorcat man and lorcat docs end to end. A small manual tree made here, indexed
# by the machine's own mandb into a cache of its own, becomes the Manuals
# topics: sections with their suffixed sections inside, long and colliding
# names made unique, summaries cut to 41 characters and turned into code page
# 437, paths too long for a File reached through a link; a rerun replaces
# Manuals and keeps the user's own entries; what lorcat did not write stops
# it. A small document root becomes Package docs. A section of more entries
# than a database may hold is split by first letter. Last, the real machine
# index when there is one.
set -u
. "$(dirname "$0")/lib.sh"
LORCAT=$BIN/lorcat
# The manifest lines of a dump without its comments.
dump() { "$LORCAT" dump "$1" | grep -v '^ *#'; }
# What a dump lists outside the Manuals and Package docs topics.
own_entries() {
  dump "$1" | awk '/^topic +"(Manuals|Package docs)"/ { skip = 1; next } /^[^ ]/ { skip = 0 } !skip'
}

if ! command -v mandb >/dev/null || ! command -v accessdb >/dev/null && [ ! -x /usr/sbin/accessdb ]; then
  echo "SKIP: man-db is not installed"
  exit 0
fi

# --- a manual tree of a few pages in three sections
m=$work/man
mkdir -p "$m/man1" "$m/man3" "$m/man8" "$work/cache"
page() { # FILE NAME-LINE
  printf '.TH X 1\n.SH NAME\n%s\n.SH DESCRIPTION\nText of %s.\n' "$2" "${1##*/}" >"$m/$1"
}
page man1/alpha.1 'alpha \- the first command, with a summary that goes on past the cut'
page man1/printenv-of-everything.1 'printenv-of-everything \- print all of the environment'
page man1/printenv-of-everyone.1 'printenv-of-everyone \- print the environment of all users'
long=a-command-whose-name-makes-the-path-too-long-for-a-file-field
page "man1/$long.1" "$long \\- a page reached through a link"
page man1/cafe.1 'cafe \- café naïve — “quoted”'
page man3/beta.3 'beta, gamma \- the beta calls'
gzip -n "$m/man3/beta.3"
page man3/beta.3posix 'beta \- the POSIX beta'
printf '.so man3/beta.3\n' >"$m/man3/delta.3"
page man8/zeta.8 'zeta \- administer zetas'
bzip2 "$m/man8/zeta.8"
page man8/eta.8 'eta \- administer etas'
xz "$m/man8/eta.8"
cfg=$work/manpath.config
printf 'MANDB_MAP\t%s\t%s\n' "$m" "$work/cache" >"$cfg"
mandb -q -C "$cfg" -c "$m" >/dev/null 2>&1 || fail "mandb could not index the test tree"

# --- the user's own catalogue, then the Manuals topics into it
cat >"$work/mine.txt" <<'EOF'
page     "About"           "about.txt"              "My own page"
topic    "Notes"           "notes.lor"              "My own topic"
  page     "Monday"          "monday.txt"             "What happened on Monday"
EOF
c=$work/cat
"$LORCAT" build "$work/mine.txt" "$c" || fail "lorcat build of the user's catalogue"
mine=$(own_entries "$c")
out=$("$LORCAT" man --config "$cfg" "$c" 2>&1)
expect "lorcat man: exit status" "$?" 0
expect "lorcat man: says nothing on a quick run" "$out" ""
cut41() { printf '%s' "$1" | cut -c1-41; }
expect_lines "the Manuals topics" "$(dump "$c")" \
  'topic    "Manuals"         "manuals\index.lor"      "The manual pages of this machine"' \
  '  topic    "1 User commands" "s1.lor"                 "Executable programs and shell commands"' \
  '  topic    "3 Library calls" "s3.lor"                 "Functions of the program libraries"' \
  '  topic    "8 System admin"  "s8.lor"                 "Commands for system administration"' \
  "    page     \"alpha\"           \"$m/man1/alpha.1\" \"$(cut41 'the first command, with a summary that goes on past the cut')\"" \
  "    page     \"printenv-of-e~1\" \"$m/man1/printenv-of-everyone.1\" \"print the environment of all users\"" \
  "    page     \"printenv-of-e~2\" \"$m/man1/printenv-of-everything.1\" \"print all of the environment\"" \
  '    page     "cafe"            "'"$m"'/man1/cafe.1" "caf%82 na%8Bve - %22quoted%22"' \
  "    page     \"beta\"            \"$m/man3/beta.3.gz\" \"the beta calls\"" \
  "    page     \"beta(3posix)\"    \"$m/man3/beta.3posix\" \"the POSIX beta\"" \
  "    page     \"delta\"           \"$m/man3/delta.3\" \"the beta calls\"" \
  "    page     \"gamma\"           \"$m/man3/beta.3.gz\" \"the beta calls\"" \
  "    page     \"eta\"             \"$m/man8/eta.8.xz\" \"administer etas\"" \
  "    page     \"zeta\"            \"$m/man8/zeta.8.bz2\" \"administer zetas\""
# The long name, which no link to its directory makes short enough: a link of
# its own beside the databases (links\f\), named after the page.
line=$(dump "$c" | grep -F '"a-command-who~1"')
link=$(sed -n 's/^ *page *"[^"]*" *"links\\f\\\([^"]*\)".*/\1/p' <<<"$line")
[ -n "$link" ] || fail "the long page has no link as its File: $line"
expect "the link reaches the page" "$(readlink "$c/manuals/links/f/$link")" "$m/man1/$long.1"
[ "${#link}" -le 40 ] || fail "the link name $link is longer than 40"
expect "the user's own entries after lorcat man" "$(own_entries "$c")" "$mine"

# --- a rerun after the tree changed: Manuals replaced, the user's entries kept
page man1/omega.1 'omega \- the last command'
rm "$m/man1/$long.1"
mandb -q -C "$cfg" -c "$m" >/dev/null 2>&1
before=$(ls "$c")
"$LORCAT" man --config "$cfg" "$c" || fail "lorcat man, second run"
after=$(dump "$c")
grep -qF '"omega"' <<<"$after" || fail "the rerun did not add the new page"
grep -qF 'a-command-who' <<<"$after" && fail "the rerun kept the removed page"
expect "the rerun removed the stale link" "$(ls "$c/manuals/links/f" 2>/dev/null)" ""
expect "the user's own entries after a rerun" "$(own_entries "$c")" "$mine"
expect "the rerun left nothing else behind" "$(ls "$c")" "$before"
expect "one Manuals topic at the root" "$(grep -c '^topic *"Manuals"' <<<"$after")" 1

# --- a run over a second shows its progress on standard error, unless --quiet
slow=$work/slow
mkdir -p "$slow"
real_accessdb=$(command -v accessdb || echo /usr/sbin/accessdb)
printf '#!/bin/sh\nsleep 1.2\nexec "%s" "$@"\n' "$real_accessdb" >"$slow/accessdb"
chmod +x "$slow/accessdb"
PATH="$slow:$PATH" "$LORCAT" man --config "$cfg" "$work/progress" 2>"$work/err" ||
  fail "lorcat man with a slow index"
grep -q '^lorcat: .*manual pages' "$work/err" || fail "a slow run showed no progress: $(cat "$work/err")"
PATH="$slow:$PATH" "$LORCAT" man --quiet --config "$cfg" "$work/progress" 2>"$work/err"
expect "a slow run with --quiet: standard error" "$(cat "$work/err")" ""

# --- what stops it, changing nothing
refuse() { # WHAT DIR
  local sum rc
  sum=$(cd "$2" && find . -type f -o -type l | sort | xargs -r sha256sum)
  "$LORCAT" man --config "$cfg" "$2" >"$work/out" 2>&1
  rc=$?
  expect "$1: exit status" "$rc" 1
  [ -s "$work/out" ] || fail "$1: no message"
  expect "$1: nothing changed" "$(cd "$2" && find . -type f -o -type l | sort | xargs -r sha256sum)" "$sum"
}
printf 'page "Manuals" "manuals.txt" "My own manual"\n' >"$work/foreign.txt"
"$LORCAT" build "$work/foreign.txt" "$work/foreign"
refuse "an entry Manuals of the user's own" "$work/foreign"
cp -R "$c" "$work/stranger" && echo mine >"$work/stranger/manuals/notes.txt"
refuse "a file of the user's in the manuals directory" "$work/stranger"
cp -R "$c" "$work/readonly" && chmod a-w "$work/readonly/lor.ini"
refuse "a lor.ini no one may write" "$work/readonly"
printf 'MANDB_MAP %s %s\n' "$work/none" "$work/nocache" >"$work/empty.config"
"$LORCAT" man --config "$work/empty.config" "$work/noindex" >"$work/out" 2>&1
expect "no index at all: exit status" "$?" 1
[ -e "$work/noindex/lor.ini" ] && fail "no index at all: a catalogue was written"

# --- package documents
d=$work/doc
mkdir -p "$d/alpha/examples" "$d/empty" "$d/zed"
echo readme >"$d/alpha/README"
echo copyright >"$d/alpha/copyright"
echo changes | gzip -n >"$d/alpha/changelog.Debian.gz"
echo 'int main;' >"$d/alpha/examples/hello.c"
echo '<p>guide</p>' >"$d/alpha/guide.html"
printf '\x89PNG' >"$d/alpha/logo.png"
echo readme >"$d/zed/README.md"
ln -s alpha "$d/alpha-dev"
# A link back up, and one across to another package: each directory once.
ln -s .. "$d/alpha/examples/up"
ln -s ../../zed "$d/alpha/examples/zed"
"$LORCAT" docs --from "$d" "$c" || fail "lorcat docs"
expect "lorcat docs: the directory links add nothing" \
  "$(dump "$c" | grep -c '"README"\|"hello.c"\|"README.md"')" 3
expect_lines "the Package docs topics" "$(dump "$c")" \
  'topic    "Package docs"    "pkgdocs\index.lor"      "Documents of the installed packages"' \
  '  topic    "alpha"           "p0001.lor"              "Documents of alpha"' \
  '  topic    "alpha-dev"       "p0001.lor"              "Documents, with those of alpha"' \
  '  topic    "zed"             "p0002.lor"              "Documents of zed"' \
  "    page     \"copyright\"       \"$d/alpha/copyright\" \"Copyright and licence terms\"" \
  "    page     \"Debian changes\"  \"$d/alpha/changelog.Debian.gz\" \"Changes made in the Debian package\"" \
  "    page     \"guide.html\"      \"$d/alpha/guide.html\" \"HTML document\"" \
  "    page     \"hello.c\"         \"$d/alpha/examples/hello.c\" \"C source in examples\"" \
  "    page     \"README\"          \"$d/alpha/README\" \"Read me first\"" \
  "    page     \"README.md\"       \"$d/zed/README.md\" \"Read me first (Markdown text)\""
dump "$c" | grep -qF 'logo.png' && fail "lorcat docs listed an image"
dump "$c" | grep -qF '"empty"' && fail "lorcat docs listed a package without documents"
expect "the user's own entries after lorcat docs" "$(own_entries "$c")" "$mine"
grep -qF '"omega"' <<<"$(dump "$c")" || fail "lorcat docs changed the Manuals topics"

# --- more pages in a section than a database holds: one topic per first letter
big=$work/big
mkdir -p "$big/man/man1" "$big/cache" "$big/bin"
: >"$big/cache/index.db"
python3 - "$big" <<'EOF'
import os, sys
big = sys.argv[1]
with open(os.path.join(big, "listing"), "w") as out:
    out.write('$version$ -> "2.5.0"\n')
    for i in range(65001):
        name = "%s%05d" % (chr(ord("a") + i % 26), i)
        open(os.path.join(big, "man", "man1", name + ".1"), "w").close()
        out.write('%s -> "- 1 1 0 0 A - - - page %d"\n' % (name, i))
EOF
# accessdb as lorcat runs it, printing that listing.
printf '#!/bin/sh\ncat "%s/listing"\n' "$big" >"$big/bin/accessdb"
chmod +x "$big/bin/accessdb"
printf 'MANDB_MAP %s %s\n' "$big/man" "$big/cache" >"$big/config"
PATH="$big/bin:$PATH" "$LORCAT" man --quiet --config "$big/config" "$big/cat" ||
  fail "lorcat man over 65,001 pages"
bigdump=$(dump "$big/cat")
expect "the big section holds one topic per letter" \
  "$(grep -c '^    topic' <<<"$bigdump")" 26
expect_lines "the letter topics" "$bigdump" \
  '    topic    "A"               "s1a.lor"                "Names that begin with A"' \
  '    topic    "Z"               "s1z.lor"                "Names that begin with Z"'
expect "every page is listed once" "$(grep -c '^      page' <<<"$bigdump")" 65001
for f in "$big"/cat/manuals/*.lor; do
  n=$(head -c 4 "$f" | od -An -tu4 | tr -d ' ')
  [ "$n" -le 65000 ] || fail "$f holds $n entries"
done

# --- the machine's own index
if [ -f /var/cache/man/index.db ] && [ -f /etc/manpath.config ]; then
  "$LORCAT" man --quiet "$work/real" || fail "lorcat man over the machine's index"
  real=$(dump "$work/real")
  pages=$(grep -c '^    *page' <<<"$real")
  names=$( (accessdb 2>/dev/null || /usr/sbin/accessdb) | grep -v '^\$' | grep -vc ' -> " ')
  # Every name of the index that has a file: at least nine in ten of them.
  [ "$pages" -ge $((names * 9 / 10)) ] || fail "the machine's index: $pages pages of $names names"
  missing=$(sed -n 's/^ *page *"[^"]*" *"\([^"]*\)".*/\1/p' <<<"$real" | sed "s|^links\\\\|$work/real/manuals/links/|" | tr '\\' / |
    python3 -c 'import os,sys; print(sum(1 for l in sys.stdin if not os.path.exists(l.rstrip("\n"))))')
  expect "the machine's index: every File exists" "$missing" 0
  if [ -f /usr/share/man/man3/printf.3.gz ]; then
    want="$(whatis -s 3 -l printf 2>/dev/null | sed -n 's/^printf (3) *- //p' | head -n 1 | cut -c1-41)"
    listed=$(LOR_HOME=$work/real "$BIN/lor19" -f printf)
    grep -qxF "(Lor Page)     : printf         -- $want" <<<"$listed" ||
      fail "lor19 -f printf over the machine's Manuals: $listed"
  fi
fi

e2e_finish
