#!/bin/bash
# A compressed page whose member cannot be expanded whole: unzip -p says
# nothing and exits 0 when the file system fills up, so lorexp.bat checks the
# expanded file against the archive's size and CRC-32. Viewing (-s, "-e"
# expansion) and editing (-e, "-c" expansion) of a page cut short by a full
# file system give one line from lorexp.bat and the command's failure, and
# neither run the viewer or editor nor touch the archive; an edit that changes
# nothing stores nothing back. The full file system is a small tmpfs for
# TEMP where mounting is allowed (in a mount namespace of the run's own), and
# everywhere an unzip on PATH that stops early as if the disk were full.
set -u
. "$(dirname "$0")/lib.sh"
. "$SRC/tests/support/handoff_catalogue.sh"
handoff_catalogue "$c" "$log"
mkdir -p "$work/hosttmp"
run_env=(TMPDIR="$work/hosttmp" "VIEWER=logview %f %i" "EDITOR=logedit %f")

# The guide, too big for the small file system: 300,000 bytes of text.
z=$work/zip
mkdir -p "$z"
{
  echo "the guide"
  head -c 225000 /dev/urandom | base64
} >"$z/guide.txt"
rm -f "$c/pages.zip"
(cd "$z" && zip -q "$c/pages.zip" guide.txt)
size=$(wc -c <"$z/guide.txt")
# The session directory's name in a log line, which mkdtemp makes up.
session_name() { sed 's|/lor-[A-Za-z0-9]\{6\}/|/lor-XXXXXX/|g'; }
cp "$c/pages.zip" "$work/pages.before"

# unzip as on a full file system: what -p writes stops after 4096 bytes, and
# it still exits 0.
real_unzip=$(command -v unzip)
mkdir -p "$work/fullbin"
cat >"$work/fullbin/unzip" <<EOF
#!/bin/sh
case \$1 in
  -p) "$real_unzip" "\$@" | head -c 4096; exit 0 ;;
esac
exec "$real_unzip" "\$@"
EOF
chmod +x "$work/fullbin/unzip"

# A tmpfs of 64 KiB for TEMP, mounted in a mount namespace of the run's own
# (it goes away with the run), where this machine lets a test mount one; what
# the run left in it is listed in $work/left.
small=$work/small
mkdir -p "$small"
tmpfs=(unshare -m sh -c 'mount -t tmpfs -o size=64k,mode=0700 tmpfs "$0" || exit 99
  left=$1; shift; "$@"; status=$?; ls -A "$0" >"$left"; exit $status' "$small" "$work/left")
if ! "${tmpfs[@]}" true 2>/dev/null; then
  echo "note: no tmpfs can be mounted here (not root, or no mount namespace); the cut unzip stands for it"
  tmpfs=()
fi

# how|TEMP|the programs' PATH|the bytes that fit
cuts=("an unzip that stops early|$work/tmp|$work/fullbin:/usr/bin:/bin|4096")
[ ${#tmpfs[@]} -gt 0 ] && cuts+=("a full tmpfs|$small|/usr/bin:/bin|")
# lor's words|what it is
opens=("-s guide|viewing" "-e guide|editing")

for cut in "${cuts[@]}"; do
  IFS='|' read -r how temp path fit <<<"$cut"
  wrap=()
  [ "$temp" = "$small" ] && wrap=("${tmpfs[@]}")
  for open in "${opens[@]}"; do
    words=${open%|*}
    what="${open#*|} the guide with $how"
    rm -f "$log"
    # shellcheck disable=SC2086
    run PATH="$path" TEMP="$temp" -- "${wrap[@]}" "$c/lor" $words
    expect_has "$what: lorexp.bat says the member is not whole" "$(cat "$work/err")" \
      "lorexp.bat: cannot expand guide.txt from $c/pages.zip whole to $temp/lor-"
    expect_has "$what: how much came out" "$(cat "$work/err")" \
      "of its $size bytes were written (is the file system full?); nothing was run"
    [ -n "$fit" ] && expect_has "$what: the bytes written" "$(cat "$work/err")" "only $fit of"
    expect "$what: one line from lorexp.bat" "$(grep -c '^lorexp.bat:' "$work/err")" 1
    expect_has "$what: the command failed" "$(cat "$work/err")" "Command ended with exit code 1"
    [ -e "$log" ] && fail "$what: the viewer or editor ran: $(cat "$log")"
    cmp -s "$c/pages.zip" "$work/pages.before" || fail "$what: the archive changed"
    [ ${#wrap[@]} -eq 0 ] && ls -A "$temp" >"$work/left"
    expect "$what: nothing left in TEMP" "$(cat "$work/left")" ""
  done
done

# The checks pass a whole member: viewed and edited as before, the edit stored
# back, and an edit that changes nothing leaves the archive as it was, byte
# for byte.
rm -f "$log"
run TEMP="$work/tmp" -- "$c/lor" -s guide
expect "viewing the whole guide: errors" "$(cat "$work/err")" ""
expect "viewing the whole guide: the viewer saw it" "$(session_name <"$log" 2>/dev/null)" \
  "view $work/tmp/lor-XXXXXX/guide.txt Compressed guide
the guide"
run TEMP="$work/tmp" "EDITOR=logview %f" -- "$c/lor" -e guide
expect "an edit that changes nothing: errors" "$(cat "$work/err")" ""
cmp -s "$c/pages.zip" "$work/pages.before" || fail "an edit that changes nothing stored the member back"
run TEMP="$work/tmp" -- "$c/lor" -e guide
expect "an edit: errors" "$(cat "$work/err")" ""
expect "an edit: stored back" "$(unzip -p "$c/pages.zip" guide.txt | tail -n 1)" "edited"
expect "an edit: the rest kept" "$(unzip -p "$c/pages.zip" guide.txt | head -c "$size" | cmp - "$z/guide.txt" && echo same)" "same"

# A member whose bytes are not the archive's (a CRC-32 that does not match)
# is refused too: an unzip whose -p turns one byte.
cat >"$work/fullbin/unzip" <<EOF
#!/bin/sh
case \$1 in
  -p) "$real_unzip" "\$@" | sed '1s/^t/T/'; exit 0 ;;
esac
exec "$real_unzip" "\$@"
EOF
rm -f "$log"
cp "$c/pages.zip" "$work/pages.before"
run PATH="$work/fullbin:/usr/bin:/bin" TEMP="$work/tmp" -- "$c/lor" -e guide
expect_has "a member with other bytes: lorexp.bat says so" "$(cat "$work/err")" \
  "whole to $work/tmp/lor-"
expect_has "a member with other bytes: the CRC-32" "$(cat "$work/err")" \
  "its CRC-32 is "
[ -e "$log" ] && fail "a member with other bytes: the editor ran"
cmp -s "$c/pages.zip" "$work/pages.before" || fail "a member with other bytes: the archive changed"

# An archive that holds the member's name twice: unzip writes both, more than
# the member, and the line says so (not that the file system is full).
python3 - "$work/twice.zip" <<'EOF'
import sys, warnings, zipfile
warnings.simplefilter("ignore")
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("guide.txt", "the first guide\n" * 10)
    z.writestr("guide.txt", "the second guide\n")
EOF
mkdir -p "$work/twice"
rm -f "$log"
run TEMP="$work/twice" -- "$c/lorexp.bat" -e "$work/twice.zip" guide.txt "$c/logview" "$work/twice/guide.txt"
expect "a name twice: exit code" "$code" 1
expect "a name twice: the line" "$(cat "$work/err")" \
  "lorexp.bat: cannot expand guide.txt from $work/twice.zip whole to $work/twice/guide.txt: 177 bytes came out, not the 160 the archive lists (is the name in it twice?); nothing was run"
[ -e "$log" ] && fail "a name twice: the viewer ran"
expect "a name twice: nothing left" "$(ls -A "$work/twice")" ""

# An edit that cannot be stored back (a zip that fails) is not lost with the
# directory it was expanded in: it is moved to a new directory that the line
# names (in TMPDIR, else /tmp), and stays there after the run; the archive is
# as it was.
# Rows: how it runs | program | TEMP (- for none: lor19's private directory)
#       | TMPDIR | where the edit is kept
mkdir -p "$work/failbin"
printf '#!/bin/sh\necho "zip error: Output file write failure" >&2\nexit 15\n' >"$work/failbin/zip"
chmod +x "$work/failbin/zip"
cp "$c/pages.zip" "$work/pages.before"
while IFS='|' read -r how program temp tmpdir where; do
  what="an edit that cannot be stored back, $how"
  envs=(PATH="$work/failbin:/usr/bin:/bin" TMPDIR="$tmpdir")
  [ "$temp" = - ] || envs+=(TEMP="$temp")
  run "${envs[@]}" -- "$c/$program" -e guide
  expect_has "$what: lorexp.bat says so" "$(cat "$work/err")" \
    "lorexp.bat: cannot store guide.txt back into $c/pages.zip; the edited file is kept at $where/tmp."
  kept=$(sed -n 's/^lorexp.bat: .*; the edited file is kept at //p' "$work/err")
  expect "$what: the edit is where the line says" "$(tail -n 1 "$kept" 2>/dev/null)" "edited"
  cmp -s "$c/pages.zip" "$work/pages.before" || fail "$what: the archive changed"
  [ -n "$kept" ] && rm -rf -- "${kept%/*}"
  expect "$what: nothing else left in TMPDIR" "$(ls -A "$work/hosttmp")" ""
done <<ROWS
lor19 alone, without TEMP|lor19|-|$work/hosttmp|$work/hosttmp
through lor, with TEMP|lor|$work/tmp|$work/hosttmp|$work/hosttmp
through lor, TMPDIR missing|lor|$work/tmp|$work/missing|/tmp
ROWS

e2e_finish
