#!/usr/bin/env bash
# The built lor19 prints exactly the nine usage lines (LF line ends) for -? and
# for a word beginning with "/", and ends with exit code 1; a name before the
# usage word is still searched first. TEMP is unset, so no history is resumed.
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
[ "$failures" = 0 ] && echo "usage: all cases pass"
exit "$failures"
