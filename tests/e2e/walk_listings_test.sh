#!/bin/bash
# What the searches list and open, byte for byte, over a table of catalogues:
# the two generated ones of the benchmarks (100,000 entries in four levels,
# and the manuals' size), the sample, a catalogue whose topics lead back into
# their own way down, and one whose database a viewer rewrites between two
# opened entries. Each run's standard output and the viewer's and editor's
# log are compared by checksum with walk_listings.table, written once from a
# walk that read one record per call; LOR_RECORD=1 writes the table afresh.
set -u
. "$(dirname "$0")/lib.sh"

table=$SRC/tests/e2e/walk_listings.table
recorded=$work/recorded
: >"$recorded"
run_env=("VIEWER=logview %f %i" "EDITOR=logedit %f")

# case NAME DRIVE [VAR=value...] -- WORDS...: lor19 on DRIVE with WORDS.
case_of() {
  local name=$1 drive=$2
  shift 2
  rm -f "$log"
  run "$@"
  local sum
  sum=$({ cat "$work/out"; echo "-- log"; cat "$log" 2>/dev/null; echo "-- exit $code"; } |
    sed "s|$drive|DRIVE|g" | tee "$work/case.$name" | sha256sum | cut -d' ' -f1)
  printf '%s %s %s\n' "$name" "$sum" "$(wc -l <"$work/case.$name")" >>"$recorded"
}

tools() { # DIR: the logging viewer and editor, the viewer's first line logged
  cat >"$1/logview" <<EOS
#!/bin/sh
echo "view \$*" >>"$log"
head -n 1 "\$1" >>"$log" 2>/dev/null
EOS
  cat >"$1/logedit" <<EOS
#!/bin/sh
echo "edit \$*" >>"$log"
EOS
  chmod +x "$1/logview" "$1/logedit"
}

# --- the benchmarks' catalogues
big=$work/big
drive_c "$big" lor19
"$BIN/tests/make_catalogue" "$big" >/dev/null || fail "make_catalogue"
tools "$big"
run_env+=("PATH=$big:/usr/bin:/bin")
for words in "-f zebra" "-k quartz" "-f e" "-k about" "-s zebra407" "-e alpha1" "-f nothing-like-it" \
  "-s kernel-T03" "-T kernel-T03"; do
  case_of "big${words// /}" "$big" -- "$big/lor19" $words
done
man=$work/manuals
drive_c "$man" lor19
"$BIN/tests/make_catalogue" --manuals "$man" >/dev/null || fail "make_catalogue --manuals"
tools "$man"
run_env[2]="PATH=$man:/usr/bin:/bin"
for words in "-f print" "-k memory" "-s xylophone" "-e xylophone" "-f xylo -k planted"; do
  case_of "manuals${words// /}" "$man" -- "$man/lor19" $words
done

# --- the sample
sample=$work/sample
sample_drive_c "$sample" lor19
tools "$sample"
run_env[2]="PATH=$sample:/usr/bin:/bin"
for words in "-f a" "-k the" "-s Keys" "-e Adding" "-s Nesting -e Mouse" "-T Deeper"; do
  case_of "sample${words// /}" "$sample" -- "$sample/lor19" $words
done

# --- topics that lead back: lor.ini holds itself, a child holds its parent
# and itself, a grandchild holds lor.ini again
cyc=$work/cyclic
drive_c "$cyc" lor19
tools "$cyc"
mkdir -p "$cyc/sub/deep"
pack "$cyc/lor.ini" <<EOS
Again${T}The root again${T}lor.ini${T}0
Page${T}A page${T}page.txt${T}1
Sub${T}Down${T}sub\\sub.lor${T}0
EOS
pack "$cyc/sub/sub.lor" <<EOS
Deep${T}Further down${T}deep\\deep.lor${T}0
Page${T}Sub page${T}subpage.txt${T}1
Self${T}Itself${T}sub.lor${T}0
Up${T}The root${T}..\\lor.ini${T}0
EOS
pack "$cyc/sub/deep/deep.lor" <<EOS
Page${T}Deep page${T}deeppage.txt${T}1
Root${T}The root${T}..\\..\\lor.ini${T}0
Sub${T}The parent${T}..\\sub.lor${T}0
EOS
echo "root page" >"$cyc/page.txt"
echo "sub page" >"$cyc/sub/subpage.txt"
echo "deep page" >"$cyc/sub/deep/deeppage.txt"
run_env[2]="PATH=$cyc:/usr/bin:/bin"
for words in "-f a" "-k page" "-s page" "-e page" "-T Root" "-T Up"; do
  case_of "cyclic${words// /}" "$cyc" -- "$cyc/lor19" $words
done

# --- a database rewritten by the viewer while the walk stands in it: the
# first view puts entries in front of the open one, the second takes them
# away again and more besides
chg=$work/changing
drive_c "$chg" lor19
tools "$chg"
pack "$chg/lor.ini" <<EOS
Apps${T}${T}apps.lor${T}0
ls${T}List files${T}ls.txt${T}1
EOS
pack "$chg/apps.lor" <<EOS
cat${T}cat in apps${T}cat.txt${T}1
ls${T}ls in apps${T}ls-apps.txt${T}1
mv${T}mv in apps${T}mv.txt${T}1
zz ls${T}last ls${T}zz.txt${T}1
EOS
pack "$chg/apps.longer" <<EOS
aa${T}new in front${T}aa.txt${T}1
ab ls${T}new ls in front${T}ab.txt${T}1
cat${T}cat in apps${T}cat.txt${T}1
ls${T}ls in apps${T}ls-apps.txt${T}1
ls2${T}ls2 new${T}ls2.txt${T}1
mv${T}mv in apps${T}mv.txt${T}1
zz ls${T}last ls${T}zz.txt${T}1
EOS
pack "$chg/apps.shorter" <<EOS
ls${T}ls in apps${T}ls-apps.txt${T}1
zz ls${T}last ls${T}zz.txt${T}1
EOS
for f in ls cat ls-apps mv zz aa ab ls2; do echo "page $f" >"$chg/$f.txt"; done
cat >"$chg/logview" <<EOS
#!/bin/sh
echo "view \$*" >>"$log"
n=\$(cat "$chg/views" 2>/dev/null || echo 0)
n=\$((n + 1)); echo \$n >"$chg/views"
[ \$n = 1 ] && cp "$chg/apps.longer" "$chg/apps.lor"
[ \$n = 2 ] && cp "$chg/apps.shorter" "$chg/apps.lor"
exit 0
EOS
chmod +x "$chg/logview"
cp "$chg/apps.lor" "$chg/apps.orig"
run_env[2]="PATH=$chg:/usr/bin:/bin"
for words in "-s ls" "-s ls -f ls" "-s cat -k ls" "-s aa -s ls"; do
  cp "$chg/apps.orig" "$chg/apps.lor"
  rm -f "$chg/views"
  case_of "changing${words// /}" "$chg" -- "$chg/lor19" $words
done

if [ "${LOR_RECORD:-}" = 1 ]; then
  cp "$recorded" "$table"
  echo "recorded $(wc -l <"$table") cases in $table"
  exit 0
fi
while read -r name sum lines; do
  want=$(grep "^$name " "$table")
  [ -n "$want" ] || { fail "$name: not in the table"; continue; }
  if [ "$want" != "$name $sum $lines" ]; then
    fail "$name: the listing or the opened commands changed (recorded: $want; now: $sum $lines)"
    head -n 20 "$work/case.$name"
  fi
done <"$recorded"
[ "$(wc -l <"$recorded")" = "$(wc -l <"$table")" ] || fail "the table holds other cases than this run"
[ -n "${LOR_KEEP:-}" ] && cp "$work"/case.* "$LOR_KEEP"/
e2e_finish
