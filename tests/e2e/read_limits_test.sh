#!/bin/bash
# read on pages that unpack to far more than they weigh: a manual page
# (.1.bz2), an HTML page (.html.gz) and a text (.txt.xz) of a few kilobytes
# that hold 4 GiB each. At most 64 MiB of the decompressed bytes reach the
# formatter, converter or pager, then a line says the page was cut; a page of
# exactly 64 MiB is whole. The formatter and the converter (recording ones
# here, on a PATH of only what read needs, with the real decompressors) run
# under a memory limit of 1 GiB.
set -u
. "$(dirname "$0")/lib.sh"

cap=67108864
note="read: the page was cut at 64 MB; the rest of it is not shown"

mkdir -p "$work/path" "$work/pages"
for t in sh sed cat head wc gzip bzip2 xz; do
  ln -s "$(command -v "$t")" "$work/path/$t"
done
# man -l and the converter tell what they were given and their memory limit;
# with FAIL set they fail as one out of memory does, with a message.
for t in man html2text; do
  printf '#!/bin/sh\necho "%s $*: $(wc -c) bytes, memory limit $(ulimit -v)"\n' "$t" >"$work/path/$t"
  printf '[ -z "$FAIL" ] || { echo "Out of memory" >&2; exit 3; }\n' >>"$work/path/$t"
  chmod +x "$work/path/$t"
done
# The pager keeps what it is given, at most 100 MB of it, so a read that
# hands on everything fails the test without filling the disk.
cat >"$work/keep" <<EOF
#!/bin/sh
head -c 100000000 >"$work/got"
EOF
chmod +x "$work/keep"

# A bomb: a first stream with the page's beginning, then 64 streams of 64 MiB
# of zeros each (gzip, bzip2 and xz read concatenated streams as one). The
# zeros are packed once per compressor.
bomb() { # FILE COMPRESSOR HEAD
  local file=$1 z=$2 head=$3
  printf '%s' "$head" | $z >"$file"
  head -c "$cap" /dev/zero | $z >"$work/chunk"
  local i
  for i in $(seq 64); do cat "$work/chunk"; done >>"$file"
}
bomb "$work/pages/bomb.1.bz2" "bzip2 -1" $'.TH BOMB 1\n.SH NAME\nbomb\n'
bomb "$work/pages/bomb.html.gz" "gzip -1" $'<html><body><p>bomb</p>\n'
bomb "$work/pages/bomb.txt.xz" "xz -0 -T1" $'the bomb\n'
# exactly 64 MiB, the last chunk packed
cp "$work/chunk" "$work/pages/whole.txt.xz"

reads() { # [VAR=value...] FILE: read with the keeping pager; its exit code in $code
  rm -f "$work/got"
  run PATH="$work/path" PAGER="$work/keep" MANWIDTH=80 "${@:1:$#-1}" -- sh "$BIN/read" "${!#}" Bomb
}

# file|what the formatter or converter tells
for row in "bomb.1.bz2|man -l -: $cap bytes, memory limit 1048576" \
  "bomb.html.gz|html2text : $cap bytes, memory limit 1048576"; do
  file=${row%%|*}
  reads "$work/pages/$file"
  expect "$file: exit code" "$code" 0
  expect "$file: errors" "$(cat "$work/err")" ""
  expect "$file: 64 MiB handed on, under the limit, then the cut" "$(cat "$work/got")" \
    "${row#*|}"$'\n\n'"$note"
done

reads "$work/pages/bomb.txt.xz"
expect "bomb.txt.xz: exit code" "$code" 0
expect "bomb.txt.xz: errors" "$(cat "$work/err")" ""
expect "bomb.txt.xz: the page's beginning" "$(head -n 1 "$work/got")" "the bomb"
expect "bomb.txt.xz: 64 MiB and the line about the cut" "$(wc -c <"$work/got")" \
  $((cap + ${#note} + 2))
expect "bomb.txt.xz: the last line" "$(tail -n 1 "$work/got" | tr -d '\000')" "$note"

reads "$work/pages/whole.txt.xz"
expect "a page of exactly 64 MiB: all of it, nothing more" "$(wc -c <"$work/got")" "$cap"

# A formatter or converter that fails (as one does at the memory limit) keeps
# its messages off the pager's screen; a line at the page's end says so.
printf '.TH SMALL 1\n' | gzip >"$work/pages/small.1.gz"
printf '<p>small</p>\n' | gzip >"$work/pages/small.html.gz"
for row in "small.1.gz|man -l -: 12 bytes, memory limit 1048576|man could not format" \
  "small.html.gz|html2text : 13 bytes, memory limit 1048576|html2text could not convert"; do
  IFS='|' read -r file told failed <<<"$row"
  reads FAIL=1 "$work/pages/$file"
  expect "$file, failing: errors" "$(cat "$work/err")" ""
  expect "$file, failing: the page and the line" "$(cat "$work/got")" \
    "$told"$'\n\n'"read: $failed the page (exit code 3)"
done

e2e_finish
