#!/bin/bash
# The built lor19 and lor on a catalogue of three levels: the -f and -k
# listings and their messages; -s, -e and bare names opening every match with
# the viewer and editor replaced by logging scripts, run at once without TEMP
# and handed off and resumed through lor with TEMP; a missing file's line;
# types above 6 never opened; the history and batch files byte for byte; and
# a compressed page viewed and edited through lorexp.bat.
set -u
. "$(dirname "$0")/lib.sh"

# Drive C: is the directory of the executables: copies, so that the test's
# catalogue stands beside them.
. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"
mkdir -p "$work/hosttmp"
run_env=(TMPDIR="$work/hosttmp" "VIEWER=logview %f %i" "EDITOR=logedit %f")
out() { cat "$work/out"; } # what the last run wrote on standard output

line() { printf '%-14s : %-15s-- %s' "$1" "$2" "$3"; }

# --- listings
run -- "$c/lor19" -f ls
expect "-f ls lists in walk order" "$(out)" "$(line '(Lor Page)' ls 'ls in apps')
$(line '(Topic)' Tools '')
$(line '(Lor Page)' ls 'ls in tools')
$(line '(Lor Page)' ls 'List files')
$(line '(Unknown)' ls 'Strange ls')
$(line '(Topic)' Tools '')"
run -- "$c/lor19" -k LS
expect "-k ls lists by description" "$(out)" "$(line '(Lor Page)' ls 'ls in apps')
$(line '(Lor Page)' ls 'ls in tools')
$(line '(Unknown)' ls 'Strange ls')"
run -- "$c/lor19" -f qq -k qq -f ntr
expect "not-found messages of -f and -k" "$(out)" "No suitable entries found
No entry matching QQ found
$(line '(Lor Page)' Intro 'Getting started')"
expect "exit code after listings" "$code" 0

# --- opening without TEMP: every match in one walk
rm -f "$log"
run -- "$c/lor19" -s ls
expect "-s ls without TEMP: output" "$(out)" "$c/misc/nofile.txt not found"
expect "-s ls without TEMP: exit code" "$code" 0
expect "-s ls without TEMP: viewer runs" "$(cat "$log")" "view $c/pages/ls-apps.txt ls in apps
page pages/ls-apps.txt
view $c/ls3.txt ls in tools
page ls3.txt
view $c/ls.txt List files
page ls.txt"
rm -f "$log"
run -- "$c/lor19" gone zap -e intro edit
expect "missing file, type 7, edit, program: output" "$(out)" "$c/misc/missing.txt not found
No entry matching GONE found
No entry matching ZAP found"
expect "missing file, type 7, edit, program: runs" "$(cat "$log")" "edit $c/intro.txt
program "
expect "the editor changed the page" "$(cat "$c/intro.txt")" "page intro.txt
edited"

# --- the hand-off from lor19 itself: exit code 255, history and batch files
rm -f "$log" "$work/tmp/lor.hst" "$work/tmp/lor.bat"
run TEMP="$work/tmp" -- "$c/lor19" -s ls
expect "lor19 -s ls with TEMP: exit code" "$code" 255
expect "lor19 -s ls with TEMP: nothing on standard output" "$(out)" ""
[ -e "$log" ] && fail "lor19 with TEMP ran the viewer itself"
printf '@echo off\r\nlogview C:\\pages\\ls-apps.txt ls in apps\r\n' >"$work/expected.bat"
cmp -s "$work/tmp/lor.bat" "$work/expected.bat" || fail "lor.bat of the first hand-off: $(od -c "$work/tmp/lor.bat" | head)"
pack_history "$work/expected.hst" <<EOF
depth 1
level 0${T}Topics List${T}C:\\lor.ini${T}0${T}C:\\lor.ini${T}1${T}1
level 1${T}Apps${T}apps.lor${T}0${T}C:\\apps.lor${T}3${T}1
args -s ls
count 2
changes 1
EOF
cmp "$work/tmp/lor.hst" "$work/expected.hst" || fail "lor.hst of the first hand-off"
# The resumed start goes on after the opened entry, in the level below.
run TEMP="$work/tmp" -- "$c/lor19" -s ls
expect "second start: exit code" "$code" 255
printf '@echo off\r\nlogview C:\\ls3.txt ls in tools\r\n' >"$work/expected.bat"
cmp -s "$work/tmp/lor.bat" "$work/expected.bat" || fail "lor.bat of the second hand-off"
pack_history "$work/expected.hst" <<EOF
depth 2
level 0${T}Topics List${T}C:\\lor.ini${T}0${T}C:\\lor.ini${T}1${T}1
level 1${T}Apps${T}apps.lor${T}0${T}C:\\apps.lor${T}3${T}1
level 2${T}Tools${T}tools.lor${T}0${T}C:\\tools.lor${T}2${T}1
args -s ls
count 2
changes 1
EOF
cmp "$work/tmp/lor.hst" "$work/expected.hst" || fail "lor.hst of the second hand-off"
# -v is saved as the changes-allowed word; a bare name keeps a count of 1.
rm -f "$work/tmp/lor.hst"
run TEMP="$work/tmp" -- "$c/lor19" -v intro
expect "lor19 -v intro: exit code" "$code" 255
od -An -tu2 -j2710 "$work/tmp/lor.hst" | tr -s ' ' >"$work/tail"
expect "lor19 -v intro: count 1, changes 0" "$(cat "$work/tail")" " 1 0"
expect "lor19 -v intro: saved line" "$(dd if="$work/tmp/lor.hst" bs=1 skip=2582 count=128 2>/dev/null | tr -d '\0')" "INTRO"
rm -f "$work/tmp/lor.hst" "$work/tmp/lor.bat"

# --- through lor: hand-off, command, resume, until the search is done
# lor hands off in a session directory of its own inside TEMP (or TMPDIR),
# removed when it ends.
sessions_gone() { # WHAT
  local left
  left=$(cd "$work" && ls -d tmp/lor-* hosttmp/lor-* 2>/dev/null)
  [ -n "$left" ] && fail "$1 left its session directory: $left"
}
# The session directory's name in a log line, which mkdtemp makes up.
session_name() { sed 's|/lor-[A-Za-z0-9]\{6\}/|/lor-XXXXXX/|g'; }
scenario() { # NAME EXPECTED-OUTPUT EXPECTED-LOG WORDS...
  local name=$1 want_out=$2 want_log=$3
  shift 3
  rm -f "$log"
  run TEMP="$work/tmp" -- "$c/lor" "$@"
  expect "lor $name: exit code" "$code" 0
  expect "lor $name: output" "$(out)" "$want_out"
  expect "lor $name: commands" "$(cat "$log" 2>/dev/null)" "$want_log"
  sessions_gone "lor $name"
  [ -s "$work/err" ] && fail "lor $name: standard error: $(cat "$work/err")"
}
three_ls="view $c/pages/ls-apps.txt ls in apps
page pages/ls-apps.txt
view $c/ls3.txt ls in tools
page ls3.txt
view $c/ls.txt List files
page ls.txt"
scenario "-s ls" "$c/misc/nofile.txt not found" "$three_ls" -s ls
scenario "ls" "$c/misc/nofile.txt not found" "$three_ls" ls
scenario "-s ls intro" "$c/misc/nofile.txt not found" "$three_ls
view $c/intro.txt Getting started
page intro.txt" -s ls intro
scenario "-e ls" "$c/misc/nofile.txt not found" "edit $c/pages/ls-apps.txt
edit $c/ls3.txt
edit $c/ls.txt" -e ls
scenario "-s gone" "$c/misc/missing.txt not found
No entry matching GONE found" "" -s gone
# a history file left in TEMP from an earlier run is neither resumed from nor
# touched: lor's hand-off files live in its session directory
cp "$work/expected.hst" "$work/tmp/lor.hst"
scenario "-f zap with a stale history file" "$(line '(Unknown)' zap Zapper)" "" -f zap
cmp -s "$work/tmp/lor.hst" "$work/expected.hst" || fail "lor changed a history file in TEMP"
rm -f "$work/tmp/lor.hst"
# lor passes its words on whole, and returns lor19's exit code
run TEMP="$work/tmp" -- "$c/lor" '-?'
expect "lor -? exit code" "$code" 1
# without TEMP lor runs lor19 once
rm -f "$log"
run -- "$c/lor" -s intro
expect "lor without TEMP: output and errors" "$(cat "$work/out" "$work/err")" ""
expect "lor without TEMP: viewer" "$(head -n 1 "$log")" "view $c/intro.txt Getting started"

# --- a compressed page, viewed and edited through lorexp.bat
for temp in "" "$work/tmp"; do
  how=${temp:+with TEMP}
  how=${how:-without TEMP}
  rm -f "$log"
  run ${temp:+"TEMP=$temp"} -- "$c/lor" -s guide
  expect "$how: -s guide output" "$(out)" ""
  expanded_dir=${temp:-$work/hosttmp}
  expect "$how: -s guide viewed the member expanded in lor's session directory" \
    "$(session_name <"$log")" "view $expanded_dir/lor-XXXXXX/guide.txt Compressed guide
the guide"
  sessions_gone "$how: -s guide"
done
rm -f "$log"
run TEMP="$work/tmp" -- "$c/lor" -e guide
expect "-e guide edited the member" "$(unzip -p "$c/pages.zip" guide.txt)" "the guide
edited"
expect "-e guide: the archive holds one member" "$(unzip -Z1 "$c/pages.zip")" "guide.txt"
sessions_gone "-e guide"
# a member missing from its archive: one line, nothing changed
pack "$c/lor.ini" <<EOF
Lost${T}Not in the archive${T}lost.txt pages.zip${T}4
EOF
cp "$c/pages.zip" "$work/before.zip"
rm -f "$log"
run -- "$c/lor19" lost
# the script's own line, then the search's line for a command that failed
expect "missing member: message" "$(cat "$work/err")" "lorexp.bat: lost.txt not found in $c/pages.zip
lor19: Command ended with exit code 1"
cmp -s "$c/pages.zip" "$work/before.zip" || fail "missing member: the archive changed"
[ -e "$log" ] && fail "missing member: the viewer ran"

# lorexp.bat on its own: a missing archive is one line and runs nothing; a
# link planted where the member is expanded is replaced, not written through.
rm -f "$log"
run -- "$c/lorexp.bat" -e "$work/none.zip" guide.txt "$c/logview" "$work/tmp/guide.txt"
expect "lorexp.bat, missing archive: message" "$(cat "$work/out" "$work/err")" \
  "lorexp.bat: archive not found: $work/none.zip"
expect "lorexp.bat, missing archive: exit code" "$code" 1
[ -e "$log" ] && fail "lorexp.bat, missing archive: the command ran"
echo "keep me" >"$work/victim"
ln -s "$work/victim" "$work/tmp/guide.txt"
run -- "$c/lorexp.bat" -e "$c/pages.zip" guide.txt logview "$work/tmp/guide.txt"
expect "lorexp.bat, planted link: the target is untouched" "$(cat "$work/victim")" "keep me"
expect "lorexp.bat, planted link: the member was viewed" "$(tail -n 1 "$log")" "the guide"
[ -e "$work/tmp/guide.txt" ] && fail "lorexp.bat, planted link: the expanded file was left"
# The command runs in the user's locale, not in the C locale the script keeps
# for comparing the archive's names.
cat >"$work/localeview" <<'LV'
#!/bin/sh
printf '%s|%s\n' "${LC_ALL-unset}" "${LANG-unset}" >"$LOCALELOG"
LV
chmod +x "$work/localeview"
for row in "LC_ALL=C.UTF-8|C.UTF-8|unset" "LANG=C.UTF-8|unset|C.UTF-8"; do
  setting=${row%%|*}
  run LOCALELOG="$work/locale" "$setting" -- "$c/lorexp.bat" -e "$c/pages.zip" guide.txt \
    "$work/localeview" "$work/tmp/guide.txt"
  expect "lorexp.bat with $setting: the command's locale" "$(cat "$work/locale" 2>&1)" "${row#*|}"
done

e2e_finish
