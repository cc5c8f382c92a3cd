# shellcheck shell=bash
# Sourced by bench/run.sh: the ranked find over this machine's whole
# catalogue (the build's sample and the machine's manual pages, info manuals
# and package documents on drive M:), beside the peers in the same run: lor19 -w and the find box's
# keystroke against man -K, apropos and fzf --filter over man -k .; the
# index built fresh and with nothing changed against mandb -c; its size
# against the text it holds; the browser's peak memory with it open.
echo
echo "== ranked: the full-text index over this machine's whole catalogue"
# The sample with the topics of the machine's documents, and those
# documents' catalogue (manual pages, info manuals, package documents),
# built by lorcat machine with its index.
whole=$work/whole
mbase=$work/machine-base
rcache=$work/ranked-cache
mkdir -p "$whole"
cp "$LOR_BIN/sample.stage/lor.ini" "$whole/" && cp -R "$LOR_BIN/sample.stage/catalog" "$whole/" || exit 1
"$LOR_BIN/lorcat" machine --topics "$whole" >/dev/null || exit 1
mb=$("$B/runstat" 1 "$LOR_BIN/lorcat" machine --quiet "$mbase" | field best_ms)
mcat=$(cd "$mbase/current" && pwd -P)
export LOR_MACHINE_CACHE=$mbase
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
idx() { XDG_CACHE_HOME=$rcache "$LOR_BIN/lorcat" index "$@" "$whole"; }

# The machine documents' index alone: fresh (three builds from nothing),
# then with nothing changed, over their catalogue; the user's own index.
fresh=()
for _ in 1 2 3; do
  rm -rf "$work/mcache"
  fresh+=("$(XDG_CACHE_HOME=$work/mcache "$B/runstat" 1 "$LOR_BIN/lorcat" index --quiet "$mcat" | field best_ms)")
done
rf=$(printf '%s\n' "${fresh[@]}" | median)
rn=$(XDG_CACHE_HOME=$work/mcache "$B/runstat" 5 "$LOR_BIN/lorcat" index --quiet "$mcat" | field median_ms)
stats=$(XDG_CACHE_HOME=$work/mcache "$LOR_BIN/lorcat" index "$mcat")
idx --quiet
echo "$stats"
echo "lorcat machine with its index, from nothing: $mb ms"
entries=$(echo "$stats" | sed -n 's/.*: \([0-9]*\) entries.*/\1/p')
textb=$(echo "$stats" | sed -n 's/.*the words of \([0-9]*\) bytes.*/\1/p')
isize=$(stat -c %s "$mcat/index.sqlite")
printf 'MANDB_MAP /usr/share/man %s\n' "$work/mandb" >"$work/manpath.config"
mkdir -p "$work/mandb"
mc=$("$B/runstat" 3 sh -c 'mandb -q -C "$0" -c 2>/dev/null' "$work/manpath.config" | field median_ms)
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
note "lorcat machine with its index, from nothing: $mb ms"
unset LOR_MACHINE_CACHE
