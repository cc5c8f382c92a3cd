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

# Pages that need a translation reach the pager through a pipe: "show"
# records its arguments and then the text it was given.
cat >"$work/show" <<'SHOW'
#!/bin/sh
{ printf '%s\n' "${0##*/}"; for a in "$@"; do printf '[%s]\n' "$a"; done; cat; } >>"$RECORD"
SHOW
chmod +x "$work/show"
ln -s "$work/show" "$work/bin/show"
mkdir -p "$work/man/man3" "$work/docs" "$work/html"
printf '.TH DEMO 3\n.SH NAME\ndemo \\- a demonstration\n.SH DESCRIPTION\nThe \\fBdemo\\fP call.\n' >"$work/man/man3/demo.3"
cp "$work/man/man3/demo.3" "$work/man/man3/plain.3"
gzip -n "$work/man/man3/demo.3"
cp "$work/man/man3/demo.3.gz" "$work/man/man3/demo.3tcl.gz"
bzip2 -c "$work/man/man3/plain.3" >"$work/man/man3/bz.3.bz2"
xz -c "$work/man/man3/plain.3" >"$work/man/man3/xz.3.xz"
printf 'not a manual page\n' >"$work/docs/notes.1"
printf 'news of the day\n' | gzip -n >"$work/docs/NEWS.gz"
cp "$work/docs/NEWS.gz" "$work/docs/-n.gz"
printf '<html><body><p>Hello <b>there</b></p></body></html>\n' >"$work/html/page.html"
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=72 man -l "$work/man/man3/plain.3" 2>/dev/null)
  for f in demo.3.gz demo.3tcl.gz plain.3 bz.3.bz2 xz.3.xz; do
    check "a manual page source ($f) is shown as man shows it" \
      "show"$'\n'"$rendered" \
      env "$P" PAGER="$work/bin/show" MANWIDTH=72 sh "$BIN/read" "$work/man/man3/$f" Demo
  done
  mkdir -p "$work/lessdir" && ln -s "$work/show" "$work/lessdir/less"
  check "less gets man's text with bold kept and the description in its prompt" \
    "less"$'\n'"[-PsDemo page  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"$(MAN_KEEP_FORMATTING=1 MANWIDTH=72 man -l "$work/man/man3/plain.3" 2>/dev/null)" \
    env "$P" PAGER="$work/lessdir/less" MANWIDTH=72 sh "$BIN/read" "$work/man/man3/plain.3" Demo page
fi
check "a name like a manual page's without roff in it is plain text" \
  "pager"$'\n'"[$work/docs/notes.1]" \
  env "$P" PAGER="$work/bin/pager" sh "$BIN/read" "$work/docs/notes.1" Notes
check "compressed text is shown decompressed" \
  "show"$'\n'"news of the day" \
  env "$P" PAGER="$work/bin/show" sh "$BIN/read" "$work/docs/NEWS.gz" News
check "without a converter HTML is shown as its source" \
  "show"$'\n'"$(cat "$work/html/page.html")" \
  env PATH="$work/bin:/usr/bin:/bin" PAGER="$work/bin/show" sh "$BIN/read" "$work/html/page.html"
# A converter on PATH: it reads the page on its standard input.
printf '#!/bin/sh\necho "converted by w3m $*"\nsed "s/<[^>]*>//g"\n' >"$work/bin/w3m"
chmod +x "$work/bin/w3m"
check "with a converter HTML is shown as text" \
  "show"$'\n'"converted by w3m -dump -T text/html"$'\n'"Hello there" \
  env "$P" PAGER="$work/bin/show" sh "$BIN/read" "$work/html/page.html"
check "a file word that looks like an option stays a file" \
  "show"$'\n'"news of the day" \
  sh -c 'cd "$1" && env PATH="$2" PAGER="$3" sh "$4" -n.gz' sh "$work/docs" "$work/bin:/usr/bin:/bin" "$work/bin/show" "$BIN/read"
rm -f "$work/bin/w3m"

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
