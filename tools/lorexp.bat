#!/bin/sh
# lorexp.bat -e|-c ARCHIVE MEMBER COMMAND...
#
# The expansion script for compressed entries. Expands MEMBER of the zip
# ARCHIVE to the file the command names (the command word whose last
# component is the member; else $TEMP/MEMBER, or $TMPDIR/MEMBER or
# /tmp/MEMBER without TEMP), readable by the user alone, runs the command through lor's runner (no shell:
# the words are passed on as they are), for -c stores the member back into
# the archive when it was changed, and removes the expanded file. An edit
# that cannot be stored back is kept in a new directory (mktemp -d), named
# in the line that says so.
#
# The expanded file is checked against the archive's size and CRC-32 of the
# member before anything runs: unzip reports no error when the file system
# fills up, so a file cut short gives one line and a failure exit instead of
# a cut page shown, or edited and stored back. A member the command left as
# it was is not stored back.
#
# The member is looked up in the archive as DOS names are on this host:
# exactly, else ignoring case, else by its 8.3 form; first as the whole name
# in the archive, then as the name's last component. A missing archive or
# member gives one line on standard error and changes nothing.

me=lorexp.bat
# The archive's names are compared byte by byte, in the C locale; the
# command runs in the user's own (a viewer in the C locale shows UTF-8 text
# as escapes).
user_lc_all_set=${LC_ALL+set}
user_lc_all=${LC_ALL-}
LC_ALL=C
export LC_ALL

fail() {
  printf '%s: %s\n' "$me" "$1" >&2
  exit 1
}

[ $# -ge 4 ] || fail "usage: $me -e|-c ARCHIVE MEMBER COMMAND..."
case $1 in
  -e | -E) edit=false ;;
  -c | -C) edit=true ;;
  *) fail "usage: $me -e|-c ARCHIVE MEMBER COMMAND..." ;;
esac
archive=$2
member=$3
shift 3

here=$(dirname -- "$0")
runner=$here/lor
[ -x "$runner" ] || fail "cannot find lor beside $me"

case $archive in
  /*) ;;
  *) archive=$(pwd)/$archive ;;
esac
[ -f "$archive" ] || fail "archive not found: $archive"

lower() { printf '%s' "$1" | tr '[:upper:]' '[:lower:]'; }

# The archive's own name for the member.
names=$(unzip -Z1 "$archive" 2>/dev/null) || fail "not a zip archive: $archive"
name=$(printf '%s\n' "$names" | sort | M=$member awk '
  function short(s,   base, ext, dot) {
    dot = index(s, ".")
    if (dot == 0) return substr(s, 1, 8)
    base = substr(s, 1, dot - 1); ext = substr(s, dot)
    return substr(base, 1, 8) substr(ext, 1, 4)
  }
  function last(s) { sub(/.*\//, "", s); return s }
  /\/$/ { next }
  { n[++count] = $0 }
  END {
    m = ENVIRON["M"]
    for (pass = 0; pass < 2; pass++) {
      for (i = 1; i <= count; i++) k[i] = pass ? last(n[i]) : n[i]
      for (i = 1; i <= count; i++) if (k[i] == m) { print n[i]; exit }
      for (i = 1; i <= count; i++) if (tolower(k[i]) == tolower(m)) { print n[i]; exit }
      for (i = 1; i <= count; i++) if (tolower(short(k[i])) == tolower(m)) { print n[i]; exit }
    }
  }')
[ -n "$name" ] || fail "$member not found in $archive"
# unzip reads its member arguments as patterns: every character that could
# mean more (and a leading "-") is escaped.
pattern=$(printf '%s' "$name" | sed 's/[][*?\\-]/\\&/g')

# "SIZE CRC" of the member as the archive records it, the CRC-32 in eight
# lower-case hex digits.
archived_sum() {
  unzip -qqv "$archive" "$pattern" 2>/dev/null | awk 'NR == 1 { print $1, tolower($7) }'
}

# "SIZE CRC" of a file, the same way: gzip's trailer holds the CRC-32 of what
# it packed, least significant byte first.
file_sum() {
  size=$(wc -c <"$1") &&
    crc=$(gzip -1c <"$1" | tail -c 8 | od -An -tx1 | awk '{ print $4 $3 $2 $1 }') &&
    echo "$size $crc"
}

# The file the command names.
expanded=
wanted=$(lower "$member")
for word in "$@"; do
  case $word in
    */*)
      if [ "$(lower "${word##*/}")" = "$wanted" ]; then
        expanded=$word
        break
      fi
      ;;
  esac
done
if [ -z "$expanded" ]; then
  dir=${TEMP:-${TMPDIR:-/tmp}}
  expanded=${dir%/}/$member
fi

# A file already there is replaced, never written through: a link planted in a
# shared temporary directory must not lead the expansion to another file.
rm -f -- "$expanded" 2>/dev/null
if [ -e "$expanded" ] || [ -L "$expanded" ]; then
  fail "cannot replace $expanded"
fi
# The expanded file is the user's alone (mode 0600).
if ! (umask 077 && set -C && unzip -p "$archive" "$pattern" >"$expanded") 2>/dev/null; then
  rm -f -- "$expanded"
  fail "cannot expand $name from $archive to $expanded"
fi
want=$(archived_sum)
got=$(file_sum "$expanded")
if [ -z "$want" ] || [ "$got" != "$want" ]; then
  rm -f -- "$expanded"
  if [ -z "$want" ]; then
    why="the archive lists no size and CRC-32 for it"
  elif [ "${got%% *}" -lt "${want%% *}" ] 2>/dev/null; then
    why="only ${got%% *} of its ${want%% *} bytes were written (is the file system full?)"
  elif [ "${got%% *}" != "${want%% *}" ]; then
    # unzip wrote more than the member: the archive holds that name twice.
    why="${got%% *} bytes came out, not the ${want%% *} the archive lists (is the name in it twice?)"
  else
    why="its CRC-32 is ${got#* }, not ${want#* }"
  fi
  fail "cannot expand $name from $archive whole to $expanded: $why; nothing was run"
fi
# A compressed program is run as the expanded file itself.
if [ "$1" = "$expanded" ]; then chmod u+x -- "$expanded"; fi

if [ -n "$user_lc_all_set" ]; then
  LC_ALL=$user_lc_all "$runner" --run "$@"
else
  (unset LC_ALL && exec "$runner" --run "$@")
fi
status=$?

# Unchanged: the archive's size and CRC-32, and then byte for byte the same.
unchanged() {
  [ "$(file_sum "$expanded")" = "$want" ] && unzip -p "$archive" "$pattern" | cmp -s - "$expanded"
}

# An edit that cannot be stored back is moved out of the directory it was
# expanded in (lor and lor19 remove that directory when the command has
# ended) into a new directory of the user's own, which nothing removes, and
# the line says where it is.
keep_edit() {
  if keep_dir=$(mktemp -d 2>/dev/null || mktemp -d -p /tmp 2>/dev/null); then
    if mv -- "$expanded" "$keep_dir/" 2>/dev/null; then
      fail "$1; the edited file is kept at $keep_dir/${expanded##*/}"
    fi
    rmdir -- "$keep_dir"
  fi
  fail "$1, and the edited file could not be moved out of $expanded"
}

if $edit && [ -f "$expanded" ] && ! unchanged; then
  # Stored under the archive's own name for the member, from a staging
  # directory, so the file replaces the member instead of joining it.
  staging=$(mktemp -d) || keep_edit "cannot store $name back into $archive"
  mkdir -p -- "$staging/$(dirname -- "$name")" &&
    cp -- "$expanded" "$staging/$name" &&
    (cd "$staging" && zip -q -nw "$archive" "./$name")
  stored=$?
  rm -rf -- "$staging"
  [ $stored -eq 0 ] || keep_edit "cannot store $name back into $archive"
fi
rm -f -- "$expanded"
exit $status
