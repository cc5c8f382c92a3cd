# shellcheck shell=bash
# Sourced by bench/run.sh: the ranked find over this machine's whole
# catalogue (the build's sample with the machine's manual pages and package
# documents), beside the peers in the same run: lor19 -w and the find box's
# keystroke against man -K, apropos and fzf --filter over man -k .; the
# index built fresh and with nothing changed against mandb -c; its size
# against the text it holds; the browser's peak memory with it open.
echo
echo "== ranked: the full-text index over this machine's whole catalogue"
whole=$work/whole
rcache=$work/ranked-cache
if [ ! -f "$LOR_BIN/sample.full/lor.ini" ]; then
  echo "no full sample in the build: skipped"
  note "ranked find: skipped (no full sample)"
  return 0 2>/dev/null || exit 0
fi
cp -R "$LOR_BIN/sample.full" "$whole"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
idx() { XDG_CACHE_HOME=$rcache "$LOR_BIN/lorcat" index "$@" "$whole"; }

# The index: fresh (three builds from nothing), then with nothing changed.
fresh=()
for _ in 1 2 3; do
  rm -rf "$rcache"
  fresh+=("$(XDG_CACHE_HOME=$rcache "$B/runstat" 1 "$LOR_BIN/lorcat" index --quiet "$whole" | field best_ms)")
done
rf=$(printf '%s\n' "${fresh[@]}" | median)
rn=$(XDG_CACHE_HOME=$rcache "$B/runstat" 5 "$LOR_BIN/lorcat" index --quiet "$whole" | field median_ms)
stats=$(idx)
echo "$stats"
entries=$(echo "$stats" | sed -n 's/.*: \([0-9]*\) entries.*/\1/p')
textb=$(echo "$stats" | sed -n 's/.*the words of \([0-9]*\) bytes.*/\1/p')
ifile=$(ls "$rcache"/lor/index-*.sqlite)
isize=$(stat -c %s "$ifile")
printf 'MANDB_MAP /usr/share/man %s\n' "$work/mandb" >"$work/manpath.config"
mkdir -p "$work/mandb"
mc=$("$B/runstat" 3 mandb -q -C "$work/manpath.config" -c | field median_ms)
echo "index of $entries entries: fresh ${rf} ms, nothing changed ${rn} ms; mandb -c ${mc} ms;" \
  "$isize bytes for $textb bytes of text ($(ratio2 "$isize" "$textb") of it; goal at most 0.33)"
note "index: $entries entries, fresh $rf ms, nothing changed $rn ms, mandb -c $mc ms; size $isize bytes = $(ratio2 "$isize" "$textb") x the $textb bytes of text (goal 0.33)"

# lor19 -w beside the peers, word by word.
have_fzf=$(command -v fzf || true)
man -k . >"$work/man-k" 2>/dev/null
for word in printf 'sock conn' SO_REUSEADDR s; do
  w=$(LOR_HOME=$whole XDG_CACHE_HOME=$rcache "$B/runstat" 15 "$LOR_BIN/lor19" -w "$word" | field median_ms)
  # shellcheck disable=SC2086
  a=$("$B/runstat" 15 apropos -a $word | field median_ms)
  if [ "$word" = s ]; then
    mk="(not run: every page)"
  else
    # shellcheck disable=SC2086
    mk="$("$B/runstat" 1 man -K -w $word | field best_ms) ms"
  fi
  fz="(fzf not installed)"
  if [ -n "$have_fzf" ]; then
    fzl=$("$B/runstat" 15 sh -c 'man -k . 2>/dev/null | fzf --filter "$0" >/dev/null' "$word" | field median_ms)
    fzo=$("$B/runstat" 15 sh -c 'fzf --filter "$0" <"$1" >/dev/null' "$word" "$work/man-k" | field median_ms)
    fz="$fzl ms with man -k ., $fzo ms over its list"
  fi
  echo "'$word': lor19 -w $w ms; apropos -a $a ms; man -K $mk; fzf --filter $fz"
  note "'$word': lor19 -w $w ms, apropos $a ms, man -K $mk, fzf --filter $fz"
done

# The find box's keystroke in the process: the index asked, the first page read.
LOR_BENCH_CATALOGUE=$whole XDG_CACHE_HOME=$rcache "$B/ranked_bench" --benchmark_min_time=0.3 2>&1 |
  grep -v 'WARNING.*DEBUG' | tee "$work/ranked"
rk() { grep "^BM_RankedKeystroke/$1 " "$work/ranked" | awk '{ print $2 }'; }
note "find box keystroke, ranked over $entries entries: printf $(rk printf) ms, sock conn $(rk sock_conn) ms, SO_REUSEADDR $(rk SO_REUSEADDR) ms, s $(rk s) ms (goal 20 ms)"

# The browser's peak memory with the index open: the box opened, two letters.
: >"$work/ranked.keys"
for _ in 1 2 3; do
  "${term_env[@]}" LOR_HOME="$whole" XDG_CACHE_HOME="$rcache" "$B/ptyrun" -q 40 frame key:open:/ \
    key:letter:s key:letter:o key:letter:c rss quit:'\ex' -- "$LOR_BIN/lor19" >>"$work/ranked.keys"
done
rrss=$(grep '^rss ' "$work/ranked.keys" | sed 's/.*kib=//' | sort -n | tail -n 1)
rkey=$(grep '^letter ' "$work/ranked.keys" | sed -n 's/.* frame=\([0-9.]*\).*/\1/p' | sort -n | tail -n 1)
echo "browser with the index open: peak resident size $rrss KiB (goal 16 MiB); a letter's key to frame at worst $rkey ms"
note "browser with the index open: peak $rrss KiB (goal 16384); key to frame at worst $rkey ms"
