#!/bin/bash
# make install into a fresh prefix: the programs and scripts in PREFIX/lib/lor,
# the lor and lorcat links in PREFIX/bin, the manual page, and the sample
# catalogue; "PREFIX/bin/lor -f" on it from another directory; and a second
# install that keeps a changed lor.ini.
set -u
BIN=$(cd "${LOR_BIN:?}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$BIN" --prefix "$prefix" >"$work/install1.log" 2>&1 ||
  { cat "$work/install1.log"; fail "first install"; }

lib="$prefix/lib/lor"
for f in lor19 lor lorcat read edit lorexp.bat; do
  [ -x "$lib/$f" ] || fail "$lib/$f is missing or not executable"
done
for f in lor.ini catalog/using.lor catalog/pages/keys.txt catalog/pages/extras.zip; do
  [ -f "$lib/$f" ] || fail "sample: $lib/$f is missing"
done
[ -x "$lib/catalog/today" ] || fail "sample: the program entry's script is not executable"
[ "$(readlink "$prefix/bin/lor")" = ../lib/lor/lor ] || fail "bin/lor is not a link to ../lib/lor/lor"
[ "$(readlink "$prefix/bin/lorcat")" = ../lib/lor/lorcat ] || fail "bin/lorcat is not a link"
for page in lor lorcat; do
  [ -f "$prefix/share/man/man1/$page.1" ] || fail "the manual page $page(1) is missing"
done
if command -v man >/dev/null && ! man -l "$prefix/share/man/man1/lor.1" 2>&1 | grep -q 'EXIT STATUS'; then
  fail "the manual page does not render"
fi

# From another directory, with a plain environment: the link finds drive C:.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1
run_lor() { env -i PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" "$prefix/bin/lor" "$@"; }
mkdir -p "$work/tmp"
out=$(run_lor -f keys 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "lor -f keys: exit status $rc: $out"
echo "$out" | grep -qxF '(Lor Page)     : Keys           -- The keys of the browser' ||
  fail "lor -f keys did not list the sample page: $out"
out=$(run_lor -k 'zip archive' 2>&1)
echo "$out" | grep -qF ': Compressed Page-- A page kept in a zip archive' ||
  fail "lor -k zip did not list the compressed page: $out"

# A catalogue of the user's own survives a second install.
printf 'page "Mine" "mine.txt" "My own page"\n' >"$work/mine.txt"
"$prefix/bin/lorcat" build --force "$work/mine.txt" "$lib" || fail "lorcat build into the prefix"
cp "$lib/lor.ini" "$work/mine.ini"
cd "$work" || exit 1
cmake --install "$BIN" --prefix "$prefix" >"$work/install2.log" 2>&1 ||
  { cat "$work/install2.log"; fail "second install"; }
cmp -s "$lib/lor.ini" "$work/mine.ini" || fail "the second install replaced a changed lor.ini"
cd "$work/elsewhere" || exit 1
out=$(run_lor -f mine 2>&1)
echo "$out" | grep -qF ': Mine           -- My own page' || fail "lor -f mine after reinstall: $out"
out=$(run_lor -f keys 2>&1)
echo "$out" | grep -q 'Keys' && fail "the sample came back over the user's catalogue: $out"

[ "$failures" -eq 0 ] && echo "install: all passed"
exit $((failures > 0))
