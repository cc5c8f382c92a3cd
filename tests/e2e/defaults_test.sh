#!/bin/bash
# The default viewer and editor: read and edit beside lor19 hand the file to
# $PAGER / less / more / cat and $VISUAL / nano / vi, show the description in
# the prompt of less, and never evaluate a byte of their arguments. Then the
# default templates end to end: "lor19 -s keys" runs READ with the page and
# its description, "lor19 -e keys" runs EDIT with the page.
set -u
BIN=$(cd "${LOR_BIN:?}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A program that records its name and arguments, one per line.
mkdir -p "$work/bin" "$work/tools"
cat >"$work/rec" <<'REC'
#!/bin/sh
{ printf '%s\n' "${0##*/}"; for a in "$@"; do printf '[%s]\n' "$a"; done; } >>"$RECORD"
REC
chmod +x "$work/rec"
for name in less nano vi pager; do ln -s "$work/rec" "$work/bin/$name"; done
# A PATH with the basic tools but no pager or editor at all.
for t in sh sed cat printf; do
  p=$(command -v "$t") && ln -s "$p" "$work/tools/$t"
done
page="$work/page.txt"
printf 'the page\n' >"$page"
export RECORD="$work/record"

check() {  # case name, expected record (lines), command...
  local name=$1 expect=$2
  shift 2
  rm -f "$RECORD"
  (cd "$work" && "$@") </dev/null >"$work/out" 2>&1
  local got
  got=$(cat "$RECORD" 2>/dev/null)
  if [ "$got" != "$expect" ]; then
    fail "$name: expected"$'\n'"$expect"$'\n'"got"$'\n'"$got"$'\n'"output: $(cat "$work/out")"
  fi
}
P="PATH=$work/bin:/usr/bin:/bin"

check "PAGER with options gets the file; the description is not run" \
  "pager"$'\n'"[-x]"$'\n'"[$page]" \
  env "$P" PAGER="$work/bin/pager -x" sh "$BIN/read" "$page" 'a' '$(touch' 'pwned)' '*' '`touch' 'pwned2`'
[ -e "$work/pwned" ] || [ -e "$work/pwned2" ] && fail "read ran a command from its description"

check "less gets the description as its prompt, special characters escaped" \
  "less"$'\n'"[-PsKeys\\: 50\\% a\\.b\\? c\\\\d  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" sh "$BIN/read" "$page" 'Keys:' '50%' 'a.b?' 'c\d'

check "PAGER naming less by path is less too" \
  "less"$'\n'"[-R]"$'\n'"[-Ps?f%f  .?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" PAGER="$work/bin/less -R" sh "$BIN/read" "$page"

check "a PAGER that does not exist falls back to less" \
  "less"$'\n'"[-Psd  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" PAGER=no-such-pager sh "$BIN/read" "$page" d

rm -f "$RECORD"
out=$(cd "$work" && env PATH="$work/tools" "$work/tools/sh" "$BIN/read" "$page" 'The  title' '$(touch pwned3)' </dev/null 2>&1)
[ "$out" = "The  title \$(touch pwned3)"$'\n\n'"the page"$'\n'"-- Press Enter to go back --" ] ||
  fail "read without any pager: $out"
[ -e "$work/pwned3" ] && fail "read without a pager ran its description"

check "VISUAL with options" "pager"$'\n'"[--wait]"$'\n'"[$page]" \
  env "$P" VISUAL="$work/bin/pager --wait" sh "$BIN/edit" "$page"
check "no VISUAL: nano" "nano"$'\n'"[$page]" env -u VISUAL "$P" sh "$BIN/edit" "$page"
check "a VISUAL that does not exist: nano" "nano"$'\n'"[$page]" \
  env "$P" VISUAL=no-such-editor sh "$BIN/edit" "$page"
rm "$work/bin/nano"
check "no nano: vi" "vi"$'\n'"[$page]" env -u VISUAL "$P" sh "$BIN/edit" "$page"
check "EDITOR is Lor's template, not read here" "vi"$'\n'"[$page]" \
  env -u VISUAL "$P" EDITOR="$work/bin/pager" sh "$BIN/edit" "$page"

# The default templates, through lor19 and its runner (no TEMP: it runs the
# command itself). READ and EDIT are found beside lor19 ignoring case.
keys="$BIN/catalog/pages/keys.txt"
[ -f "$keys" ] || fail "the sample is not beside lor19"
check "lor19 -s keys runs READ on the page with its description" \
  "pager"$'\n'"[$keys]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" PAGER="$work/bin/pager" "$BIN/lor19" -s keys
check "lor19 -s keys shows the description in less" \
  "less"$'\n'"[-PsThe keys of the browser  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$keys]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" "$BIN/lor19" -s keys
check "lor19 -e keys runs EDIT on the page" "pager"$'\n'"[$keys]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" VISUAL="$work/bin/pager" "$BIN/lor19" -e keys

[ "$failures" -eq 0 ] && echo "defaults: all passed"
exit $((failures > 0))
