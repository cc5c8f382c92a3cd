#!/bin/bash
# The built lor19 prints exactly the nine usage lines (LF line ends) for -? and
# for a word beginning with "/", and ends with exit code 1; a name before the
# usage word is still searched first. --help and -h print them with a line
# of meaning for each option and the catalogue's place, and --version one
# line, both with exit code 0. TEMP is unset, so no history is resumed.
set -u
. "$(dirname "$0")/lib.sh"
usage='Usage  lor    [name    ...]
       lor -e [name    ...]
       lor -f [name    ...]
       lor -k [keyword ...]
       lor -s [name    ...]
       lor -t [name    ...]
       lor -i          ...
       lor -n          ...
       lor -v          ...
'
# usage_of EXPECTED-STDOUT WORDS...: lor19 WORDS prints that, byte for byte
# (compared as od shows it), and ends with exit code 1.
usage_of() {
  local expected=$1
  shift
  local out code
  out=$(env -u TEMP "$BIN/lor19" "$@" </dev/null 2>/dev/null | od -An -c)
  code=$(env -u TEMP "$BIN/lor19" "$@" </dev/null >/dev/null 2>&1; echo $?)
  expect "lor19 $*: standard output" "$out" "$(printf '%s' "$expected" | od -An -c)"
  expect "lor19 $*: exit code" "$code" 1
}
usage_of "$usage" '-?'
usage_of "$usage" '/x'
usage_of "$usage" '/'
usage_of "$usage" '-?' 'ignored'
usage_of "No entry matching ZZNOSUCHENTRY found
$usage" 'zznosuchentry' '/x'
# --help and -h: the usage lines and where the catalogue is, on standard
# output, exit code 0; --version one line, exit code 0. Through lor as well.
err=$work/err
for prog in lor19 lor; do
  for word in --help -h --HELP; do
    out=$(env -u TEMP "$BIN/$prog" "$word" </dev/null 2>"$err")
    code=$?
    expect "$prog $word: exit code" "$code" 0
    expect "$prog $word: the usage lines first" "$(printf '%s\n' "$out" | head -n 9)" "$(printf '%s' "$usage")"
    expect_lines "$prog $word: a line for each option" "$out" \
      "  -f word        list the entries whose Name contains the word" \
      "  -h, --help     this text, exit code 0"
    expect_has "$prog $word: then where the catalogue is" "$out" "

The catalogue: $(cd "$BIN" && pwd -P)/lor.ini"
    [ -s "$err" ] && fail "$prog $word: standard error: $(cat "$err")"
  done
  out=$(env -u TEMP "$BIN/$prog" --version </dev/null 2>&1)
  code=$?
  expect "$prog --version: exit code" "$code" 0
  expect "$prog --version: output" "$out" "Lor 1.9.xx"
done

# Words that do not fit in the 128 characters of the argument line: one line
# naming the first that does not fit, exit code 1, nothing searched or run,
# through lor as well.
long=$(printf '%300s' '' | tr ' ' x)
for prog in lor19 lor; do
  out=$(env -u TEMP "$BIN/$prog" -f "$long" -s "About Lor" </dev/null 2>"$err")
  code=$?
  expect "$prog: over-long words: exit code" "$code" 1
  expect "$prog: over-long words: nothing searched" "$out" ""
  expect "$prog: over-long words: standard error" "$(cat "$err")" \
    "lor19: the words from $long on do not fit in 128 characters; nothing was run"
done
e2e_finish
