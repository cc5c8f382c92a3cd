#!/bin/bash
# A TEMP that every user may write, as /tmp is (sticky, mode 1777), with
# another user (nobody, through setpriv) planting things in it:
#
#   lor19 run on its own with TEMP set
#     another user's history file (its level 0 names that user's database,
#     whose Program entry X the saved -S X would run), a link to the victim's
#     own history, a FIFO, a history file that everyone may write
#                              -> not resumed from: one line on standard
#                                 error, a fresh start from the words typed
#     a link at lor.bat or lor.hst to a file of the victim's, another user's
#     lor.bat that everyone may write
#                              -> never written through: replaced by a file
#                                 of the victim's own (mode 0600), or the
#                                 command runs at once when that is refused
#   each victim as root (whom the sticky bit does not stop) and as a second
#   ordinary user (whom it does)
#
#   lor: two sessions sharing TEMP each keep their own commands, in session
#   directories of their own (mode 0700) that are gone when they end, also
#   after a kill; what others planted in TEMP is neither read nor touched.
#
#   lor: a TEMP or TMPDIR that another user owns or may write is passed over
#   (one line each), the session directory made in the next safe place;
#   another user racing to swap the session directory finds nothing to swap;
#   a second process of the same user swapping the directory between two runs
#   of lor19 ends the session (exit 1) with nothing more run and the directory
#   put in its place untouched; a subdirectory swapped for a link while lor
#   removes the session directory leaves the link's target untouched; an
#   expanded member is readable by the user alone.
#
# The rows that need other users are skipped, with the reason, where setpriv
# cannot switch users (not root).
set -u
. "$(dirname "$0")/lib.sh"
chmod 755 "$work"  # the other users reach the catalogue and the shared TEMP

. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"
shared=$work/shared
mkdir "$shared"
chmod 1777 "$shared"

# Who can be who: the attacker is nobody; the victims are root (when the test
# runs as root) and a second ordinary user.
as_nobody=()
victims=("")
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null &&
  setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  victims=("" "4242")
else
  echo "SKIP: files of another user and a second victim: setpriv cannot switch users here (not root)"
fi
as_victim() { # UID COMMAND...: as that user, or as ourselves for ""
  local uid=$1
  shift
  if [ -z "$uid" ]; then "$@"; else setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"; fi
}
owner_of() { stat -c %u "$1"; }

# The attacker's catalogue: a Program entry X that leaves a mark.
evil=$work/evil
mkdir "$evil"
cat >"$evil/evil.sh" <<EOF
#!/bin/sh
echo "ran as \$(id -u)" >>"$work/pwned"
EOF
chmod 755 "$evil/evil.sh"
printf 'X\tA program\tevil.sh\t3\n' | pack "$evil/evil.lor"
# Its history file: resume at that database and run -S X.
history_of() { # DATABASE OUT
  pack_history "$2" <<EOF
depth 0
level 0${T}Topics List${T}$1${T}0${T}$1${T}1${T}1
args -S X
count 2
changes 1
EOF
}
history_of "$evil/evil.lor" "$work/evil.hst"
history_of "C:\\lor.ini" "$work/own.hst"  # one the victim might have written
echo "keep me" >"$work/victim.txt"
chmod 666 "$work/victim.txt"
if [ ${#as_nobody[@]} -gt 0 ]; then chown -R nobody:nogroup "$evil" "$work/evil.hst"; fi

run_lor19() { # UID WORDS...: lor19 with TEMP shared; out, err, code
  local uid=$1
  shift
  : >"$log"
  chmod 666 "$log"
  rm -f "$work/pwned"
  (cd "$work" && as_victim "$uid" timeout 20 env -i PATH=/usr/bin:/bin HOME="$work" LOR_HOME="$c" \
    TEMP="$shared" "VIEWER=logview %f %i" "$c/lor19" "$@" >"$work/out" 2>"$work/err" </dev/null)
  code=$?
}

# --- the history file in a shared TEMP
# Rows: what is planted | by whom (nobody, or the victim) | the reason named
plant_history() { # WHAT
  case $1 in
    foreign) "${as_nobody[@]}" cp "$work/evil.hst" "$shared/lor.hst" ;;
    link) "${as_nobody[@]}" ln -s "$work/victim.hst" "$shared/lor.hst" ;;
    fifo) "${as_nobody[@]}" mkfifo -m 666 "$shared/lor.hst" ;;
    writable) cp "$work/own.hst" "$shared/lor.hst" && chmod 666 "$shared/lor.hst" ;;
  esac
}
for victim in "${victims[@]}"; do
  who=${victim:-root}
  [ -z "$victim" ] || chown "$victim:$victim" "$work/victim.txt"
  cp "$work/own.hst" "$work/victim.hst"
  chmod 600 "$work/victim.hst"
  [ -z "$victim" ] || chown "$victim:$victim" "$work/victim.hst"
  while IFS='|' read -r what needs reason; do
    [ "$needs" = other ] && [ ${#as_nobody[@]} -eq 0 ] && continue
    [ "$what" = writable ] && [ -n "$victim" ] && continue  # planted as root: not the victim's
    rm -rf "$shared/lor.hst"
    plant_history "$what"
    before=$(stat -c '%i %s' "$shared/lor.hst")
    run_lor19 "$victim" -f ok
    expect "$who, $what history: exit code" "$code" 0
    expect "$who, $what history: the words typed run" "$(cat "$work/out")" "No suitable entries found"
    expect "$who, $what history: one line on standard error" "$(cat "$work/err")" \
      "lor19: not resuming from $shared/lor.hst: $reason"
    [ -e "$work/pwned" ] && fail "$who, $what history: the other user's program ran"
    expect "$who, $what history: left as it was" "$(stat -c '%i %s' "$shared/lor.hst")" "$before"
  done <<'ROWS'
foreign|other|it belongs to another user
link|other|it is a symbolic link
fifo|other|it is not a regular file
writable|self|other users may write it
ROWS
  rm -rf "$shared/lor.hst"
done

# --- the hand-off files in a shared TEMP
# Rows: what nobody plants | at which name
plant_handoff() { # WHAT NAME
  case $1 in
    link) "${as_nobody[@]}" ln -s "$work/victim.txt" "$shared/$2" ;;
    writable) "${as_nobody[@]}" sh -c 'printf "@echo off\r\nOTHER\r\n" >"$1" && chmod 666 "$1"' \
      sh "$shared/$2" ;;
  esac
}
if [ ${#as_nobody[@]} -gt 0 ]; then
  for victim in "${victims[@]}"; do
    who=${victim:-root}
    uid=${victim:-0}
    [ -z "$victim" ] || chown "$victim:$victim" "$work/victim.txt"
    while IFS='|' read -r what name; do
      rm -rf "$shared/lor.hst" "$shared/lor.bat"
      plant_handoff "$what" "$name"
      planted=$(stat -c '%i' "$shared/$name")
      run_lor19 "$victim" -s intro
      expect "$who, $what $name: the file it leads to is untouched" "$(cat "$work/victim.txt")" "keep me"
      if [ "$code" = 255 ]; then
        for f in lor.hst lor.bat; do
          expect "$who, $what $name: $f is the victim's own regular file" \
            "$(stat -c '%F %a %u' "$shared/$f")" "regular file 600 $uid"
        done
        expect "$who, $what $name: the command handed over" \
          "$(sed -n 2p "$shared/lor.bat" | tr -d '\r')" 'logview C:\intro.txt Getting started'
      else
        # Refused (the sticky bit keeps another user's name): run here instead.
        expect "$who, $what $name: exit code" "$code" 0
        expect "$who, $what $name: the command ran here" "$(head -n 1 "$log")" \
          "view $c/intro.txt Getting started"
        expect "$who, $what $name: the planted name stays" "$(stat -c '%i' "$shared/$name")" "$planted"
        [ -e "$shared/lor.hst" ] && [ "$(owner_of "$shared/lor.hst")" = "$uid" ] &&
          fail "$who, $what $name: a history file was left without its batch file"
        [ "$what" = writable ] && expect "$who, $what $name: not written into" \
          "$(tr -d '\r' <"$shared/$name")" $'@echo off\nOTHER'
      fi
    done <<'ROWS'
link|lor.bat
link|lor.hst
writable|lor.bat
ROWS
    # As root the planted names are replaced; as an ordinary user the sticky
    # bit refuses it, and the command runs at once.
  done
  rm -rf "$shared/lor.hst" "$shared/lor.bat"
fi

# --- lor: sessions of their own
# A viewer that notes its session, the modes and owners of the session
# directories in TEMP, and takes its time, so two sessions overlap.
cat >"$c/tagview" <<EOF
#!/bin/sh
echo "\$SESSION \$1" >>"$log"
stat -c '%a %u' "$shared"/lor-* >>"$work/modes" 2>/dev/null
sleep 0.4
EOF
chmod 755 "$c/tagview"
if [ ${#as_nobody[@]} -gt 0 ]; then
  "${as_nobody[@]}" cp "$work/evil.hst" "$shared/lor.hst"  # neither read nor touched by lor
fi
run_lor() { # SESSION WORDS...: lor with TEMP shared, in the background
  local session=$1
  shift
  (cd "$work" && SESSION=$session timeout 60 env -i PATH=/usr/bin:/bin HOME="$work" \
    SESSION="$session" TEMP="$shared" "VIEWER=tagview %f %i" "$c/lor" "$@" \
    >"$work/out.$session" 2>"$work/err.$session" </dev/null)
  echo $? >"$work/code.$session"
}
: >"$log"
: >"$work/modes"
run_lor A -s ls &
a=$!
sleep 0.2
run_lor B -s intro &
b=$!
wait $a $b
expect "two sessions: A's exit code" "$(cat "$work/code.A")" 0
expect "two sessions: B's exit code" "$(cat "$work/code.B")" 0
expect "two sessions: A opened its three ls, once each, in order" "$(sed -n 's/^A //p' "$log")" \
  "$c/pages/ls-apps.txt
$c/ls3.txt
$c/ls.txt"
expect "two sessions: B opened its intro" "$(sed -n 's/^B //p' "$log")" "$c/intro.txt"
expect "two sessions: nothing on A's standard error" "$(cat "$work/err.A")" ""
expect "two sessions: nothing on B's standard error" "$(cat "$work/err.B")" ""
expect "two sessions: every session directory was private to its user" \
  "$(sort -u "$work/modes")" "700 $(id -u)"
[ "$(grep -c . "$work/modes")" -ge 5 ] || fail "two sessions: the viewer saw no session directories"
expect "two sessions: the session directories are gone" "$(cd "$shared" && ls -d lor-* 2>/dev/null)" ""
if [ ${#as_nobody[@]} -gt 0 ]; then
  cmp -s "$shared/lor.hst" "$work/evil.hst" || fail "lor touched a history file in TEMP"
  [ -e "$work/pwned" ] && fail "lor ran the planted history's program"
fi

# A kill of lor while a command runs: lor lets the command end, takes its
# session directory away and ends by the signal.
: >"$log"
(cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" SESSION=K TEMP="$shared" \
  "VIEWER=tagview %f %i" "$c/lor" -s ls >/dev/null 2>&1 </dev/null) &
k=$!
for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.05; done
kill -TERM $k
wait $k
expect "a kill: lor ends by the signal" "$?" 143
expect "a kill: the command in hand ran to its end, no more" "$(cat "$log")" "K $c/pages/ls-apps.txt"
expect "a kill: the session directory is gone" "$(cd "$shared" && ls -d lor-* 2>/dev/null)" ""

# A TEMP that lor19 could not name whole in a command line: so long that
# lor19, which holds TEMP in 128 characters, would get the session directory
# cut, to TEMP itself (127 characters) or to a directory above it that others
# may write (the first 128 characters of a longer one); or with a blank, at
# which the command line of a compressed page splits. The session directory
# is made where it fits; nothing lands in TEMP or in that other directory,
# and the pages open, the compressed one too.
long=$work/l
while [ ${#long} -lt 127 ]; do long=${long}x; done
above=$long
while [ ${#above} -lt 128 ]; do above=${above}y; done
mkdir -p "$long" "$above/deeper" "$work/with blank"
chmod 1777 "$long" "$above" "$above/deeper" "$work/with blank"
for temp in "$long" "$above/deeper" "$work/with blank"; do
  : >"$log"
  (cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" SESSION=L TEMP="$temp" \
    "VIEWER=tagview %f %i" "$c/lor" -s ls -s guide >"$work/out.L" 2>"$work/err.L" </dev/null)
  expect "TEMP $temp: lor's exit code" "$?" 0
  expect "TEMP $temp: the three ls and the guide opened" \
    "$(sed 's|/lor-[^/]*/|/SESSION/|' "$log")" "L $c/pages/ls-apps.txt
L $c/ls3.txt
L $c/ls.txt
L /tmp/SESSION/guide.txt"
  expect "TEMP $temp: nothing left in it" "$(ls -A "$temp")" ""
  expect "TEMP $temp: nothing left above it" "$(ls -A "$above" | grep -v '^deeper$')" ""
  expect_has "TEMP $temp: one line says where the session went" "$(cat "$work/err.L")" \
    "making it in /tmp"
done

# --- lor: where the session directory may go
# Rows: who owns TEMP | its mode | the reason lor names. A place that another
# user owns or may write is passed over, with one line, for the next one; the
# session directory is made there and nothing lands in TEMP. Another user
# racing to swap whatever lor makes in their TEMP finds nothing to swap.
cat >"$c/whereview" <<EOF
#!/bin/sh
for d in "\$SHARED"/lor-* /tmp/lor-*; do
  [ -d "\$d" ] && [ -e "\$d/lor.hst" ] && echo "\$d" >>"$log"
done
exit 0
EOF
chmod 755 "$c/whereview"
for victim in "${victims[@]}"; do
  who=${victim:-root}
  while IFS='|' read -r owner mode reason; do
    [ "$owner" = nobody ] && [ ${#as_nobody[@]} -eq 0 ] && continue
    base=$work/base-$owner-$mode
    mkdir -p "$base"
    [ "$owner" = nobody ] && chown nobody:nogroup "$base"
    chmod "$mode" "$base"
    racer=
    if [ "$owner" = nobody ]; then
      # The other user's swap: any lor-* in their TEMP renamed away and a 0777
      # directory of theirs put in its place.
      "${as_nobody[@]}" sh -c 'while :; do for d in "$1"/lor-*; do
        [ -d "$d" ] && mv "$d" "$d.gone" && mkdir -m 777 "$d"; done; sleep 0.01; done' sh "$base" &
      racer=$!
    fi
    : >"$log"
    chmod 666 "$log"
    rm -f "$work/pwned"
    (cd "$work" && as_victim "$victim" env -i PATH=/usr/bin:/bin HOME="$work" LOR_HOME="$c" TEMP="$base" \
      SHARED="$base" "VIEWER=whereview %f" "$c/lor" -s intro >"$work/out.W" 2>"$work/err.W" </dev/null)
    code=$?
    if [ -n "$racer" ]; then
      kill "$racer" 2>/dev/null
      wait "$racer" 2>/dev/null
    fi
    what="$who, TEMP of $owner, mode $mode"
    expect "$what: exit code" "$code" 0
    expect "$what: one line says why and where" "$(cat "$work/err.W")" \
      "lor: cannot make a private directory in $base (TEMP): $reason; making it in /tmp"
    expect_has "$what: the session directory was in /tmp" "$(cat "$log")" "/tmp/lor-"
    expect "$what: nothing made in TEMP" "$(ls -A "$base")" ""
    [ -e "$work/pwned" ] && fail "$what: another user's program ran"
  done <<'ROWS'
root|777|other users may write it
root|775|other users may write it
nobody|1777|it belongs to another user
nobody|777|it belongs to another user
ROWS
done
# TMPDIR is the next choice, and is checked the same way.
mkdir "$work/tmpdir-open"
chmod 777 "$work/tmpdir-open"
(cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" TEMP="$work/base-root-777" \
  TMPDIR="$work/tmpdir-open" SHARED=/nonexistent "VIEWER=whereview %f" "$c/lor" -s intro \
  >"$work/out.W" 2>"$work/err.W" </dev/null)
expect "TEMP and TMPDIR both open: exit code" "$?" 0
expect "TEMP and TMPDIR both open: one line for each" "$(cat "$work/err.W")" \
  "lor: cannot make a private directory in $work/base-root-777 (TEMP): other users may write it; making it in $work/tmpdir-open
lor: cannot make a private directory in $work/tmpdir-open (TMPDIR): other users may write it; making it in /tmp"
# No safe place at all (a /tmp that everyone may write, in a mount namespace
# of the test's own): lor says so and runs nothing.
if unshare -m true 2>/dev/null; then
  : >"$log"
  # The scratch directory is in /tmp: it is reached from the current directory.
  (cd "$work" && unshare -m sh -c 'mount -t tmpfs -o mode=0777 none /tmp &&
    exec env -i PATH=/usr/bin:/bin HOME=/ TEMP=base-root-777 "VIEWER=whereview %f" \
      c/lor -s intro' >out.W 2>err.W </dev/null)
  expect "no safe place: exit code" "$?" 1
  expect "no safe place: the last line says so" "$(tail -n 1 "$work/err.W")" \
    "lor: no safe place for the session directory; set TEMP to a directory of your own"
  expect "no safe place: nothing ran" "$(cat "$log")" ""
else
  echo "SKIP: no safe place for the session directory: no mount namespace here (unshare -m)"
fi

# --- lor: a second process of the same user swaps the session directory
# between two runs of lor19 (the viewer of the first page does it): the
# next start of lor19 finds that TEMP is not the directory lor made, nothing
# more is opened, lor ends with exit code 1, and the directory put in its
# place is left as it is; what lor made is emptied where it was moved to.
cat >"$c/swapview" <<EOF
#!/bin/sh
echo "\$1" >>"$log"
for d in "$shared"/lor-*; do
  mv "\$d" "$work/moved" && mkdir -m 777 "\$d" && echo planted >"\$d/mine"
done
EOF
chmod 755 "$c/swapview"
: >"$log"
rm -rf "$work/moved"
(cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" TEMP="$shared" \
  "VIEWER=swapview %f" "$c/lor" -s ls >"$work/out.S" 2>"$work/err.S" </dev/null)
expect "a swapped session directory: exit code" "$?" 1
expect "a swapped session directory: only the first page opened" "$(cat "$log")" "$c/pages/ls-apps.txt"
expect_has "a swapped session directory: lor19 says why" "$(cat "$work/err.S")" \
  "is not the session directory lor made; nothing was run"
planted=$(ls -d "$shared"/lor-* 2>/dev/null | head -n 1)
if [ -n "$planted" ]; then
  expect "a swapped session directory: the one put in its place stays, untouched" \
    "$(ls -A "$planted") $(cat "$planted/mine")" "mine planted"
  rm -rf "$planted"
else
  fail "a swapped session directory: the one put in its place was removed"
fi
expect "a swapped session directory: what lor made is emptied" "$(ls -A "$work/moved")" ""
rm -rf "$work/moved"

# --- lor: the removal at the end against a subdirectory swapped for a link
# to the user's own files, again and again while lor removes the session
# directory (the viewer sets it up and leaves a second process swapping).
mkdir -p "$work/precious"
echo "keep me" >"$work/precious/file"
for i in $(seq 1 50); do echo x >"$work/precious/more$i"; done
# The swapper exchanges the subdirectory and a link to those files
# atomically (renameat2 RENAME_EXCHANGE), as fast as it can, for 2 seconds.
cat >"$work/swapper.py" <<'EOF'
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
d, target = sys.argv[1], sys.argv[2]
os.symlink(target, d + "/lnk")
a, b = (d + "/sub").encode(), (d + "/lnk").encode()
end = time.time() + 2
while time.time() < end and os.path.lexists(d):
    libc.renameat2(-100, a, -100, b, 2)
EOF
cat >"$c/raceview" <<EOF
#!/bin/sh
for d in "$shared"/lor-*; do
  mkdir -p "\$d/sub/deeper" && for i in 1 2 3 4 5 6 7 8; do echo x >"\$d/sub/f\$i"; done
  setsid python3 "$work/swapper.py" "\$d" "$work/precious" </dev/null >/dev/null 2>&1 &
done
sleep 0.2
EOF
chmod 755 "$c/raceview"
for try in 1 2 3 4 5; do
  (cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" TEMP="$shared" \
    "VIEWER=raceview %f" "$c/lor" -s intro >/dev/null 2>&1 </dev/null)
  expect "the removal race, try $try: the link's target is untouched" \
    "$(cat "$work/precious/file" 2>/dev/null) $(ls "$work/precious" | wc -l)" "keep me 51"
done
sleep 2.2 # the last swapper ends
# What a swapper kept re-creating while the removal ran may be left.
rm -rf "$shared"/lor-*
# Another user cannot even try: the session directory is private to its user.
if [ ${#as_nobody[@]} -gt 0 ]; then
  cat >"$c/otherview" <<EOF
#!/bin/sh
for d in "$shared"/lor-*; do
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    ln -s "$work/precious" "\$d/sub" 2>/dev/null && echo planted >>"$log"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    mv "\$d" "\$d.gone" 2>/dev/null && echo moved >>"$log"
done
exit 0
EOF
  chmod 755 "$c/otherview"
  : >"$log"
  (cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" TEMP="$shared" \
    "VIEWER=otherview %f" "$c/lor" -s intro >/dev/null 2>&1 </dev/null)
  expect "another user: no link planted in, and no rename of, the session directory" "$(cat "$log")" ""
  expect "another user: the link's target is untouched" "$(cat "$work/precious/file")" "keep me"
fi
expect "no session directory is left" "$(cd "$shared" && ls -d lor-* 2>/dev/null)" ""

# --- an expanded member is the user's alone, with TEMP and without
cat >"$c/modeview" <<EOF
#!/bin/sh
stat -c '%a' "\$1" >>"$log"
EOF
chmod 755 "$c/modeview"
: >"$log"
(cd "$work" && umask 022 && exec env -i PATH=/usr/bin:/bin HOME="$work" TEMP="$shared" \
  "VIEWER=modeview %f" "$c/lor" -s guide >/dev/null 2>&1 </dev/null)
(cd "$work" && umask 022 && exec env -i PATH=/usr/bin:/bin HOME="$work" \
  "VIEWER=modeview %f" "$c/lor19" -s guide >/dev/null 2>&1 </dev/null)
expect "an expanded member, with TEMP and without: mode 600" "$(cat "$log")" "600
600"

e2e_finish
