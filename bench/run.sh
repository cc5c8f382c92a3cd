#!/usr/bin/env bash
# The benchmarks of `make bench`: search, database, screen, memory, the
# same screen figures for Debian's dialog, the find box, and the Manuals
# topics beside apropos and whatis. Each section prints its figures and
# ratios last; a summary of all of them ends the run.
#
#   LOR_BIN=build/bench bench/run.sh
#
# LOR_BIN is a Release build configured with -DLOR_BENCH=ON (lor19 and the
# tools of bench/). Runs in well under five minutes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${LOR_SRC:=$(cd "$here/.." && pwd)}"
: "${LOR_BIN:?set LOR_BIN to a Release build made with -DLOR_BENCH=ON}"
LOR_BIN=$(cd "$LOR_BIN" && pwd)
export LOR_BIN LOR_SRC
B=$LOR_BIN/bench
for tool in make_catalogue database_bench find_bench machine_bench ranked_bench ptyrun runstat pread_floor; do
  [ -x "$B/$tool" ] || { echo "missing $B/$tool: build with -DLOR_BENCH=ON"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lor-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
summary=()
note() { summary+=("$1"); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }
ratio2() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" | head -n 1; }
# The smallest value of a field over the lines of a step.
min_of() { grep "^$1 " | sed -n "s/.*$2=\([0-9.-]*\).*/\1/p" | sort -n | head -n 1; }

# The median time to the first complete frame over five starts: ptyrun ARGS...
first_frame_ms() {
  local i
  for i in 1 2 3 4 5; do "${term_env[@]}" "$B/ptyrun" -q 40 frame "$@" | min_of frame ms; done |
    sort -n | sed -n 3p
}

export TERM_UNDER_TEST=xterm-256color
term_env=(env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 TERM=xterm-256color PATH=/usr/bin:/bin)

echo "== machine"
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "$(nproc) CPUs, ${cpu:-unknown CPU}, $(uname -sr)"
note "machine: $(nproc) CPUs, ${cpu:-unknown CPU}, $(uname -sr)"

# ---------------------------------------------------------------- search
echo
echo "== search: 100,000 entries in 1,000 topic databases, four levels"
cat_dir=$work/catalogue
"$B/make_catalogue" "$cat_dir" || exit 1
cp "$LOR_BIN/lor19" "$cat_dir/"
(cd "$cat_dir" && find . -name '*.LOR' -o -name lor.ini) >"$work/databases"
echo "$(wc -l <"$work/databases") database files, $(du -sk "$cat_dir" | cut -f1) KiB;" \
  "catalogue.txt $(wc -c <"$cat_dir/catalogue.txt") bytes"
runs=7
cd "$cat_dir" || exit 1
cat ./lor.ini $(cat "$work/databases") >/dev/null  # into the page cache
f=$("$B/runstat" $runs ./lor19 -f zebra)
k=$("$B/runstat" $runs ./lor19 -k quartz)
g=$("$B/runstat" $runs grep -F -c zebra catalogue.txt)
c=$("$B/runstat" $runs xargs -a "$work/databases" cat)
cd - >/dev/null || exit 1
echo "lor19 -f zebra       $f"
echo "lor19 -k quartz      $k"
echo "grep -F -c zebra     $g"
echo "cat of the databases $c"
fm=$(echo "$f" | field median_ms)
km=$(echo "$k" | field median_ms)
gm=$(echo "$g" | field median_ms)
cm=$(echo "$c" | field median_ms)
matches_f=$(cd "$cat_dir" && ./lor19 -f zebra | wc -l)
matches_k=$(cd "$cat_dir" && ./lor19 -k quartz | wc -l)
echo "listed: -f $matches_f lines, -k $matches_k lines; grep counts $(grep -F -c zebra "$cat_dir/catalogue.txt")"
per_record="n/a"
if command -v strace >/dev/null; then
  calls=$(cd "$cat_dir" && strace -f -c -o "$work/strace" ./lor19 -f zebra >/dev/null && cat "$work/strace")
  preads=$(echo "$calls" | awk '$NF == "pread64" { print $4 }')
  total=$(echo "$calls" | awk '$NF == "total" { print $4 }')
  per_record=$(awk -v p="${preads:-0}" 'BEGIN { printf "%.3f", p / 100000 }')
  calls_per_record=$(awk -v p="${total:-0}" 'BEGIN { printf "%.3f", p / 100000 }')
  echo "system calls of lor19 -f: $total in all, ${preads:-0} pread64 = $per_record per record" \
    "(one read per record, plus the count of each database opened)"
else
  echo "strace not installed: system calls per record not counted"
fi
echo "search figures: -f ${fm} ms = $(ratio "$fm" "$gm") x grep, $(ratio "$fm" "$cm") x cat;" \
  "-k ${km} ms = $(ratio "$km" "$gm") x grep, $(ratio "$km" "$cm") x cat (goal: within 4 x grep)"
note "search -f: ${fm} ms, $(ratio "$fm" "$gm") x grep (${gm} ms), $(ratio2 "$fm" "$cm") x cat (${cm} ms); goal at most 1.3 x cat"
note "search -k: ${km} ms, $(ratio "$km" "$gm") x grep, $(ratio2 "$km" "$cm") x cat; preads per record $per_record, system calls per record ${calls_per_record:-n/a} (strace -c -f; goal at most 0.1); goal at most 1.3 x cat"

# ---------------------------------------------------------------- database
echo
echo "== database: 65,000 entries (Google Benchmark)"
# The scratch database lives beside the build, on a disk rather than a tmpfs,
# so the flush of each change costs what it costs there.
echo "scratch file system: $(df -PT "$LOR_BIN" | awk 'NR == 2 { print $2 }')"
LOR_BENCH_DIR=$LOR_BIN "$B/database_bench" --benchmark_min_time=0.3 2>&1 |
  grep -v 'WARNING.*DEBUG' | tee "$work/db"
find_ns=$(grep '^BM_FindEntry' "$work/db" | awk '{ print $2, $3 }')
find_calls=$(field 'calls\/lookup' <"$work/db")
add_ms=$(grep '^BM_AddEntryAtFront' "$work/db" | awk '{ print $2, $3 }')
add_moved=$(field 'calls\/moved' <"$work/db")
add_split=$(grep '^BM_AddEntryAtFront' "$work/db" | sed -n 's/.*\(open+lock .*us\).*/\1/p')
floor_ms=$(grep '^BM_AddAtFrontFloor' "$work/db" | awk '{ print $2 }')
add_floor=$(ratio "$(grep '^BM_AddEntryAtFront' "$work/db" | awk '{ print $2 }')" "$floor_ms")
end_us=$(grep '^BM_ChangeAtTheEnd' "$work/db" | awk '{ print $2, $3 }')
end_split=$(grep '^BM_ChangeAtTheEnd' "$work/db" | sed -n 's/.*\(open+lock .*us\).*/\1/p')
echo "database figures: FindEntry $find_ns and $find_calls calls per look-up (log2 65000 + 1 = 17);" \
  "a change adding at the front $add_ms ($add_split), $add_moved calls per moved entry (design: 2);" \
  "a change adding at the end $end_us ($end_split)"
note "FindEntry in 65,000: $find_ns per look-up, $find_calls calls (at most 17)"
note "AddEntry at the front of 65,000, the whole change: $add_ms ($add_split), $(grep '^BM_AddEntryAtFront' "$work/db" | field 'calls\/add') system calls; $add_floor x the few-calls floor ($floor_ms ms; goal at most 3 x)"
note "a change adding at the end of 65,000 (lock and flush): $end_us ($end_split)"

# ---------------------------------------------------------------- screen
echo
echo "== screen: lor19 on a pseudo-terminal of 80 x 25 (TERM=xterm-256color)"
# Keys as the terminal description sends them (application cursor mode).
down='\eOB'
pgdn='\e[6~'
steps=(frame key:enter:'\r' key:move:$down key:move:$down key:move:$down key:move:$down
  key:pgdn:$pgdn key:pgdn:$pgdn resize:100x30 resize:80x25 rss)
(cd "$cat_dir" && "${term_env[@]}" "$B/ptyrun" -q 40 "${steps[@]}" quit:'\ex' -- ./lor19) >"$work/lor.screen"
sed 's/^/  /' "$work/lor.screen"
l_frame_ms=$(cd "$cat_dir" && first_frame_ms quit:'\ex' -- ./lor19)
l_frame_b=$(min_of frame bytes <"$work/lor.screen")
l_move=$(min_of move bytes <"$work/lor.screen")
l_pgdn=$(min_of pgdn bytes <"$work/lor.screen")
l_redraw=$(min_of resize bytes <"$work/lor.screen")
l_rss=$(min_of rss kib <"$work/lor.screen")

tmux_move="n/a"
if command -v tmux >/dev/null && [ -x "$here/bar_move_bytes.sh" ]; then
  echo "under tmux (bench/bar_move_bytes.sh):"
  out=$(bash "$here/bar_move_bytes.sh" 6 2>&1)
  echo "  $out"
  tmux_move=$(echo "$out" | sed -n 's/.*: min \([0-9]*\),.*/\1/p' | head -n 1)
  [ -n "$tmux_move" ] || tmux_move="n/a"
fi

idle="n/a"
if command -v tmux >/dev/null; then
  echo "idle CPU over 10 s (bench/idle_cpu.sh):"
  out=$(cd "$cat_dir" && bash "$here/idle_cpu.sh" "$cat_dir/lor19" 2>&1)
  echo "  $out"
  idle=$(echo "$out" | sed -n 's/.*= \([0-9.]*\)% of a core.*/\1/p')
  [ -n "$idle" ] || idle="n/a"
else
  echo "tmux not installed: idle CPU not measured"
fi
echo "screen figures: move $l_move bytes (tmux: $tmux_move; goal < 400), page down $l_pgdn," \
  "full redraw $l_redraw, first frame $l_frame_b bytes in $l_frame_ms ms (median of 5; goal < 50 ms)," \
  "idle ${idle}% of a core (goal < 1%)"
note "screen: move $l_move bytes (under tmux $tmux_move), page down $l_pgdn, redraw $l_redraw, first frame $l_frame_ms ms ($l_frame_b bytes), idle ${idle}% of a core"

# ---------------------------------------------------------------- memory
echo
echo "== memory: peak resident size"
s_rss=$(echo "$f" | field maxrss_kib)
echo "memory figures: browser run $l_rss KiB (VmHWM), 100,000-entry search $s_rss KiB (ru_maxrss);" \
  "goal < 8192 KiB"
note "memory: browser $l_rss KiB, 100,000-entry search $s_rss KiB (goal < 8192 KiB)"

# ---------------------------------------------------------------- peer
echo
echo "== peer: dialog --menu on the same pseudo-terminal"
if ! command -v dialog >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing dialog from Debian"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dialog >/dev/null 2>&1 ||
      { DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dialog >/dev/null 2>&1; }
  fi
fi
if command -v dialog >/dev/null; then
  items=()
  for i in $(seq 1 108); do items+=("entry$i" "Description of entry $i"); done
  "${term_env[@]}" "$B/ptyrun" -q 40 frame key:move:$down key:move:$down key:move:$down \
    key:move:$down key:pgdn:$pgdn key:pgdn:$pgdn resize:100x30 rss quit:'\e\e' -- \
    dialog --menu "Topics List" 22 70 16 "${items[@]}" >"$work/dialog.screen"
  sed 's/^/  /' "$work/dialog.screen"
  d_frame_ms=$(first_frame_ms quit:'\e\e' -- dialog --menu "Topics List" 22 70 16 "${items[@]}")
  d_frame_b=$(min_of frame bytes <"$work/dialog.screen")
  d_move=$(min_of move bytes <"$work/dialog.screen")
  d_pgdn=$(min_of pgdn bytes <"$work/dialog.screen")
  d_rss=$(min_of rss kib <"$work/dialog.screen")
  d_redraw=$(min_of resize bytes <"$work/dialog.screen")
  [ "${d_redraw:-0}" -gt 0 ] || d_redraw="none (no repaint within 5 s of the resize)"
  echo "peer figures: dialog move $d_move bytes, page down $d_pgdn, redraw $d_redraw, first frame $d_frame_b bytes in" \
    "$d_frame_ms ms, $d_rss KiB; lor19 / dialog: move $(ratio "$l_move" "$d_move")," \
    "page down $(ratio "$l_pgdn" "$d_pgdn"), first frame time $(ratio "$l_frame_ms" "$d_frame_ms")," \
    "bytes $(ratio "$l_frame_b" "$d_frame_b")"
  note "dialog --menu: move $d_move bytes, page down $d_pgdn, first frame $d_frame_ms ms ($d_frame_b bytes), $d_rss KiB; lor19/dialog move $(ratio "$l_move" "$d_move"), page down $(ratio "$l_pgdn" "$d_pgdn"), first frame $(ratio "$l_frame_ms" "$d_frame_ms")"
else
  echo "dialog not installed and not installable here (needs root and apt-get): peer skipped"
  note "dialog: skipped (not installed)"
fi

# ---------------------------------------------------------------- a large terminal
echo
echo "== screen at 200 x 60: lor19 over 200 entries beside dialog --menu of 200 items"
wide=$work/wide
mkdir -p "$wide"
for i in $(seq 1 200); do
  printf 'Entry%03d\tDescription of entry %d\tpage%d.txt\t1\n' "$i" "$i" "$i"
done | python3 "$LOR_SRC/tests/support/lor_pack.py" db-pack "$wide/lor.ini"
cp "$LOR_BIN/lor19" "$wide/"
wide_steps=(frame)
for _ in 1 2 3 4 5 6; do wide_steps+=(key:move:$down); done
wide_steps+=(key:pgdn:$pgdn key:pgdn:$pgdn key:pgdn:$pgdn)
(cd "$wide" && "${term_env[@]}" LOR_HOME="$wide" "$B/ptyrun" -q 40 -s 200x60 "${wide_steps[@]}" \
  quit:'\ex' -- ./lor19) >"$work/wide.lor"
sed 's/^/  /' "$work/wide.lor"
w_move=$(min_of move bytes <"$work/wide.lor")
w_pgdn=$(min_of pgdn bytes <"$work/wide.lor")
w_move_ms=$(grep '^move ' "$work/wide.lor" | sed -n 's/.* frame=\([0-9.]*\).*/\1/p' | sort -n | head -n 1)
if command -v dialog >/dev/null; then
  wide_items=()
  for i in $(seq 1 200); do wide_items+=("entry$i" "Description of entry $i"); done
  "${term_env[@]}" "$B/ptyrun" -q 40 -s 200x60 "${wide_steps[@]}" quit:'\e\e' -- \
    dialog --menu "Topics List" 56 190 51 "${wide_items[@]}" >"$work/wide.dialog"
  sed 's/^/  /' "$work/wide.dialog"
  wd_move=$(min_of move bytes <"$work/wide.dialog")
  wd_pgdn=$(min_of pgdn bytes <"$work/wide.dialog")
  wd_move_ms=$(grep '^move ' "$work/wide.dialog" | sed -n 's/.* frame=\([0-9.]*\).*/\1/p' | sort -n | head -n 1)
  note "200 x 60: move $w_move bytes, ${w_move_ms} ms; page down $w_pgdn bytes; dialog move $wd_move bytes, ${wd_move_ms} ms, page down $wd_pgdn; lor19/dialog bytes move $(ratio2 "$w_move" "$wd_move"), page down $(ratio2 "$w_pgdn" "$wd_pgdn"), time move $(ratio2 "$w_move_ms" "$wd_move_ms") (goal at most 1.0 x bytes, 1.5 x time)"
else
  note "200 x 60: move $w_move bytes, ${w_move_ms} ms; page down $w_pgdn bytes (dialog not installed)"
fi

# ---------------------------------------------------------------- responsiveness
echo
echo "== responsiveness: lor19 and dialog on the same pseudo-terminal (80 x 25, xterm-256color)"
# The frame= of each move step: the time from the key to the end of its frame.
move_times() { grep '^move ' | sed -n 's/.* frame=\([0-9.]*\).*/\1/p' | sort -n; }
median() { awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'; }
worst() { tail -n 1; }
# write() calls to the terminal in each frame, from strace -T: the writes to
# standard output between two waits for input (a read or poll that blocked for
# a millisecond or more). Prints the first frame's count, the largest count of
# any later frame, and the number of frames.
frame_writes() { # STRACE-OUTPUT
  awk '/(^| )write\(1, / { count++; next }
       { d = $NF; gsub(/[<>]/, "", d); if (d + 0 >= 0.001 && count > 0) { frames[++n] = count; count = 0 } }
       END { if (count > 0) frames[++n] = count; most = 0
             for (i = 2; i <= n; i++) if (frames[i] > most) most = frames[i]
             printf "%d %d %d\n", frames[1], most, n }' "$1"
}
moves=()
for _ in 1 2 3 4 5 6 7 8 9 10; do moves+=(key:move:$down); done
# Each program: its steps (lor19 opens the first topic, dialog is already in
# its list), and the keys that end it.
run_peer() { # NAME QUIT -- PROGRAM ARGS...
  local name=$1 quit=$2
  shift 3
  local pre=()
  [ "$name" = lor19 ] && pre=(key:enter:'\r')
  (cd "$cat_dir" && "${term_env[@]}" "$B/ptyrun" -q 40 frame "${pre[@]}" "${moves[@]}" quit:"$quit" -- "$@") \
    >"$work/$name.keys"
  r_med[$name]=$(move_times <"$work/$name.keys" | median)
  r_worst[$name]=$(move_times <"$work/$name.keys" | worst)
  (cd "$cat_dir" && "${term_env[@]}" "$B/ptyrun" -q 40 frame idle:10 quit:"$quit" -- "$@") >"$work/$name.idle"
  r_wake[$name]=$(awk '/^idle / { split($2, w, "="); split($3, s, "="); printf "%.1f", w[2] / s[2] }' "$work/$name.idle")
  r_writes[$name]="n/a"
  if command -v strace >/dev/null; then
    (cd "$cat_dir" && "${term_env[@]}" "$B/ptyrun" -q 40 frame "${pre[@]}" key:move:$down key:move:$down \
      key:pgdn:$pgdn quit:"$quit" -- strace -T -e trace=write,read,poll,ppoll,select,pselect6 -o "$work/$name.strace" "$@") >/dev/null
    r_writes[$name]=$(frame_writes "$work/$name.strace")
  fi
  r_first[$name]=$( (cd "$cat_dir" && first_frame_ms quit:"$quit" -- "$@"))
  echo "$name: key to frame median ${r_med[$name]} ms, worst ${r_worst[$name]} ms of 10;" \
    "writes: first frame $(echo "${r_writes[$name]}" | cut -d' ' -f1), most in a later frame" \
    "$(echo "${r_writes[$name]}" | cut -d' ' -f2) ($(echo "${r_writes[$name]}" | cut -d' ' -f3) frames);" \
    "idle ${r_wake[$name]} wakeups/s; first frame ${r_first[$name]} ms"
}
declare -A r_med r_worst r_wake r_writes r_first
run_peer lor19 '\ex' -- ./lor19
if command -v dialog >/dev/null; then
  run_peer dialog '\e\e' -- dialog --menu "Topics List" 22 70 16 "${items[@]}"
  d=dialog
else
  d=none
  r_med[none]=0 r_worst[none]=0 r_wake[none]=0 r_first[none]=0 r_writes[none]="0 0 0"
fi
w_first() { echo "${r_writes[$1]}" | cut -d' ' -f1; }
w_most() { echo "${r_writes[$1]}" | cut -d' ' -f2; }
echo "responsiveness figures (lor19 / dialog):" \
  "key to frame ${r_med[lor19]} ms median, ${r_worst[lor19]} worst / ${r_med[$d]}, ${r_worst[$d]}" \
  "= $(ratio "${r_med[lor19]}" "${r_med[$d]}") x (goal <= 1 ms median, <= 2 ms worst);" \
  "writes per frame: first $(w_first lor19), later at most $(w_most lor19) / $(w_first $d), $(w_most $d) (goal <= 2);" \
  "idle wakeups ${r_wake[lor19]}/s / ${r_wake[$d]}/s (goal: the clock's 2/s);" \
  "first frame ${r_first[lor19]} ms / ${r_first[$d]} ms = $(ratio "${r_first[lor19]}" "${r_first[$d]}") x (goal <= 2 x)"
note "key to frame: lor19 ${r_med[lor19]} ms median, ${r_worst[lor19]} ms worst of 10; dialog ${r_med[$d]}, ${r_worst[$d]}; ratio $(ratio "${r_med[lor19]}" "${r_med[$d]}")"
note "write() calls per frame: lor19 first $(w_first lor19), later at most $(w_most lor19); dialog first $(w_first $d), later at most $(w_most $d)"
note "idle wakeups per second: lor19 ${r_wake[lor19]}, dialog ${r_wake[$d]}"
note "first frame (pointer included): lor19 ${r_first[lor19]} ms, dialog ${r_first[$d]} ms, ratio $(ratio "${r_first[lor19]}" "${r_first[$d]}")"
# ---------------------------------------------------------------- find
echo
echo "== find: the find box over a catalogue of the manuals' size (make_catalogue --manuals)"
find_dir=$work/manuals-size
"$B/make_catalogue" --manuals "$find_dir" || exit 1
cp "$LOR_BIN/lor19" "$find_dir/"
(cd "$find_dir" && find . -name '*.LOR' -o -name lor.ini | xargs cat >/dev/null)  # into the page cache
echo "$(cd "$find_dir" && find . -name '*.LOR' | wc -l) topic databases and lor.ini"
# In the process: one keystroke's walk and the reading of its first page.
LOR_BENCH_CATALOGUE=$find_dir "$B/find_bench" --benchmark_min_time=0.3 2>&1 |
  grep -v 'WARNING.*DEBUG' | tee "$work/find"
walk_ms() { grep "^BM_FindKeystroke/$1 " "$work/find" | awk '{ print $2 }'; }
# On the terminal: / (every entry), then four letters, each key to its last
# byte (ms=) and to the end of its first burst (frame=); the peak resident
# size before the box and with its 20,031 results. Five runs.
: >"$work/find.keys"
for _ in 1 2 3 4 5; do
  (cd "$find_dir" && "${term_env[@]}" LOR_HOME="$find_dir" "$B/ptyrun" -q 40 frame rss key:open:/ rss \
    key:letter:p key:letter:r key:letter:i key:letter:n quit:'\ex' -- ./lor19) >>"$work/find.keys"
done
sed 's/^/  /' "$work/find.keys" | head -n 8
key_frames() { grep "^$1 " "$work/find.keys" | sed -n 's/.* frame=\([0-9.]*\).*/\1/p' | sort -n; }
key_last() { grep "^$1 " "$work/find.keys" | sed -n 's/.* ms=\([0-9.]*\).*/\1/p' | sort -n; }
mid() { awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'; }
f_open=$(key_frames open | mid)
f_letter=$(key_frames letter | mid)
f_letter_worst=$(key_frames letter | tail -n 1)
f_last=$(key_last letter | mid)
rss_before=$(grep '^rss ' "$work/find.keys" | awk 'NR % 2 == 1' | sed 's/.*kib=//' | sort -n | mid)
rss_after=$(grep '^rss ' "$work/find.keys" | awk 'NR % 2 == 0' | sed 's/.*kib=//' | sort -n | mid)
echo "find figures: a keystroke's walk and first page in the process: / $(walk_ms open) ms" \
  "(20,031 results), p $(walk_ms p), pr $(walk_ms pr), pri $(walk_ms pri), prin $(walk_ms prin) ms;" \
  "on the terminal, key to its frame: / ${f_open} ms, a letter ${f_letter} ms median, ${f_letter_worst} ms worst" \
  "of 20 (to the last byte ${f_last} ms median; goal 50 ms);" \
  "peak resident size ${rss_before} KiB before the box, ${rss_after} KiB with 20,031 results"
note "find over 20,031 entries in 30 databases: a keystroke's walk $(walk_ms p)-$(walk_ms prin) ms in the process; key to frame ${f_letter} ms median, ${f_letter_worst} ms worst (goal 50 ms); / with every entry ${f_open} ms"
note "find memory: ${rss_before} KiB before the box, ${rss_after} KiB with 20,031 results (VmHWM)"
ext_ms() { grep -E "^BM_FindExtends/$1[/ ]" "$2" | awk '{ print $2 }'; }
note "find narrowing over 20,031 entries: a letter that extends the text p>pr $(ext_ms p_pr "$work/find"), pr>pri $(ext_ms pr_pri "$work/find"), pri>prin $(ext_ms pri_prin "$work/find") ms in the process"
# The same keystrokes over the 100,000 entries of the search figures, and
# the walk afresh beside cat of the same database files.
echo "the find box over the 100,000-entry catalogue of the search figures:"
LOR_BENCH_CATALOGUE=$cat_dir "$B/find_bench" --benchmark_min_time=0.3 2>&1 |
  grep -v 'WARNING.*DEBUG' | tee "$work/find100k"
big_walk() { grep "^BM_FindKeystroke/$1 " "$work/find100k" | awk '{ print $2 }'; }
big_worst_ext=$(for t in p_pr pr_pri pri_prin zebra_zebra1 zebra1_zebra12; do ext_ms "$t" "$work/find100k"; done | sort -n | tail -n 1)
big_fresh=$(for t in p pr pri prin; do big_walk "$t"; done | sort -n | tail -n 1)
echo "find figures at 100,000: a letter that extends the text at most $big_worst_ext ms (goal 8 ms);" \
  "a walk afresh at most $big_fresh ms = $(ratio2 "$big_fresh" "$cm") x cat (${cm} ms; goal 1.5 x)"
big_rss=$(cd "$cat_dir" && "${term_env[@]}" LOR_HOME="$cat_dir" "$B/ptyrun" -q 40 frame key:open:/ \
  key:letter:p key:letter:r key:letter:i rss quit:'\ex' -- ./lor19 | grep '^rss ' | sed 's/.*kib=//' | tail -n 1)
echo "peak resident size of the browser with the find box over the 100,000 entries: ${big_rss} KiB (goal under 8192)"
note "find memory over 100,000 entries: ${big_rss} KiB after /, p, r, i (goal under 8192 KiB)"
note "find over 100,000 entries: a letter that extends the text at most $big_worst_ext ms in the process (goal 8 ms); a walk afresh at most $big_fresh ms = $(ratio2 "$big_fresh" "$cm") x cat (goal 1.5 x)"

# ---------------------------------------------------------------- a million
echo
echo "== search and find over 1,000,000 entries in 10,000 topic databases (make_catalogue --million)"
mil_dir=$work/million
"$B/make_catalogue" --million "$mil_dir" || exit 1
cp "$LOR_BIN/lor19" "$mil_dir/"
(cd "$mil_dir" && find . -name '*.LOR' -o -name lor.ini) >"$work/mdatabases"
cd "$mil_dir" || exit 1
xargs -a "$work/mdatabases" cat >/dev/null  # into the page cache
mf=$("$B/runstat" 5 ./lor19 -f zebra)
mk=$("$B/runstat" 5 ./lor19 -k quartz)
mc=$("$B/runstat" 5 xargs -a "$work/mdatabases" cat)
cd - >/dev/null || exit 1
mfm=$(echo "$mf" | field median_ms)
mkm=$(echo "$mk" | field median_ms)
mcm=$(echo "$mc" | field median_ms)
echo "lor19 -f zebra $mf"
echo "lor19 -k quartz $mk"
echo "cat of the databases $mc"
LOR_BENCH_CATALOGUE=$mil_dir "$B/find_bench" --benchmark_min_time=0.3 \
  --benchmark_filter='Keystroke/(pr|zebra)$|Extends/zebra' 2>&1 | grep -v 'WARNING.*DEBUG' | tee "$work/find1m"
m_ext=$(for t in zebra_zebra1 zebra1_zebra12; do ext_ms "$t" "$work/find1m"; done | sort -n | tail -n 1)
m_fresh=$(grep '^BM_FindKeystroke/' "$work/find1m" | awk '{ print $2 }' | sort -n | tail -n 1)
echo "million figures: -f ${mfm} ms = $(ratio2 "$mfm" "$mcm") x cat (${mcm} ms), -k ${mkm} ms = $(ratio2 "$mkm" "$mcm") x cat" \
  "(goal 1.5 x); peak $(echo "$mf" | field maxrss_kib) KiB; find: a letter that extends the text $m_ext ms (goal 60 ms)," \
  "a walk afresh at most $m_fresh ms = $(ratio2 "$m_fresh" "$mcm") x cat"
note "search over 1,000,000 entries: -f ${mfm} ms = $(ratio2 "$mfm" "$mcm") x cat (${mcm} ms), -k ${mkm} ms = $(ratio2 "$mkm" "$mcm") x cat (goal 1.5 x), peak $(echo "$mf" | field maxrss_kib) KiB"
note "find over 1,000,000 entries: a letter that extends the text $m_ext ms in the process (goal 60 ms); a walk afresh at most $m_fresh ms = $(ratio2 "$m_fresh" "$mcm") x cat"
rm -rf "$mil_dir"

# ---------------------------------------------------------------- manuals
echo
echo "== manual pages: lorcat man over this machine's index, and the searches over it beside apropos and whatis"
accessdb=$(command -v accessdb || echo /usr/sbin/accessdb)
if [ -x "$accessdb" ] && [ -f /var/cache/man/index.db ] && command -v apropos >/dev/null; then
  mcat=$work/manuals
  fresh=$("$B/runstat" 1 "$LOR_BIN/lorcat" man --quiet "$mcat")
  rerun=$("$B/runstat" 5 "$LOR_BIN/lorcat" man --quiet "$mcat")
  pages=$("$LOR_BIN/lorcat" dump "$mcat" | grep -c '^    *page')
  dbs=$(find "$mcat" -name '*.lor' -o -name lor.ini | wc -l)
  echo "lorcat man, fresh     $fresh"
  echo "lorcat man, rerun     $rerun"
  echo "$pages pages in $dbs database files; the index names $("$accessdb" /var/cache/man/index.db | grep -v '^\$' | grep -vc ' -> " ')"
  # The median of runs that alternate between lor19 and its peer, so that a
  # machine busy for a while weighs on both alike.
  word=printf
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  k=() a=() f=() w=()
  export LOR_HOME=$mcat
  for _ in $(seq 15); do
    k+=("$("$B/runstat" 1 "$LOR_BIN/lor19" -k "$word" | field best_ms)")
    a+=("$("$B/runstat" 1 apropos "$word" | field best_ms)")
    f+=("$("$B/runstat" 1 "$LOR_BIN/lor19" -f "$word" | field best_ms)")
    w+=("$("$B/runstat" 1 whatis -w "*$word*" | field best_ms)")
  done
  unset LOR_HOME
  km2=$(printf '%s\n' "${k[@]}" | median)
  am=$(printf '%s\n' "${a[@]}" | median)
  fm2=$(printf '%s\n' "${f[@]}" | median)
  wm=$(printf '%s\n' "${w[@]}" | median)
  echo "lor19 -k $word ${km2} ms, apropos $word ${am} ms: $(ratio2 "$km2" "$am") x (goal at most 0.1)"
  echo "lor19 -f $word ${fm2} ms, whatis -w '*$word*' ${wm} ms: $(ratio2 "$fm2" "$wm") x (goal at most 0.1)"
  # The floor of the walk: one read call per record, timed alone.
  floor=$("$B/pread_floor" "$mcat/manuals")
  [ -n "$floor" ] && echo "$floor"
  note "lorcat man: fresh $(echo "$fresh" | field median_ms) ms, rerun $(echo "$rerun" | field median_ms) ms for $pages pages in $dbs databases (goal under 2000 ms)"
  note "Manuals: lor19 -k $word $km2 ms = $(ratio2 "$km2" "$am") x apropos ($am ms); lor19 -f $word $fm2 ms = $(ratio2 "$fm2" "$wm") x whatis -w ($wm ms); goal 0.1${floor:+; $floor}"
else
  echo "no man-db index on this machine: skipped"
  note "Manuals: skipped (no man-db index)"
fi

# ---------------------------------------------------------------- machine
echo
echo "== the machine's documents: lorcat machine beside mandb -c, the check at start, a first start"
mbase=$work/machine
mfresh=$("$B/runstat" 1 "$LOR_BIN/lorcat" machine --quiet "$mbase")
mrerun=$("$B/runstat" 3 "$LOR_BIN/lorcat" machine --quiet "$mbase")
echo "lorcat machine, fresh  $mfresh"
echo "lorcat machine, rerun  $mrerun"
check=$(LOR_BENCH_MACHINE=$mbase "$B/machine_bench" --benchmark_format=csv 2>/dev/null |
  sed -n 's/^"BM_FreshnessCheck",[0-9]*,\([0-9.e+-]*\),.*/\1/p')
choose=$(LOR_BENCH_MACHINE=$mbase "$B/machine_bench" --benchmark_format=csv 2>/dev/null |
  sed -n 's/^"BM_ChooseAtStart",[0-9]*,\([0-9.e+-]*\),.*/\1/p')
echo "the freshness check: ${check} us (Check), ${choose} us (the start's choice; goal under 1000 us)"
msize=$(du -sk "$mbase/$(readlink "$mbase/current")" | cut -f1)
mlinks=$(find "$mbase/$(readlink "$mbase/current")" -type l | wc -l)
mfiles=$(find "$mbase/$(readlink "$mbase/current")" -type f | wc -l)
echo "on disk: ${msize} KiB, ${mfiles} files, ${mlinks} links"
# A user's first start: an install whose lor.ini the user may not write, a
# fresh HOME each run; the catalogue made copies nothing of the machine's.
inst=$work/inst
mkdir -p "$inst"
cp "$LOR_BIN/lor19" "$LOR_BIN/lor" "$LOR_BIN/lorcat" "$LOR_BIN/read" "$LOR_BIN/lor.ini" "$inst/"
cp -r "$LOR_BIN/catalog" "$inst/"
chmod a-w "$inst/lor.ini"
firsts=()
for i in 1 2 3 4 5; do
  firsts+=("$(env HOME="$work/home$i" LOR_MACHINE_CACHE="$mbase" "$B/runstat" 1 "$inst/lor19" -f keys 2>/dev/null | field best_ms)")
done
first=$(printf '%s\n' "${firsts[@]}" | sort -n | sed -n 3p)
usize=$(du -sk "$work/home1/.local/share/lor" | cut -f1)
ulinks=$(find "$work/home1/.local/share/lor" -type l | wc -l)
echo "a user's first start: ${first} ms median of 5; their catalogue ${usize} KiB, ${ulinks} links"
# Last: man-db's rebuild touches the machine's own index, which makes the
# catalogue above stale.
mandb_fig="n/a"
if command -v mandb >/dev/null && [ -d /usr/share/man ]; then
  # man-db's own full rebuild of the same tree, into an index of its own.
  mkdir -p "$work/mancache"
  printf 'MANDB_MAP /usr/share/man %s\n' "$work/mancache" >"$work/manpath.config"
  mandb_fig=$("$B/runstat" 1 mandb -q -C "$work/manpath.config" -c /usr/share/man 2>/dev/null | field median_ms)
  echo "mandb -c (the same manual tree)  ${mandb_fig} ms"
fi
note "lorcat machine: fresh $(echo "$mfresh" | field median_ms) ms, rerun $(echo "$mrerun" | field median_ms) ms; mandb -c ${mandb_fig} ms; ${msize} KiB, ${mfiles} files, ${mlinks} links on disk"
note "machine freshness check ${check} us, the start's choice ${choose} us (goal under 1000 us); a user's first start ${first} ms, ${usize} KiB, ${ulinks} links"

. "$here/ranked.sh"

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
