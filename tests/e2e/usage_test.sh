#!/usr/bin/env bash
# The built lor19 prints exactly the nine usage lines (LF line ends) for -? and
# for a word beginning with "/", and ends with exit code 1; a name before the
# usage word is still searched first. --help and -h print them with the
# catalogue's place and --version one line, both with exit code 0. TEMP is
# unset, so no history is resumed.
set -u
bin="${LOR_BIN:?LOR_BIN names the build directory}"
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
failures=0
check() {  # expected-stdout words...
  local expected=$1
  shift
  local out code
  out=$(env -u TEMP "$bin/lor19" "$@" </dev/null 2>/dev/null | od -An -c)
  code=$(env -u TEMP "$bin/lor19" "$@" </dev/null >/dev/null 2>&1; echo $?)
  if [ "$out" != "$(printf '%s' "$expected" | od -An -c)" ]; then
    echo "FAIL: lor19 $* printed:"; echo "$out"; failures=$((failures + 1))
  fi
  if [ "$code" != 1 ]; then
    echo "FAIL: lor19 $* ended with $code, not 1"; failures=$((failures + 1))
  fi
}
check "$usage" '-?'
check "$usage" '/x'
check "$usage" '/'
check "$usage" '-?' 'ignored'
check "No entry matching ZZNOSUCHENTRY found
$usage" 'zznosuchentry' '/x'
# --help and -h: the usage lines and where the catalogue is, on standard
# output, exit code 0; --version one line, exit code 0. Through lor as well.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for prog in lor19 lor; do
  for word in --help -h --HELP; do
    out=$(env -u TEMP "$bin/$prog" "$word" </dev/null 2>"$err")
    code=$?
    want="${usage}
The catalogue: $(cd "$bin" && pwd -P)/lor.ini"
    if [ "$code" != 0 ] || [ "$(printf '%s\n' "$out" | head -n 11)" != "$want" ] || [ -s "$err" ]; then
      echo "FAIL: $prog $word gave $code:"; echo "$out"; cat "$err"; failures=$((failures + 1))
    fi
  done
  out=$(env -u TEMP "$bin/$prog" --version </dev/null 2>&1)
  code=$?
  if [ "$code" != 0 ] || [ "$out" != "Lor 1.9.xx" ]; then
    echo "FAIL: $prog --version gave $code: $out"; failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "usage: all cases pass"
exit "$failures"
