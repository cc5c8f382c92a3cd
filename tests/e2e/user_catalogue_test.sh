#!/bin/bash
# Where drive C: is, end to end, on an install of the programs with the sample
# catalogue beside them: a lor.ini there that may be written makes that
# directory drive C:; LOR_HOME names another; otherwise the first start makes
# the user's own catalogue under the XDG data directory from the installed
# one, says so in one line on standard error, and a second start makes
# nothing. A catalogue that cannot be made falls back to the installed one,
# one whose root entries were all deleted is not made again, and lorcat's
# default catalogue is the same.
set -u
. "$(dirname "$0")/lib.sh"

inst=$work/lib/lor
sample_drive_c "$inst" lor19 lor lorcat read edit lorexp.bat
# As a system install looks to a user: a lor.ini no one may write.
chmod a-w "$inst/lor.ini"
snapshot() { (cd "$1" && find . | sort && find . -type f | sort | xargs sha256sum); }
installed=$(snapshot "$inst")
keys='(Lor Page)     : Keys           -- The keys of the browser'
# lists WHAT: the last run listed the sample's Keys page (among the machine's pages).
lists() { grep -qxF "$keys" "$work/out" || fail "$1: Keys is not listed: $(cat "$work/out")"; }

# --- the first start in a fresh HOME makes the user's own catalogue
h=$work/home
mkdir -p "$h"
run HOME="$h" -- "$inst/lor19" -f keys
mine=$h/.local/share/lor
lists "first start: the listing comes from the new catalogue"
expect "first start: one line on standard error" "$(cat "$work/err")" \
  "lor19: made your own catalogue in $mine; LOR_HOME=DIR chooses another"
[ -f "$mine/lor.ini" ] && [ -f "$mine/catalog/pages/keys.txt" ] ||
  fail "first start: the sample was not copied into $mine"
[ -x "$mine/catalog/today" ] || fail "first start: the program entry lost its execute bit"
expect "first start: every copied file may be written by the user" \
  "$(find "$mine" -type f ! -perm -u+w)" ""
if [ -f /var/cache/man/index.db ] && command -v mandb >/dev/null; then
  "$BIN/lorcat" dump "$mine" | grep -q '^topic *"Manuals"' ||
    fail "first start: the user's catalogue has no Manuals topic"
fi
expect "first start: nothing of the machine's documents is copied" \
  "$(ls "$mine" | grep -Ex 'manuals|pkgdocs|info')" ""
expect_lines "first start: the machine's topics name drive M:" "$("$BIN/lorcat" dump "$mine")" \
  'topic    "Info manuals"    "M:\info.lor"            "The GNU info manuals of this machine"' \
  'topic    "Manuals"         "M:\manuals.lor"         "The manual pages of this machine"' \
  'topic    "Package docs"    "M:\pkgdocs.lor"         "Documents of the installed packages"'
expect "first start: the installed catalogue is unchanged" "$(snapshot "$inst")" "$installed"
expect "first start: no staging directory is left" "$(ls -A "$h/.local/share")" "lor"

# --- a second start makes nothing and says nothing
before=$(snapshot "$mine")
run HOME="$h" -- "$inst/lor19" -f keys
expect "second start: standard error" "$(cat "$work/err")" ""
lists "second start"
expect "second start: the catalogue as it was" "$(snapshot "$mine")" "$before"

# --- lor, started through a link, runs the lor19 beside it on the same catalogue
ln -s "$inst/lor" "$work/lor-link"
run HOME="$h" -- "$work/lor-link" -f keys
lists "lor through a link"
expect "lor through a link: standard error" "$(cat "$work/err")" ""

# --- a catalogue whose every root entry was deleted has no lor.ini: not made again
rm "$mine/lor.ini"
run HOME="$h" -- "$inst/lor19" -f keys
expect "emptied catalogue: not made again" "$(cat "$work/err")" ""
grep -qxF "$keys" "$work/out" && fail "emptied catalogue: the sample's Keys is listed"
[ -e "$mine/lor.ini" ] && fail "emptied catalogue: lor.ini came back"

# --- XDG_DATA_HOME places it
h2=$work/home2
mkdir -p "$h2"
run HOME="$h2" XDG_DATA_HOME="$work/xdg" -- "$inst/lor19" -f keys
expect "XDG_DATA_HOME: the line names it" "$(cat "$work/err")" \
  "lor19: made your own catalogue in $work/xdg/lor; LOR_HOME=DIR chooses another"
[ -f "$work/xdg/lor/lor.ini" ] || fail "XDG_DATA_HOME: no catalogue in $work/xdg/lor"
[ -e "$h2/.local" ] && fail "XDG_DATA_HOME: something was made under HOME"

# --- LOR_HOME names drive C:, and nothing is made there
run HOME="$h2" LOR_HOME="$work/elsewhere" -- "$inst/lor19" -f keys
expect "LOR_HOME: nothing found in an empty drive C:" "$(cat "$work/out")" \
  "No suitable entries found"
expect "LOR_HOME: standard error" "$(cat "$work/err")" ""
[ -e "$work/elsewhere" ] && fail "LOR_HOME: the directory was made"
run HOME="$h2" LOR_HOME="$work/xdg/lor/" -- "$inst/lor19" -k browser
lists "LOR_HOME: another catalogue"

# --- a catalogue that cannot be made: the installed one, and why
h3=$work/home3
mkdir -p "$h3/.local/share"
echo "not a directory" >"$h3/.local/share/lor"
run HOME="$h3" -- "$inst/lor19" -f keys
lists "cannot be made: the installed catalogue is used"
expect "cannot be made: one line says why" "$(cat "$work/err")" \
  "lor19: cannot make your own catalogue in $h3/.local/share/lor (it is not a directory); using the installed one in $inst"

# --- a lor.ini beside lor19 that may be written: that directory is drive C:
chmod u+w "$inst/lor.ini"
h4=$work/home4
mkdir -p "$h4"
run HOME="$h4" -- "$inst/lor19" -f keys
lists "writable lor.ini: the installed catalogue"
expect "writable lor.ini: standard error" "$(cat "$work/err")" ""
[ -e "$h4/.local" ] && fail "writable lor.ini: a catalogue was made under HOME"
chmod a-w "$inst/lor.ini"

# --- lorcat's default catalogue is lor's: made from the installed one first
docs=$work/doc
mkdir -p "$docs/demo"
echo readme >"$docs/demo/README"
h5=$work/home5
mkdir -p "$h5"
run HOME="$h5" -- "$inst/lorcat" docs --from "$docs"
expect "lorcat docs in a fresh HOME: exit status" "$code" 0
expect "lorcat docs in a fresh HOME: one line" "$(cat "$work/err")" \
  "lorcat: made your own catalogue in $h5/.local/share/lor; LOR_HOME=DIR chooses another"
dump=$("$BIN/lorcat" dump "$h5/.local/share/lor" 2>&1)
grep -q '^page *"About Lor"' <<<"$dump" || fail "lorcat docs: the sample was not copied first: $dump"
grep -q '^topic *"Package docs"' <<<"$dump" || fail "lorcat docs: no Package docs: $dump"
run HOME="$h5" -- "$inst/lorcat" dump
grep -q '^topic *"Package docs"' "$work/out" || fail "lorcat dump without ROOT: not the user's catalogue"
expect "the installed catalogue, at the end" "$(snapshot "$inst")" "$installed"

# --- a catalogue that an older Lor made with its own copy of the machine topics
h6=$work/home6
old=$h6/.local/share/lor
mkdir -p "$old"
"$BIN/lorcat" build /dev/stdin "$old" <<<'page     "Own"             "own.txt"                "My own page"'
"$BIN/lorcat" docs --quiet --from "$docs" "$old" || fail "old catalogue: lorcat docs"
printf 'mine\n' >"$old/own.txt"
run HOME="$h6" -- "$inst/lor19" -f keys
expect "old catalogue: the start says nothing" "$(cat "$work/err")" ""
moved=$("$BIN/lorcat" dump "$old" 2>&1)
expect_lines "old catalogue: moved over to drive M:" "$moved" \
  'page     "Own"             "own.txt"                "My own page"' \
  'topic    "Package docs"    "M:\pkgdocs.lor"         "Documents of the installed packages"' \
  'topic    "Info manuals"    "M:\info.lor"            "The GNU info manuals of this machine"'
[ -e "$old/pkgdocs" ] && fail "old catalogue: lorcat's copy of the package docs is left"
[ -f "$old/own.txt" ] || fail "old catalogue: the user's own page is gone"

e2e_finish
