#!/bin/bash
# make install into a fresh prefix: the programs and scripts in PREFIX/lib/lor,
# the lor and lorcat links in PREFIX/bin, the manual page, and the sample
# catalogue; "PREFIX/bin/lor -f" on it from another directory; a user who is
# not root gets a catalogue of their own, where Insert stores an entry while
# the installed one stays as it is; and a second install that keeps a changed
# lor.ini.
set -u
. "$(dirname "$0")/lib.sh"
prefix="$work/prefix"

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
out=$(run_lor -f keys 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "lor -f keys: exit status $rc: $out"
echo "$out" | grep -qxF '(Lor Page)     : Keys           -- The keys of the browser' ||
  fail "lor -f keys did not list the sample page: $out"
out=$(run_lor -k 'zip archive' 2>&1)
echo "$out" | grep -qF ': Compressed Page-- A page kept in a zip archive' ||
  fail "lor -k zip did not list the compressed page: $out"

# --- a user who is not root (tests run as root: setpriv takes the user's ids)
uid=$(id -u nobody 2>/dev/null)
gid=$(id -g nobody 2>/dev/null)
if [ "$(id -u)" = 0 ] && [ -n "$uid" ] && command -v setpriv >/dev/null; then
  e2e_tmux
  chmod 755 "$work"
  uhome=$work/user
  mkdir -p "$uhome"
  chown "$uid:$gid" "$uhome"
  snapshot() { (cd "$lib" && find . | sort && find . -type f | sort | xargs sha256sum); }
  installed=$(snapshot)
  as_user() {
    setpriv --reuid="$uid" --regid="$gid" --clear-groups \
      env -i PATH=/usr/bin:/bin HOME="$uhome" TERM=xterm-256color "$@"
  }
  out=$(cd / && as_user "$prefix/bin/lor" -f keys 2>"$work/user.err")
  echo "$out" | grep -qxF '(Lor Page)     : Keys           -- The keys of the browser' ||
    fail "as a user: lor -f keys did not list the sample page: $out"
  ucat=$uhome/.local/share/lor
  [ "$(cat "$work/user.err")" = "lor19: made your own catalogue in $ucat; LOR_HOME=DIR chooses another" ] ||
    fail "as a user: the first start said: $(cat "$work/user.err")"
  [ "$(stat -c %u "$ucat/lor.ini" 2>/dev/null)" = "$uid" ] || fail "as a user: $ucat/lor.ini is not the user's"

  # Insert in the browser stores the entry (at the root a new one is a Topic) in the
  # user's catalogue.
  tm_start user xterm-256color -- setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$uhome" TEMP="$uhome" TERM=xterm-256color LANG=C.UTF-8 sh -c 'cd / && "$0"; echo "lor ended: $?"; exec sleep 60' "$prefix/bin/lor"
  if tm_wait user "Topics List" 15; then
    tm_keys user Insert
    tm_wait user "N : Name" 10
    tm_keys user M-n
    sleep 0.3
    tm_keys user -l "Mine"
    tm_keys user Enter
    tm_keys user M-f
    sleep 0.3
    tm_keys user -l "mine.txt"
    tm_keys user Enter
    tm_wait user "mine.txt" 10
    sleep 0.3
    tm_keys user Enter
    tm_wait user "Entry Added" 10 || fail "as a user: Insert did not store the entry"
    tm_keys user Space
    tm_keys user M-x
    tm_wait user "lor ended: 0" 10 || fail "as a user: Alt X did not end lor with 0"
  else
    fail "as a user: the browser did not start"
  fi
  "$lib/lorcat" dump "$ucat" | tee "$work/user.dump" | grep -q '^topic *"Mine" *"mine.txt"' ||
    fail "as a user: the new entry is not in $ucat/lor.ini: $(head -n 8 "$work/user.dump")"
  [ "$(snapshot)" = "$installed" ] || fail "as a user: the installed catalogue changed"
  [ -e "$uhome/lor.hst" ] && fail "as a user: lor left its history file"
  tm_stop user
fi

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

e2e_finish
